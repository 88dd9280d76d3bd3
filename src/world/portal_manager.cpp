#include "world/portal_manager.h"

#include "core/sorvia_state_manager.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "world/bg_manager.h"
#include "world/elvarn_material_controller.h"
#include "world/portal_plane.h"

namespace Ravo::manager {

void PortalManager::OnTriggerStay(engine::Collider& other) {
  engine::Camera* camera = engine::Camera::Main();
  const std::string& tag = other.GetObject().Tag();
  if (!camera || tag != camera->GetObject().Tag()) {
    engine::Log::Debug("{}", tag);
    return;
  }
  BgManager* bg = BgManager::Slot();
  ElvarnMaterialController* character = ElvarnMaterialController::Slot();
  const bool inside = IsInsideOtherWorld(GetTransform(), camera->GetTransform().Position());
  if (inside) {
    if (bg) bg->SetRealWorldStencil();
    if (character) character->SetRealWorldStencil();
    engine::Log::Debug("bgの中に入ってるよー");
  } else {
    if (bg) bg->SetAnotherWorldStencil();
    // On the room side he stands in the room with the user and is drawn everywhere, not only inside
    // the opening; while he walks home into the other world the leave motion owns his stencil.
    if (character && !Leaving()) character->SetRealWorldStencil();
    engine::Log::Debug("bgの外に入ってるよー");
  }
  if (bg) bg->SetPlayerInsideFlg(inside);
  if (engine::Object* walls = bgCollider.Get()) walls->SetActive(inside);
}

bool PortalManager::Leaving() {
  const SorviaStateManager* state = SorviaStateManager::Slot();
  return state && state->SorviaState == SORVIA_STATE::VELKIN_RETURN;
}

void PortalManager::ResetToOutside() {
  if (engine::Object* walls = bgCollider.Get()) walls->SetActive(false);
  if (BgManager* bg = BgManager::Slot()) {
    bg->SetPlayerInsideFlg(false);
    bg->SetAnotherWorldStencil();
  }
}

}  // namespace Ravo::manager
