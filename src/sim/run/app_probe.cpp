#include "sim/run/app_probe.h"

#include "character/sorvia_time_line_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/timeline/timeline_player.h"
#include "ui/sub_popup.h"
#include "platform/device/device.h"
#include "platform/loop/engine.h"
#include "platform/ui/ui_rect.h"

namespace sim {

AppSnapshot TakeSnapshot(engine::Engine& engine) {
  AppSnapshot s;
  s.scene = engine.ActiveSceneName();
  if (auto* m = Ravo::manager::SorviaStateManager::Slot()) s.state = std::string(Ravo::manager::Name(m->SorviaState));
  if (auto* director = Ravo::manager::SorviaTimeLineManager::Slot()) {
    if (engine::TimelinePlayer* player = director->director.Get(); player && player->Asset()) {
      std::string name = player->Asset()->Name();
      if (name.starts_with("TIMELINE/")) name = name.substr(9);
      s.timeline = name;
    }
  }
  if (SubPopup* hint = SubPopup::Slot(); hint && hint->GetObject().ActiveInHierarchy() &&
                                         hint->showTextType != SUBPOPUP_TEXT::NONE) {
    const auto i = static_cast<size_t>(hint->showTextType);
    const auto& names = engine::EnumNames<SUBPOPUP_TEXT>::names;
    s.hint = std::string(i < names.size() ? names[i] : "OUT_OF_RANGE");
    const std::string* text = hint->TextFor(hint->showTextType);
    s.hintText = text ? *text : std::string(SubPopup::kFallbackText);
  }
  if (auto* device = engine::Device::Current(); device && device->application)
    s.quitRequested = device->application->QuitRequested();
  return s;
}

bool UiObjectCenter(engine::Engine& engine, const std::string& path, float& x, float& y, std::string* why) {
  engine::ObjectHandle h = engine.FindByPath(path);
  if (!h) {
    if (why) *why = "no active object at \"" + path + "\"";
    return false;
  }
  engine::UiRect* rect = h->GetComponent<engine::UiRect>();
  std::optional<engine::ScreenRect> r = rect ? rect->GetScreenRect() : std::nullopt;
  if (!r) {
    if (why) *why = "\"" + path + "\" has no screen rectangle";
    return false;
  }
  x = r->Center().x;
  y = r->Center().y;
  return true;
}

}  // namespace sim
