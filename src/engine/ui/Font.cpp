/*
 * Turns font files into text metrics and rasterised glyphs. LoadFontFamily opens a regular and a
 * bold face on one shared FreeType library; measuring calls then read unscaled font units divided
 * by the em and need no atlas. Glyph rasterises at a bucket size, packs the pixels into that
 * size's atlas and remembers the outcome, including the absence of a bitmap. A pointer from Glyph
 * lasts until its atlas is cleared or released, which callers detect by comparing AtlasGeneration
 * with the value they laid out with. The release methods judge by the texture's reference count
 * whether an atlas is still in use.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_SYNTHESIS_H

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/ui/detail/FreeTypeFonts.h"
#include "engine/ui/detail/TextureAtlas.h"

namespace engine {
namespace detail {

// Closes FreeType when the last shared owner goes. Copying is deleted because two owners of one
// handle would close it twice.
class FreeTypeLibrary {
 public:
  FreeTypeLibrary() = default;
  ~FreeTypeLibrary() {
    if (handle != nullptr) FT_Done_FreeType(handle);
  }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
  FT_Library handle = nullptr;
};

}  // namespace detail

namespace {

constexpr int kAtlasStartSize = 256;
constexpr int kAtlasMaxSize = 2048;

struct CharInfo {
  FT_UInt index = 0;
  float advance = 0.0F;  // per unit of font size
  // Set on the first lookup even if the advance could not be read, so a failure leaves the advance
  // at 0 and is not retried.
  bool known = false;
};

// Both faces of a family share one atlas per size, so bold and regular runs draw together.
struct SizeAtlas {
  SizeAtlas() : atlas(kAtlasStartSize, kAtlasStartSize, kAtlasMaxSize, 1, true) {}
  // Unicode ends at 0x10FFFF, so the top bit is free to carry the style: 'A' is 0x41 in regular
  // and 0x80000041 in bold.
  static std::uint32_t Key(char32_t c, FontStyle style) {
    return static_cast<std::uint32_t>(c) | (style == FontStyle::Bold ? 0x80000000U : 0U);
  }
  detail::TextureAtlas atlas;
  // An empty optional records a glyph known to have no bitmap, as opposed to one not tried yet.
  std::unordered_map<std::uint32_t, std::optional<GlyphBitmap>> glyphs;
  std::uint64_t generation = 1;
  int idleSweeps = 0;  // sweeps in a row that found no user of the texture
};

class Face {
 public:
  Face() = default;
  ~Face() {
    if (face != nullptr) FT_Done_Face(face);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  // Looks a character up once and caches it, in a flat array for ASCII and a map for the rest.
  // With an em of 1000, an advance of 500 units gives 0.5, or about 0.542 when bold is
  // synthesized. A character the font lacks gets index 0, the font's missing-glyph shape.
  const CharInfo& Info(char32_t c) {
    CharInfo& info = c < 128 ? ascii[static_cast<std::size_t>(c)] : others[c];
    if (!info.known) {
      info.known = true;
      info.index = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
      FT_Fixed advance = 0;
      if (FT_Get_Advance(face, info.index, FT_LOAD_NO_SCALE, &advance) == 0) {
        float units = static_cast<float>(advance);
        // Emboldening widens every glyph by a 24th of the em (FreeType's default strength).
        if (synthesizeBold) units += unitsPerEm / 24.0F;
        info.advance = units / unitsPerEm;
      }
    }
    return info;
  }

  FT_Face face = nullptr;
  std::string name;
  float unitsPerEm = 1000.0F;
  bool synthesizeBold = false;
  bool hasKerning = false;
  // The size last set on the FreeType face, which all size atlases share; 0 before the first
  // glyph.
  int currentPixelSize = 0;
  FontMetrics metrics;
  std::array<CharInfo, 128> ascii{};
  std::unordered_map<char32_t, CharInfo> others;
};

Result<std::unique_ptr<Face>> OpenFace(FT_Library library, const std::filesystem::path& file, bool synthesizeBold) {
  auto face = std::make_unique<Face>();
  const std::string pathText = file.string();
  if (const FT_Error error = FT_New_Face(library, pathText.c_str(), 0, &face->face); error != 0) {
    // A null face keeps the destructor from freeing something that was never opened.
    face->face = nullptr;
    return Error{fmt::format("font file '{0}' could not be opened (FreeType error {1})", pathText, error)};
  }
  FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
  face->name = file.filename().string();
  face->synthesizeBold = synthesizeBold;
  face->hasKerning = FT_HAS_KERNING(face->face);
  // Fonts without scalable outlines may report an em of 0; 1000 avoids dividing by it.
  const float em = face->face->units_per_EM > 0 ? static_cast<float>(face->face->units_per_EM) : 1000.0F;
  face->unitsPerEm = em;
  face->metrics.Ascender = static_cast<float>(face->face->ascender) / em;
  face->metrics.Descender = static_cast<float>(face->face->descender) / em;
  face->metrics.LineHeight = static_cast<float>(face->face->height) / em;
  if (face->metrics.LineHeight <= 0.0F) face->metrics.LineHeight = face->metrics.Ascender - face->metrics.Descender;
  return face;
}

}  // namespace

struct Font::Impl {
  std::shared_ptr<detail::FreeTypeLibrary> library;  // outlives the faces (declared first)
  std::unique_ptr<Face> regular;
  // Set even without a bold file, so FaceFor can dereference it for either style.
  std::unique_ptr<Face> bold;
  std::map<int, std::unique_ptr<SizeAtlas>> atlases;
  // Generations are unique across the atlases a size has had, so a layout made with a released atlas
  // never matches the one made again.
  std::uint64_t nextGeneration = 1;

  Face& FaceFor(FontStyle style) const { return style == FontStyle::Bold ? *bold : *regular; }
  // Creates the atlas on demand, so merely asking for a texture or generation makes one. If sizes
  // 24 and 32 took generations 1 and 2, a released and remade 24 gets 3.
  SizeAtlas& AtlasFor(int pixelSize) {
    auto& slot = atlases[pixelSize];
    if (!slot) {
      slot = std::make_unique<SizeAtlas>();
      slot->generation = nextGeneration++;
    }
    return *slot;
  }
};

Font::Font(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

Font::~Font() = default;

const std::string& Font::Name() const { return _impl->regular->name; }

bool Font::HasBoldFace() const { return !_impl->bold->synthesizeBold; }

FontMetrics Font::Metrics(FontStyle style) const { return _impl->FaceFor(style).metrics; }

float Font::Advance(char32_t character, FontStyle style) const { return _impl->FaceFor(style).Info(character).advance; }

float Font::Kerning(char32_t left, char32_t right, FontStyle style) const {
  Face& f = _impl->FaceFor(style);
  if (!f.hasKerning) return 0.0F;
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(f.face, f.Info(left).index, f.Info(right).index, FT_KERNING_UNSCALED, &delta) != 0) return 0.0F;
  return static_cast<float>(delta.x) / f.unitsPerEm;
}

// Rounds up to steps of 2, 4, 8 and then 16 as sizes grow: 13 gives 14, 33 gives 36, 65 gives 72.
// Sizes up to 8, zero and negatives included, give 8, and 300 is capped at 256.
int Font::PixelSizeBucket(float pixelSize) {
  // Few buckets keep the number of atlases small; rasterising slightly larger and scaling down looks sharp.
  const int p = static_cast<int>(std::ceil(pixelSize));
  if (p <= 8) return 8;
  if (p <= 32) return (p + 1) / 2 * 2;
  if (p <= 64) return (p + 3) / 4 * 4;
  if (p <= 128) return (p + 7) / 8 * 8;
  return std::min((p + 15) / 16 * 16, 256);
}

const GlyphBitmap* Font::Glyph(char32_t character, FontStyle style, int bucketPixelSize) {
  Face& f = _impl->FaceFor(style);
  SizeAtlas& a = _impl->AtlasFor(bucketPixelSize);
  const std::uint32_t key = SizeAtlas::Key(character, style);
  if (auto it = a.glyphs.find(key); it != a.glyphs.end()) return it->second ? &*it->second : nullptr;

  // Finds the slot by key when called, so it also works after the map has been cleared below.
  auto remember = [&](std::optional<GlyphBitmap> glyph) -> const GlyphBitmap* {
    auto& slot = a.glyphs[key];
    slot = glyph;
    return slot ? &*slot : nullptr;
  };
  // Must precede the load, since the face may still be set to another bucket's size.
  if (f.currentPixelSize != bucketPixelSize) {
    FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(bucketPixelSize));
    f.currentPixelSize = bucketPixelSize;
  }
  const CharInfo& info = f.Info(character);
  FT_Int32 flags = FT_LOAD_TARGET_LIGHT;
  // Synthetic bold needs the outline, so rendering waits until after the emboldening.
  if (!f.synthesizeBold) flags |= FT_LOAD_RENDER;
  if (FT_Load_Glyph(f.face, info.index, flags) != 0) return remember(std::nullopt);
  FT_GlyphSlot slot = f.face->glyph;
  if (f.synthesizeBold) {
    FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0) return remember(std::nullopt);
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  const int w = static_cast<int>(bitmap.width);
  const int h = static_cast<int>(bitmap.rows);
  if (w == 0 || h == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return remember(std::nullopt);

  auto position = a.atlas.Reserve(w, h);
  if (!position) {
    // Full at the largest size: start over; texts notice the new generation and lay out again.
    Log::Format(LogChannel::Warning, "[Font] glyph atlas of {0} at {1} px is full; clearing it", Name(),
                bucketPixelSize);
    // Positions, glyph entries and generation are reset together; a surviving entry would point at
    // pixels that other glyphs overwrite.
    a.atlas.Clear();
    a.glyphs.clear();
    a.generation = _impl->nextGeneration++;
    position = a.atlas.Reserve(w, h);
    if (!position) return nullptr;
  }
  // The slot's bitmap is overwritten by the face's next glyph load, so its pixels are copied out
  // now. The pitch is passed because rows may be padded.
  a.atlas.WriteCoverage(*position, w, h, bitmap.buffer, bitmap.pitch);
  return remember(
      GlyphBitmap{*position, {w, h}, {static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top)}});
}

std::shared_ptr<const UiTexture> Font::Atlas(FontStyle /*style*/, int bucketPixelSize) {
  return _impl->AtlasFor(bucketPixelSize).atlas.Texture();
}

