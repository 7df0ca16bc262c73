/*
 * Catches the exceptions nlohmann-json throws while parsing or writing and returns them as errors.
 */
#include "engine/io/JsonRecord.h"

#include "engine/io/IoLog.h"

namespace engine {

// Logs as it builds the error, so callers that pass the error on, as FromText does after Parse,
// must not log it again.
IoError JsonRecord::ConversionError(std::string_view what, std::string_view reason) {
  IoError error{"JSON record: " + std::string(what) + ": " + std::string(reason)};
  IoLog::Write(IoLogLevel::Error, error.message);
  return error;
}

IoResult<nlohmann::json> JsonRecord::Parse(std::string_view text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& error) {
    return ConversionError("malformed text", error.what());
  }
}

IoResult<std::string> JsonRecord::Dump(const nlohmann::json& document, int indent) {
  try {
    return document.dump(indent);
  } catch (const nlohmann::json::exception& error) {
    return ConversionError("cannot write text", error.what());
  }
}

}  // namespace engine
