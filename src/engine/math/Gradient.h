#pragma once
// Colour gradient in the style of game-engine gradients: up to eight colour
// keys and up to eight alpha keys, each keyed separately along t in [0, 1].
// Evaluate clamps t, holds the first key's value before the first key and the
// last key's value after the last, and between two neighbouring keys either
// blends linearly (Blend) or holds the later key's value (Fixed).

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <span>
#include <vector>

namespace engine {

/// A colour (red, green, blue, in 0..1) at a position of a gradient.
struct GradientColorKey {
  /// Red, green and blue; the gradient's alpha comes from its alpha keys.
  glm::vec3 color{1.0F, 1.0F, 1.0F};
  /// Position along the gradient, 0..1.
  float time = 0.0F;
};

/// An alpha value (0..1) at a position of a gradient.
struct GradientAlphaKey {
  /// Opacity, 0 transparent to 1 opaque.
  float alpha = 1.0F;
  /// Position along the gradient, 0..1.
  float time = 0.0F;
};

/// How a gradient fills the span between two neighbouring keys.
enum class GradientMode {
  /// Linear interpolation between the two keys.
  Blend = 0,
  /// The later key's value over the whole span (no interpolation).
  Fixed = 1,
};

class Gradient {
 public:
  /// Most keys of each kind a gradient holds.
  static constexpr std::size_t MaxKeys = 8;

  /// Opaque white: colour keys white at 0 and 1, alpha keys 1 at 0 and 1.
  Gradient();
  /// A gradient with the given keys (see SetKeys).
  Gradient(std::span<const GradientColorKey> colorKeys, std::span<const GradientAlphaKey> alphaKeys,
           GradientMode mode = GradientMode::Blend);

  /// Replaces both key sets. Times are clamped to 0..1 and keys sorted by time (keys at equal
  /// times keep their given order). Only the first MaxKeys of each kind are kept, and an empty
  /// set stands for opaque white. Returns false when keys were dropped.
  bool SetKeys(std::span<const GradientColorKey> colorKeys, std::span<const GradientAlphaKey> alphaKeys);

  /// The colour keys, sorted by time (never empty).
  const std::vector<GradientColorKey>& ColorKeys() const { return _colorKeys; }
  /// The alpha keys, sorted by time (never empty).
  const std::vector<GradientAlphaKey>& AlphaKeys() const { return _alphaKeys; }

  /// Blend or fixed filling between keys.
  GradientMode Mode() const { return _mode; }
  /// Sets the filling between keys.
  void SetMode(GradientMode mode) { _mode = mode; }

  /// The RGBA colour at t (clamped to 0..1; NaN counts as 0).
  glm::vec4 Evaluate(float t) const;

  /// True when both gradients have the same keys and mode.
  bool operator==(const Gradient& other) const;

 private:
  std::vector<GradientColorKey> _colorKeys;
  std::vector<GradientAlphaKey> _alphaKeys;
  GradientMode _mode = GradientMode::Blend;
};

}  // namespace engine
