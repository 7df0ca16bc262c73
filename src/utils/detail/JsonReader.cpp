#include "utils/detail/JsonReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <iterator>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "utils/Json.h"
#include "utils/detail/JsonNumberParser.h"

namespace ZelkorUtils::detail {

namespace {

// Word characters are zero so that the zero-filled table needs entries for whitespace and
// delimiters only. Every other byte, including those of UTF-8 sequences, counts as part of a word.
enum CharClass : std::uint8_t { kWordChar = 0, kWhitespace = 1, kDelimiter = 2 };

// Whitespace separates tokens; both it and the structural characters end a word.
constexpr std::array<std::uint8_t, 256> MakeCharClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) {
    classes[static_cast<unsigned char>(c)] = kWhitespace;
  }
  for (const char c : {'{', '}', '[', ']', ',', '"', ':'}) {
    classes[static_cast<unsigned char>(c)] = kDelimiter;
  }
  return classes;
}

constexpr std::array<std::uint8_t, 256> kCharClasses = MakeCharClasses();

// The cast maps bytes from 0x80 up to indexes 128 to 255; a signed char would give a negative
// index.
std::uint8_t ClassOf(char c) noexcept { return kCharClasses[static_cast<unsigned char>(c)]; }

// Gives -1 for anything but a hexadecimal digit, which ReadHex4 tests as negative.
int HexValue(char c) noexcept {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Writes the code point as UTF-8; returns the position after it.
char* WriteUtf8(char* write, std::uint32_t codePoint) noexcept {
  // Up to four bytes are written, and the caller must have room for them. U+00E9 takes the
  // two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
  if (codePoint < 0x80U) {
    *write++ = static_cast<char>(codePoint);
  } else if (codePoint < 0x800U) {
    *write++ = static_cast<char>(0xC0U | (codePoint >> 6U));
    *write++ = static_cast<char>(0x80U | (codePoint & 0x3FU));
  } else if (codePoint < 0x10000U) {
    *write++ = static_cast<char>(0xE0U | (codePoint >> 12U));
    *write++ = static_cast<char>(0x80U | ((codePoint >> 6U) & 0x3FU));
    *write++ = static_cast<char>(0x80U | (codePoint & 0x3FU));
  } else {
    *write++ = static_cast<char>(0xF0U | (codePoint >> 18U));
    *write++ = static_cast<char>(0x80U | ((codePoint >> 12U) & 0x3FU));
    *write++ = static_cast<char>(0x80U | ((codePoint >> 6U) & 0x3FU));
    *write++ = static_cast<char>(0x80U | (codePoint & 0x3FU));
  }
  return write;
}

// Eight bytes at a time: a word has a byte equal to b when this is non-zero.
constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t MatchByte(std::uint64_t word, unsigned char b) noexcept {
  // The xor turns a byte equal to b into zero. Subtracting one from it borrows and sets its high
  // bit, while ~x masks out bytes whose high bit was set before. The borrow can also flag a byte
  // above a real match, so the result tells whether there is a match, not where.
  const std::uint64_t x = word ^ (kLowBits * b);
  return (x - kLowBits) & ~x & kHighBits;
}

std::uint64_t LoadWord(const char* p) noexcept {
  std::uint64_t word = 0;
  // Copying with memcpy permits a load from any address, aligned or not.
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The byte of the lowest match flagged by MatchByte. Flags above the first match can be false,
// never the lowest one, so this is exact.
const char* FirstMatch(const char* p, std::uint64_t matches) noexcept {
  static_assert(std::endian::native == std::endian::little, "the first byte loaded is the lowest");
  return p + (std::countr_zero(matches) / 8);
}

// The first '"' or '\\' in [p, end), or end. String bodies are long runs of
// plain bytes, so looking at eight at a time pays.
const char* FindQuoteOrBackslash(const char* p, const char* end) noexcept {
  while (end - p >= 8) {
    const std::uint64_t word = LoadWord(p);
    if (const std::uint64_t matches = MatchByte(word, '"') | MatchByte(word, '\\'); matches != 0) {
      return FirstMatch(p, matches);
    }
    p += 8;
  }
  while (p != end && *p != '"' && *p != '\\') {
    ++p;
  }
  return p;
}

// Copies [p, stop) up to its first '\\' to write and returns where the copy stopped (that
// backslash, or stop). The buffer at write has room for stop - p bytes: eight are stored at a
// time, and what lies past the backslash is written over later.
const char* CopyToBackslash(const char* p, const char* stop, char*& write) noexcept {
  while (stop - p >= 8) {
    const std::uint64_t word = LoadWord(p);
    std::memcpy(write, &word, sizeof word);
    if (const std::uint64_t matches = MatchByte(word, '\\'); matches != 0) {
      const char* const at = FirstMatch(p, matches);
      write += at - p;
      return at;
    }
    p += 8;
    write += 8;
  }
  while (p != stop && *p != '\\') {
    *write++ = *p++;
  }
  return p;
}

// What the escapes of one character stand for; 0 for the others (\u and the dropped ones).
constexpr std::array<char, 256> MakeSimpleEscapes() {
  std::array<char, 256> decoded{};
  decoded['"'] = '"';
  decoded['\\'] = '\\';
  decoded['/'] = '/';
  decoded['b'] = '\b';
  decoded['f'] = '\f';
  decoded['n'] = '\n';
  decoded['r'] = '\r';
  decoded['t'] = '\t';
  return decoded;
}

constexpr std::array<char, 256> kSimpleEscapes = MakeSimpleEscapes();

// Takes the place of a surrogate without its partner, which UTF-8 cannot represent.
constexpr std::uint32_t kReplacementCharacter = 0xFFFDU;

bool IsHighSurrogate(unsigned unit) noexcept { return unit >= 0xD800U && unit <= 0xDBFFU; }
bool IsLowSurrogate(unsigned unit) noexcept { return unit >= 0xDC00U && unit <= 0xDFFFU; }

}  // namespace

JsonReader::JsonReader(std::string_view text, const JsonLimits& limits) noexcept
    : _begin(text.data()),
      _cursor(text.data()),
      _end(text.data() + text.size()),
      _valuesLeft(limits.maxValues),
      _maxBytes(limits.maxBytes) {}

JsonReader::~JsonReader() {
  if (_arena != nullptr) _arena->Release();
}

JsonArena& JsonReader::Arena() {
  if (_arena == nullptr) {
    // Sized for the members, strings and lists of a text of objects, about three bytes of nodes per
    // byte of text, but at most 64 KiB, so a text that is mostly one long string keeps little spare
    // room alive; later chunks double.
    _arena = JsonArena::Create(std::min(3 * static_cast<std::size_t>(_end - _begin), std::size_t{64} << 10U));
  }
  return *_arena;
}

JsonResult JsonReader::Read() {
  if (static_cast<std::size_t>(_end - _begin) > _maxBytes) {
    return JsonResult::Failure("JSON text of " + std::to_string(_end - _begin) + " bytes is longer than the limit of " +
                               std::to_string(_maxBytes) + " bytes");
  }
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (std::string_view(_cursor, static_cast<std::size_t>(_end - _cursor)).starts_with(kByteOrderMark)) {
    _cursor += kByteOrderMark.size();
  }
  JsonValue value;
  Status status = Status::Ok;
  try {
    _members.reserve(64);
    _elements.reserve(32);
    status = ReadValue(value, 0);
  } catch (const std::bad_alloc&) {
    value = JsonValue{};
    return JsonResult::Failure("Out of memory decoding JSON text of " + std::to_string(_end - _begin) + " bytes");
  }
  switch (status) {
    case Status::Ok:
      return JsonResult(std::move(value));
    case Status::Malformed:
      return JsonResult(JsonValue{});
    case Status::TooManyValues:
      value = JsonValue{};
      return JsonResult::Failure("JSON text holds more values than the limit (at offset " +
                                 std::to_string(_cursor - _begin) + ")");
    case Status::BadEscape:
      break;
  }
  return JsonResult::Failure("Invalid \\u escape at offset " + std::to_string(_errorOffset) +
                             ": four hexadecimal digits expected");
}

void JsonReader::SkipWhitespace() noexcept {
  // Every whitespace byte is at most ' ', so the common case, a token right here, costs one compare.
  while (_cursor != _end && static_cast<unsigned char>(*_cursor) <= ' ' && ClassOf(*_cursor) == kWhitespace) {
    ++_cursor;
  }
}

template <class Node, class Content>
Node* JsonReader::Place(Content content) {
  JsonArena& arena = Arena();
  void* memory = arena.Allocate(sizeof(Node));
  Node* node = std::construct_at(static_cast<Node*>(memory), Node{&arena, std::move(content)});
  arena.AddReference();
  return node;
}

JsonReader::Status JsonReader::ReadValue(JsonValue& out, int depth) {
  SkipWhitespace();
  if (_cursor == _end) {
    return Status::Malformed;
  }
  if (_valuesLeft == 0) {
    return Status::TooManyValues;
  }
  --_valuesLeft;
  switch (*_cursor) {
    case '{':
      return ReadObject(out, depth + 1);
    case '[':
      return ReadArray(out, depth + 1);
    case '"': {
      JsonValue::StringNode* node = Place<JsonValue::StringNode>(std::string());
      out = JsonValue(node);
      return ReadString(node->text);
    }
    case '}':
    case ']':
    case ',':
    case ':':
      return Status::Malformed;
    default:
      ReadWord(out);
      return Status::Ok;
  }
}

JsonReader::Status JsonReader::ReadObject(JsonValue& out, int depth) {
  if (depth > Json::MaxNestingDepth) {
    return Status::Malformed;
  }
  ++_cursor;  // '{'
  SkipWhitespace();
  if (_cursor != _end && *_cursor == '}') {
    ++_cursor;
    out = JsonValue(JsonMap());
    return Status::Ok;
  }
  const std::size_t base = _members.size();
  while (true) {
    SkipWhitespace();
    if (_cursor == _end || *_cursor != '"') {
      return Status::Malformed;
    }
    const std::size_t at = _members.size();
    const char* const keyStart = _cursor + 1;
    const char* const keyStop = FindQuoteOrBackslash(keyStart, _end);
    if (keyStop != _end && *keyStop == '"') {
      // A key without escapes, the common case, is made in place in one go.
      _members.emplace_back(std::piecewise_construct,
                            std::forward_as_tuple(keyStart, static_cast<std::size_t>(keyStop - keyStart)),
                            std::forward_as_tuple());
      _cursor = keyStop + 1;
    } else {
      _members.emplace_back();
      if (const Status status = ReadString(_members[at].first); status != Status::Ok) {
        return status;
      }
    }
    SkipWhitespace();
    if (_cursor == _end || *_cursor != ':') {
      return Status::Malformed;
    }
    ++_cursor;
    // Read aside: the value's own members may grow the stack.
    JsonValue value;
    if (const Status status = ReadValue(value, depth); status != Status::Ok) {
      return status;
    }
    _members[at].second = std::move(value);
    SkipWhitespace();
    if (_cursor == _end) {
      return Status::Malformed;
    }
    if (*_cursor == ',') {
      ++_cursor;
      continue;
    }
    if (*_cursor == '}') {
      ++_cursor;
      // A repeated key keeps the later value at the first key's place.
      out = JsonValue(JsonMap::Build(_members.data() + base, _members.size() - base, &Arena()));
      _members.resize(base);
      return Status::Ok;
    }
    return Status::Malformed;
  }
}

JsonReader::Status JsonReader::ReadArray(JsonValue& out, int depth) {
  if (depth > Json::MaxNestingDepth) {
    return Status::Malformed;
  }
  ++_cursor;  // '['
  SkipWhitespace();
  if (_cursor != _end && *_cursor == ']') {
    ++_cursor;
    out = JsonValue(Place<JsonValue::ListNode>(JsonValue::List()));
    return Status::Ok;
  }
  const std::size_t base = _elements.size();
  while (true) {
    JsonValue element;
    if (const Status status = ReadValue(element, depth); status != Status::Ok) {
      return status;
    }
    _elements.push_back(std::move(element));
    SkipWhitespace();
    if (_cursor == _end) {
      return Status::Malformed;
    }
    if (*_cursor == ',') {
      ++_cursor;
      continue;
    }
    if (*_cursor == ']') {
      ++_cursor;
      out = JsonValue(Place<JsonValue::ListNode>(TakeElements(base)));
      return Status::Ok;
    }
    return Status::Malformed;
  }
}

JsonValue::List JsonReader::TakeElements(std::size_t base) {
  // A large array holding the whole stack takes the stack itself rather than a copy, so a text of
  // one big array needs its elements' memory once, not twice. Its spare room is at most its size
  // and mostly never touched.
  constexpr std::size_t kLargeArray = 1024;
  if (base == 0 && _elements.size() >= kLargeArray) {
    return std::exchange(_elements, JsonValue::List());
  }
  JsonValue::List list(std::make_move_iterator(_elements.begin() + static_cast<std::ptrdiff_t>(base)),
                       std::make_move_iterator(_elements.end()));
  _elements.resize(base);
  return list;
}

JsonReader::Status JsonReader::ReadString(std::string& out) {
  ++_cursor;  // opening '"'
  const char* const start = _cursor;
  const char* firstEscape = FindQuoteOrBackslash(start, _end);
  if (firstEscape != _end && *firstEscape == '"') {
    out.assign(start, firstEscape);
    _cursor = firstEscape + 1;
    return Status::Ok;
  }
  // Escapes never make the text longer, so the span up to the closing quote
  // sizes the buffer once. Without a closing quote the decode below runs to
  // the end of the text and reports whatever it meets first.
  const char* closing = firstEscape;
  while (closing != _end && *closing != '"') {
    if (_end - closing < 2) {
      closing = _end;
      break;
    }
    closing = FindQuoteOrBackslash(closing + 2, _end);
  }
  out.resize(static_cast<std::size_t>(closing - start));
  char* write = out.data();
  _cursor = start;
  while (true) {
    _cursor = CopyToBackslash(_cursor, closing, write);
    if (_cursor == closing) {
      break;
    }
    // The closing quote is never the byte after a backslash, so that byte is still in the string.
    if (closing - _cursor >= 2) {
      if (const char simple = kSimpleEscapes[static_cast<unsigned char>(_cursor[1])]; simple != 0) {
        *write++ = simple;
        _cursor += 2;
        continue;
      }
    }
    if (const Status status = ReadEscape(write); status != Status::Ok) {
      out.resize(static_cast<std::size_t>(write - out.data()));
      return status;
    }
  }
  out.resize(static_cast<std::size_t>(write - out.data()));
  if (closing == _end) {
    return Status::Malformed;
  }
  _cursor = closing + 1;
  return Status::Ok;
}

JsonReader::Status JsonReader::ReadEscape(char*& write) {
  ++_cursor;  // '\'
  if (_cursor == _end) {
    return Status::Malformed;
  }
  // The cursor passes the escaped character here, so the simple cases only have to write.
  const char escaped = *_cursor++;
  switch (escaped) {
    case '"': *write++ = '"'; return Status::Ok;
    case '\\': *write++ = '\\'; return Status::Ok;
    case '/': *write++ = '/'; return Status::Ok;
    case 'b': *write++ = '\b'; return Status::Ok;
    case 'f': *write++ = '\f'; return Status::Ok;
    case 'n': *write++ = '\n'; return Status::Ok;
    case 'r': *write++ = '\r'; return Status::Ok;
    case 't': *write++ = '\t'; return Status::Ok;
    case 'u': break;
    default:
      // Any other escaped character is dropped; for a multi-byte UTF-8
      // character that means all of its bytes, so no stray bytes are left.
      if ((static_cast<unsigned char>(escaped) & 0xC0U) == 0xC0U) {
        for (int i = 0; i < 3 && _cursor != _end && (static_cast<unsigned char>(*_cursor) & 0xC0U) == 0x80U; ++i) {
          ++_cursor;
        }
      }
      return Status::Ok;
  }

  unsigned unit = 0;
  if (!ReadHex4(unit)) {
    return Status::BadEscape;
  }
  if (IsHighSurrogate(unit)) {
    // Join a following low surrogate escape into one character.
    if (_end - _cursor >= 2 && _cursor[0] == '\\' && _cursor[1] == 'u') {
      const char* pairStart = _cursor;
      _cursor += 2;
      unsigned low = 0;
      if (!ReadHex4(low)) {
        // Bad digits in the second escape fail the decode even though the first one was complete.
        return Status::BadEscape;
      }
      if (IsLowSurrogate(low)) {
        // Each surrogate carries ten bits. D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        write = WriteUtf8(write, 0x10000U + ((unit - 0xD800U) << 10U) + (low - 0xDC00U));
        return Status::Ok;
      }
      // Not a pair: the lone high surrogate is replaced, the next escape is read on its own.
      _cursor = pairStart;
    }
    write = WriteUtf8(write, kReplacementCharacter);
    return Status::Ok;
  }
  // A low surrogate that gets here had no high one before it.
  write = WriteUtf8(write, IsLowSurrogate(unit) ? kReplacementCharacter : unit);
  return Status::Ok;
}

// On failure the cursor and codeUnit stay unchanged and the offset is recorded; on success the
// cursor moves past the four digits.
bool JsonReader::ReadHex4(unsigned& codeUnit) noexcept {
  if (_end - _cursor < 4) {
    _errorOffset = static_cast<std::size_t>(_cursor - _begin);
    return false;
  }
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = HexValue(_cursor[i]);
    if (digit < 0) {
      _errorOffset = static_cast<std::size_t>(_cursor - _begin);
      return false;
    }
    value = (value << 4U) | static_cast<unsigned>(digit);
  }
  _cursor += 4;
  codeUnit = value;
  return true;
}

