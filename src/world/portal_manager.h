#pragma once
// The portal into the other world. While the phone is in the portal's trigger volume, each physics
// step decides from the side of the portal plane whether the user is through: the background and
// the character then take the real-world stencil and the walls of the other world are switched on;
// or, on the room side, the background goes back behind the opening (other-world stencil), the
// walls go off and the character, who stands in the room, is drawn everywhere again (except while
// the leave motion takes him home). So the last step before the phone leaves the volume decides the
// side. Enabling or disabling the portal resets to outside.
#include "platform/content/fields.h"
#include "platform/object/component.h"
#include "platform/physics/trigger_listener.h"

namespace Ravo::manager {

class PortalManager : public engine::Component, public engine::TriggerListener {
 public:
  static void DescribeFields(engine::Fields<PortalManager>& f) {
    f.Add("bgCollider", &PortalManager::bgCollider);
  }

  engine::ObjectHandle bgCollider;  // the walls' object (BgColliderManager)

 protected:
  void OnEnable() override { ResetToOutside(); }
  void OnDisable() override { ResetToOutside(); }
  void OnTriggerStay(engine::Collider& other) override;

 private:
  void ResetToOutside();
  static bool Leaving();
};

}  // namespace Ravo::manager
