#pragma once
// The recursive-descent reader behind Json::Deserialize (rules in Json.h).
// One reader decodes one text; it keeps a cursor into the caller's text and
// places the strings, lists and maps it makes in one arena.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "utils/Json.h"
#include "utils/JsonResult.h"
#include "utils/detail/JsonArena.h"

namespace ZelkorUtils::detail {

/// Reads one JSON value from the start of a text.
class JsonReader {
 public:
  /// A reader over the text within limits; the text must outlive the reader.
  JsonReader(std::string_view text, const JsonLimits& limits) noexcept;
  /// Gives back the reader's reference to the arena of the values read.
  ~JsonReader();
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  /// Decodes the value at the start of the text.
  JsonResult Read();

 private:
  enum class Status { Ok, Malformed, BadEscape, TooManyValues };

  Status ReadValue(JsonValue& out, int depth);
  Status ReadObject(JsonValue& out, int depth);
  Status ReadArray(JsonValue& out, int depth);
  Status ReadString(std::string& out);
  Status ReadEscape(char*& write);
  bool ReadHex4(unsigned& codeUnit) noexcept;
  void ReadWord(JsonValue& out) noexcept;
  bool ReadPlainNumber(JsonValue& out) noexcept;
  void SkipWhitespace() noexcept;
  // The elements of the array being closed, those above base on the stack.
  JsonValue::List TakeElements(std::size_t base);
  // The arena of this text's values, made at the first string, list or map.
  JsonArena& Arena();
  // A string or list node holding the content, placed in the arena.
  template <class Node, class Content>
  Node* Place(Content content);

  const char* _begin;
  const char* _cursor;
  const char* _end;
  std::size_t _errorOffset = 0;
  std::size_t _valuesLeft;
  // Elements and members of the containers being read, innermost last: a container is built
  // at its closing bracket with exactly its size, one allocation, instead of growing.
  std::vector<JsonValue> _elements;
  std::vector<JsonMap::Entry> _members;
  std::size_t _maxBytes;
  JsonArena* _arena = nullptr;
};

}  // namespace ZelkorUtils::detail
