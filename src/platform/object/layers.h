#pragma once
// Render and physics layers by name, and their bit masks.
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

using LayerMask = std::uint32_t;

enum Layer : int {
  kLayerDefault = 0,
  kLayerIgnoreRaycast = 2,
  kLayerUI = 5,
  kLayerARWorld = 8,
  kLayerARVelkin = 9,
  kLayerAnotherWorld = 10,
};

constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
// Ray casts leave out "Ignore Raycast" unless asked.
constexpr LayerMask kDefaultRaycastLayers = ~(1u << kLayerIgnoreRaycast);

constexpr LayerMask MaskOf(int layer) { return 1u << layer; }

// -1 for an unknown name.
int LayerFromName(std::string_view name);
std::string_view LayerName(int layer);
LayerMask MaskFromNames(std::initializer_list<std::string_view> names);

}  // namespace engine
