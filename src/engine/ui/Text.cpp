/*
 * Turns a label's string into positioned glyph quads and keeps them until an input changes.
 * Setters that affect placement store a value and mark the layout dirty; the next draw or query
 * goes through EnsureLayout, which has BuildLayout parse the tags, break lines, align the block
 * and record glyph quads and link boxes. PopulateMesh sends the cached quads to the mesh builder
 * and applies colour and outline only then, so changing those needs no new layout. Queries about
 * the laid-out label refresh the rect and layout first, while the preferred sizes are measured
 * apart from the cached lines.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMeshBuilder.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/detail/RichText.h"

namespace engine {
namespace {

constexpr float kFitSlack = 0.01F;  // reference units: rounding must not push a fitting line over the edge
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;  // exclusive; a wrapping space or '\n' is not part of the line
  float width = 0.0F;
};

// Where every character of a styled text goes: lines and pen positions within their line.
struct Measure {
  std::vector<Line> lines;
  // Indexed like the text's characters. Positions include kerning and start from the left edge of
  // the character's own line, before alignment.
  std::vector<float> penX;
  std::vector<float> advance;
  float MaxWidth() const {
    float w = 0.0F;
    for (const Line& l : lines) w = std::max(w, l.width);
    return w;
  }
};

// Greedy line breaking in one pass: each character goes at the pen, and one that would cross
// maxWidth ends the line at the last space, or right before itself if the line has none. With a
// width of 50 and advances of 10 without kerning, "aaa bbb" overflows at the second b (60), so the
// first line is "aaa" and "bb" moves down, where the b in hand starts at 10. Empty text still
// gives one empty line.
void BreakLines(const detail::StyledText& text, const Font& font, float size, float maxWidth, bool wrap, Measure& out) {
  const auto& chars = text.Chars;
  const std::size_t n = chars.size();
  out.lines.clear();
  out.penX.assign(n, 0.0F);
  out.advance.assign(n, 0.0F);
  for (std::size_t i = 0; i < n; ++i) out.advance[i] = font.Advance(chars[i].Code, chars[i].Style) * size;

  std::size_t begin = 0;
  // Reads begin by reference, so the first character of whichever line is current gets no kerning
  // against the line before. Pairs of different styles get none either.
  auto kerning = [&](std::size_t i) {
    if (i <= begin || chars[i - 1].Style != chars[i].Style) return 0.0F;
    return font.Kerning(chars[i - 1].Code, chars[i].Code, chars[i].Style) * size;
  };
  // Closes the line from begin to end. Spaces don't count towards the width, so trailing ones
  // neither shift centred or right-aligned text nor make a line seem too wide. The caller must
  // move begin afterwards.
  auto finish = [&](std::size_t end) {
    float width = 0.0F;
    for (std::size_t j = begin; j < end; ++j) {
      if (chars[j].Code != U' ') width = std::max(width, out.penX[j] + out.advance[j]);
    }
    out.lines.push_back({begin, end, width});
  };
  float x = 0.0F;
  std::size_t lastSpace = kNone;
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t c = chars[i].Code;
    if (c == U'\n') {
      finish(i);
      begin = i + 1;
      x = 0.0F;
      lastSpace = kNone;
      continue;
    }
    float start = x + kerning(i);
    // A space never starts a wrap; it may hang over the edge and become the next break point. The
    // i > begin test keeps at least one character on each line, so a rect narrower than a glyph
    // can't produce endless empty lines.
    if (wrap && c != U' ' && i > begin && start + out.advance[i] > maxWidth + kFitSlack) {
      if (lastSpace != kNone) {
        finish(lastSpace);
        begin = lastSpace + 1;
      } else {
        finish(i);
        begin = i;
      }
      lastSpace = kNone;
      // The word carried over starts the new line: measure it again from its left edge.
      x = 0.0F;
      for (std::size_t j = begin; j < i; ++j) {
        out.penX[j] = x + kerning(j);
        x = out.penX[j] + out.advance[j];
      }
      start = x + kerning(i);
    }
    out.penX[i] = start;
    x = start + out.advance[i];
    if (c == U' ') lastSpace = i;
  }
  // The last line has no terminator to close it. After a final '\n' this adds an empty line, so
  // "a\n" counts as two.
  finish(n);
}

// The first line takes the full ascender-to-descender extent and each further line adds one
// baseline step. With ascender 0.9, descender -0.25, line height 1.2, size 10 and spacing 1, three
// lines take 11.5 + 2 * 12 = 35.5.
float BlockHeight(const FontMetrics& m, float size, float spacing, std::size_t lines) {
  if (lines == 0) return 0.0F;
  return (m.Ascender - m.Descender) * size + static_cast<float>(lines - 1) * m.LineHeight * size * spacing;
}

bool IsInvisible(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; }

}  // namespace

struct Text::Layout {
  struct Quad {
    glm::vec2 min{0.0F};
    glm::vec2 max{0.0F};
    glm::ivec2 atlasPosition{0};
    glm::ivec2 atlasSize{0};
    FontStyle style = FontStyle::Normal;
    bool hasColor = false;
    glm::vec4 color{1.0F};
  };

  detail::StyledText styled;
  bool styledValid = false;
  Measure measure;
  std::vector<Quad> quads;
  std::vector<TextLinkRegion> links;
  // This array and the two below are indexed by FontStyle cast to an integer; an entry has meaning
  // only where usesStyle is set.
  std::shared_ptr<const UiTexture> atlas[2];
  std::uint64_t generation[2] = {0, 0};
  bool usesStyle[2] = {false, false};
  // Compared to notice a font change; the layout does not own the font.
  const Font* font = nullptr;
  Rect rect;
  float canvasScale = 0.0F;
  float appliedSize = 0.0F;
  int bucket = 0;
  int lineCount = 0;
  bool valid = false;
};

Text::Text() : _layout(std::make_unique<Layout>()) { SetColor({0.196F, 0.196F, 0.196F, 1.0F}); }

// Defined here because Layout is incomplete in the header and unique_ptr needs the full type to
// delete it.
Text::~Text() = default;

void Text::SetText(std::string text) {
  if (text == _text) return;
  _text = std::move(text);
  _layout->styledValid = false;
  MarkDirty();
}

void Text::SetFont(std::shared_ptr<Font> font) {
  _font = std::move(font);
  MarkDirty();
}

void Text::SetFontSize(float size) {
  _fontSize = std::max(size, 1.0F);
  MarkDirty();
}

// The base style is baked into every parsed character, so the tags must be parsed again. Size,
// font and alignment don't touch the parse result and leave it valid.
void Text::SetStyle(FontStyle style) {
  _style = style;
  _layout->styledValid = false;
  MarkDirty();
}

void Text::SetAlignment(TextAnchor alignment) {
  _alignment = alignment;
  MarkDirty();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode mode) {
  _horizontalOverflow = mode;
  MarkDirty();
}

void Text::SetVerticalOverflow(VerticalWrapMode mode) {
  _verticalOverflow = mode;
  MarkDirty();
}

void Text::SetLineSpacing(float spacing) {
  _lineSpacing = spacing;
  MarkDirty();
}

void Text::SetRichText(bool rich) {
  _richText = rich;
  _layout->styledValid = false;
  MarkDirty();
}

void Text::SetBestFit(bool bestFit) {
  _bestFit = bestFit;
  MarkDirty();
}

void Text::SetBestFitSizes(float minSize, float maxSize) {
  _bestFitMin = std::max(minSize, 1.0F);
  _bestFitMax = std::max(maxSize, _bestFitMin);
  MarkDirty();
}

// Returns a borrowed pointer: the label's own font, else the UI system's default. It is null when
// there is no current world, no UiSystem in it, or no default font.
Font* Text::ResolveFont() const {
  if (_font) return _font.get();
  World* world = World::TryCurrent();
  UiSystem* ui = world != nullptr ? world->GetSystem<UiSystem>() : nullptr;
  return ui != nullptr ? ui->DefaultFont().get() : nullptr;
}

bool Text::EnsureLayout(const Rect& rect, float canvasScale) {
  Font* font = ResolveFont();
  if (font == nullptr) return false;
  Layout& l = *_layout;
  // Besides settings, rect and scale, the cached quads depend on glyph positions in the atlas. A
  // changed generation makes those positions unusable, so the loop below compares it for the
  // styles this label draws.
  bool stale = _dirty || !l.valid || l.font != font || !(l.rect == rect) || l.canvasScale != canvasScale;
  for (int s = 0; s < 2 && !stale; ++s) {
    stale = l.usesStyle[s] && font->AtlasGeneration(static_cast<FontStyle>(s), l.bucket) != l.generation[s];
  }
  if (!stale) return true;
  BuildLayout(*font, rect, canvasScale);
  // An atlas cleared while this label rasterised leaves earlier glyphs stale: one more pass settles it.
  for (int s = 0; s < 2; ++s) {
    if (l.usesStyle[s] && font->AtlasGeneration(static_cast<FontStyle>(s), l.bucket) != l.generation[s]) {
      BuildLayout(*font, rect, canvasScale);
      break;
    }
  }
  _dirty = false;
  return true;
}

// The rect must be settled before it is read, or the layout would be built for an outdated size.
// Without a canvas, one reference unit counts as one pixel.
void Text::EnsureLayoutForQuery() {
  RectTransform& rt = GetRectTransform();
  rt.ForceUpdateLayout();
  const Canvas* canvas = GetCanvas();
  EnsureLayout(rt.GetRect(), canvas != nullptr ? canvas->ScaleFactor() : 1.0F);
}

void Text::BuildLayout(Font& font, const Rect& rect, float canvasScale) {
  Layout& l = *_layout;
  if (!l.styledValid) {
    detail::ParseRichText(_text, _richText, _style, l.styled);
    l.styledValid = true;
  }
  const FontMetrics metrics = font.Metrics(FontStyle::Normal);
  const bool wrap = _horizontalOverflow == HorizontalWrapMode::Wrap;

  // Wraps at the trial size and checks both directions. Height alone isn't enough: with wrapping
  // off, or for a single wide character, a line can still exceed the rect's width.
  auto fits = [&](float size) {
    BreakLines(l.styled, font, size, rect.Width, wrap, l.measure);
    if (BlockHeight(metrics, size, _lineSpacing, l.measure.lines.size()) > rect.Height + kFitSlack) return false;
    return l.measure.MaxWidth() <= rect.Width + kFitSlack;
  };
  float size = _fontSize;
  if (_bestFit) {
    // Largest whole size that fits, by bisection (fit is monotonic in the size).
    int lo = static_cast<int>(std::ceil(_bestFitMin));
    // Bounds without a whole number between them, such as 10.2 and 10.8, give lo = 11 and floor
    // 10, so hi is raised to 11 and one size remains. From 10 to 40 the first trial is 25; if it
    // fits, the search goes on in 26 to 40. If nothing fits, the smallest size is used.
    int hi = std::max(lo, static_cast<int>(std::floor(_bestFitMax)));
    int best = lo;
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      if (fits(static_cast<float>(mid))) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    size = static_cast<float>(best);
  }
  // Needed after best fit too, since the measure then holds the last size tried, which need not be
  // the chosen one.
  BreakLines(l.styled, font, size, rect.Width, wrap, l.measure);

  std::size_t lineCount = l.measure.lines.size();
  if (_verticalOverflow == VerticalWrapMode::Truncate) {
    while (lineCount > 0 && BlockHeight(metrics, size, _lineSpacing, lineCount) > rect.Height + kFitSlack) --lineCount;
  }

  const float ascender = metrics.Ascender * size;
  const float descender = metrics.Descender * size;
  const float lineAdvance = metrics.LineHeight * size * _lineSpacing;
  const float blockHeight = BlockHeight(metrics, size, _lineSpacing, lineCount);
  // The enum counts row by row, three to a row: MiddleRight is 5, giving row 1 and column 2.
  const int row = static_cast<int>(_alignment) / 3;     // 0 upper, 1 middle, 2 lower
  const int column = static_cast<int>(_alignment) % 3;  // 0 left, 1 centre, 2 right
  const float top = row == 0 ? rect.Y + rect.Height
                             : (row == 1 ? rect.Y + rect.Height * 0.5F + blockHeight * 0.5F : rect.Y + blockHeight);

  // Glyphs are rasterised at a whole pixel size, and unitsPerPixel converts their bitmap measures
  // back to reference units. Size 14 at scale 2 asks for 28 pixels; with a bucket of 28, one
  // bitmap pixel covers 0.5 units. The lower bound keeps a zero scale from requesting size zero.
  const int bucket = Font::PixelSizeBucket(size * std::max(canvasScale, 1e-3F));
  const float unitsPerPixel = size / static_cast<float>(bucket);
  l.quads.clear();
  l.links.clear();
  l.usesStyle[0] = l.usesStyle[1] = false;
  const auto& chars = l.styled.Chars;
  for (std::size_t li = 0; li < lineCount; ++li) {
    const Line& line = l.measure.lines[li];
    // Y grows upwards, so each further line lies lower by one lineAdvance.
    const float baseline = top - ascender - static_cast<float>(li) * lineAdvance;
    const float left =
        column == 0 ? rect.X
                    : (column == 1 ? rect.X + (rect.Width - line.width) * 0.5F : rect.X + rect.Width - line.width);
    for (std::size_t j = line.begin; j < line.end; ++j) {
      const detail::StyledChar& c = chars[j];
      const float pen = left + l.measure.penX[j];
      if (c.Link >= 0) {
        const Rect box{pen, baseline + descender, l.measure.advance[j], ascender - descender};
        TextLinkRegion* last = l.links.empty() ? nullptr : &l.links.back();
        const auto& id = l.styled.LinkIds[static_cast<std::size_t>(c.Link)];
        // Neighbouring characters of one link on one line share a box.
        if (last != nullptr && last->Id == id && j > line.begin && chars[j - 1].Link == c.Link) {
          last->Box = Rect::MinMax(glm::min(last->Box.Min(), box.Min()), glm::max(last->Box.Max(), box.Max()));
        } else {
          l.links.push_back({id, box});
        }
      }
      // Comes after the link step so that spaces inside a link belong to its clickable box
      // although they draw nothing.
      if (IsInvisible(c.Code)) continue;
      const auto styleIndex = static_cast<std::size_t>(c.Style);
      l.usesStyle[styleIndex] = true;
      const GlyphBitmap* g = font.Glyph(c.Code, c.Style, bucket);
      if (g == nullptr) continue;
      Layout::Quad q;
      q.min = {pen + g->Bearing.x * unitsPerPixel,
               baseline + (g->Bearing.y - static_cast<float>(g->Size.y)) * unitsPerPixel};
      q.max = q.min + glm::vec2(g->Size) * unitsPerPixel;
      q.atlasPosition = g->AtlasPosition;
      q.atlasSize = g->Size;
      q.style = c.Style;
      q.hasColor = c.HasColor;
      q.color = c.Color;
      l.quads.push_back(q);
    }
  }
  for (int s = 0; s < 2; ++s) {
    if (!l.usesStyle[s]) continue;
    l.atlas[s] = font.Atlas(static_cast<FontStyle>(s), bucket);
    l.generation[s] = font.AtlasGeneration(static_cast<FontStyle>(s), bucket);
  }
  l.font = &font;
  l.rect = rect;
  l.canvasScale = canvasScale;
  l.appliedSize = size;
  l.bucket = bucket;
  l.lineCount = static_cast<int>(lineCount);
  l.valid = true;
}

// Leaves the layout valid: the outline only adds copies of existing quads at draw time and moves
// no glyph.
void Text::SetOutline(glm::vec4 color, float width) {
  _outlineColor = color;
  _outlineWidth = std::max(0.0F, width);
}

void Text::PopulateMesh(UiMeshBuilder& mesh, const GraphicDrawContext& context) {
  const glm::vec4 base = DrawColor(context);
  if (base.a <= 0.0F || _text.empty()) return;
  if (!EnsureLayout(context.LocalRect, context.CanvasScale)) return;
  const Layout& l = *_layout;
  const glm::vec4 tint = Tint();
  // Kept across all addGlyphs passes, so the texture is set again only when the style really
  // changes. A label in one style sets it once, even with an outline.
  int currentStyle = -1;
  glm::vec2 texSize(1.0F);
  auto addGlyphs = [&](glm::vec2 offset, const glm::vec4* outline) {
    for (const Layout::Quad& q : l.quads) {
      const int s = static_cast<int>(q.style);
      if (s != currentStyle) {
        currentStyle = s;
        const auto& atlas = l.atlas[static_cast<std::size_t>(s)];
        mesh.SetTexture(atlas);
        texSize = glm::vec2(static_cast<float>(atlas->Width), static_cast<float>(atlas->Height));
      }
      glm::vec4 color = base;
      // The tag's colour replaces the label's own but still takes the tint, and its alpha is
      // scaled by the label's: 0.5 in the tag and 0.5 on the label give 0.25.
      if (q.hasColor) color = glm::vec4(glm::vec3(q.color * tint), q.color.a * base.a);
      if (outline != nullptr) color = glm::vec4(glm::vec3(*outline), outline->a * color.a);
      const glm::vec2 uvMin = glm::vec2(q.atlasPosition) / texSize;
      const glm::vec2 uvMax = glm::vec2(q.atlasPosition + q.atlasSize) / texSize;
      // Atlas rows run from the top: the quad's bottom edge samples the bitmap's last row.
      mesh.AddQuad(q.min + offset, q.max + offset, {uvMin.x, uvMax.y}, {uvMax.x, uvMin.y}, color);
    }
  };
  if (_outlineWidth > 0.0F && _outlineColor.a > 0.0F) {
    // Eight offset copies in the outline colour under the glyphs.
    constexpr float kDiagonal = 0.7071F;
    // The diagonals are scaled by about 1/√2 so that all copies lie equally far out: a width of 2
    // moves them by about 1.41 on each axis, a distance of 2.
    const glm::vec2 directions[8] = {{1, 0},  {-1, 0}, {0, 1},  {0, -1},  {kDiagonal, kDiagonal}, {-kDiagonal, kDiagonal},
                                     {kDiagonal, -kDiagonal}, {-kDiagonal, -kDiagonal}};
    for (const glm::vec2& d : directions) addGlyphs(d * _outlineWidth, &_outlineColor);
  }
  addGlyphs(glm::vec2(0.0F), nullptr);
}

// Measures at the set font size, ignoring best fit, into a local Measure so the cached lines stay
// as they are. The parsed text is shared with BuildLayout, which needn't parse it again.
float Text::PreferredWidth() {
  Font* font = ResolveFont();
  if (font == nullptr) return 0.0F;
  Layout& l = *_layout;
  if (!l.styledValid) {
    detail::ParseRichText(_text, _richText, _style, l.styled);
    l.styledValid = true;
  }
  Measure m;
  BreakLines(l.styled, *font, _fontSize, 0.0F, false, m);
  return m.MaxWidth();
}

float Text::PreferredHeight() {
  Font* font = ResolveFont();
  if (font == nullptr) return 0.0F;
  Layout& l = *_layout;
  if (!l.styledValid) {
    detail::ParseRichText(_text, _richText, _style, l.styled);
    l.styledValid = true;
  }
  Measure m;
  BreakLines(l.styled, *font, _fontSize, GetRectTransform().GetRect().Width,
             _horizontalOverflow == HorizontalWrapMode::Wrap, m);
  return BlockHeight(font->Metrics(FontStyle::Normal), _fontSize, _lineSpacing, m.lines.size());
}

int Text::LineCount() {
  EnsureLayoutForQuery();
  return _layout->valid ? _layout->lineCount : 0;
}

float Text::AppliedFontSize() {
  EnsureLayoutForQuery();
  return _layout->valid ? _layout->appliedSize : _fontSize;
}

const std::vector<TextLinkRegion>& Text::LinkRegions() {
  EnsureLayoutForQuery();
  return _layout->links;
}

// Box edges count as inside, and where boxes overlap the one earlier in the text wins. Also empty
// when the screen point has no local counterpart.
std::optional<std::string> Text::FindIntersectingLink(glm::vec2 screenPoint) {
  EnsureLayoutForQuery();
  const auto local = GetRectTransform().ScreenPointToLocalPoint(screenPoint);
  if (!local) return std::nullopt;
  for (const TextLinkRegion& region : _layout->links) {
    const Rect& b = region.Box;
    if (local->x >= b.X && local->x <= b.X + b.Width && local->y >= b.Y && local->y <= b.Y + b.Height) return region.Id;
  }
  return std::nullopt;
}

}  // namespace engine
