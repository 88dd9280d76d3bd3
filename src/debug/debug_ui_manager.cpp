#include "debug/debug_ui_manager.h"

#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/device/device.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace Ravo::debug {
namespace {

enum class Inactive { Skipped, Searched };

// The nearest object of that name, breadth first from `pending`, not yet marked for destruction.
engine::Object* FindByName(std::vector<engine::ObjectHandle> pending, std::string_view name, Inactive inactive) {
  for (size_t i = 0; i < pending.size(); ++i) {
    engine::Object* o = pending[i].Get();
    if (!o || o->MarkedForDestroy()) continue;
    if (inactive == Inactive::Skipped && !o->ActiveInHierarchy()) continue;
    if (o->Name() == name) return o;
    for (const engine::ObjectHandle& child : o->GetTransform().Children()) pending.push_back(child);
  }
  return nullptr;
}

}  // namespace

void DebugUIManager::DescribeFields(engine::Fields<DebugUIManager>& f) {
  f.Add("debugButton", &DebugUIManager::debugButton)
      .Add("debugPanel", &DebugUIManager::debugPanel)
      .Add("uiAllHideButton", &DebugUIManager::uiAllHideButton)
      .Add("BGActiveButton", &DebugUIManager::BGActiveButton)
      .Add("graphicAPIText", &DebugUIManager::graphicAPIText)
      .Add("crashButton", &DebugUIManager::crashButton);
}

void DebugUIManager::OnFirstFrame() {
  auto onClick = [this](const engine::Ref<engine::Button>& button, auto action) {
    if (engine::Button* b = button.Get()) Own(b->OnClick().Subscribe([action](engine::Unit) { action(); }));
  };
  onClick(debugButton, [this] {
    if (engine::Object* panel = debugPanel.Get()) panel->SetActive(!panel->ActiveInHierarchy());
  });
  onClick(uiAllHideButton, [this] { GetObject().SetActive(false); });
  // Thrown on purpose: it reaches the engine's call boundary and the crash recorder.
  onClick(crashButton, [] { throw std::runtime_error("debug crashTest"); });
  onClick(BGActiveButton, [this] { ToggleBackground(); });
  if (engine::Text* label = graphicAPIText.Get()) {
    if (engine::Device* device = engine::Device::Current())
      label->text = "GraphicAPI " + device->systemInfo->GraphicsApi();
  }
}

void DebugUIManager::ToggleBackground() {
  engine::Object* world = FindByName(GetEngine().RootObjects(), "AR_World(Clone)", Inactive::Skipped);
  if (!world) return;
  // The world template nests the background inside the portal world, not directly under the root;
  // inactive parts are searched too, because this very toggle switches the background off.
  engine::Object* background = FindByName(world->GetTransform().Children(), "bgModel", Inactive::Searched);
  if (background) background->SetActive(!background->ActiveSelf());
}

}  // namespace Ravo::debug
