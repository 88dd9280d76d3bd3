#pragma once
// The frame loop and the owner of every scene object. One call to Step() advances one frame:
//
//   1 time        frame count and delta time
//   2 input       this frame's touches, mouse button and keys from the input source
//   3 AR          the AR service's status, frame callbacks, anchor and image events
//   4 physics     trigger-volume stay and leave events
//   5 first frame first-frame steps of components created since the last frame, in creation order
//   6 update      component updates, then the per-frame stream (samplers, watches, timers,
//                 coroutines waiting for seconds, a frame or a condition)
//   7 timelines   players advance and fire their hooks
//   8 tweens      tweens advance, completion actions run
//   9 late        component late updates, then the late stream
//  10 render      when a frame is asked for
//  11 end         coroutines waiting for the end of the frame
//  12 cleanup     destruction of marked objects; a finished scene load replaces the scene
//
// Facilities the loop does not know (AR, physics, timelines, render) add hooks for their phase.
// Exactly one engine is current at a time; handles resolve against it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/loop/coroutine.h"
#include "platform/loop/services.h"
#include "platform/loop/time.h"
#include "platform/object/component.h"
#include "platform/object/object.h"
#include "platform/object/slot_table.h"
#include "platform/rx/observable.h"
#include "platform/rx/subject.h"

namespace engine {

class TweenRunner;

enum class Phase { Time, Input, AR, Physics, FirstFrame, Update, Timelines, Tweens, Late, Render, EndOfFrame, Cleanup };
constexpr int kPhaseCount = 12;

struct EngineOptions {
  int targetFrameRate = 30;
  // When set, the creation steps of each scene or template run in a shuffled order drawn from
  // this seed, so tests can show that nothing relies on an order the engine does not promise.
  std::optional<std::uint64_t> shuffleCreationSeed;
};

// Builds a scene's objects by name (the content loader); false with an error when it cannot.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual bool Exists(std::string_view name) const = 0;
  virtual bool Build(std::string_view name, Engine& engine, std::string* error) = 0;
};

// Instantiates templates (object trees in content files) by name.
class TemplateSource {
 public:
  virtual ~TemplateSource() = default;
  virtual bool TemplateExists(const std::string& name) const = 0;
  // A new object tree below `parent`; its creation steps have run when this returns.
  virtual ObjectHandle Instantiate(const std::string& name, Engine& engine, ObjectHandle parent,
                                   const glm::vec3* position, const glm::quat* rotation, std::string* error) = 0;
};

struct SceneLoadOperation {
  std::string sceneName;
  float progress = 0;
  bool isDone = false;
  bool failed = false;
  int framesLeft = 0;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine handles resolve against; null when none exists.
  static Engine* Current();

  void Step();
  Phase CurrentPhase() const { return phase_; }

  // --- objects
  ObjectHandle CreateObject(std::string name, ObjectHandle parent = {});
  Object* Find(ObjectHandle h) const { return objects_.Find(h.Id()); }
  Component* Find(ComponentHandle h) const { return components_.Find(h.Id()); }
  // Marks the object (with its children); it is removed at the end of the frame.
  void Destroy(ObjectHandle h);
  void Destroy(Component& c);
  // Objects that survive scene loads.
  void DontDestroyOnLoad(ObjectHandle h);
  bool IsPersistent(ObjectHandle h) const;

