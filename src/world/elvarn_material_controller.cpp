/*
 * Gathers the character's renderers into renList on the first frame and then acts on that list
 * alone, so a renderer added to the character later is not picked up here. Both stencil setters go
 * through SetStencil, which writes to the materials directly. ShowElvarn and HideElvarn share
 * Dissolve, which passes the renderers one by one to DissolveManager.
 */
#include "world/elvarn_material_controller.h"

#include "character/sorvia_time_line_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "world/dissolve_manager.h"

namespace Ravo::manager {

void ElvarnMaterialController::DescribeFields(engine::Fields<ElvarnMaterialController>& f) {
  f.Add("Charelvarn", &ElvarnMaterialController::Charelvarn);
}

void ElvarnMaterialController::OnFirstFrame() {
  if (engine::Object* root = Charelvarn.Get()) GetAllMaterial(*root, renList);
  // The collection above leaves out the root's own renderer. This one belongs to the object that
  // carries the controller, and is added only if there is one.
  if (auto* own = GetObject().GetComponent<engine::Renderer>()) renList.emplace_back(own);
  SetRealWorldStencil();
  SorviaStateManager* state = SorviaStateManager::Slot();
  // Comes last, so the renderers are collected and carry the real-world stencil before the
  // timeline starts.
  if (state && state->GetARMode() == AR_MODE::MARKER)
    if (SorviaTimeLineManager* director = SorviaTimeLineManager::Slot()) director->ShowElvarnTimeline();
}

void ElvarnMaterialController::GetAllMaterial(const engine::Object& obj,
                                              std::vector<engine::Ref<engine::Renderer>>& list) {
  DissolveManager::GetAllRenderer(obj, list);
}

void ElvarnMaterialController::SetRealWorldStencil() {
  engine::Log::Debug("Stencil_Real");
  SetStencil(kRealWorldStencil);
}

void ElvarnMaterialController::SetAnotherWorldStencil() {
  engine::Log::Debug("Stencil_Another");
  SetStencil(kAnotherWorldStencil);
}

void ElvarnMaterialController::SetStencil(int comp) {
  for (auto& r : renList)
    if (engine::Renderer* ren = r.Get())
      for (const engine::MaterialAsset& m : ren->Materials())
        if (m) m->SetInt("_StencilComp", comp);
}

void ElvarnMaterialController::ShowElvarn(float duration, std::function<void()> onFinishedDissolve, bool anim) {
  Dissolve(true, duration, std::move(onFinishedDissolve), anim);
}

void ElvarnMaterialController::HideElvarn(float duration, std::function<void()> onFinishedDissolve, bool anim) {
  Dissolve(false, duration, std::move(onFinishedDissolve), anim);
}

void ElvarnMaterialController::Dissolve(bool show, float duration, std::function<void()> onFinishedDissolve,
                                        bool anim) {
  DissolveManager& dissolve = Require(engine::Ref<DissolveManager>(DissolveManager::Slot()), "DissolveManager");
  // The action goes with the last renderer still there, so it runs once the whole character is done.
  size_t last = renList.size();
  // Searches from the back: with three renderers of which the third is gone, last becomes 1. With
  // none left it stays at renList.size(), which no index below matches, so the action is dropped
  // without running.
  for (size_t i = renList.size(); i-- > 0;)
    if (renList[i]) {
      last = i;
      break;
    }
  for (size_t i = 0; i < renList.size(); ++i) {
    engine::Renderer* ren = renList[i].Get();
    if (!ren) continue;
    // Moved out only at index last, so it is handed over once; the other renderers get an empty
    // function.
    std::function<void()> action = i == last ? std::move(onFinishedDissolve) : nullptr;
    if (show) dissolve.ShowChoiceMaterial(*ren, duration, anim, std::move(action));
    else dissolve.HideChoiceMaterial(*ren, duration, anim, std::move(action));
  }
}

}  // namespace Ravo::manager
