#pragma once
// WebForm: the ordered fields of an application/x-www-form-urlencoded body.
//
// Encoding, the engine standard for every form it sends:
//   - fields appear in the order they were added, as name=value joined by '&';
//   - names and values are taken as UTF-8 bytes;
//   - the RFC 3986 unreserved characters A-Z a-z 0-9 - . _ ~ are kept;
//   - a space becomes '+', as HTML forms and every form decoder expect;
//   - every other byte becomes %XX with upper-case hex digits ('+' itself is %2B).

#include <concepts>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// One form field: a name and its text value, both UTF-8.
struct WebFormField {
  std::string name;
  std::string value;

  friend bool operator==(const WebFormField&, const WebFormField&) = default;
};

class WebForm {
 public:
  /// Appends a text field; repeated names are kept as separate fields.
  void AddField(std::string_view name, std::string_view value);
  /// Appends an integer field in decimal; a bool gives 1 or 0. Floating-point values have no
  /// overload: the caller formats them (with the invariant '.' separator).
  template <std::integral T>
  void AddField(std::string_view name, T value) {
    AddField(name, std::string_view(std::to_string(value)));
  }

  /// The fields in insertion order.
  const std::vector<WebFormField>& Fields() const { return _fields; }
  /// Number of fields.
  std::size_t FieldCount() const { return _fields.size(); }
  /// True when no field was added.
  bool IsEmpty() const { return _fields.empty(); }

  /// The URL-encoded body: "name=value&name=value" in insertion order.
  std::string Encode() const;
  /// Percent-encodes one name or value as described at the top of this header.
  static std::string Escape(std::string_view text);

 private:
  std::vector<WebFormField> _fields;
};

}  // namespace engine
