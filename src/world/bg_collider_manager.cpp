/*
 * Subscribes to the stay and exit events of five wall volumes and drives the white screen and the
 * background's stencil from them. Collision turns the screen white and latches showWhite; Exit
 * clears both, then works out which side the camera is on and passes the answer to BgManager.
 */
#include "world/bg_collider_manager.h"

#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "ui/game_ui_manager.h"
#include "world/bg_manager.h"
#include "world/portal_plane.h"

namespace Ravo::manager {
namespace {

// Compares tags, not objects, so a collider tagged like the main camera's object counts as the
// camera. A null collider or camera gives false, which lets Exit use the camera unchecked
// afterwards.
bool IsMainCameraCollider(const engine::Collider* col, engine::Camera* camera) {
  return col && camera && col->GetObject().Tag() == camera->GetObject().Tag();
}

}  // namespace

void BgColliderManager::OnFirstFrame() {
  showWhite = false;
  for (const engine::ObjectHandle* wall : {&back, &front_l, &front_r, &left, &right}) {
    engine::Object* o = wall->Get();
    engine::Collider* volume = o ? o->GetComponent<engine::Collider>() : nullptr;
    if (!volume) {
      engine::Log::Warning("{}: a wall has no trigger volume", GetObject().Path());
      continue;
    }
    Own(volume->TriggerStays().Subscribe([this](engine::Collider* col) { Collision(col); }));
    Own(volume->TriggerExits().Subscribe([this](engine::Collider* col) { Exit(col); }));
  }
}

void BgColliderManager::Collision(engine::Collider* col) {
  if (!IsMainCameraCollider(col, engine::Camera::Main()) || showWhite) return;
  engine::Log::Debug("白くなる");
  if (GameUIManager* hud = GameUIManager::Slot()) hud->ShowWhite();
  showWhite = true;
}

void BgColliderManager::Exit(engine::Collider* col) {
  engine::Camera* camera = engine::Camera::Main();
  if (!IsMainCameraCollider(col, camera)) return;
  const bool inside = IsInsideOtherWorld(GetTransform(), camera->GetTransform().Position());
  if (GameUIManager* hud = GameUIManager::Slot()) hud->HideWhite();
  // Re-arms Collision: if the camera is still in a neighbouring wall and the walls stay active,
  // the next stay event turns the screen white again.
  showWhite = false;
  engine::Log::Debug("戻す");
  BgManager* bg = BgManager::Slot();
  if (inside) {
    if (bg) {
      bg->SetRealWorldStencil();
      bg->SetPlayerInsideFlg(true);
    }
    return;
  }
  if (bg) {
    bg->SetAnotherWorldStencil();
    bg->SetPlayerInsideFlg(false);
  }
  GetObject().SetActive(false);
}

}  // namespace Ravo::manager
