#pragma once
// The 32 physics layers, their fixed names, and masks of layers for queries.
//
// Layer indices are fixed at build time: 0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water", 5 "UI" (the usual built-in layers) and the
// game's own layers from 8 on: 8 "Platform" (the generated track meshes, which
// the log stack's shadow looks for). Unnamed indices are valid layers without
// a name.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

/// Fixed layer indices.
namespace layer {
/// Number of layers; valid indices are 0…31.
inline constexpr int Count = 32;
inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Water = 4;
inline constexpr int UI = 5;
/// Generated track meshes ("Platform").
inline constexpr int Platform = 8;
}  // namespace layer

/// A set of layers, one bit per layer index.
class LayerMask {
 public:
  /// Every layer.
  static constexpr std::uint32_t Everything = 0xFFFFFFFFU;
  /// No layer.
  static constexpr std::uint32_t Nothing = 0U;
  /// Every layer but "Ignore Raycast": the default of scene queries.
  static constexpr std::uint32_t DefaultRaycastLayers = ~(1U << 2U);

  /// The empty mask.
  constexpr LayerMask() = default;
  /// A mask from its bits (bit i set: layer i included).
  constexpr LayerMask(std::uint32_t bits) : _bits(bits) {}  // NOLINT(google-explicit-constructor)

  /// The bits of the mask.
  constexpr std::uint32_t Value() const { return _bits; }
  /// True when layer (0…31) is in the mask; false for indices out of range.
  constexpr bool Contains(int layerIndex) const {
    return layerIndex >= 0 && layerIndex < layer::Count &&
           (_bits & (1U << static_cast<std::uint32_t>(layerIndex))) != 0U;
  }
  /// The mask of one layer; empty for indices out of range.
  static constexpr LayerMask FromLayer(int layerIndex) {
    return (layerIndex >= 0 && layerIndex < layer::Count) ? LayerMask(1U << static_cast<std::uint32_t>(layerIndex))
                                                          : LayerMask();
  }
  /// Union of two masks.
  constexpr LayerMask operator|(LayerMask other) const { return LayerMask(_bits | other._bits); }
  /// True when both masks hold the same layers.
  constexpr bool operator==(const LayerMask& other) const = default;

  /// Index of the layer with that name, or -1 when no layer has it.
  static int NameToLayer(std::string_view name);
  /// Name of a layer; empty for unnamed or out-of-range indices.
  static std::string_view LayerToName(int layerIndex);
  /// Mask of the named layers; unknown names are logged and left out.
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
  /// Mask of the named layers, e.g. GetMask("Default", "Platform").
  template <class... Names>
  static LayerMask GetMask(const Names&... names) {
    return GetMask({std::string_view(names)...});
  }

 private:
  std::uint32_t _bits = 0U;
};

}  // namespace engine
