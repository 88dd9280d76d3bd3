/*
 * Reads the running app's state into a snapshot and turns object paths into screen points.
 * TakeSnapshot asks the app's current managers, hint bar, popups and device in turn, treating a
 * missing one as "nothing there" and not as an error. UiObjectCenter and SceneObjectScreenPoint
 * find an active object first and then its place on the screen; they set x and y only on success
 * and otherwise put the reason into `why`, which may be null.
 */
#include "sim/run/app_probe.h"

#include <fmt/format.h>

#include "character/sorvia_time_line_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/device/device.h"
#include "platform/loop/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/timeline/timeline_player.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "ui/error_popup.h"
#include "ui/popup_base.h"
#include "ui/sub_popup.h"

namespace sim {

namespace {

// Assigning keeps the string's storage: a snapshot taken into the same one every frame allocates
// only when a text grows.
void Assign(std::optional<std::string>& to, std::string_view text) {
  if (to) to->assign(text);
  else to.emplace(text);
}

}  // namespace

void TakeSnapshot(engine::Engine& engine, AppSnapshot& s) {
  s.scene.assign(engine.ActiveSceneName());
  if (auto* m = Ravo::manager::SorviaStateManager::Slot()) Assign(s.state, Ravo::manager::Name(m->SorviaState));
  else s.state.reset();
  // Cleared before the nested checks, since any of them can fail and the previous frame's name
  // must not survive.
  s.timeline.reset();
  if (auto* director = Ravo::manager::SorviaTimeLineManager::Slot()) {
    if (engine::TimelinePlayer* player = director->director.Get(); player && player->Asset()) {
      std::string_view name = player->Asset()->Name();
      // Drops the nine characters of the prefix: "TIMELINE/Intro" is reported as "Intro", a name
      // without the prefix as it is.
      if (name.starts_with("TIMELINE/")) name.remove_prefix(9);
      Assign(s.timeline, name);
    }
  }
  s.hint.reset();
  s.hintText.clear();
  if (SubPopup* hint = SubPopup::Slot();
      hint && hint->GetObject().ActiveInHierarchy() && hint->showTextType != SUBPOPUP_TEXT::NONE) {
    // The enum value serves as an index into the name table. A negative value turns into a huge
    // size_t, so the one upper check catches both ends.
    const auto i = static_cast<size_t>(hint->showTextType);
    const auto& names = engine::EnumNames<SUBPOPUP_TEXT>::names;
    Assign(s.hint, i < names.size() ? names[i] : "OUT_OF_RANGE");
    const std::string* text = hint->TextFor(hint->showTextType);
    s.hintText.assign(text ? std::string_view(*text) : std::string_view(SubPopup::kFallbackText));
  }
  // A popup is known by its title where it shows one, otherwise by its template's name.
  size_t popups = 0;
  // Overwrites the strings already in the list by index instead of clearing it, which would free
  // their storage. If the last snapshot had three popups and now one is active, slot 0 is
  // rewritten and the resize below drops the other two.
  engine.ForEachActive<Ravo::popup::PopupBase>([&s, &popups](Ravo::popup::PopupBase& popup) {
    const std::string* title = &popup.GetObject().Name();
    if (auto* error = dynamic_cast<Ravo::popup::ErrorPopup*>(&popup))
      if (engine::Text* t = error->errorTitle.Get(); t && !t->text.empty()) title = &t->text;
    if (popups < s.popups.size()) s.popups[popups].assign(*title);
    else s.popups.push_back(*title);
    ++popups;
  });
  s.popups.resize(popups);
  s.quitRequested = false;
  if (auto* device = engine::Device::Current(); device && device->application)
    s.quitRequested = device->application->QuitRequested();
}

AppSnapshot TakeSnapshot(engine::Engine& engine) {
  AppSnapshot s;
  TakeSnapshot(engine, s);
  return s;
}

bool UiObjectCenter(engine::Engine& engine, const std::string& path, float& x, float& y, std::string* why) {
  engine::ObjectHandle h = engine.FindByPath(path);
  if (!h) {
    if (why) *why = "no active object at \"" + path + "\"";
    return false;
  }
  engine::UiRect* rect = h->GetComponent<engine::UiRect>();
  // An object without a UiRect and one whose rectangle cannot be given end alike in an empty
  // optional, so both get the same message.
  std::optional<engine::ScreenRect> r = rect ? rect->GetScreenRect() : std::nullopt;
  if (!r) {
    if (why) *why = "\"" + path + "\" has no screen rectangle";
    return false;
  }
  x = r->Center().x;
  y = r->Center().y;
  return true;
}

namespace {

// An active object whose path ends with `path` at an object boundary: the world hangs under an anchor
// the AR service makes at run time, so its path from the root is not known to a script.
engine::ObjectHandle FindByPathBelowAnyObject(engine::Engine& engine, const std::string& path, int& matches) {
  // "World/Door/Knob" splits into "World", compared with every active object's name, and
  // "Door/Knob", looked up below each hit. Without a slash the whole path is the name and the
  // object itself is the match.
  const size_t slash = path.find('/');
  const std::string_view first = std::string_view(path).substr(0, slash);
  engine::ObjectHandle found;
  matches = 0;
  std::vector<engine::ObjectHandle> pending = engine.RootObjects();
  // `pending` is a queue that grows while it is walked, hence the index: push_back would
  // invalidate iterators. Objects nearer the roots come first, and skipping an inactive object
  // skips everything below it.
  for (size_t i = 0; i < pending.size(); ++i) {
    engine::Object* o = pending[i].Get();
    if (!o || !o->ActiveInHierarchy()) continue;
    if (o->Name() == first) {
      engine::ObjectHandle h =
          slash == std::string::npos ? pending[i] : o->GetTransform().Find(path.substr(slash + 1));
      if (engine::Object* m = h.Get(); m && m->ActiveInHierarchy()) {
        // Keeps the first match but goes on counting, so the caller can refuse an ambiguous path.
        // Each starting object adds one match at most.
        if (!found) found = h;
        ++matches;
      }
    }
    for (const engine::ObjectHandle& child : o->GetTransform().Children()) pending.push_back(child);
  }
  return found;
}

}  // namespace

bool SceneObjectScreenPoint(engine::Engine& engine, const std::string& path, float& x, float& y,
                            std::string* why) {
  int matches = 0;
  engine::ObjectHandle h = FindByPathBelowAnyObject(engine, path, matches);
  if (!h) {
    if (why) *why = "no active object at \"" + path + "\"";
    return false;
  }
  if (matches > 1) {
    if (why) *why = fmt::format("{} active objects match \"{}\": name more of the path", matches, path);
    return false;
  }
  engine::Camera* camera = engine::Camera::Main();
  if (!camera) {
    if (why) *why = "no main camera to see \"" + path + "\" through";
    return false;
  }
  // The position is only the fallback: the first collider that is in the physics world replaces
  // it, and colliders outside it are passed over.
  glm::vec3 point = h->GetTransform().Position();
  for (engine::Collider* c : h->GetComponents<engine::Collider>())
    if (c->InWorld()) {
      point = c->Shape().center;
      break;
    }
  const std::optional<glm::vec3> p = camera->WorldToScreenPoint(point);
  const engine::ScreenInfo& screen = engine.Screen();
  if (!p) {
    if (why) *why = "\"" + path + "\" is behind the camera";
    return false;
  }
  // The far edges are exclusive: on a screen 1080 wide, x = 1079.5 is accepted and x = 1080 is
  // refused.
  if (p->x < 0 || p->y < 0 || p->x >= static_cast<float>(screen.width) ||
      p->y >= static_cast<float>(screen.height)) {
    if (why)
      *why = fmt::format("\"{}\" is off the screen: it shows at ({:.0f}, {:.0f}) on a {} x {} screen", path,
                         p->x, p->y, screen.width, screen.height);
    return false;
  }
  x = p->x;
  y = p->y;
  return true;
}

}  // namespace sim
