#pragma once
// Turning placed things toward the user.
namespace engine {
class Transform;
}

namespace Ravo::utility {

// Looks at the main camera's position, then keeps only the yaw of that turn: the object stands
// upright with its forward axis pointing horizontally at the user. Without a main camera nothing
// changes.
void FaceCamera(engine::Transform& t);

}  // namespace Ravo::utility
