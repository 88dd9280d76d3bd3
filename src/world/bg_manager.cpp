/*
 * Gathers the materials below bg on the first frame and later switches their stencil comparison
 * together. The stencil calls work on that list, so before it is filled they change nothing, and
 * renderers added afterwards aren't reached.
 */
#include "world/bg_manager.h"

#include "platform/render/frame_description.h"
#include "platform/render/renderer.h"

void BgManager::OnFirstFrame() {
  isPlayerInside = false;
  if (engine::Object* root = bg.Get()) GetAllMaterial(*root, matList);
}

// With children A, which has a child A1, and B, the order is A, A1, B. The list is only appended
// to, so a second call on the same list would add the entries again.
void BgManager::GetAllMaterial(engine::Object& obj, std::vector<engine::MaterialAsset>& list) {
  // Inactive children count too: the other world's pieces are collected whether shown or not.
  for (const engine::ObjectHandle& childHandle : obj.GetTransform().Children()) {
    engine::Object* child = childHandle.Get();
    if (!child) continue;
    if (auto* renderer = child->GetComponent<engine::Renderer>()) {
      const auto& own = renderer->Materials();
      list.insert(list.end(), own.begin(), own.end());
    }
    GetAllMaterial(*child, list);
  }
}

void BgManager::SetRealWorldStencil() {
  engine::Log::Debug("realWorldStencilBG");
  SetStencil(engine::kStencilAlways);
}

void BgManager::SetAnotherWorldStencil() {
  engine::Log::Debug("anotherWorldStencilBG");
  SetStencil(engine::kStencilEqual);
}

void BgManager::SetStencil(int comparison) {
  for (const engine::MaterialAsset& m : matList)
    if (m) m->SetInt("_StencilComp", comparison);
}
