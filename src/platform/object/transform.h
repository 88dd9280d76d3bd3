#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the ordered children.
// Euler angles are in degrees and applied in the order z, then x, then y (roll, pitch, yaw), each
// reported in [0, 360). The world is left-handed, y up, z forward.
#include <cstdint>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

#include "platform/object/handle.h"

namespace engine {

glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& q);

class Transform {
 public:
  explicit Transform(Object& owner) : owner_(&owner) { Touch(); }

  const glm::vec3& LocalPosition() const { return localPosition_; }
  const glm::quat& LocalRotation() const { return localRotation_; }
  const glm::vec3& LocalScale() const { return localScale_; }
  void SetLocalPosition(const glm::vec3& p) { Store(localPosition_, p); }
  void SetLocalRotation(const glm::quat& q) { Store(localRotation_, glm::normalize(q)); }
  void SetLocalScale(const glm::vec3& s) { Store(localScale_, s); }
  glm::vec3 LocalEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

  glm::vec3 Position() const;
  glm::quat Rotation() const;
  glm::vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
  glm::vec3 LossyScale() const;
  void SetPosition(const glm::vec3& world);
  void SetRotation(const glm::quat& world);
  void SetEulerAngles(const glm::vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }

  glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }

  glm::mat4 LocalMatrix() const;
  // Kept between calls while no transform on the way up changed (its stamps): particles, rays and
  // the followers ask for the same objects' world poses many times a frame.
  glm::mat4 LocalToWorld() const;
  glm::mat4 WorldToLocal() const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;

  // Turns the forward axis toward a world point, with `up` as the up hint.
  void LookAt(const glm::vec3& target, const glm::vec3& up = {0, 1, 0});

  ObjectHandle Parent() const { return parent_; }
  const std::vector<ObjectHandle>& Children() const { return children_; }
  // Re-parents; with keepWorldPose the world position, rotation and (as far as possible) scale stay.
  void SetParent(ObjectHandle parent, bool keepWorldPose = true);
  ObjectHandle Find(std::string_view path) const;  // child path "a/b/c" below this object
  int SiblingIndex() const;

  Object& Owner() const { return *owner_; }

  // Stamped by every change of the local pose or the parent, from one process-wide counter. A cache
  // of a world pose built at stamp S is still good while no transform on the way up is newer than S.
  // Setting the value already held (bit for bit) is no change: followers that write the same pose
  // every frame leave the caches below them good.
  std::uint64_t ChangeStamp() const { return changeStamp_; }
  static std::uint64_t LastChangeStamp() { return lastChangeStamp_; }

 private:
  friend class Engine;
  void Touch() { changeStamp_ = ++lastChangeStamp_; }
  // Whether no transform from this one up to the root changed after `stamp`.
  bool ChainUnchangedSince(std::uint64_t stamp) const;
  // Bits, not ==: -0 and +0 (and NaNs) differ to what is computed from them later.
  template <class V>
  void Store(V& field, const V& value) {
    if (std::memcmp(&field, &value, sizeof(V)) == 0) return;
    field = value;
    Touch();
  }
  static inline std::uint64_t lastChangeStamp_ = 0;
  std::uint64_t changeStamp_ = 0;
  Object* owner_;
  glm::vec3 localPosition_{0};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1};
  ObjectHandle parent_;
  std::vector<ObjectHandle> children_;
  mutable glm::mat4 localToWorld_{1};
  mutable std::uint64_t localToWorldStamp_ = 0;  // 0: not kept
};

}  // namespace engine
