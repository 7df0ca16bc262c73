/*
 * Serves colours from a fixed 8-bit table, converted once to floats, and from a second list that
 * repeats each of them. Colors builds its vector on the first call and leaves it unchanged
 * afterwards. SetColors reads that vector and appends to the list behind AllColors, and
 * GetNextColor picks from the same list by index, so it throws until SetColors has run.
 */
#include "game/tools/ColorOperations.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Game::Scripts::Tools::ColorOperations {

namespace {

struct Rgb8 {
  std::uint8_t r;
  std::uint8_t g;
  std::uint8_t b;
};

// 8-bit red, green and blue. The palette is drawn opaque: an 8-bit alpha of 1 (of 255) would make
// every entry practically invisible.
constexpr std::array<Rgb8, PaletteSize> kPalette{{
    {255, 0, 0},    {255, 33, 0},   {255, 66, 0},   {255, 99, 0},   {255, 132, 0},  {255, 165, 0},
    {255, 183, 0},  {255, 201, 0},  {255, 219, 0},  {255, 237, 0},  {255, 255, 0},  {204, 230, 0},
    {153, 204, 0},  {102, 179, 0},  {51, 153, 0},   {0, 128, 0},    {0, 102, 51},   {0, 77, 102},
    {0, 51, 153},   {0, 26, 204},   {0, 0, 255},    {15, 0, 230},   {30, 0, 205},   {45, 0, 180},
    {60, 0, 155},   {75, 0, 130},   {90, 12, 140},  {105, 24, 150}, {134, 47, 169}, {149, 59, 179},
    {179, 83, 199}, {194, 95, 209}, {223, 118, 228}, {238, 130, 238},
}};

float Channel(std::uint8_t value) {
  return static_cast<float>(value) / 255.0F;
}

// The one writable access to the repeated list; AllColors hands out the same object as const.
std::vector<glm::vec4>& MutableAllColors() {
  static std::vector<glm::vec4> allColors;
  return allColors;
}

}  // namespace

const std::vector<glm::vec4>& Colors() {
  static const std::vector<glm::vec4> colors = [] {
    std::vector<glm::vec4> list;
    list.reserve(kPalette.size());
    for (const Rgb8& c : kPalette) list.emplace_back(Channel(c.r), Channel(c.g), Channel(c.b), 1.0F);
    return list;
  }();
  return colors;
}

const std::vector<glm::vec4>& AllColors() {
  return MutableAllColors();
}

// Appends without clearing, so a second call leaves 204 entries. Growth can reallocate, which
// invalidates references to elements taken earlier through AllColors.
void SetColors() {
  std::vector<glm::vec4>& allColors = MutableAllColors();
  allColors.reserve(allColors.size() + Colors().size() * RepeatsPerColor);
  for (const glm::vec4& color : Colors()) {
    for (std::size_t i = 0; i < RepeatsPerColor; ++i) allColors.push_back(color);
  }
}

// There is no wrap-around: after one SetColors call, counts 0 to 2 give the first red, 3 gives the
// next palette entry and 101 is the last valid count.
glm::vec4 GetNextColor(int count) {
  const std::vector<glm::vec4>& allColors = MutableAllColors();
  if (count < 0 || static_cast<std::size_t>(count) >= allColors.size()) {
    throw std::out_of_range("GetNextColor: no colour " + std::to_string(count) + " among " +
                            std::to_string(allColors.size()));
  }
  return allColors[static_cast<std::size_t>(count)];
}

}  // namespace Game::Scripts::Tools::ColorOperations
