#pragma once
// The walls of the other world, active only while the user is inside it. A phone inside a wall
// turns the screen white (once per contact, however long it stays), so the user never sees the
// geometry clip; leaving the wall clears it and decides the side again. Leaving outwards means the
// user stepped out through a wall: the background goes back behind the portal and the walls go off.
// The character's stencil is left alone here; only the portal changes it.
#include "platform/content/fields.h"
#include "platform/object/component.h"

namespace engine {
class Collider;
}

namespace Ravo::manager {

class BgColliderManager : public engine::Component {
 public:
  // On every physics step while a collider stays in one of the wall volumes.
  void Collision(engine::Collider* col);
  // When a collider leaves one of the wall volumes.
  void Exit(engine::Collider* col);

  static void DescribeFields(engine::Fields<BgColliderManager>& f) {
    f.Add("back", &BgColliderManager::back)
        .Add("front_l", &BgColliderManager::front_l)
        .Add("front_r", &BgColliderManager::front_r)
        .Add("left", &BgColliderManager::left)
        .Add("right", &BgColliderManager::right);
  }

  engine::ObjectHandle back;
  engine::ObjectHandle front_l;
  engine::ObjectHandle front_r;
  engine::ObjectHandle left;
  engine::ObjectHandle right;
  bool showWhite = false;

 protected:
  void OnFirstFrame() override;
};

}  // namespace Ravo::manager
