#pragma once
// A reflection probe: the box of space whose shiny surfaces reflect what it holds. In custom mode it
// shows a supplied cube map (the AR service's picture of the room) instead of rendering its own.
#include <array>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "platform/object/component.h"

namespace engine {

template <class C>
class Fields;
template <class E>
struct EnumNames;

enum class ReflectionProbeMode { Baked, Realtime, Custom };

template <>
struct EnumNames<ReflectionProbeMode> {
  static constexpr std::array<std::string_view, 3> names{"Baked", "Realtime", "Custom"};
};

class ReflectionProbe : public Component {
 public:
  ReflectionProbeMode mode = ReflectionProbeMode::Baked;
  glm::vec3 size{10, 10, 10};  // the box, centred on the object
  // Custom mode's cube map, as the AR service hands it over (the renderer knows its type), and a
  // name for it in traces and debug output.
  std::shared_ptr<const void> customTexture;
  std::string customTextureId;

  static void DescribeFields(Fields<ReflectionProbe>& f);
};

}  // namespace engine
