#pragma once
// Every renderer of the character, collected once, switched together: the stencil comparison
// ("_StencilComp" 8: drawn everywhere, the real world; 3: only inside the portal opening, the other
// world) and the whole-character dissolve.
#include <functional>
#include <vector>

#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"

namespace engine {
class Renderer;
}

namespace Ravo::manager {
class ElvarnMaterialController : public SingletonBehaviour<ElvarnMaterialController> {
 public:
  static constexpr int kRealWorldStencil = 8;
  static constexpr int kAnotherWorldStencil = 3;

  void SetRealWorldStencil();
  void SetAnotherWorldStencil();
  // The action runs once, when the last renderer has finished; never without animation.
  void ShowElvarn(float duration, std::function<void()> onFinishedDissolve, bool anim);
  void HideElvarn(float duration, std::function<void()> onFinishedDissolve, bool anim);
  // Appends the renderers of the object's descendants (not its own).
  static void GetAllMaterial(const engine::Object& obj, std::vector<engine::Ref<engine::Renderer>>& list);

  static void DescribeFields(engine::Fields<ElvarnMaterialController>& f);

  engine::ObjectHandle Charelvarn;
  std::vector<engine::Ref<engine::Renderer>> renList;

 protected:
  void OnFirstFrame() override;

 private:
  void SetStencil(int comp);
  void Dissolve(bool show, float duration, std::function<void()> onFinishedDissolve, bool anim);
};
}  // namespace Ravo::manager
