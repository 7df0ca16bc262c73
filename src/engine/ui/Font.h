#pragma once
// A font family (a regular face and, if given, a bold one) loaded with
// FreeType by FontLibrary, with one glyph atlas per pixel-size bucket that
// both faces share.
//
// Layout metrics (advances, kerning, ascender…) are given per unit of font
// size, from the unhinted outlines, so text measures the same at every
// screen scale. Glyph bitmaps are rasterised at a bucketed pixel size (the
// on-screen size rounded up to a few steps) into an alpha-only UiTexture
// that grows as needed; when an atlas is full at its largest size it is
// cleared and its generation changes, and texts lay themselves out again.
// Atlases of sizes no text uses any more are released by the UI system's
// periodic sweep (ReleaseUnusedAtlases), so text that is no longer shown
// keeps no texture.
// Main thread only.

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "engine/render/UiDrawData.h"

namespace engine {

/// Weight of a run of text.
enum class FontStyle { Normal = 0, Bold = 1 };

/// Vertical metrics per unit of font size (multiply by the font size in reference units).
struct FontMetrics {
  /// Height of the tallest glyphs above the baseline.
  float Ascender = 0.8F;
  /// Depth below the baseline (negative).
  float Descender = -0.2F;
  /// Distance between baselines at line spacing 1.
  float LineHeight = 1.2F;
};

/// Where a rasterised glyph lies in its atlas and how it sits on the baseline.
struct GlyphBitmap {
  /// Top-left pixel in the atlas.
  glm::ivec2 AtlasPosition{0};
  /// Size in atlas pixels.
  glm::ivec2 Size{0};
  /// Offset of the bitmap's left and top edges from the pen on the baseline, in pixels of the bucket size (y up).
  glm::vec2 Bearing{0.0F};
};

class Font {
 public:
  struct Impl;
  /// Made by FontLibrary.
  explicit Font(std::unique_ptr<Impl> impl);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// The regular face's file name.
  const std::string& Name() const;
  /// True when a bold face was loaded (otherwise bold text is emboldened from the regular face).
  bool HasBoldFace() const;

  /// Vertical metrics of the style's face.
  FontMetrics Metrics(FontStyle style) const;
  /// Horizontal advance of a character per unit of font size.
  float Advance(char32_t character, FontStyle style) const;
  /// Kerning between two characters per unit of font size (usually ≤ 0).
  float Kerning(char32_t left, char32_t right, FontStyle style) const;

  /// The bucket a requested on-screen size in pixels is rasterised at.
  static int PixelSizeBucket(float pixelSize);
  /// The character's bitmap at a bucket size, rasterised on first use; nullptr when it has no pixels (space).
  const GlyphBitmap* Glyph(char32_t character, FontStyle style, int bucketPixelSize);
  /// The atlas holding the glyphs of a bucket size (the same for both styles).
  std::shared_ptr<const UiTexture> Atlas(FontStyle style, int bucketPixelSize);
  /// Changes whenever that atlas was cleared or released (earlier GlyphBitmaps are then stale).
  std::uint64_t AtlasGeneration(FontStyle style, int bucketPixelSize);
  /// Releases the atlases that no text and no draw command has held at this call and the one before
  /// (a size that stopped being shown); returns how many went. Their renderer copies go after the next frame.
  int ReleaseUnusedAtlases();
  /// Releases at once the atlases that no text and no draw command holds now (a scene change, when the
  /// last scene's texts are gone); returns how many went.
  int ReleaseAtlasesNotHeld();
  /// Number of size atlases held.
  int AtlasCount() const;

 private:
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
