#pragma once
// Keeps the scene in step with the AR service. Whoever starts the app installs it once per engine;
// from then on, in every frame's AR phase, it ticks the service (which delivers its status, frame,
// anchor, image and pause callbacks), then moves each AR follower of the scene (AR anchors, the AR
// camera) to the service's latest poses. The service's app pause and resume reach every active
// component as the engine's application-pause step, inside that Tick. Everything runs on the main
// thread.
//
//   engine::ar::ArBridge::Install(engine, service);   // before the first frame
//   engine::ar::ArBridge::Of(engine)->Service()
#include <vector>

#include "platform/ar/ar_connection.h"
#include "platform/object/handle.h"

namespace engine {
class Engine;
}

namespace engine::ar {

class ArService;

// A component that follows the service once a frame, right after the service's Tick. It registers
// itself with the bridge (AddFollower) and leaves when it goes (RemoveFollower).
class ArFollower {
 public:
  virtual ~ArFollower() = default;
  virtual void FollowArService(ArService& service) = 0;
};

class ArBridge {
 public:
  ArBridge(Engine& engine, ArService& service);
  ArBridge(const ArBridge&) = delete;
  ArBridge& operator=(const ArBridge&) = delete;

  // The engine owns the bridge; the service must outlive the engine's frames.
  static ArBridge& Install(Engine& engine, ArService& service);
  // The installed bridge, or null (a plain engine without an AR service).
  static ArBridge* Of(const Engine& engine);

  ArService& Service() const { return service_; }

  // `follower` must be a component that derives from ArFollower. Inactive or disabled followers
  // are skipped; destroyed ones are dropped.
  void AddFollower(ComponentHandle follower);
  void RemoveFollower(ComponentHandle follower);

 private:
  void RunArPhase();

  Engine& engine_;
  ArService& service_;
  // The component and what it is as a follower, cast once: a component's type never changes.
  struct Follower {
    ComponentHandle handle;
    ArFollower* follower;
  };
  std::vector<Follower> followers_;
  std::vector<Follower> following_;  // this frame's followers, as RunArPhase goes through them
  ArConnection pause_;
};

}  // namespace engine::ar
