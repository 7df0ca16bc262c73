/*
 * Packs pictures onto horizontal shelves in one shared pixel buffer of four bytes per pixel. A
 * caller reserves an area first and then writes its pixels at the returned position, which already
 * lies inside the padding. Growth, completed writes and clearing raise the texture's Version, so
 * holders of the shared texture can tell that its pixels or size changed. Areas are not released
 * one by one: only Clear gives space back, and positions handed out before it are then void.
 */
#include "engine/ui/detail/TextureAtlas.h"

#include <algorithm>
#include <cstring>

namespace engine::detail {

TextureAtlas::TextureAtlas(int width, int height, int maxSize, int padding, bool alphaOnly)
    : _texture(std::make_shared<UiTexture>()), _maxSize(maxSize), _padding(padding) {
  _texture->Width = width;
  _texture->Height = height;
  _texture->AlphaOnly = alphaOnly;
  _texture->Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4U, 0);
  if (alphaOnly) {
    // Coverage textures are white everywhere; only alpha varies.
    for (std::size_t i = 0; i < _texture->Pixels.size(); i += 4) {
      _texture->Pixels[i] = _texture->Pixels[i + 1] = _texture->Pixels[i + 2] = 255;
    }
  }
}

std::optional<glm::ivec2> TextureAtlas::Reserve(int width, int height) {
  const int w = width + 2 * _padding;
  const int h = height + 2 * _padding;
  // Growing cannot help a picture that exceeds the limit with its padding, so it is refused before
  // the loop. With a limit of 1024 and padding 1, a width of 1022 still fits and 1023 does not.
  if (w > _maxSize || h > _maxSize) return std::nullopt;
  for (;;) {
    // Best fit: the lowest shelf that is tall enough and has room left.
    Shelf* best = nullptr;
    for (Shelf& s : _shelves) {
      // The strict comparison keeps the earliest shelf among those of equal height.
      if (s.height >= h && s.nextX + w <= _texture->Width && (best == nullptr || s.height < best->height)) best = &s;
    }
    // A much taller shelf wastes space: open a new one while there is room below.
    if (best != nullptr && best->height > h + h / 2 && _nextShelfY + h <= _texture->Height) best = nullptr;
    // No shelf fits here, or the best one was passed over as too tall: for h = 20 a shelf of 30 is
    // used, but one of 31 is skipped. The new shelf's height is fixed by the picture that opens
    // it.
    if (best == nullptr && _nextShelfY + h <= _texture->Height && w <= _texture->Width) {
      _shelves.push_back({_nextShelfY, h, 0});
      _nextShelfY += h;
      best = &_shelves.back();
    }
    if (best != nullptr) {
      const glm::ivec2 at(best->nextX + _padding, best->y + _padding);
      best->nextX += w;
      return at;
    }
    // After growth the search starts again, since a wider texture also gives existing shelves more
    // room on the right.
    if (!Grow()) return std::nullopt;
  }
}

bool TextureAtlas::Grow() {
  UiTexture& t = *_texture;
  const std::uint8_t fill = t.AlphaOnly ? 255 : 0;
  // Height doubles up to the limit before width changes: with a limit of 1500, 1024 becomes 1500,
  // not 2048.
  if (t.Height < _maxSize) {
    // Rows run from the top: a taller texture keeps every pixel where it was.
    const int newHeight = std::min(t.Height * 2, _maxSize);
    const std::size_t oldSize = t.Pixels.size();
    t.Pixels.resize(static_cast<std::size_t>(t.Width) * static_cast<std::size_t>(newHeight) * 4U, 0);
    // Only the added pixels are coloured; their alpha stays 0 from the resize.
    for (std::size_t i = oldSize; i < t.Pixels.size(); i += 4) t.Pixels[i] = t.Pixels[i + 1] = t.Pixels[i + 2] = fill;
    t.Height = newHeight;
  } else if (t.Width < _maxSize) {
    const int newWidth = std::min(t.Width * 2, _maxSize);
    // A new width changes the row stride, so each row must move: from 256 to 512 pixels wide, row
    // 1 goes from byte 1024 to byte 2048.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(t.Height) * 4U, 0);
    for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 1] = pixels[i + 2] = fill;
    const std::size_t oldRow = static_cast<std::size_t>(t.Width) * 4U;
    const std::size_t newRow = static_cast<std::size_t>(newWidth) * 4U;
    for (std::size_t y = 0; y < static_cast<std::size_t>(t.Height); ++y) {
      std::memcpy(pixels.data() + y * newRow, t.Pixels.data() + y * oldRow, oldRow);
    }
    t.Pixels = std::move(pixels);
    t.Width = newWidth;
  } else {
    return false;
  }
  ++t.Version;
  return true;
}

void TextureAtlas::WriteRgba(glm::ivec2 position, int width, int height, std::span<const std::uint8_t> rgba) {
  // Too little source data leaves both the pixels and Version untouched.
  if (rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4U) return;
  const int pad = _padding;
  // The padding repeats the edge pixels so that filtering at the edges does not bleed in neighbours.
  for (int y = -pad; y < height + pad; ++y) {
    // Clamping makes padding rows read the nearest real row: with padding 2, rows -2 and -1 both
    // copy row 0.
    const int sy = std::clamp(y, 0, height - 1);
    const int ty = position.y + y;
    if (ty < 0 || ty >= _texture->Height) continue;
    for (int x = -pad; x < width + pad; ++x) {
      const int sx = std::clamp(x, 0, width - 1);
      const int tx = position.x + x;
      if (tx < 0 || tx >= _texture->Width) continue;
      const std::uint8_t* src =
          rgba.data() +
          (static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(sx)) * 4U;
      std::memcpy(PixelAt(tx, ty), src, 4);
    }
  }
  ++_texture->Version;
}

// The position must come from a reservation of at least this size, as no bounds are checked here.
// Unlike WriteRgba, this leaves the padding alone, so it stays transparent as the constructor or
// Clear left it.
void TextureAtlas::WriteCoverage(glm::ivec2 position, int width, int height, const std::uint8_t* coverage, int pitch) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = coverage + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = PixelAt(position.x + x, position.y + y);
      p[0] = p[1] = p[2] = 255;
      p[3] = row[x];
    }
  }
  ++_texture->Version;
}

void TextureAtlas::Clear() {
  const std::uint8_t fill = _texture->AlphaOnly ? 255 : 0;
  for (std::size_t i = 0; i < _texture->Pixels.size(); i += 4) {
    _texture->Pixels[i] = _texture->Pixels[i + 1] = _texture->Pixels[i + 2] = fill;
    _texture->Pixels[i + 3] = 0;
  }
  _shelves.clear();
  _nextShelfY = 0;
  ++_texture->Version;
}

}  // namespace engine::detail