bool JsonReader::ReadPlainNumber(JsonValue& out) noexcept {
  // The common shapes, "-123" and "12.75", read in one pass; anything else (exponents, trailing
  // signs, long mantissas, other words) is left to the general rules.
  const char* p = _cursor;
  const bool negative = p != _end && *p == '-';
  if (negative) ++p;
  const char* digits = p;
  std::uint64_t mantissa = 0;
  while (p != _end && *p >= '0' && *p <= '9') {
    mantissa = mantissa * 10U + static_cast<std::uint64_t>(*p - '0');
    ++p;
  }
  std::size_t integerDigits = static_cast<std::size_t>(p - digits);
  std::size_t fractionDigits = 0;
  const bool point = p != _end && *p == '.';
  if (point) {
    ++p;
    const char* fraction = p;
    while (p != _end && *p >= '0' && *p <= '9') {
      mantissa = mantissa * 10U + static_cast<std::uint64_t>(*p - '0');
      ++p;
    }
    fractionDigits = static_cast<std::size_t>(p - fraction);
  }
  // The word must end here, with at most 15 digits in all: the mantissa is then exact in a
  // double, and one division by an exact power of ten rounds correctly.
  if (integerDigits == 0 || integerDigits + fractionDigits > 15 || (p != _end && ClassOf(*p) == kWordChar)) {
    return false;
  }
  _cursor = p;
  if (!point) {
    const auto value = static_cast<std::int64_t>(mantissa);
    out = JsonValue(negative ? -value : value);
    return true;
  }
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double value = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
  out = JsonValue(negative ? -value : value);
  return true;
}

void JsonReader::ReadWord(JsonValue& out) noexcept {
  if (ReadPlainNumber(out)) {
    return;
  }
  const char* start = _cursor;
  while (_cursor != _end && ClassOf(*_cursor) == kWordChar) {
    ++_cursor;
  }
  const std::string_view word(start, static_cast<std::size_t>(_cursor - start));
  const char first = word.front();
  if (first == '-' || (first >= '0' && first <= '9')) {
    if (word.find('.') != std::string_view::npos) {
      out = JsonValue(JsonNumberParser::ParseDouble(word));
    } else if (const std::optional<std::int64_t> integer = JsonNumberParser::TryParseInteger(word)) {
      out = JsonValue(*integer);
    } else if (JsonNumberParser::IsNumber(word)) {
      // A valid number that is not a whole 64-bit value ("1e-2", "1E22") is a double.
      out = JsonValue(JsonNumberParser::ParseDouble(word));
    } else {
      out = JsonValue(std::int64_t{0});
    }
  } else if (word == "true") {
    out = JsonValue(true);
  } else if (word == "false") {
    out = JsonValue(false);
  } else {
    // "null" and every unknown word.
    out = JsonValue{};
  }
}

}  // namespace ZelkorUtils::detail
