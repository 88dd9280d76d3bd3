#pragma once
// The real content with a scene of its own: the state machine, the save store, the dissolve, a
// camera and a placed world that embeds "ElvarnCharacter" with the director beside its timeline
// player, as the AR world template does, plus a chair and a table. The scene is named "AR" (plane
// mode) or "MarkerAR" (marker mode). Stubs of the other areas' managers are added in code.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "character/sorvia_time_line_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/resources/resources.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/timeline/timeline_loader.h"
#include "platform/timeline/timeline_player.h"
#include "platform/timeline/timeline_system.h"
#include "support/app_fixture.h"
#include "platform/ui/text.h"
#include "ui/sub_popup.h"

namespace testing_support {

inline constexpr const char* kPerformanceScene = R"({ "objects": [
  { "name": "Managers", "components": [
      { "type": "SaveDataManager" }, { "type": "SorviaStateManager" },
      { "type": "DissolveManager", "dissolveColor": "#66CCFF", "dissolveInterpolation": 0.2 } ] },
  { "name": "AR Camera", "tag": "MainCamera", "position": [0, 1.2, -1.5], "components": [ { "type": "Camera" } ] },
  { "name": "Listener", "components": [ { "type": "AudioListener" }, { "type": "ListenerMove" } ] },
  { "name": "World", "children": [
      { "template": "ElvarnCharacter", "components": [
          { "type": "SorviaTimeLineManager", "chairRenderer": "World/chair", "tableObject": "World/table" } ] },
      { "name": "chair", "layer": "ARWorld", "position": [0, 0, -0.3], "components": [
          { "type": "MeshRenderer", "materials": [ { "shader": "Velkin/Dissolve" } ] } ] },
      { "name": "table", "layer": "ARWorld", "position": [0.8, 0, 0], "components": [
          { "type": "MeshRenderer", "materials": [ { "shader": "Velkin/Dissolve" } ] } ], "children": [
          { "name": "top", "layer": "ARWorld", "components": [
              { "type": "MeshRenderer", "materials": [ { "shader": "Velkin/Dissolve" } ] } ] },
          { "name": "leg", "layer": "ARWorld", "components": [
              { "type": "MeshRenderer", "materials": [ { "shader": "Velkin/Dissolve" } ] } ] } ] } ] }
] })";

class PerformanceTest : public AppTest {
 protected:
  using Director = Ravo::manager::SorviaTimeLineManager;
  using StateManager = Ravo::manager::SorviaStateManager;
  using State = Ravo::manager::SORVIA_STATE;

  struct Load {
    std::string path;
    State stateAtLoad;
  };

  // Copies the real content, adds the scene and loads it; creation steps have run, first frames
  // have not.
  void StartScene(const std::string& scene = "AR") {
    UseOwnContent();
    std::filesystem::copy(VELKIN_TEST_CONTENT, content.Path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    content.Write("scenes/" + scene + ".json", kPerformanceScene);
    WriteExtraContent();
    Start();
    ASSERT_TRUE(engine().LoadScene(scene));
    // Every timeline load is recorded with the state at that moment.
    engine::Resources* resources = &host->Resources();
    engine::TimelineSystem::Of(engine()).SetLoader([this, resources](const std::string& path) {
      loads.push_back({path, StateManager::Slot() ? StateManager::Slot()->SorviaState : State::MAX});
      return engine::LoadTimelineAsset(*resources, path);
    });
    ui = engine().CreateObject("UI");
    auto& text = ui->AddComponent<engine::Text>();
    ui->AddComponent<SubPopup>().subPopupText = engine::Ref<engine::Text>(&text);
  }
  virtual void WriteExtraContent() {}

  Director& director() { return *Director::Slot(); }
  StateManager& state() { return *StateManager::Slot(); }
  engine::TimelinePlayer& player() { return *director().director; }
  std::string Playing() {
    auto asset = player().Asset();
    return asset ? asset->Name() : "";
  }
  // Active or not, from the scene's roots.
  engine::Object& Find(std::string_view path) {
    const size_t slash = path.find('/');
    for (engine::ObjectHandle root : engine().RootObjects()) {
      if (root->Name() != path.substr(0, slash)) continue;
      if (slash == std::string_view::npos) return *root.Get();
      if (engine::ObjectHandle found = root->GetTransform().Find(path.substr(slash + 1))) return *found.Get();
    }
    throw std::runtime_error("no object at " + std::string(path));
  }
  engine::Renderer& RendererAt(const char* path) { return *Find(path).GetComponent<engine::Renderer>(); }
  static float Height(engine::Renderer& r, size_t i = 0) {
    return r.Materials().at(i)->FindFloat("_DissolveHeight").value_or(-100);
  }
  // Steps until the named timeline is assigned, at most `seconds`.
  bool RunUntilPlaying(const std::string& path, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 30) + 1; ++i) {
      if (Playing() == path) return true;
      Frames(1);
    }
    return Playing() == path;
  }

  std::vector<Load> loads;
  engine::ObjectHandle ui;
};

}  // namespace testing_support
