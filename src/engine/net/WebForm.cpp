/*
 * Collects name and value pairs in order and turns them into one body string, escaping each part
 * separately so that '&' and '=' in the data can't be read as delimiters.
 */
#include "engine/net/WebForm.h"

namespace engine {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

void WebForm::AddField(std::string_view name, std::string_view value) {
  _fields.push_back(WebFormField{std::string(name), std::string(value)});
}

std::string WebForm::Encode() const {
  std::string body;
  for (const WebFormField& field : _fields) {
    // Every field adds at least '=', so an empty body means this is the first one, even when names
    // are empty.
    if (!body.empty()) {
      body += '&';
    }
    body += Escape(field.name);
    body += '=';
    body += Escape(field.value);
  }
  return body;
}

std::string WebForm::Escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // A negative char would give a wrong table index below. The UTF-8 bytes C3 A9 become "%C3%A9".
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4U];
      out += kHex[c & 0x0FU];
    }
  }
  return out;
}

}  // namespace engine
