#pragma once
// The JSON reader every GM response goes through. It is permissive where the
// GM service's texts need it and strict about structure:
//
//   - Whitespace (space, tab, line feed, vertical tab, form feed, carriage
//     return) between tokens is skipped.
//   - A word is a run of characters up to whitespace, a brace, a bracket, a
//     comma, a double quote or a colon. A word starting with a digit or "-" is
//     a number: without a "." it becomes a 64-bit integer, with one a double.
//     Numbers accept a leading "-" or a trailing sign ("5-" is -5), leading
//     zeros and an exponent ("1e3" is the integer 1000); a number word that
//     does not parse, or an integer out of range, gives 0 of its type; a
//     double out of range gives plus or minus infinity, or 0.
//   - "true", "false" and "null" are the booleans and none; any other word is
//     none.
//   - Strings decode \" \\ \/ \b \f \n \r \t and \uXXXX (UTF-16 pairs become
//     one UTF-8 character, a lone surrogate becomes U+FFFD); any other escaped
//     character is dropped. Other bytes are taken as they are.
//   - Objects become JsonMap (a repeated key keeps the later value), arrays
//     JsonValue::List.
//   - Malformed structure (a text cut short, a missing colon or comma, a key
//     that is not a string, a trailing comma, nesting deeper than
//     MaxNestingDepth) makes the whole result none; a \u escape without four
//     hexadecimal digits makes it an error.
//   - A number without a "." that is a whole value in the 64-bit range is an
//     integer ("1e3" is 1000); any other valid number is a double ("1e-2",
//     "1E22"); a number word that does not parse gives the integer 0.
//   - One value is read from the start of the text; what follows it is ignored.
//     A UTF-8 byte-order mark before it is skipped.
//   - A text longer than JsonLimits::maxBytes, or holding more values than
//     JsonLimits::maxValues, is an error; so is running out of memory.
//
// Any input is safe: nothing is thrown, memory is bounded by the limits, and
// recursion is bounded by the depth limit.

#include <cstddef>
#include <string_view>

#include "utils/JsonResult.h"

namespace ZelkorUtils {

/// Bounds of one decode; a text beyond them is a decode error.
struct JsonLimits {
  /// Longest text read, in bytes; the default is the GM client's response body cap.
  std::size_t maxBytes = std::size_t{16} << 20U;
  /// Most values in one text (every scalar, string, array and object counts one); the default
  /// is the most a text of the default size can hold.
  std::size_t maxValues = std::size_t{8} << 20U;
};

/// Decodes JSON text into JsonValue trees.
class Json {
 public:
  /// Objects and arrays nested deeper than this make the result none.
  static constexpr int MaxNestingDepth = 512;

  /// Static class; not constructible.
  Json() = delete;

  /// The value at the start of the text; none when malformed; an error for a bad \u escape, a
  /// text beyond the limits or memory running out.
  static JsonResult Deserialize(std::string_view json, const JsonLimits& limits = {});
};

}  // namespace ZelkorUtils
