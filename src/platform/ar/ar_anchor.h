#pragma once
// An AR anchor as a scene object: its pose follows an anchor the service keeps (Android: on a plane
// or a picture; iOS: added at a hit on a plane), every frame right after the service's Tick. Things attached to it (children)
// follow the service's refinements of what it is attached to. Destroying the object releases the
// service's anchor.
#include <string>

#include "platform/ar/ar_bridge.h"
#include "platform/ar/ar_types.h"
#include "platform/object/component.h"

namespace engine::ar {


class ArAnchor final : public Component, public ArFollower {
 public:
  // A new root object named `name` at the anchor's current pose, or none when `id` is empty (the
  // service could attach nothing).
  static ObjectHandle Create(Engine& engine, AnchorId id, std::string name = "Anchor");

  AnchorId Id() const { return id_; }

  void FollowArService(ArService& service) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  ArService* Service() const;
  AnchorId id_;
};

}  // namespace engine::ar
