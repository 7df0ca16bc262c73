/*
 * Appends single JSON values to a string the caller owns, leaving commas, colons and brackets to
 * the caller. Strings are scanned once: ASCII bytes go through the escape switch, while higher
 * bytes are first measured as a UTF-8 sequence and copied whole or replaced. Doubles take their
 * spelling from GmConvert, so stored numbers match its parser.
 */
#include "gm/detail/GmJsonText.h"

#include <array>
#include <charconv>
#include <cmath>

#include "gm/detail/GmConvert.h"

namespace ZelkorGM::detail {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at text[at], or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  // Bounds for the second byte. The narrower ones after 0xE0 and 0xF0 refuse overlong forms, and
  // the one after 0xF4 refuses code points above U+10FFFF.
  unsigned char min2 = 0x80;
  unsigned char max2 = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) min2 = 0xA0;
    if (lead == 0xED) max2 = 0x9F;  // no UTF-16 surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) min2 = 0x90;
    if (lead == 0xF4) max2 = 0x8F;
  } else {
    return 0;
  }
  // Must come before the following bytes are read, since a sequence may be cut off by the end of
  // the text.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < min2 || byte(at + 1) > max2) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

void GmJsonText::AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    // Where char is signed, bytes from 0x80 up would be negative and miss the test below.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = Utf8SequenceLength(text, i);
      if (length == 0) {
        out += kReplacement;
        // Skips one byte only, so a valid character right after a stray byte is kept.
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          static constexpr std::string_view kHex = "0123456789abcdef";
          out += "\\u00";
          out += kHex[c >> 4U];
          out += kHex[c & 0x0FU];
        } else {
          out += static_cast<char>(c);
        }
        break;
    }
    ++i;
  }
  out += '"';
}

void GmJsonText::AppendInt(std::string& out, std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so the buffer always suffices.
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

void GmJsonText::AppendDouble(std::string& out, double value) {
  // JSON has no spelling for infinities or NaN, and FormatDouble would write them as bare words.
  if (!std::isfinite(value)) {
    out += '0';
    return;
  }
  out += GmConvert::FormatDouble(value);
}

}  // namespace ZelkorGM::detail
