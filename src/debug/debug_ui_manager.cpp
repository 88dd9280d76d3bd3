#include "debug/debug_ui_manager.h"

#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/device/device.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace Ravo::debug {
namespace {

// The first active object of that name anywhere in the loaded scenes, roots first.
engine::Object* FindActiveByName(engine::Engine& e, std::string_view name) {
  std::vector<engine::ObjectHandle> pending = e.RootObjects();
  for (size_t i = 0; i < pending.size(); ++i) {
    engine::Object* o = pending[i].Get();
    if (!o || !o->ActiveInHierarchy() || o->MarkedForDestroy()) continue;
    if (o->Name() == name) return o;
    for (const engine::ObjectHandle& child : o->GetTransform().Children()) pending.push_back(child);
  }
  return nullptr;
}

// The nearest object of that name below `root`, active or not: the background is switched off by
// this very toggle and must still be found to switch it back on.
engine::Object* FindBelowByName(const engine::Object& root, std::string_view name) {
  std::vector<engine::ObjectHandle> pending = root.GetTransform().Children();
  for (size_t i = 0; i < pending.size(); ++i) {
    engine::Object* o = pending[i].Get();
    if (!o || o->MarkedForDestroy()) continue;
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
  engine::Object* world = FindActiveByName(GetEngine(), "AR_World(Clone)");
  if (!world) return;
  // The world template nests the background inside the portal world, not directly under the root.
  engine::Object* background = FindBelowByName(*world, "bgModel");
  if (background) background->SetActive(!background->ActiveSelf());
}

}  // namespace Ravo::debug