  // The first active object's component of type T, in creation order, across the loaded scene and
  // the persistent set.
  template <class T>
  T* FindFirstObjectOfType() const {
    for (Component* c : all_) {
      if (!c || c->markedForDestroy_ || !c->object_->ActiveInHierarchy()) continue;
      if (auto* t = ComponentCast<T>(c)) return t;
    }
    return nullptr;
  }
  // Every active object's component of type T, in creation order. Which components are a T is worked out
  // again only after components came or went, so a scan made every frame casts nothing.
  template <class T, class F>
  void ForEachActive(F&& f) const {
    TypeScan& scan = typeScans_[&typeid(T)];
    if (scan.changes != componentChanges_) {
      scan.hits.clear();
      for (Component* c : all_)
        if (T* t = c ? ComponentCast<T>(c) : nullptr) scan.hits.push_back({c, t});
      scan.changes = componentChanges_;
    }
    // By index: `f` may start another scan of T, which may rebuild the list.
    for (size_t i = 0; i < scan.hits.size(); ++i) {
      const TypeScanHit hit = scan.hits[i];
      if (hit.component->markedForDestroy_ || !hit.component->object_->ActiveInHierarchy()) continue;
      f(*static_cast<T*>(hit.cast));
    }
  }
  ObjectHandle FindWithTag(std::string_view tag) const;
  std::vector<ObjectHandle> FindObjectsWithTag(std::string_view tag) const;
  // The first active object with the tag, in creation order, that `accept` takes; null when none.
  // Builds nothing, for lookups made every frame.
  template <class F>
  Object* FirstObjectWithTag(std::string_view tag, F&& accept) const {
    for (Object* o : objectsInOrder_)
      if (o && o->ActiveInHierarchy() && o->Tag() == tag && accept(*o)) return o;
    return nullptr;
  }
  // An active root object by name, or a path "Root/Child/Name".
  ObjectHandle FindByPath(std::string_view path) const;
  // Moves whenever components come or go, switch on or off or start, or an object is switched or
  // given another parent: what a cache found by looking up and down the hierarchy holds until then.
  std::uint64_t StructureVersion() const { return componentChanges_ + activityChanges_ + hierarchyChanges_; }
  std::vector<ObjectHandle> RootObjects() const;
  // Each root object (no parent) in creation order. Builds nothing, for walks made every frame.
  template <class F>
  void ForEachRootObject(F&& visit) const {
    for (Object* o : objectsInOrder_)
      if (o && !o->GetTransform().Parent()) visit(*o);
  }
  size_t ObjectCount() const;

  // Creation steps of components added while a batch is open wait for the batch's end and then
  // run in creation order (or shuffled). Scenes and templates are built in a batch.
  void BeginCreationBatch();
  void EndCreationBatch();

  // --- scenes
  void SetSceneSource(SceneSource* source) { sceneSource_ = source; }
  void SetTemplateSource(TemplateSource* source) { templateSource_ = source; }
  // A copy of the named template; empty (with the error logged) when there is none.
  ObjectHandle Instantiate(const std::string& templateName, ObjectHandle parent = {},
                           const glm::vec3* position = nullptr, const glm::quat* rotation = nullptr);
  const std::string& ActiveSceneName() const { return activeSceneName_; }
  int ActiveSceneId() const { return activeSceneId_; }
  // Replaces the scene now (before the first frame, or in tests).
  bool LoadScene(std::string_view name, std::string* error = nullptr);
  // Loads over the next frames; the new scene replaces the old one in the cleanup phase.
  std::shared_ptr<const SceneLoadOperation> LoadSceneAsync(std::string_view name);
  // Fires after a scene replaced the previous one, with its name.
  const Subject<std::string>& SceneLoaded() const { return sceneLoaded_; }

  // --- time, input, streams
  const Time& GetTime() const { return time_; }
  void SetTargetFrameRate(int fps) { time_.SetTargetFrameRate(fps); }
  const InputState& GetInput() const { return input_; }
  ScreenInfo& Screen() { return screen_; }
  engine::Services& Services() { return services_; }
  const engine::Services& Services() const { return services_; }
  const ScreenInfo& Screen() const { return screen_; }
  void SetInputSource(InputSource* source) { inputSource_ = source; }

  Observable<long long> EveryUpdate() const { return Observable<long long>::FromSubject(perFrame_); }
  Observable<long long> EveryLateUpdate() const { return Observable<long long>::FromSubject(late_); }
  TweenRunner& Tweens() { return *tweens_; }

  void AddPhaseHook(Phase phase, std::function<void()> hook);
  // Runs in the input phase once this frame's input has been polled (Phase::Input hooks run
  // before the poll): the UI event system delivers its pointer events here.
  void AddInputPolledHook(std::function<void()> hook);
  // Delivered to every active component (the app was paused or resumed).
  void SendApplicationPause(bool paused);

