#pragma once
// A label: UTF-8 text drawn with a font's glyph atlas inside the element's
// rect.
//
// Sizes are in reference units (the canvas scales them to pixels); glyphs
// are rasterised at the on-screen size, so labels stay sharp on any screen.
// Lines break at '\n' and, with horizontal wrap, at spaces (a word wider
// than the rect is broken between characters). With rich text on, <b>,
// <color=#RRGGBB> / <color=#RRGGBBAA> and <link="id"> tags style what they
// enclose; unknown tags are shown as text. A colour tag replaces the label's
// colour but keeps its alpha, so fading the label fades the tagged parts.
//
// The layout is cached and rebuilt only when the text, a setting, the rect
// or the canvas scale changes. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

namespace engine {

/// Where text sits in its rect.
enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};
/// What happens to lines wider than the rect.
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
/// What happens to lines below the rect.
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

/// A link's clickable area in the label's local space.
struct TextLinkRegion {
  /// The id given in the link tag.
  std::string Id;
  /// One line's part of the link, in reference units from the pivot.
  Rect Box;
};

class Text : public Graphic {
 public:
  Text();
  ~Text() override;

  /// The text, UTF-8.
  const std::string& GetText() const { return _text; }
  void SetText(std::string text);
  /// The font; null uses the UI system's default font.
  const std::shared_ptr<Font>& GetFont() const { return _font; }
  void SetFont(std::shared_ptr<Font> font);
  /// Font size in reference units (default 14).
  float FontSize() const { return _fontSize; }
  /// Sets the font size; values below 1 are raised to 1.
  void SetFontSize(float size);
  /// Weight of the whole label (rich-text <b> makes parts bold as well).
  FontStyle Style() const { return _style; }
  void SetStyle(FontStyle style);
  /// Placement inside the rect (default UpperLeft).
  TextAnchor Alignment() const { return _alignment; }
  void SetAlignment(TextAnchor alignment);
  /// Wrapping of long lines (default Wrap).
  HorizontalWrapMode HorizontalOverflow() const { return _horizontalOverflow; }
  void SetHorizontalOverflow(HorizontalWrapMode mode);
  /// Lines below the rect: cut (Truncate) or drawn (Overflow, the default).
  VerticalWrapMode VerticalOverflow() const { return _verticalOverflow; }
  void SetVerticalOverflow(VerticalWrapMode mode);
  /// Distance between baselines as a multiple of the font's line height (default 1).
  float LineSpacing() const { return _lineSpacing; }
  void SetLineSpacing(float spacing);
  /// Whether tags are read (default true).
  bool RichText() const { return _richText; }
  void SetRichText(bool rich);
  /// When on, the largest whole font size between the best-fit bounds that fits the rect is used.
  bool BestFit() const { return _bestFit; }
  void SetBestFit(bool bestFit);
  /// Smallest size best fit may use (reference units).
  float BestFitMinSize() const { return _bestFitMin; }
  /// Largest size best fit may use (reference units).
  float BestFitMaxSize() const { return _bestFitMax; }
  /// Sets both best-fit bounds (min is raised to 1, max to min).
  void SetBestFitSizes(float minSize, float maxSize);

  /// Width of the widest line without wrapping, in reference units.
  float PreferredWidth();
  /// Height of all lines when wrapped at the current rect width, in reference units.
  float PreferredHeight();
  /// Number of lines drawn (after wrapping and truncation).
  int LineCount();
  /// The font size used in the last layout (differs from FontSize with best fit).
  float AppliedFontSize();
  /// The link regions of the current layout.
  const std::vector<TextLinkRegion>& LinkRegions();
  /// The id of the link under the screen point (pixels, origin bottom-left), if any.
  std::optional<std::string> FindIntersectingLink(glm::vec2 screenPoint);

  /// An outline drawn behind the glyphs, width in reference units (alpha 0 or width 0: none).
  void SetOutline(glm::vec4 color, float width);
  glm::vec4 OutlineColor() const { return _outlineColor; }
  float OutlineWidth() const { return _outlineWidth; }

  void PopulateMesh(UiMeshBuilder& mesh, const GraphicDrawContext& context) override;

 private:
  struct Layout;
  Font* ResolveFont() const;
  void MarkDirty() { _dirty = true; }
  // Rebuilds the cached layout if anything it depends on changed; false when no font is available.
  bool EnsureLayout(const Rect& rect, float canvasScale);
  void EnsureLayoutForQuery();
  void BuildLayout(Font& font, const Rect& rect, float canvasScale);

  std::string _text;
  std::shared_ptr<Font> _font;
  std::unique_ptr<Layout> _layout;
  float _fontSize = 14.0F;
  glm::vec4 _outlineColor{0.0F};
  float _outlineWidth = 0.0F;
  float _lineSpacing = 1.0F;
  float _bestFitMin = 10.0F;
  float _bestFitMax = 40.0F;
  FontStyle _style = FontStyle::Normal;
  TextAnchor _alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode _horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode _verticalOverflow = VerticalWrapMode::Overflow;
  bool _richText = true;
  bool _bestFit = false;
  bool _dirty = true;
};

}  // namespace engine
