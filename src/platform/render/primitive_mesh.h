#pragma once
#include <array>
#include <string_view>

namespace engine {

// The meshes a renderer can draw; sizes as the renderer defines them (each fits the unit cube).
enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Plane, Quad };

template <class E>
struct EnumNames;
template <>
struct EnumNames<PrimitiveMesh> {
  static constexpr std::array<std::string_view, 6> names{"Box",      "Sphere", "Capsule",
                                                         "Cylinder", "Plane",  "Quad"};
};

}  // namespace engine
