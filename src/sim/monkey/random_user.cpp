#include "sim/monkey/random_user.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/ui/pointer_receiver.h"
#include "sim/ar/ar_room_simulation.h"
#include "sim/host/app_host.h"
#include "sim/run/app_probe.h"

namespace sim {
namespace {

// Parts of the character a user touches (his hand for magic, his head for the whisper, ...).
constexpr const char* kCharacterParts[] = {
    "AR_World(Clone)/ElvarnCharacter/Charelvarn/Model/Elvarn/root/hips/spine/chest/shoulder.R/upper_arm.R/forearm.R/hand.R/Hand",
    "AR_World(Clone)/ElvarnCharacter/Charelvarn/Model/Elvarn/root/hips/spine/chest/neck/head/Head",
    "AR_World(Clone)/ElvarnCharacter/Charelvarn/Model/Elvarn/root/hips/spine/Body",
};

float Round2(double v) { return static_cast<float>(std::round(v * 100.0) / 100.0); }

// The object's path from its root, or empty when a name would not survive a path ("/").
std::string PathOf(const engine::Object& object) {
  std::string path = object.Name();
  if (path.empty() || path.find('/') != std::string::npos) return {};
  for (engine::ObjectHandle p = object.GetTransform().Parent(); p; p = p->GetTransform().Parent()) {
    if (p->Name().empty() || p->Name().find('/') != std::string::npos) return {};
    path = p->Name() + "/" + path;
  }
  return path;
}

// UI objects that take a tap and show on the screen now, by path, each once.
std::vector<std::string> TappableUi(engine::Engine& e) {
  std::set<std::string> paths;
  e.ForEachActive<engine::PointerReceiver>([&](engine::PointerReceiver& r) {
    std::string path = PathOf(r.GetObject());
    if (path.empty() || paths.count(path)) return;
    float x = 0, y = 0;
    // FindByPath finds the first of same-named siblings: only a path that leads back here counts.
    if (e.FindByPath(path).Get() != &r.GetObject() || !UiObjectCenter(e, path, x, y, nullptr)) return;
    if (x < 0 || y < 0 || x > e.Screen().width || y > e.Screen().height) return;
    paths.insert(std::move(path));
  });
  return {paths.begin(), paths.end()};
}

}  // namespace

Duration RandomUser::Frames(int low, int high) {
  Duration d;
  d.frames = Between(low, high);
  return d;
}

// Mostly a few frames, as a fast user; now and then long enough for a motion to play on.
Duration RandomUser::Wait() {
  const double r = Uniform(0, 1);
  if (r < 0.8) return Frames(1, 8);
  Duration d;
  d.seconds = r < 0.97 ? Round2(Uniform(0.3, 1.5)) : Round2(Uniform(1.5, 5.0));
  return d;
}

glm::vec2 RandomUser::Point(const AppHost& host) {
  const auto& o = host.Options();
  return {static_cast<float>(Between(0, o.screenWidth - 1)), static_cast<float>(Between(0, o.screenHeight - 1))};
}

glm::vec3 RandomUser::PhonePosition() {
  return {Round2(Uniform(-2.0, 2.0)), Round2(Uniform(0.8, 1.8)), Round2(Uniform(-3.0, 1.0))};
}

glm::vec3 RandomUser::LookTarget() {
  return {Round2(Uniform(-1.0, 1.0)), Round2(Uniform(0.0, 1.4)), Round2(Uniform(-1.0, 1.0))};
}

Command RandomUser::Next(AppHost& host) {
  engine::Engine& e = host.Engine();
  Command c;
  // A paused app or lost tracking mostly comes back soon, as it does on a phone.
  if (paused_ && Chance(0.8)) {
    c.kind = CommandKind::Resume;
    paused_ = false;
    return c;
  }
  if (trackingLost_ && Chance(0.6)) {
    c.kind = CommandKind::TrackingRegained;
    trackingLost_ = false;
    return c;
  }
  const double r = Uniform(0, 100);
  if (r < 26) {
    c.kind = CommandKind::TapPoint;
    c.point = Point(host);
  } else if (r < 40) {
    std::vector<std::string> ui = TappableUi(e);
    if (ui.empty()) {
      c.kind = CommandKind::TapCenter;
    } else {
      c.kind = CommandKind::TapObject;
      c.text = ui[static_cast<size_t>(Between(0, static_cast<int>(ui.size()) - 1))];
    }
  } else if (r < 48) {
    const char* part = kCharacterParts[Between(0, 2)];
    float x = 0, y = 0;
    if (SceneObjectScreenPoint(e, part, x, y, nullptr)) {
      c.kind = CommandKind::TapSceneObject;
      c.text = part;
    } else {
      c.kind = CommandKind::TapPoint;
      c.point = Point(host);
    }
  } else if (r < 52) {
    c.kind = CommandKind::TapCenter;
  } else if (r < 56) {
    c.kind = CommandKind::Hold;
    c.point = Point(host);
    c.duration = Frames(5, 30);
  } else if (r < 60) {
    c.kind = CommandKind::Pinch;
    c.point = Point(host);
    c.from = static_cast<float>(Between(50, 600));
    c.to = static_cast<float>(Between(50, 600));
    c.duration = Frames(4, 20);
  } else if (r < 64) {
    c.kind = CommandKind::Back;
  } else if (r < 66) {
    c.kind = paused_ ? CommandKind::Resume : CommandKind::Pause;
    paused_ = !paused_;
  } else if (r < 74) {
    c.kind = CommandKind::Walk;
    c.position = PhonePosition();
    c.duration = Frames(3, 20);
    c.look = LookTarget();
  } else if (r < 77) {
    c.kind = CommandKind::Camera;
    c.position = PhonePosition();
    c.look = LookTarget();
  } else if (r < 78.5) {
    c.kind = trackingLost_ ? CommandKind::TrackingRegained : CommandKind::TrackingLost;
    trackingLost_ = !trackingLost_;
  } else if (r < 80.5 && !host.Ar().GetRoom().pictures.empty()) {
    const auto& pictures = host.Ar().GetRoom().pictures;
    c.kind = Chance(0.5) ? CommandKind::PictureStopped : CommandKind::PictureTracked;
    c.index = pictures[static_cast<size_t>(Between(0, static_cast<int>(pictures.size()) - 1))].databaseIndex;
  } else {
    c.kind = CommandKind::Wait;
    c.duration = Wait();
  }
  return c;
}

}  // namespace sim
