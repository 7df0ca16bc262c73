/*
 * Turns a value into text by trying each kind in turn and appending to one output string. ToText
 * and ToJson share the number helpers but differ in booleans, strings, none and non-finite
 * doubles. Lists and maps go through AppendJson in both, which calls itself for their members, so
 * strings inside them are quoted even in ToText.
 */
#include "utils/detail/JsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace ZelkorUtils::detail {

namespace {

void AppendInteger(std::string& out, std::int64_t value) {
  // The longest 64-bit integer takes 20 characters, 19 digits and a sign, so the conversion always
  // fits.
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

}  // namespace

std::string JsonWriter::ToText(const JsonValue& value) {
  std::string out;
  // The condition tests whether a boolean is held, not its value, so false enters this branch too.
  if (const std::optional<bool> flag = value.AsBool()) {
    out = *flag ? "True" : "False";
  } else if (const std::optional<std::int64_t> integer = value.AsInteger()) {
    AppendInteger(out, *integer);
  } else if (const std::optional<double> number = value.AsDouble()) {
    AppendDouble(out, *number);
  } else if (const std::string* text = value.AsString()) {
    out = *text;
  } else if (!value.IsNone()) {
    // Only lists and maps are left here; none keeps the empty string.
    AppendJson(out, value);
  }
  return out;
}

std::string JsonWriter::ToJson(const JsonValue& value) {
  std::string out;
  AppendJson(out, value);
  return out;
}

void JsonWriter::AppendDouble(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
    return;
  }
  // Without a format or precision, to_chars gives the shortest digits that read back to the same
  // double, at most 24 characters, and ignores the locale.
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

void JsonWriter::AppendJson(std::string& out, const JsonValue& value) {
  if (const std::optional<bool> flag = value.AsBool()) {
    out += *flag ? "true" : "false";
  } else if (const std::optional<std::int64_t> integer = value.AsInteger()) {
    AppendInteger(out, *integer);
  } else if (const std::optional<double> number = value.AsDouble()) {
    // JSON has no form for infinity or NaN.
    if (!std::isfinite(*number)) {
      out += "null";
      return;
    }
    // The reader takes a number without "." for an integer, so every double carries one.
    const std::size_t start = out.size();
    // The search begins at start, since earlier members in out may contain points of their own.
    AppendDouble(out, *number);
    if (out.find('.', start) == std::string::npos) {
      const std::size_t exponent = out.find('e', start);
      // The ".0" goes before an exponent, otherwise at the end: 1 becomes 1.0 and 1e+20 becomes
      // 1.0e+20.
      out.insert(exponent == std::string::npos ? out.size() : exponent, ".0");
    }
  } else if (const std::string* text = value.AsString()) {
    AppendQuoted(out, *text);
  } else if (const JsonValue::List* list = value.AsList()) {
    out += '[';
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (i != 0) {
        out += ',';
      }
      AppendJson(out, (*list)[i]);
    }
    out += ']';
  } else if (const JsonMap* map = value.AsMap()) {
    out += '{';
    bool first = true;
    for (const auto& [key, item] : *map) {
      if (!first) {
        out += ',';
      }
      first = false;
      AppendQuoted(out, key);
      out += ':';
      AppendJson(out, item);
    }
    out += '}';
  } else {
    out += "null";
  }
}

void JsonWriter::AppendQuoted(std::string& out, const std::string& text) {
  static constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                             '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  out += '"';
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // As unsigned, UTF-8 bytes from 0x80 up compare above 0x20 and pass through unescaped.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') {
      continue;
    }
    // Plain bytes are gathered into a run and appended together once a byte needs escaping.
    out.append(text, runStart, i - runStart);
    runStart = i + 1;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[byte >> 4U];
        out += kHex[byte & 0x0FU];
        break;
    }
  }
  // Appends what follows the last escape, or the whole text when nothing was escaped.
  out.append(text, runStart, text.size() - runStart);
  out += '"';
}

}  // namespace ZelkorUtils::detail
