#pragma once
// Writing the compact JSON texts the GM client stores and sends (progress
// tables, session entries), without building a document tree:
//
//   - strings are quoted with \" \\ \b \f \n \r \t and \u00XX for the other
//     control characters; any other byte is kept, except that bytes which are
//     not well-formed UTF-8 become U+FFFD, so every text written here reads back;
//   - integers in decimal;
//   - doubles in the shortest invariant form that reads back exactly ("0",
//     "0.75", "1E+20"); a non-finite value is written as 0.

#include <cstdint>
#include <string>
#include <string_view>

namespace ZelkorGM::detail {

class GmJsonText {
 public:
  GmJsonText() = delete;

  /// Appends text as a quoted JSON string.
  static void AppendString(std::string& out, std::string_view text);
  /// Appends a decimal integer.
  static void AppendInt(std::string& out, std::int64_t value);
  /// Appends a JSON number for value.
  static void AppendDouble(std::string& out, double value);
};

}  // namespace ZelkorGM::detail
