#pragma once
// JsonRecord: a record to JSON text and back, without exceptions escaping.
// A record type is any type nlohmann-json can convert (to_json/from_json, or
// NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE). Failures are logged through IoLog and
// returned with the parser's position or the converter's reason.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/io/IoResult.h"

namespace engine {

class JsonRecord {
 public:
  /// Parses JSON text into a document; an error names the byte position on malformed text.
  static IoResult<nlohmann::json> Parse(std::string_view text);
  /// Writes a document as compact text (indent < 0) or indented by that many spaces.
  /// Fails on strings that are not valid UTF-8.
  static IoResult<std::string> Dump(const nlohmann::json& document, int indent = -1);

  /// The record as JSON text.
  template <class T>
  static IoResult<std::string> ToText(const T& record, int indent = -1) {
    nlohmann::json document;
    try {
      document = record;
    } catch (const nlohmann::json::exception& error) {
      return ConversionError("cannot write record", error.what());
    }
    return Dump(document, indent);
  }

  /// The record read from JSON text; missing or mistyped fields are errors.
  template <class T>
  static IoResult<T> FromText(std::string_view text) {
    auto document = Parse(text);
    if (!document) {
      return IoError{document.ErrorMessage()};
    }
    try {
      return document.Value().template get<T>();
    } catch (const nlohmann::json::exception& error) {
      return ConversionError("cannot read record", error.what());
    }
  }

 private:
  static IoError ConversionError(std::string_view what, std::string_view reason);
};

}  // namespace engine
