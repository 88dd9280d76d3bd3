#pragma once
// A camera's render state: which layers it draws (the culling mask), how it clears, its lens, and
// rays through screen points. The main camera is the enabled camera on an active object tagged
// "MainCamera". The camera looks along its object's forward axis (+z); the viewport is the whole
// screen at the engine's current rendering size.
#include <array>
#include <optional>
#include <string_view>

#include "platform/content/field_codecs.h"
#include "platform/object/component.h"
#include "platform/object/layers.h"
#include "platform/physics/ray.h"

namespace engine {

template <class C>
class Fields;

enum class CameraClear { CameraImage, SolidColor };

template <>
struct EnumNames<CameraClear> {
  static constexpr std::array<std::string_view, 2> names{"CameraImage", "SolidColor"};
};

class Camera : public Component {
 public:
  static constexpr std::string_view kMainCameraTag = "MainCamera";

  LayerMask cullingMask = kAllLayers;
  CameraClear clearMode = CameraClear::CameraImage;  // the phone's camera image behind the world
  Color backgroundColor{0, 0, 0, 1};                 // SolidColor's colour
  float fieldOfView = 60;                            // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 1000;

  // The current engine's main camera, or null.
  static Camera* Main();

  bool RendersLayer(int layer) const { return (cullingMask & MaskOf(layer)) != 0; }
  void ShowLayers(LayerMask layers) { cullingMask |= layers; }
  void HideLayers(LayerMask layers) { cullingMask &= ~layers; }

  // Width over height of the screen.
  float Aspect() const;
  // The ray from the near plane through a screen pixel (origin at the bottom left), directed away
  // from the camera; the screen centre gives the camera's forward axis.
  Ray ScreenPointToRay(const glm::vec2& pixel) const;
  // The inverse: where a world point shows on the screen, in pixels (origin at the bottom left), with
  // its depth along the forward axis in z. Empty when the point lies behind the near plane. The pixel
  // may fall outside the screen.
  std::optional<glm::vec3> WorldToScreenPoint(const glm::vec3& world) const;

  static void DescribeFields(Fields<Camera>& f);
};

}  // namespace engine
