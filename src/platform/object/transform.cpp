/*
 * Computes world poses from local ones by walking parent handles to the root, and turns world
 * poses back into local ones for the setters. The local matrix is the building block; the world
 * matrix is cached against the shared change counter, and the position and point conversions go
 * through that cache. Rotation and scale are multiplied up the chain separately. Re-parenting
 * edits the parent handle and both child lists together, then stamps the transform and informs the
 * owner.
 */
#include "platform/object/transform.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/object/object.h"

namespace engine {
namespace {

// fmod keeps the sign, so -90 becomes 270. Values within 1e-4 below a full turn become 0, so
// rounding noise does not show up as nearly 360.
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f - 1e-4f) d = 0;
  return d;
}

}  // namespace

glm::quat QuatFromEuler(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // The rightmost factor acts first: roll, then pitch, then yaw. EulerFromQuat relies on this same
  // order.
  return glm::normalize(qy * qx * qz);
}

glm::vec3 EulerFromQuat(const glm::quat& qIn) {
  // Inverse of yaw * pitch * roll: pitch from the rotated forward axis' y, the rest from the matrix.
  const glm::quat q = glm::normalize(qIn);
  const glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]; the matrix R = Ry * Rx * Rz.
  const float sinPitch = -m[2][1];
  float pitch, yaw, roll;
  // Within about a quarter degree of straight up or down, yaw and roll turn about the same axis
  // and cannot be told apart. The other branch then sets roll to 0 and puts the whole turn into
  // yaw.
  if (std::abs(sinPitch) < 0.99999f) {
    pitch = std::asin(std::clamp(sinPitch, -1.0f, 1.0f));
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    pitch = sinPitch > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0;
  }
  return {Wrap360(glm::degrees(pitch)), Wrap360(glm::degrees(yaw)), Wrap360(glm::degrees(roll))};
}

glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

// Stops at the first transform newer than the stamp; reaching a transform without a live parent
// means the whole chain is old enough.
bool Transform::ChainUnchangedSince(std::uint64_t stamp) const {
  for (const Transform* t = this;;) {
    if (t->changeStamp_ > stamp) return false;
    const Object* p = t->parent_.Get();
    if (!p) return true;
    t = &p->GetTransform();
  }
}

glm::mat4 Transform::LocalToWorld() const {
  const std::uint64_t now = lastChangeStamp_;
  // With a matrix kept at stamp 40 and the counter at 45, the chain is walked; if none of its
  // stamps exceeds 40, the matrix holds. Moving its stamp to 45 lets the next call skip the walk
  // until something changes again.
  if (localToWorldStamp_ != 0 && (localToWorldStamp_ == now || ChainUnchangedSince(localToWorldStamp_))) {
    localToWorldStamp_ = now;
    return localToWorld_;
  }
  // Multiplied from this transform up, as ever: the kept matrix is the very one computed afresh.
  glm::mat4 m = LocalMatrix();
  for (Object* p = parent_.Get(); p; p = p->GetTransform().parent_.Get()) m = p->GetTransform().LocalMatrix() * m;
  localToWorld_ = m;
  localToWorldStamp_ = now;
  return m;
}

glm::mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

glm::vec3 Transform::Position() const {
  Object* p = parent_.Get();
  if (!p) return localPosition_;
  // The transform's own rotation and scale do not move its origin, so the parent's matrix is
  // enough.
  return glm::vec3(p->GetTransform().LocalToWorld() * glm::vec4(localPosition_, 1));
}

glm::quat Transform::Rotation() const {
  glm::quat q = localRotation_;
  for (Object* p = parent_.Get(); p; p = p->GetTransform().parent_.Get()) q = p->GetTransform().localRotation_ * q;
  return q;
}

// A product per axis that ignores rotation, so it is only approximate when a turned child sits
// below an unevenly scaled parent.
glm::vec3 Transform::LossyScale() const {
  glm::vec3 s = localScale_;
  for (Object* p = parent_.Get(); p; p = p->GetTransform().parent_.Get()) s *= p->GetTransform().localScale_;
  return s;
}

void Transform::SetPosition(const glm::vec3& world) {
  Object* p = parent_.Get();
  Store(localPosition_, p ? glm::vec3(p->GetTransform().WorldToLocal() * glm::vec4(world, 1)) : world);
}

void Transform::SetRotation(const glm::quat& world) {
  Object* p = parent_.Get();
  // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
  // keeps rounding errors from building up over repeated sets.
  Store(localRotation_, glm::normalize(p ? glm::inverse(p->GetTransform().Rotation()) * world : world));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(WorldToLocal() * glm::vec4(world, 1));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(LocalToWorld() * glm::vec4(local, 1));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
  glm::vec3 forward = target - Position();
  // A target at the transform's own position gives no direction, so the rotation is left as it is.
  if (glm::length(forward) < 1e-6f) return;
  forward = glm::normalize(forward);
  glm::vec3 u = glm::normalize(up);
  // An up hint parallel to forward would make the cross product vanish. World y replaces it, or
  // world z when forward itself is close to vertical, as when looking straight up with the default
  // hint.
  if (std::abs(glm::dot(forward, u)) > 0.9999f) u = std::abs(forward.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
  // Left-handed: right = up x forward.
  const glm::vec3 right = glm::normalize(glm::cross(u, forward));
  const glm::vec3 trueUp = glm::cross(forward, right);
  glm::mat3 basis(right, trueUp, forward);
  SetRotation(glm::quat_cast(basis));
}

void Transform::SetParent(ObjectHandle parent, bool keepWorldPose) {
  Object* newParent = parent.Get();
  if (newParent == owner_) return;
  // Refuse cycles: the new parent may not sit below this object.
  for (Object* p = newParent; p; p = p->GetTransform().parent_.Get())
    if (p == owner_) return;
  // The world pose has to be read while the old parent is still linked; afterwards the same calls
  // would answer for the new one.
  const glm::vec3 worldPos = Position();
  const glm::quat worldRot = Rotation();
  const glm::vec3 worldScale = LossyScale();
  // Removing and then appending puts the object last among its siblings, even when the parent
  // stays the same. An empty or dead handle makes it a root.
  if (Object* old = parent_.Get()) std::erase(old->GetTransform().children_, owner_->Handle());
  parent_ = newParent ? parent : ObjectHandle();
  if (newParent) newParent->GetTransform().children_.push_back(owner_->Handle());
  if (keepWorldPose) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const glm::vec3 parentScale = newParent ? newParent->GetTransform().LossyScale() : glm::vec3(1);
    localScale_ = worldScale / glm::max(parentScale, glm::vec3(1e-9f));
  }
  // The parent handle and the scale above are written without Store, so the stamp is made here;
  // without it cached world matrices below would still look current.
  Touch();
  owner_->OnParentChanged();
}

// Follows the first child with a matching name at each level and does not go back to try a
// namesake. "arm/hand" looks for "arm", then for "hand" below it; an empty path gives this object
// itself.
ObjectHandle Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto& c : current->children_) {
      if (Object* o = c.Get(); o && o->Name() == name) {
        next = &o->GetTransform();
        break;
      }
    }
    if (!next) return {};
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return current->owner_->Handle();
}

// A root gives 0, the same as a first child.
int Transform::SiblingIndex() const {
  Object* p = parent_.Get();
  if (!p) return 0;
  auto& siblings = p->GetTransform().children_;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i] == owner_->Handle()) return static_cast<int>(i);
  return 0;
}

}  // namespace engine
