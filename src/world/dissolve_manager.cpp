/*
 * Fades things in and out by moving the shader value _DissolveHeight between minHeight and
 * maxHeight. AllShow and AllHide move the global value; the choice calls move it on the materials
 * of one renderer, or of an object and its descendants. A show runs from minHeight to maxHeight
 * and a hide the other way, either at once or over a tween. The first-frame step publishes the
 * shared colour, interpolation and texture, and OnDestroy leaves the global height at a shown
 * value.
 */
#include "world/dissolve_manager.h"

#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/shader_globals.h"
#include "platform/render/texture.h"
#include "platform/tween/tween.h"

namespace Ravo::manager {
namespace {
constexpr const char* kHeight = "_DissolveHeight";
}  // namespace

void DissolveManager::DescribeFields(engine::Fields<DissolveManager>& f) {
  f.Add("dissolveColor", &DissolveManager::dissolveColor)
      .Add("dissolveInterpolation", &DissolveManager::dissolveInterpolation)
      .Add("dissolveTexture", &DissolveManager::dissolveTexture)
      .Add("maxHeight", &DissolveManager::maxHeight)
      .Add("duration", &DissolveManager::duration);
}

void DissolveManager::OnFirstFrame() {
  auto& globals = engine::ShaderGlobals::Of(GetEngine());
  globals.SetColor("_DissolveColor", dissolveColor);
  globals.SetFloat("_DissolveInterpolation", dissolveInterpolation);
  globals.SetTexture("_DissolveTexture", dissolveTexture);
  // Whatever follows the global height starts out hidden, until AllShow or SetAllDissolveMaxHeight
  // raises it.
  globals.SetFloat(kHeight, minHeight);
}

void DissolveManager::OnDestroy() {
  // The globals are reached through the engine, so the last value stays behind when this component
  // goes; a height left at minHeight would keep things hidden.
  engine::ShaderGlobals::Of(GetEngine()).SetFloat(kHeight, kShownWhateverTheGeometry);
}

void DissolveManager::SetAllDissolveMaxHeight() { engine::ShaderGlobals::Of(GetEngine()).SetFloat(kHeight, maxHeight); }

void DissolveManager::AllShow(bool playAnimation) { GlobalTo(minHeight, maxHeight, playAnimation); }
void DissolveManager::AllHide(bool playAnimation) { GlobalTo(maxHeight, minHeight, playAnimation); }

void DissolveManager::GlobalTo(float from, float to, bool playAnimation) {
  engine::ShaderGlobals* globals = &engine::ShaderGlobals::Of(GetEngine());
  if (!playAnimation) {
    globals->SetFloat(kHeight, to);
    return;
  }
  // The tween takes its start from the getter, so the start value has to be in place first. A fade
  // therefore begins at its end point even if an earlier one stopped midway.
  globals->SetFloat(kHeight, from);
  // Linked so that a tween still running cannot overwrite the 100 left on destruction.
  engine::Tweens::Float([globals] { return globals->FindFloat(kHeight).value_or(minHeight); },
                        [globals](float v) { globals->SetFloat(kHeight, v); }, to, duration)
      .SetLink(GetObjectHandle());
}

void DissolveManager::ShowChoiceMaterial(engine::Renderer& ren, float time, bool playAnimation,
                                         std::function<void()> onFinishedDissolve) {
  ChoiceMaterial(ren, minHeight, maxHeight, time, playAnimation, std::move(onFinishedDissolve));
}

void DissolveManager::HideChoiceMaterial(engine::Renderer& ren, float time, bool playAnimation,
                                         std::function<void()> onFinishedDissolve) {
  ChoiceMaterial(ren, maxHeight, minHeight, time, playAnimation, std::move(onFinishedDissolve));
}

void DissolveManager::ChoiceMaterial(engine::Renderer& ren, float from, float to, float time, bool playAnimation,
                                     std::function<void()> onFinishedDissolve) {
  // The renderer's own instances: a dissolve never reaches another renderer sharing the asset.
  const std::vector<engine::MaterialAsset>& materials = ren.Materials();
  for (size_t i = 0; i < materials.size(); ++i) {
    const engine::MaterialAsset& material = materials[i];
    if (!material) continue;
    if (!playAnimation) {
      material->SetFloat(kHeight, to);
      continue;
    }
    material->SetFloat(kHeight, from);
    // Held by the tween too: the renderer may drop its instances while the tween runs.
    engine::MaterialAsset m = material;
    engine::Tween tween = engine::Tweens::Float([m] { return m->FindFloat(kHeight).value_or(minHeight); },
                                                [m](float v) { m->SetFloat(kHeight, v); }, to, time);
    // Linked to the renderer's object and not to this manager, so the dissolve ends with the thing
    // it is shown on.
    tween.SetLink(ren.GetObjectHandle());
    // Every tween lasts as long, so the last one finishing means the renderer has.
    if (i + 1 == materials.size() && onFinishedDissolve) tween.OnComplete(std::move(onFinishedDissolve));
  }
}

void DissolveManager::ShowChoiceObject(engine::Object& obj, float time, bool playAnimation) {
  ChoiceObject(obj, minHeight, maxHeight, time, playAnimation);
}

void DissolveManager::HideChoiceObject(engine::Object& obj, float time, bool playAnimation) {
  ChoiceObject(obj, maxHeight, minHeight, time, playAnimation);
}

void DissolveManager::ChoiceObject(engine::Object& obj, float from, float to, float time, bool playAnimation) {
  std::vector<engine::Ref<engine::Renderer>> renderers;
  GetAllRenderer(obj, renderers);
  // GetAllRenderer starts at the children, so the object's own renderer is added here; without
  // this a mesh on the root itself would not dissolve.
  if (auto* own = obj.GetComponent<engine::Renderer>()) renderers.emplace_back(own);
  for (auto& r : renderers)
    if (engine::Renderer* ren = r.Get()) ChoiceMaterial(*ren, from, to, time, playAnimation, nullptr);
}

// Walks the whole subtree depth-first and appends, so the caller's list keeps what it already
// held. A child whose handle is empty is skipped.
void DissolveManager::GetAllRenderer(const engine::Object& obj, std::vector<engine::Ref<engine::Renderer>>& list) {
  for (const engine::ObjectHandle& h : obj.GetTransform().Children()) {
    engine::Object* child = h.Get();
    if (!child) continue;
    if (auto* r = child->GetComponent<engine::Renderer>()) list.emplace_back(r);
    GetAllRenderer(*child, list);
  }
}

}  // namespace Ravo::manager
