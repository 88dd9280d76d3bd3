#pragma once
// The timeline players of one engine, advanced in its timelines phase, with the hook table their
// clips call and the loader for the assets their scene files name. Installed on first use:
//
//   auto& timelines = TimelineSystem::Of(engine);
//   RegisterMyHooks(timelines.Hooks());
//   timelines.SetLoader([&resources](const std::string& path) { return LoadTimelineAsset(resources, path);
//   });
//
// It lives as long as the engine (its phase hook owns it).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/object/handle.h"
#include "platform/rx/subscription.h"

namespace engine {

class Engine;
class HookTable;
class TimelineAsset;
class TimelinePlayer;

class TimelineSystem {
 public:
  using Loader = std::function<std::shared_ptr<const TimelineAsset>(const std::string& path)>;

  static TimelineSystem& Of(Engine& engine);
  // Null when no player or caller has installed it in this engine.
  static TimelineSystem* Find(const Engine& engine);

  ~TimelineSystem();
  TimelineSystem(const TimelineSystem&) = delete;
  TimelineSystem& operator=(const TimelineSystem&) = delete;

  HookTable& Hooks() { return *hooks_; }
  const std::shared_ptr<HookTable>& SharedHooks() const { return hooks_; }
  // Shares one table between engines or with the content check. Players bind again when they
  // next advance.
  void SetHooks(std::shared_ptr<HookTable> hooks);

  void SetLoader(Loader loader) { loader_ = std::move(loader); }
  // Null (logged) when there is no loader or the loader finds nothing.
  std::shared_ptr<const TimelineAsset> Load(const std::string& path) const;

 private:
  friend class TimelinePlayer;
  explicit TimelineSystem(Engine& engine);
  void Install();

  void Add(ComponentHandle player);
  void Remove(ComponentHandle player);
  void Advance();

  Engine& engine_;
  std::shared_ptr<HookTable> hooks_;
  Loader loader_;
  std::vector<ComponentHandle> players_;  // in the order they were enabled; empty slots while advancing
  bool advancing_ = false;
  Subscription deferredInstall_;
};

}  // namespace engine
