#pragma once
// ZelGmHelper: reads the answers of the GM service. Every answer is a JSON
// object whose "ServerReturnCode" is 0 on success.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/ZelLog.h"
#include "utils/JsonMap.h"

namespace ZelkorGM {

class ZelGmHelper {
 public:
  /// Longest part of a response body that goes into a log line, in bytes.
  static constexpr std::size_t MaxLoggedBodyBytes = 1024;

  /// Static class; not constructible.
  ZelGmHelper() = delete;

  /// Decodes response; true only when it is an object whose "ServerReturnCode", read as text,
  /// is the 32-bit integer 0. result is the decoded object, or none when the body is not an
  /// object. Failures are logged at Error level; nothing throws.
  static bool GetServerResult(std::string_view response, std::optional<ZelkorUtils::JsonMap>& result);

  /// Why an answer that GetServerResult refused was refused, for a log line: "ServerReturnCode 3",
  /// "the answer has no ServerReturnCode" or "the answer is not a JSON object".
  static std::string DescribeRefusal(const std::optional<ZelkorUtils::JsonMap>& result);

  /// A response body fit for a log line: cut to MaxLoggedBodyBytes, and the configured secret
  /// key masked should a server or proxy ever echo the request.
  static std::string BodyForLog(std::string_view body);

  /// "[ZelGmHelper]" at Info level.
  static const ZelkorLog::ZelLog& Log();
};

}  // namespace ZelkorGM
