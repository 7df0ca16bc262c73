// ZelGmHelper::GetServerResult on arbitrary bytes. Beyond "no crash, no sanitizer report":
// a success always comes with an object holding "ServerReturnCode", the decoded object is
// handed back exactly when the body is one, the answer does not change on a second reading,
// and the logged body stays bounded.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "engine/core/Log.h"
#include "gm/ZelGmHelper.h"
#include "runtime/ZelLog.h"
#include "utils/Json.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // Every log line is formatted and written (to no console), so the logging paths run too.
  engine::Log::SetConsoleOutput(false);
  ZelkorLog::ZelLog::IsDebugModeOn = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<ZelkorUtils::JsonMap> result;
  const bool success = ZelkorGM::ZelGmHelper::GetServerResult(text, result);

  if (success && (!result || result->Find("ServerReturnCode") == nullptr)) std::abort();
  std::optional<ZelkorUtils::JsonMap> again;
  if (ZelkorGM::ZelGmHelper::GetServerResult(text, again) != success || again.has_value() != result.has_value()) {
    std::abort();
  }
  const ZelkorUtils::JsonResult decoded = ZelkorUtils::Json::Deserialize(text);
  if (result.has_value() != (!decoded.HasError() && decoded.Value().IsMap())) std::abort();
  if (ZelkorGM::ZelGmHelper::BodyForLog(text).size() > ZelkorGM::ZelGmHelper::MaxLoggedBodyBytes + 3) std::abort();
  return 0;
}
