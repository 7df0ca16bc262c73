/*
 * Turns the scene's UI into one frame's draw data and looks after the fonts it uses. Each late
 * update collects the graphics into _items, which also lays them out; when drawing is on, every
 * item drawn and not masked away then adds its geometry through one mesh builder. Every 240th
 * build ends with a sweep of unused glyph atlases.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/World.h"
#include "engine/ui/detail/UiTraversal.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiMeshBuilder.h"

namespace engine {

UiSystem::UiSystem() : _world(World::Current()) {}

UiSystem::~UiSystem() = default;

Result<void> UiSystem::LoadDefaultFont(std::string_view regularFile, std::string_view boldFile) {
  auto font = _fonts.Load(regularFile, boldFile);
  // A failed load keeps any earlier default font; the flag only stops DefaultFont() from retrying,
  // while a direct call here still tries again.
  if (!font) {
    _defaultFontFailed = true;
    return Error{font.ErrorMessage()};
  }
  _defaultFont = font.Value();
  _defaultFontFailed = false;
  return {};
}

const std::shared_ptr<Font>& UiSystem::DefaultFont() {
  if (!_defaultFont && !_defaultFontFailed) {
    // Logged by the library; trying once keeps a missing font from flooding the log every frame.
    (void)LoadDefaultFont();
  }
  return _defaultFont;
}

void UiSystem::OnLateUpdate() {
  if (_drawn) {
    BuildDrawData();
  } else {
    detail::UiTraversal::Collect(_world.GetScene(), _items);
  }
}

void UiSystem::SetDrawn(bool drawn) {
  _drawn = drawn;
  if (!drawn) _drawData.Clear();
}

int UiSystem::ReleaseUnusedFontAtlases() {
  int released = 0;
  bool defaultReleased = false;
  _fonts.ForEachLoaded([&](Font& font) {
    released += font.ReleaseAtlasesNotHeld();
    defaultReleased = defaultReleased || &font == _defaultFont.get();
  });
  // A font set through SetDefaultFont may not be among the library's loaded ones, so it is
  // released separately, and the flag keeps it from being handled twice.
  if (_defaultFont && !defaultReleased) released += _defaultFont->ReleaseAtlasesNotHeld();
  return released;
}

void UiSystem::BuildDrawData() {
  const Application& app = _world.GetApplication();
  _drawData.Clear();
  _drawData.ScreenWidth = app.ScreenWidth();
  _drawData.ScreenHeight = app.ScreenHeight();
  detail::UiTraversal::Collect(_world.GetScene(), _items);

  UiMeshBuilder mesh(_drawData);
  GraphicDrawContext context;
  const auto white = _sprites.Get(BuiltinSprite::WhitePixel);
  context.WhiteSprite = white.get();
  for (const detail::UiDrawItem& item : _items) {
    if (!item.drawn) continue;
    const bool clipped = item.clipped && item.graphic->Maskable();
    // This skip must come before SetClipRect, where a negative width means no clipping: an empty
    // intersection of width -5 would otherwise draw the graphic unmasked.
    if (clipped && (item.clip.Width <= 0.0F || item.clip.Height <= 0.0F)) continue;  // masked away entirely
    mesh.SetTransform(item.localToScreen);
    mesh.SetClipRect(clipped ? glm::vec4(item.clip.X, item.clip.Y, item.clip.Width, item.clip.Height)
                             : glm::vec4(0.0F, 0.0F, -1.0F, -1.0F));
    context.LocalRect = item.localRect;
    context.GroupAlpha = item.groupAlpha;
    context.CanvasScale = item.canvasScale;
    item.graphic->PopulateMesh(mesh, context);
  }
  // Every few seconds, with this frame's draw commands holding the atlases on screen, the sizes no
  // text uses any more give their atlases up (a count-down that shrinks passes through many sizes).
  constexpr int kBuildsPerSweep = 240;
  // Counts builds, not time: about 4 seconds at 60 builds per second, and frames with drawing off
  // do not advance it.
  if (++_buildsSinceSweep >= kBuildsPerSweep) {
    _buildsSinceSweep = 0;
    bool defaultSwept = false;
    _fonts.ForEachLoaded([&](Font& font) {
      font.ReleaseUnusedAtlases();
      defaultSwept = defaultSwept || &font == _defaultFont.get();
    });
    if (_defaultFont && !defaultSwept) _defaultFont->ReleaseUnusedAtlases();
  }
}

}  // namespace engine
