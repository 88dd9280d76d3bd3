#pragma once
#include <glm/vec3.hpp>

#include "platform/content/field_codecs.h"

namespace engine {

// One live particle, in world space.
struct Particle {
  glm::vec3 position{0};
  glm::vec3 velocity{0};
  float startLifetime = 1;
  float remainingLifetime = 1;  // it dies when this reaches 0
  float size = 0.1f;
  Color color;
};

}  // namespace engine
