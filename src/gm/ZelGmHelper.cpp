/*
 * Decodes a service answer and turns whatever went wrong into log text. GetServerResult hands out
 * the decoded object even when its code is not 0, so a caller can pass that same result to
 * DescribeRefusal for the reason. Text taken from an answer goes through BodyForLog before it is
 * logged or returned.
 */
#include "gm/ZelGmHelper.h"

#include "gm/ZelGm.h"
#include "gm/ZelGmConfig.h"
#include "gm/detail/GmConvert.h"
#include "utils/Json.h"

namespace ZelkorGM {

const ZelkorLog::ZelLog& ZelGmHelper::Log() {
  static const ZelkorLog::ZelLog log("ZelGmHelper", ZelkorLog::DebugLevels::Info);
  return log;
}

std::string ZelGmHelper::BodyForLog(std::string_view body) {
  std::string masked(body);
  // Masked in the whole body before cutting, so a key split by the length limit cannot leak either.
  if (const ZelGmConfig* config = ZelGm::Config(); config != nullptr && !config->SecretKey.empty()) {
    constexpr std::string_view kMask = "<redacted>";
    const std::string& secret = config->SecretKey;
    // The search resumes behind the inserted mask, so the loop ends even if the secret is itself
    // part of the mask text.
    for (std::size_t at = masked.find(secret); at != std::string::npos; at = masked.find(secret, at + kMask.size())) {
      masked.replace(at, secret.size(), kMask);
    }
  }
  // A body of 1024 bytes is returned whole; one of 1025 becomes 1024 bytes plus "...". The size is
  // checked after masking, which can change the length.
  if (masked.size() <= MaxLoggedBodyBytes) return masked;
  masked.resize(MaxLoggedBodyBytes);
  return masked + "...";
}

std::string ZelGmHelper::DescribeRefusal(const std::optional<ZelkorUtils::JsonMap>& result) {
  if (!result) return "the answer is not a JSON object";
  const ZelkorUtils::JsonValue* code = result->Find("ServerReturnCode");
  if (code == nullptr) return "the answer has no ServerReturnCode";
  return "ServerReturnCode " + BodyForLog(code->ToJson());
}

bool ZelGmHelper::GetServerResult(std::string_view response, std::optional<ZelkorUtils::JsonMap>& result) {
  ZelkorUtils::JsonResult decoded = ZelkorUtils::Json::Deserialize(response);
  if (decoded.HasError()) {
    Log().Error("Response CAN NOT be parsed: " + BodyForLog(response));
    result.reset();
    return false;
  }
  ZelkorUtils::JsonValue value = std::move(decoded).Value();
  if (ZelkorUtils::JsonMap* map = value.AsMap()) {
    result = std::move(*map);
  } else {
    result.reset();
  }

  const ZelkorUtils::JsonValue* code = result ? result->Find("ServerReturnCode") : nullptr;
  if (code == nullptr) {
    Log().Error("Server Error! ServerReturnCode: -1");
    return false;
  }
  const std::string codeText = code->ToText();
  const std::optional<std::int32_t> parsed = detail::GmConvert::ParseInt32(codeText);
  if (parsed && *parsed == 0) return true;
  // An unparsable code is printed as 0 by value_or; the raw text beside it shows what really came.
  Log().Error("Server Error! ServerReturnCode: " + std::to_string(parsed.value_or(0)) +
              " result[\"ServerReturnCode\"] = " + BodyForLog(codeText));
  return false;
}

}  // namespace ZelkorGM
