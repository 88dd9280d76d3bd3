/*
 * Maps layer numbers to names and back by scanning one small table, and builds masks from names on
 * top of that lookup.
 */
#include "platform/object/layers.h"

#include <array>
#include <utility>

namespace engine {
namespace {
constexpr std::array<std::pair<int, std::string_view>, 6> kLayers{{
    {kLayerDefault, "Default"},
    {kLayerIgnoreRaycast, "Ignore Raycast"},
    {kLayerUI, "UI"},
    {kLayerARWorld, "ARWorld"},
    {kLayerARVelkin, "ARVelkin"},
    {kLayerAnotherWorld, "AnotherWorld"},
}};
}  // namespace

int LayerFromName(std::string_view name) {
  for (auto& [layer, n] : kLayers)
    if (n == name) return layer;
  return -1;
}

std::string_view LayerName(int layer) {
  for (auto& [l, n] : kLayers)
    if (l == layer) return n;
  return "";
}

// Unknown names are skipped, since their -1 cannot be a shift count. "UI" and "ARWorld" give bits
// 5 and 8, so 0x120; an empty list gives 0.
LayerMask MaskFromNames(std::initializer_list<std::string_view> names) {
  LayerMask mask = 0;
  for (auto n : names) {
    int l = LayerFromName(n);
    if (l >= 0) mask |= MaskOf(l);
  }
  return mask;
}

}  // namespace engine
