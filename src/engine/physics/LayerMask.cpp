/*
 * Translates between layer names and indices through one table built at compile time, and GetMask
 * uses that lookup to fold names into bits.
 */
#include "engine/physics/LayerMask.h"

#include <array>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr std::array<std::string_view, layer::Count> kLayerNames = [] {
  // Slots without an assignment stay empty views, which is how an unnamed layer is represented.
  std::array<std::string_view, layer::Count> names{};
  names[layer::Default] = "Default";
  names[layer::TransparentFX] = "TransparentFX";
  names[layer::IgnoreRaycast] = "Ignore Raycast";
  names[layer::Water] = "Water";
  names[layer::UI] = "UI";
  names[layer::Platform] = "Platform";
  return names;
}();

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Without this test an empty name would match the first unnamed slot, index 3.
  if (name.empty()) return -1;
  for (int i = 0; i < layer::Count; ++i) {
    if (kLayerNames[static_cast<std::size_t>(i)] == name) return i;
  }
  return -1;
}

std::string_view LayerMask::LayerToName(int layerIndex) {
  if (layerIndex < 0 || layerIndex >= layer::Count) return {};
  return kLayerNames[static_cast<std::size_t>(layerIndex)];
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t bits = 0U;
  for (std::string_view name : names) {
    const int index = NameToLayer(name);
    if (index < 0) {
      Log::Format(LogChannel::Warning, "LayerMask: no layer is named \"{0}\"; it is left out of the mask", name);
      continue;
    }
    // "Default" and "Platform" give 1 | 256 = 257; repeating a name changes nothing.
    bits |= 1U << static_cast<std::uint32_t>(index);
  }
  return LayerMask(bits);
}

}  // namespace engine