std::uint64_t Font::AtlasGeneration(FontStyle /*style*/, int bucketPixelSize) {
  return _impl->AtlasFor(bucketPixelSize).generation;
}

int Font::ReleaseUnusedAtlases() {
  int released = 0;
  for (auto it = _impl->atlases.begin(); it != _impl->atlases.end();) {
    SizeAtlas& a = *it->second;
    // The atlas alone holds its texture: no text is laid out with it and no draw command samples it.
    a.idleSweeps = a.atlas.Texture().use_count() == 1 ? a.idleSweeps + 1 : 0;
    // The first idle sweep only counts; the second in a row releases. Any use seen in between
    // starts the count again.
    if (a.idleSweeps >= 2) {
      it = _impl->atlases.erase(it);
      ++released;
    } else {
      ++it;
    }
  }
  return released;
}

// Ignores idleSweeps, so a size needed again afterwards is rasterised from scratch.
int Font::ReleaseAtlasesNotHeld() {
  const auto before = _impl->atlases.size();
  std::erase_if(_impl->atlases, [](const auto& entry) { return entry.second->atlas.Texture().use_count() == 1; });
  return static_cast<int>(before - _impl->atlases.size());
}

int Font::AtlasCount() const { return static_cast<int>(_impl->atlases.size()); }

