#include "game/tools/KiloFormatter.h"

#include <array>
#include <charconv>

namespace Game::Scripts::Tools::KiloFormatter {

namespace {

constexpr std::uint64_t kShortFrom = 10'000;

struct Step {
  std::uint64_t divisor;
  char letter;
};

// Writes digits of value into out (no separators); returns the end.
char* WriteDigits(char* out, char* end, std::uint64_t value) {
  return std::to_chars(out, end, value).ptr;
}

// The whole text for a magnitude, with the sign in front; the largest step first.
template <std::size_t N>
std::string Format(bool negative, std::uint64_t magnitude, const std::array<Step, N>& steps) {
  std::array<char, 32> buffer{};
  char* out = buffer.data();
  char* const end = buffer.data() + buffer.size();
  if (negative && magnitude != 0) *out++ = '-';

  if (magnitude < kShortFrom) {
    // Whole number with a group separator, which this label prints as a full stop.
    if (magnitude >= 1000) {
      out = WriteDigits(out, end, magnitude / 1000);
      *out++ = '.';
      const std::uint64_t rest = magnitude % 1000;
      *out++ = static_cast<char>('0' + rest / 100);
      *out++ = static_cast<char>('0' + rest / 10 % 10);
      *out++ = static_cast<char>('0' + rest % 10);
    } else {
      out = WriteDigits(out, end, magnitude);
    }
    return {buffer.data(), out};
  }

  const Step* step = &steps.back();
  for (const Step& candidate : steps) {
    if (magnitude >= candidate.divisor) {
      step = &candidate;
      break;
    }
  }
  // One decimal, cut off: tenths of the divisor, in exact integer arithmetic.
  const std::uint64_t tenths = magnitude / (step->divisor / 10);
  out = WriteDigits(out, end, tenths / 10);
  if (tenths % 10 != 0) {
    *out++ = '.';
    *out++ = static_cast<char>('0' + tenths % 10);
  }
  *out++ = step->letter;
  return {buffer.data(), out};
}

// Magnitude through the unsigned type, so the most negative number is formatted too.
std::uint64_t Magnitude(std::int64_t num) {
  const auto bits = static_cast<std::uint64_t>(num);
  return num < 0 ? std::uint64_t{0} - bits : bits;
}

}  // namespace

std::string KiloFormat(int num) {
  static constexpr std::array<Step, 3> kSteps{{{1'000'000'000, 'B'}, {1'000'000, 'M'}, {1'000, 'K'}}};
  return Format(num < 0, Magnitude(num), kSteps);
}

std::string KiloFormat(std::int64_t num) {
  static constexpr std::array<Step, 4> kSteps{
      {{1'000'000'000'000, 'T'}, {1'000'000'000, 'B'}, {1'000'000, 'M'}, {1'000, 'K'}}};
  return Format(num < 0, Magnitude(num), kSteps);
}

}  // namespace Game::Scripts::Tools::KiloFormatter
