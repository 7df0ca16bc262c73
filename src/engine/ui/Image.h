#pragma once
// A picture on the UI: a sprite (or plain colour) drawn in the element's
// rect, stretched (Simple), 9-sliced with fixed borders (Sliced) or
// partially shown by a fill amount (Filled: horizontal, vertical or a radial
// sweep of 360 degrees).

#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Sprite.h"

namespace engine {

/// How an image covers its rect.
enum class ImageType { Simple = 0, Sliced = 1, Filled = 3 };
/// The direction a Filled image grows in.
enum class ImageFillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };
/// Fill origins of the horizontal method.
enum class OriginHorizontal { Left = 0, Right = 1 };
/// Fill origins of the vertical method.
enum class OriginVertical { Bottom = 0, Top = 1 };
/// Fill origins of the radial method: where the sweep starts.
enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

class Image : public Graphic {
 public:
  /// The picture; null draws the colour alone.
  const std::shared_ptr<const Sprite>& GetSprite() const { return _sprite; }
  void SetSprite(std::shared_ptr<const Sprite> sprite) { _sprite = std::move(sprite); }

  /// How the rect is covered.
  ImageType Type() const { return _type; }
  void SetType(ImageType type) { _type = type; }
  /// Fill direction of a Filled image.
  ImageFillMethod FillMethod() const { return _fillMethod; }
  void SetFillMethod(ImageFillMethod method) { _fillMethod = method; }
  /// Shown part of a Filled image, 0…1.
  float FillAmount() const { return _fillAmount; }
  /// Sets the shown part (clamped to 0…1).
  void SetFillAmount(float amount);
  /// Start of the fill: an OriginHorizontal, OriginVertical or Origin360 value as int.
  int FillOrigin() const { return _fillOrigin; }
  void SetFillOrigin(int origin) { _fillOrigin = origin; }
  /// Direction of the radial sweep (default clockwise).
  bool FillClockwise() const { return _fillClockwise; }
  void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }
  /// Simple and Filled images keep the sprite's aspect ratio inside the rect.
  bool PreserveAspect() const { return _preserveAspect; }
  void SetPreserveAspect(bool preserve) { _preserveAspect = preserve; }
  /// Sliced images draw the centre part (default true).
  bool FillCenter() const { return _fillCenter; }
  void SetFillCenter(bool fill) { _fillCenter = fill; }
  /// Sprite pixels per reference unit for sliced borders: 2 halves the corners (default 1).
  float PixelsPerUnitMultiplier() const { return _pixelsPerUnitMultiplier; }
  /// Sets the border scale; non-positive values are ignored.
  void SetPixelsPerUnitMultiplier(float multiplier);
  /// Sizes the rect to the sprite's pixel size.
  void SetNativeSize();

  void PopulateMesh(UiMeshBuilder& mesh, const GraphicDrawContext& context) override;

 private:
  void PopulateSimple(UiMeshBuilder& mesh, const Sprite* sprite, const Rect& rect, glm::vec4 color) const;
  void PopulateSliced(UiMeshBuilder& mesh, const Sprite& sprite, const Rect& rect, glm::vec4 color) const;
  void PopulateFilled(UiMeshBuilder& mesh, const Sprite* sprite, const Rect& rect, glm::vec4 color) const;
  Rect DrawRect(const Sprite* sprite, const Rect& rect) const;

  std::shared_ptr<const Sprite> _sprite;
  ImageType _type = ImageType::Simple;
  ImageFillMethod _fillMethod = ImageFillMethod::Radial360;
  float _fillAmount = 1.0F;
  float _pixelsPerUnitMultiplier = 1.0F;
  int _fillOrigin = 0;
  bool _fillClockwise = true;
  bool _preserveAspect = false;
  bool _fillCenter = true;
};

}  // namespace engine