namespace detail {

Result<std::shared_ptr<FreeTypeLibrary>> OpenFreeType() {
  auto library = std::make_shared<FreeTypeLibrary>();
  if (const FT_Error error = FT_Init_FreeType(&library->handle); error != 0) {
    library->handle = nullptr;
    return Error{fmt::format("FreeType could not start (error {0})", error)};
  }
  return library;
}

Result<std::shared_ptr<Font>> LoadFontFamily(const std::shared_ptr<FreeTypeLibrary>& library,
                                             const std::filesystem::path& regular, const std::filesystem::path& bold) {
  auto impl = std::make_unique<Font::Impl>();
  impl->library = library;
  auto regularFace = OpenFace(library->handle, regular, false);
  if (!regularFace) return Error{regularFace.ErrorMessage()};
  impl->regular = std::move(regularFace.Value());
  // Without a bold file the regular one is opened a second time, giving synthetic bold its own
  // pixel size, glyph slot and cached, widened advances.
  auto boldFace = OpenFace(library->handle, bold.empty() ? regular : bold, bold.empty());
  if (!boldFace) return Error{boldFace.ErrorMessage()};
  impl->bold = std::move(boldFace.Value());
  return std::make_shared<Font>(std::move(impl));
}

}  // namespace detail
}  // namespace engine
