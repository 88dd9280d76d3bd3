#pragma once
// Height-based dissolve through the shader values "_DissolveHeight", "_DissolveColor",
// "_DissolveInterpolation" and "_DissolveTexture". The height is either global (every material
// without its own value follows it) or written on one renderer's own material instances; raising it
// shows a surface, lowering it hides it.
//
//   -2.4      hidden
//   maxHeight shown (2 by default)
//   100       shown whatever the geometry: left behind when the manager goes, so materials that
//             outlive the AR scene draw whole
//
// Nothing cancels a running dissolve: a show and a hide started on one material within their
// duration both write it until each ends.
#include <functional>
#include <memory>
#include <vector>

#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"

namespace engine {
class Renderer;
struct Texture;
}  // namespace engine

namespace Ravo::manager {

class DissolveManager : public SingletonBehaviour<DissolveManager> {
 public:
  static constexpr float minHeight = -2.4f;
  static constexpr float kShownWhateverTheGeometry = 100.0f;

  void SetAllDissolveMaxHeight();
  // Global show and hide; animated over `duration` from the opposite end.
  void AllShow(bool playAnimation);
  void AllHide(bool playAnimation);

  // One renderer, each of its materials. Animated, every material restarts from the opposite end;
  // the action runs once, with the last material's tween. Without animation (or without materials)
  // the action never runs.
  void ShowChoiceMaterial(engine::Renderer& ren, float time, bool playAnimation,
                          std::function<void()> onFinishedDissolve);
  void HideChoiceMaterial(engine::Renderer& ren, float time, bool playAnimation,
                          std::function<void()> onFinishedDissolve);
  // Every renderer below the object, then its own, with no completion action.
  void ShowChoiceObject(engine::Object& obj, float time, bool playAnimation);
  void HideChoiceObject(engine::Object& obj, float time, bool playAnimation);
  // Appends the renderers of the object's descendants, depth-first, each parent before its children;
  // the object's own renderer is not among them.
  static void GetAllRenderer(const engine::Object& obj, std::vector<engine::Ref<engine::Renderer>>& list);

  static void DescribeFields(engine::Fields<DissolveManager>& f);

  engine::Color dissolveColor;
  float dissolveInterpolation = 0;
  std::shared_ptr<engine::Texture> dissolveTexture;
  float maxHeight = 2;
  float duration = 15;

 protected:
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  void GlobalTo(float from, float to, bool playAnimation);
  void ChoiceMaterial(engine::Renderer& ren, float from, float to, float time, bool playAnimation,
                      std::function<void()> onFinishedDissolve);
  void ChoiceObject(engine::Object& obj, float from, float to, float time, bool playAnimation);
};

}  // namespace Ravo::manager