  std::mt19937_64& Random() { return random_; }
  void SeedRandom(std::uint64_t seed) { random_.seed(seed); }

  // --- coroutines (used by Component::StartCoroutine)
  void StartCoroutine(Component& owner, Coroutine coroutine);
  size_t RunningCoroutines() const { return coroutines_.size(); }

 private:
  friend class Object;
  friend class Component;

  void RegisterComponent(Component& c, std::string_view typeName);
  void RunCreation(Component& c);
  void SetComponentActive(Component& c, bool active);
  void OnHierarchyActiveChanged(Object& o);
  void RefreshActive(Object& o, bool parentActive);
  void RunFirstFrameSteps();
  void RunUpdates(bool late);
  void ResumeCoroutines(bool endOfFrame);
  void FlushDestroyed();
  void DestroyNow(Object& o);
  void ReplaceScene(const std::string& name);
  void CollectSubtree(Object& o, std::vector<Object*>& out);
  void Compact();

  EngineOptions options_;
  Time time_;
  Phase phase_ = Phase::Time;
  InputState input_;
  ScreenInfo screen_;
  engine::Services services_;
  InputSource* inputSource_ = nullptr;

  SlotTable<Object> objects_;
  SlotTable<Component> components_;
  std::vector<std::unique_ptr<Object>> ownedObjects_;  // index = slot index
  std::vector<Object*> objectsInOrder_;                // creation order; null once removed
  std::vector<Component*> all_;                        // creation order; null once removed
  bool allDirty_ = false;
  std::uint64_t componentChanges_ = 0;  // counts components added and removed, for the type scans
  struct TypeScanHit {
    Component* component;
    void* cast;  // the component as the scan's type
  };
  struct TypeScan {
    std::uint64_t changes = ~std::uint64_t{0};
    std::vector<TypeScanHit> hits;  // creation order
  };
  mutable std::unordered_map<const std::type_info*, TypeScan> typeScans_;  // ForEachActive's, by type
  // Counts what decides whether a component's update steps run: enabled, active in the hierarchy,
  // started (components coming and going are componentChanges_).
  std::uint64_t activityChanges_ = 0;
  std::uint64_t hierarchyChanges_ = 0;  // objects switched or re-parented
  // The places in all_ of the components whose update (or late update) step would run: started,
  // active and enabled, of a type that may have the step. Most components fail one of these, and the
  // frame loop visits only the listed. Listed again once anything of that changed.
  struct StepList {
    std::uint64_t changes = ~std::uint64_t{0};
    std::uint64_t activity = ~std::uint64_t{0};
    bool stale = false;  // the walk found more types without the step
    std::vector<std::uint32_t> members;
  };
  StepList updaters_, lateUpdaters_;
  std::vector<ComponentHandle> pendingFirstFrame_;
  std::vector<ComponentHandle> runningFirstFrame_;  // this frame's, while they run
  std::vector<ObjectHandle> refreshChildren_;       // RefreshActive's stack of children
  std::vector<ObjectHandle> destroyQueue_;
  std::vector<ComponentHandle> componentDestroyQueue_;

  int batchDepth_ = 0;
  std::vector<ComponentHandle> batch_;

  SceneSource* sceneSource_ = nullptr;
  TemplateSource* templateSource_ = nullptr;
  std::string activeSceneName_;
  int activeSceneId_ = 1;
  int nextSceneId_ = 2;
  std::shared_ptr<SceneLoadOperation> pendingLoad_;
  Subject<std::string> sceneLoaded_;

  Subject<long long> perFrame_;
  Subject<long long> late_;
  std::unique_ptr<TweenRunner> tweens_;
  std::vector<std::function<void()>> hooks_[kPhaseCount];
  std::vector<std::function<void()>> inputPolledHooks_;

  struct RunningCoroutine {
    ComponentHandle owner;
    Coroutine::Handle handle;
  };
  std::vector<RunningCoroutine> coroutines_;
  std::mt19937_64 random_{0};
};

constexpr int kPersistentSceneId = -1;

}  // namespace engine
