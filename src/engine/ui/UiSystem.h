#pragma once
// The UI's frame work: after LateUpdate it lays out every active canvas
// (root canvases by sorting order, then sibling order inside each) and
// builds one UiDrawData for the whole UI, which the renderer draws in
// OnRender. A run that draws nothing (SetDrawn(false)) gets the layout alone. It also owns the fonts and the procedural sprites.
//
// Start-up: add it with world.AddSystem<UiSystem>() and call
// LoadDefaultFont(); a missing font file is an error that names it (the
// application stops). Without that call the default font loads on first
// use and a failure is logged. Main thread only.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/System.h"
#include "engine/render/UiDrawData.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/SpriteLibrary.h"

namespace engine {

class World;
namespace detail {
struct UiDrawItem;
}

class UiSystem : public System {
 public:
  /// The default family's regular face, looked up in the font search path.
  static constexpr std::string_view kDefaultFontFile = "DejaVuSans.ttf";
  /// The default family's bold face.
  static constexpr std::string_view kDefaultBoldFontFile = "DejaVuSans-Bold.ttf";

  /// Paints the procedural sprites; belongs to the current World.
  UiSystem();
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  /// After the other late-update systems (cameras), so the UI sees the settled frame.
  int Order() const override { return 100; }
  /// Builds the frame's draw data, or only lays the canvases out when nothing draws it.
  void OnLateUpdate() override;

  /// Lays out every canvas and rebuilds DrawData now.
  void BuildDrawData();
  /// Whether a renderer draws the UI (the default). When not (a headless run), each frame still lays every
  /// canvas out, so positions and hit tests are the same, but builds no draw data (DrawData stays empty).
  void SetDrawn(bool drawn);
  /// Whether a renderer draws the UI.
  bool Drawn() const { return _drawn; }
  /// The UI of the last built frame, in screen pixels; valid until the next build.
  const UiDrawData& DrawData() const { return _drawData; }

  /// The font finder and cache (its search path is settable).
  FontLibrary& Fonts() { return _fonts; }
  /// Releases the glyph atlases of every loaded font that no text and no draw command holds now, without
  /// waiting for the periodic sweep (a level change); returns how many went.
  int ReleaseUnusedFontAtlases();
  /// The procedural sprites.
  SpriteLibrary& Sprites() { return _sprites; }

  /// Loads the default family; an error (also logged) names the missing file.
  Result<void> LoadDefaultFont(std::string_view regularFile = kDefaultFontFile,
                               std::string_view boldFile = kDefaultBoldFontFile);
  /// The font of texts without one; loaded on first use (null when that failed, logged once).
  const std::shared_ptr<Font>& DefaultFont();
  /// Replaces the default font.
  void SetDefaultFont(std::shared_ptr<Font> font) { _defaultFont = std::move(font); }

 private:
  World& _world;
  FontLibrary _fonts;
  SpriteLibrary _sprites;
  UiDrawData _drawData;
  std::shared_ptr<Font> _defaultFont;
  std::vector<detail::UiDrawItem> _items;
  bool _defaultFontFailed = false;
  bool _drawn = true;
  int _buildsSinceSweep = 0;
};

}  // namespace engine
