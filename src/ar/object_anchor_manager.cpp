/*
 * Toggles the mark's visible child; with no object behind the handle, both calls do nothing.
 */
#include "ar/object_anchor_manager.h"

namespace Ravo::manager {

void ObjectAnchorManager::ShowAnchor() {
  if (engine::Object* o = particleObj.Get()) o->SetActive(true);
}

void ObjectAnchorManager::HideAnchor() {
  if (engine::Object* o = particleObj.Get()) o->SetActive(false);
}

}  // namespace Ravo::manager
