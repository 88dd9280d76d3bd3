#pragma once
// Poses from the AR service's transform matrices (iOS hit results and anchors).
#include <glm/mat4x4.hpp>

#include "platform/ar/ar_types.h"

namespace engine::ar {

// Position and rotation of a rigid transform; any scale in the matrix is dropped.
Pose PoseFromMatrix(const glm::mat4& m);

}  // namespace engine::ar
