/*
 * Runs the app frame by frame: Step() goes through the phases in a fixed order and calls component
 * steps, coroutines, tweens and hooks in them. Objects and components sit in slot tables and are
 * reached by handles that stop resolving once the slot is erased, so code that has called a step
 * looks the handle up again. Destroy() marks and queues; FlushDestroyed() does the freeing, at the
 * end of a frame, on a scene change and at shutdown. Two counters of component and activity
 * changes tell RunUpdates() when its lists are out of date.
 */
#include "platform/loop/engine.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "platform/log/log.h"
#include "platform/rx/guard.h"
#include "platform/tween/tween_runner.h"

namespace engine {
namespace {
Engine* g_current = nullptr;

std::string StepName(const Component& c, std::string_view step) { return fmt::format("{}.{}", c.TypeName(), step); }

// Runs a coroutine to its next wait; what it throws is reported like a throwing step.
void ResumeGuarded(Coroutine::Handle h, const Component& owner) {
  // The promise catches what the body throws and keeps it in `error`, so resume() returns normally
  // and the exception is picked up afterwards. A coroutine that threw stands at its final suspend
  // point, where done() is true.
  h.resume();
  if (!h.promise().error) return;
  try {
    std::rethrow_exception(h.promise().error);
  } catch (const std::exception& e) {
    ReportUnhandled(StepName(owner, "coroutine"), e.what());
  } catch (...) {
    ReportUnhandled(StepName(owner, "coroutine"), "unknown exception");
  }
}

// Guarded for the steps that run every frame: the step's name is only made when it throws.
template <class F>
void GuardedStep(const Component& c, std::string_view step, F&& f) noexcept {
  try {
    std::forward<F>(f)();
  } catch (const std::exception& e) {
    ReportUnhandled(StepName(c, step), e.what());
  } catch (...) {
    ReportUnhandled(StepName(c, step), "unknown exception");
  }
}
}  // namespace

double StreamTimeSeconds() { return g_current ? g_current->GetTime().Seconds() : 0; }
long long StreamFrameCount() { return g_current ? g_current->GetTime().FrameCount() : 0; }

std::suspend_always Coroutine::promise_type::await_transform(WaitForSeconds w) {
  wait = WaitKind::Seconds;
  // An absolute time: a 4 s wait begun at 10 s is due at 14 s.
  resumeAt = StreamTimeSeconds() + w.seconds;
  return {};
}

std::suspend_always Coroutine::promise_type::await_transform(NextFrame) {
  wait = WaitKind::Frame;
  // ResumeCoroutines() asks for a later frame than this one, so a wait begun in frame 7, even
  // before that frame's coroutine pass, is ready in frame 8.
  fromFrame = StreamFrameCount();
  return {};
}

Engine* Engine::Current() { return g_current; }

Engine::Engine(EngineOptions options) : options_(options) {
  // Thrown before g_current is touched, so the engine already running stays current.
  if (g_current) throw std::logic_error("only one engine may exist at a time");
  g_current = this;
  CurrentSlots::objects = &objects_;
  CurrentSlots::components = &components_;
  time_.SetTargetFrameRate(options_.targetFrameRate);
  tweens_ = std::make_unique<TweenRunner>([this] { return time_.Seconds(); });
  refreshChildren_.reserve(256);  // deeper than any shipped hierarchy: activation never grows it
}

Engine::~Engine() {
  // Every object goes, with its destruction steps, while handles still resolve.
  for (Object* o : objectsInOrder_)
    if (o && !o->markedForDestroy_ && !o->GetTransform().Parent()) Destroy(o->Handle());
  FlushDestroyed();
  tweens_->KillAll();
  // ResumeCoroutines() removes emptied entries before it returns, so the handles left here still
  // own their frames.
  for (auto& rc : coroutines_) rc.handle.destroy();
  coroutines_.clear();
  perFrame_.OnCompleted();
  late_.OnCompleted();
  tweens_.reset();
  CurrentSlots::objects = nullptr;
  CurrentSlots::components = nullptr;
  g_current = nullptr;
}

// ---------------------------------------------------------------- objects

ObjectHandle Engine::CreateObject(std::string name, ObjectHandle parent) {
  auto object = std::make_unique<Object>(*this, std::move(name));
  Object& o = *object;
  SlotId id = objects_.Insert(&o);
  o.handle_ = ObjectHandle(id);
  o.sceneId_ = activeSceneId_;
  // Ownership is indexed by slot: index 5 needs a size of at least 6. A reused slot finds its
  // entry already emptied by FlushDestroyed().
  if (ownedObjects_.size() <= id.index) ownedObjects_.resize(id.index + 1);
  ownedObjects_[id.index] = std::move(object);
  objectsInOrder_.push_back(&o);
  if (Object* p = parent.Get()) {
    // A child takes its parent's scene id over the active one, so an object created under a
    // persistent parent also survives a scene change.
    o.sceneId_ = p->sceneId_;
    o.transform_.parent_ = parent;
    p->transform_.children_.push_back(o.handle_);
    o.activeInHierarchy_ = p->activeInHierarchy_;
  }
  return o.handle_;
}

void Engine::Destroy(ObjectHandle h) {
  Object* o = h.Get();
  // The whole subtree is marked at once, so destroying a child of a doomed parent does nothing. In
  // the opposite order both get queued, and FlushDestroyed() sorts out the overlap.
  if (!o || o->markedForDestroy_) return;
  std::vector<Object*> subtree;
  CollectSubtree(*o, subtree);
  for (Object* s : subtree) {
    s->markedForDestroy_ = true;
    for (auto& c : s->components_) c->markedForDestroy_ = true;
  }
  destroyQueue_.push_back(h);
}

void Engine::Destroy(Component& c) {
  if (c.markedForDestroy_) return;
  c.markedForDestroy_ = true;
  componentDestroyQueue_.push_back(c.handle_);
}

void Engine::CollectSubtree(Object& o, std::vector<Object*>& out) {
  // Parents are listed before their children; FlushDestroyed() relies on this order when it frees
  // in reverse.
  out.push_back(&o);
  for (auto& child : o.transform_.children_)
    if (Object* c = child.Get()) CollectSubtree(*c, out);
}

void Engine::DontDestroyOnLoad(ObjectHandle h) {
  Object* o = h.Get();
  if (!o) return;
  while (Object* p = o->transform_.parent_.Get()) o = p;  // the whole tree survives
  std::vector<Object*> subtree;
  CollectSubtree(*o, subtree);
  for (Object* s : subtree) s->sceneId_ = kPersistentSceneId;
}

bool Engine::IsPersistent(ObjectHandle h) const {
  Object* o = Find(h);
  return o && o->sceneId_ == kPersistentSceneId;
}

ObjectHandle Engine::FindWithTag(std::string_view tag) const {
  // The list is in creation order, so the oldest active match wins. Entries are null between an
  // object's freeing and Compact().
  for (Object* o : objectsInOrder_)
    if (o && o->activeInHierarchy_ && o->tag_ == tag) return o->handle_;
  return {};
}

std::vector<ObjectHandle> Engine::FindObjectsWithTag(std::string_view tag) const {
  std::vector<ObjectHandle> out;
  for (Object* o : objectsInOrder_)
    if (o && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o->handle_);
  return out;
}

ObjectHandle Engine::FindByPath(std::string_view path) const {
  const size_t slash = path.find('/');
  // "Menu/Panel/Title" gives the root name "Menu" and leaves "Panel/Title" for the root's
  // transform. Without a slash, substr(0, npos) is the whole path. Roots may share a name, so a
  // failed match moves on to the next root.
  const std::string_view rootName = path.substr(0, slash);
  for (Object* o : objectsInOrder_) {
    if (!o || o->transform_.parent_ || o->name_ != rootName) continue;
    if (slash == std::string_view::npos) {
      if (o->activeInHierarchy_) return o->handle_;
      continue;
    }
    ObjectHandle found = o->transform_.Find(path.substr(slash + 1));
    if (Object* f = found.Get(); f && f->activeInHierarchy_) return found;
  }
  return {};
}

std::vector<ObjectHandle> Engine::RootObjects() const {
  std::vector<ObjectHandle> out;
  for (Object* o : objectsInOrder_)
    if (o && !o->transform_.parent_) out.push_back(o->handle_);
  return out;
}

size_t Engine::ObjectCount() const {
  return static_cast<size_t>(std::count_if(objectsInOrder_.begin(), objectsInOrder_.end(), [](Object* o) { return o; }));
}

// ---------------------------------------------------------------- components and activation

void Engine::RegisterComponent(Component& c, std::string_view typeName) {
  c.handle_ = ComponentHandle(components_.Insert(&c));
  c.typeName_ = typeName;
  all_.push_back(&c);
  ++componentChanges_;
  // Inside a batch the creation step waits for EndCreationBatch(), when the whole hierarchy
  // stands. On an inactive object it waits until RefreshActive() first finds the object active.
  if (batchDepth_ > 0) {
    c.awaitingBatch_ = true;
    batch_.push_back(c.handle_);
  } else if (c.object_->activeInHierarchy_) {
    RunCreation(c);
  }
}

void Engine::RunCreation(Component& c) {
  if (c.created_) return;
  // Set before the step runs, so an activation change made inside OnCreate cannot start creation a
  // second time.
  c.created_ = true;
  ComponentHandle h = c.handle_;
  Guarded(StepName(c, "OnCreate"), [&] { c.OnCreate(); });
  // OnCreate may have freed the component, so it is looked up again. It may also have switched it
  // off or on, which is why the enabled state is read only now and enabledCalled_ is checked.
  Component* alive = Find(h);
  if (!alive) return;
  if (alive->IsActiveAndEnabled() && !alive->markedForDestroy_ && !alive->enabledCalled_) {
    alive->enabledCalled_ = true;
    Guarded(StepName(c, "OnEnable"), [&] { alive->OnEnable(); });
  }
  // Queued even when the component is disabled; the first-frame step does not depend on it.
  pendingFirstFrame_.push_back(h);
}

void Engine::SetComponentActive(Component& c, bool active) {
  ++activityChanges_;
  // Creation depends on the object being active, not on `active`: a disabled component still gets
  // OnCreate, and RunCreation() decides about OnEnable.
  if (!c.created_) {
    if (c.object_->activeInHierarchy_ && !c.awaitingBatch_) RunCreation(c);
    return;
  }
  // enabledCalled_ makes OnEnable and OnDisable alternate: switching on what is already on runs no
  // step. The flag changes before the call, so a nested call from the step sees the new state.
  if (active && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    GuardedStep(c, "OnEnable", [&] { c.OnEnable(); });  // timelines switch objects on and off
  } else if (!active && c.enabledCalled_) {
    c.enabledCalled_ = false;
    GuardedStep(c, "OnDisable", [&] { c.OnDisable(); });
  }
}

void Engine::OnHierarchyActiveChanged(Object& o) {
  ++hierarchyChanges_;
  Object* parent = o.transform_.parent_.Get();
  RefreshActive(o, parent ? parent->activeInHierarchy_ : true);
}

void Engine::RefreshActive(Object& o, bool parentActive) {
  const bool active = o.activeSelf_ && parentActive;
  // An unchanged state ends the walk, since the children depend on this object's result alone. A
  // child switched on under an inactive parent stays inactive and its subtree is not visited.
  if (active == o.activeInHierarchy_) return;
  o.activeInHierarchy_ = active;
  ++activityChanges_;
  ObjectHandle self = o.handle_;
  // Index loop: a step may add components to this object.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (!c.created_) {
      if (active && !c.awaitingBatch_) RunCreation(c);
    } else {
      SetComponentActive(c, active && c.enabled_);
    }
    // The step may have freed this object; the handle tells without touching `o`.
    if (!self) return;
  }
  // The children as they were, should a step reparent one: kept on a stack that every level of
  // this walk shares, so that activating a hierarchy allocates nothing once it has grown.
  const size_t base = refreshChildren_.size();
  const size_t count = o.transform_.children_.size();
  refreshChildren_.insert(refreshChildren_.end(), o.transform_.children_.begin(), o.transform_.children_.end());
  // Read by index and copied, because deeper levels may grow the vector and move it. With base 3
  // and two children, this level uses entries 3 and 4, and the level below starts at 5.
  for (size_t i = base; i < base + count; ++i) {
    const ObjectHandle child = refreshChildren_[i];
    if (Object* ch = child.Get()) RefreshActive(*ch, active);
  }
  refreshChildren_.resize(base);
}

void Engine::BeginCreationBatch() { ++batchDepth_; }

void Engine::EndCreationBatch() {
  // Batches nest and the outermost end runs the steps: depth 2 drops to 1 and returns. An end
  // without a begin is ignored.
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  // Moved out first, so a batch opened by one of the steps below fills a fresh list instead of the
  // one being walked.
  auto batch = std::move(batch_);
  batch_.clear();
  // The flags are cleared for the whole batch before any step runs. A step may activate an object
  // further down the list, and a component still marked as waiting would be passed over; created_
  // keeps the later loop from creating it twice.
  for (auto& h : batch)
    if (Component* c = Find(h)) c->awaitingBatch_ = false;
  if (options_.shuffleCreationSeed) {
    // The frame number is added to the seed: seed 7 in frame 3 seeds with 10. The same seed and
    // frame repeat an order, while batches in different frames are shuffled differently.
    std::mt19937_64 rng(*options_.shuffleCreationSeed + time_.FrameCount());
    std::shuffle(batch.begin(), batch.end(), rng);
  }
  for (auto& h : batch)
    if (Component* c = Find(h); c && c->object_->activeInHierarchy_) RunCreation(*c);
}

void Engine::StartCoroutine(Component& owner, Coroutine coroutine) {
  // Release() takes the frame from the Coroutine, whose destructor would otherwise destroy it on
  // return; from here the engine must destroy it.
  Coroutine::Handle h = coroutine.Release();
  if (!h) return;
  // The first stretch runs during this call, up to the first wait. A coroutine that finishes or
  // throws before waiting is destroyed at once and never listed.
  ResumeGuarded(h, owner);
  if (h.done()) {
    h.destroy();
    return;
  }
  coroutines_.push_back({owner.handle_, h});
}

void Engine::ResumeCoroutines(bool endOfFrame) {
  // Coroutines started by a resumed one are appended beyond this count and wait for a later pass.
  // Finished ones are only emptied inside the loop, so the indices hold until the final erase.
  const size_t count = coroutines_.size();
  const double now = time_.Seconds();
  const long long frame = time_.FrameCount();
  bool removed = false;
  for (size_t i = 0; i < count; ++i) {
    RunningCoroutine& rc = coroutines_[i];
    if (!rc.handle) continue;
    Component* owner = Find(rc.owner);
    if (!owner || owner->markedForDestroy_) {
      rc.handle.destroy();
      rc.handle = {};
      removed = true;
      continue;
    }
    auto& p = rc.handle.promise();
    bool ready = false;
    switch (p.wait) {
      case WaitKind::EndOfFrame: ready = endOfFrame; break;
      // The tolerance keeps a wait from costing one more frame when summed frame times land a hair
      // below the due time.
      case WaitKind::Seconds: ready = !endOfFrame && now >= p.resumeAt - kTimeEpsilon; break;
      case WaitKind::Frame: ready = !endOfFrame && frame > p.fromFrame; break;
      case WaitKind::Until: {
        if (endOfFrame) break;
        // If the condition throws, `ready` stays false and the condition is tried again in the
        // next per-frame pass. An empty condition never becomes ready.
        Guarded(StepName(*owner, "coroutine condition"), [&] { ready = p.condition && p.condition(); });
        break;
      }
      case WaitKind::None: ready = !endOfFrame; break;
    }
    if (!ready) continue;
    // Resuming may start another coroutine and make the vector reallocate, which would leave `rc`
    // dangling. After the call the code uses this copy and the index.
    Coroutine::Handle h = rc.handle;
    ResumeGuarded(h, *owner);
    if (h.done() || h.promise().error) {
      h.destroy();
      coroutines_[i].handle = {};
      removed = true;
    }
  }
  if (removed) std::erase_if(coroutines_, [](const RunningCoroutine& rc) { return !rc.handle; });
}

// ---------------------------------------------------------------- the frame

void Engine::AddPhaseHook(Phase phase, std::function<void()> hook) {
  hooks_[static_cast<int>(phase)].push_back(std::move(hook));
}

void Engine::AddInputPolledHook(std::function<void()> hook) { inputPolledHooks_.push_back(std::move(hook)); }

void Engine::SendApplicationPause(bool paused) {
  // Components added by a step lie beyond this count and are not told about this pause or resume.
  // Entries freed on the way are null and skipped.
  const size_t count = all_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = all_[i];
    if (!c || !c->created_ || !c->IsActiveAndEnabled()) continue;
    Guarded(StepName(*c, "OnApplicationPause"), [&] { c->OnApplicationPause(paused); });
  }
}

// A first-frame step belongs to the frame after its creation step, not to the component being
// active then. One that was deactivated (or disabled) since its creation still runs here: held back
// until it was active again, it would run after others had already set it up (shown a hint, resumed
// a cloud) and undo that.
void Engine::RunFirstFrameSteps() {
  if (pendingFirstFrame_.empty()) return;
  // Steps may create components, which queue for the next frame: swap, keeping both buffers' room.
  runningFirstFrame_.swap(pendingFirstFrame_);
  for (auto& h : runningFirstFrame_) {
    Component* c = Find(h);
    if (!c || c->started_ || c->markedForDestroy_) continue;
    c->started_ = true;
    // Makes RunUpdates() rebuild its lists, so the component gets its first OnUpdate later in this
    // same frame if it is active and enabled.
    ++activityChanges_;
    Guarded(StepName(*c, "OnFirstFrame"), [&] { c->OnFirstFrame(); });
  }
  runningFirstFrame_.clear();
}

void Engine::RunUpdates(bool late) {
  auto lacksStep = [late](const Component& c) { return late ? c.noLateUpdate_ : c.noUpdate_; };
  auto runs = [&](const Component* c) { return c && !lacksStep(*c) && c->started_ && c->IsActiveAndEnabled(); };
  auto run = [&](Component& c) {
    if (late) {
      GuardedStep(c, "OnLateUpdate", [&] { c.OnLateUpdate(); });
    } else {
      GuardedStep(c, "OnUpdate", [&] { c.OnUpdate(); });
    }
  };
  StepList& list = late ? lateUpdaters_ : updaters_;
  // The members are indices into all_, which shift when Compact() runs. Adding or freeing a
  // component raises componentChanges_, so old indices are thrown away before they are used again.
  if (list.changes != componentChanges_ || list.activity != activityChanges_ || list.stale) {
    list.members.clear();
    for (size_t i = 0; i < all_.size(); ++i)
      if (runs(all_[i])) list.members.push_back(static_cast<std::uint32_t>(i));
    list.changes = componentChanges_;
    list.activity = activityChanges_;
    list.stale = false;
  }
  // Components added by a step wait for the next frame.
  const size_t count = all_.size();
  for (size_t k = 0; k < list.members.size(); ++k) {
    const size_t i = list.members[k];
    Component* c = all_[i];
    if (!runs(c)) continue;
    run(*c);
    // With members 2, 5 and 9, a step at 5 that enables 7 makes the walk try 6, 7, 8 and so on,
    // and 7 still runs this frame. The list keeps its old counters, so the next call rebuilds it.
    if (list.changes != componentChanges_ || list.activity != activityChanges_) {
      // The step switched components on or off: the rest of the walk looks at each one in turn.
      for (size_t j = i + 1; j < count && j < all_.size(); ++j)
        if (Component* other = all_[j]; runs(other)) run(*other);
      break;
    }
    // The flag can turn on while the step runs; the next rebuild then leaves this component out.
    if (lacksStep(*c)) list.stale = true;
  }
}

void Engine::Step() {
  auto run = [this](Phase p) {
    phase_ = p;
    for (auto& hook : hooks_[static_cast<int>(p)]) Guarded("phase hook", hook);
  };
  // Time hooks run before the clock advances, so they still read the previous frame's time and
  // number.
  run(Phase::Time);
  time_.Advance();

  run(Phase::Input);
  // These two describe this frame's presses and are cleared even without a source. Touches and the
  // held button keep their values until the source changes them.
  input_.keysDown.clear();
  input_.mouseButtonDown = false;
  if (inputSource_) Guarded("input", [&] { inputSource_->Poll(time_.FrameCount(), input_); });
  for (auto& hook : inputPolledHooks_) Guarded("input hook", hook);

  run(Phase::AR);
  run(Phase::Physics);

  run(Phase::FirstFrame);
  RunFirstFrameSteps();

  run(Phase::Update);
  RunUpdates(false);
  perFrame_.OnNext(time_.FrameCount());
  ResumeCoroutines(false);

  run(Phase::Timelines);
  run(Phase::Tweens);
  tweens_->Update();

  run(Phase::Late);
  RunUpdates(true);
  late_.OnNext(time_.FrameCount());

  run(Phase::Render);
  // Set by hand because waiting coroutines resume before the end-of-frame hooks, while run() would
  // call the hooks first.
  phase_ = Phase::EndOfFrame;
  ResumeCoroutines(true);
  run(Phase::EndOfFrame);

  run(Phase::Cleanup);
  FlushDestroyed();
  if (pendingLoad_) {
    auto op = pendingLoad_;
    // Starting from 2, the first cleanup leaves 1 and adds 0.45 to the progress; the second
    // reaches 0 and replaces the scene.
    if (--op->framesLeft <= 0) {
      // Cleared before the scene is built, so a load requested by one of the new scene's creation
      // steps is kept for later frames.
      pendingLoad_.reset();
      ReplaceScene(op->sceneName);
      op->progress = 1;
      op->isDone = true;
    } else {
      op->progress = std::min(0.9f, op->progress + 0.45f);
    }
  }
}

void Engine::FlushDestroyed() {
  // Disable and destroy steps may destroy more, so the queues are taken over and drained until
  // both stay empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    auto components = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& h : components) {
      Component* c = Find(h);
      if (!c || (c->object_->markedForDestroy_)) continue;  // goes with its object
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        Guarded(StepName(*c, "OnDisable"), [&] { c->OnDisable(); });
      }
      if (c->created_) Guarded(StepName(*c, "OnDestroy"), [&] { c->OnDestroy(); });
      c->owned_.Dispose();
      // Nulled, not erased, so the other indices stay put until Compact().
      std::replace(all_.begin(), all_.end(), c, static_cast<Component*>(nullptr));
      ++componentChanges_;
      components_.Erase(h.Id());
      auto& list = c->object_->components_;
      std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      allDirty_ = true;
    }

    auto roots = std::move(destroyQueue_);
    destroyQueue_.clear();
    std::vector<Object*> doomed;
    for (auto& h : roots)
      if (Object* o = Find(h)) CollectSubtree(*o, doomed);
    // A root queued inside another queued tree is listed twice: keep its later place (after its
    // parent), so its steps run once and it is freed once, before the parent.
    {
      std::unordered_set<Object*> seen;
      std::vector<Object*> once;
      // If child C is queued before its parent P, the list reads C, P, C. Walking backwards keeps
      // the last C and P, and reversing gives P, C.
      for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        if (seen.insert(*it).second) once.push_back(*it);
      doomed.assign(once.rbegin(), once.rend());
    }
    // Disable and destroy steps first, while the whole tree still resolves.
    for (Object* o : doomed) {
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component& c = *o->components_[i];
        if (c.enabledCalled_) {
          c.enabledCalled_ = false;
          Guarded(StepName(c, "OnDisable"), [&] { c.OnDisable(); });
        }
      }
    }
    // A separate pass, so every OnDisable in these trees has run before the first OnDestroy.
    for (Object* o : doomed) {
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component& c = *o->components_[i];
        if (c.created_) Guarded(StepName(c, "OnDestroy"), [&] { c.OnDestroy(); });
        c.owned_.Dispose();
      }
      o->owned_.Dispose();
    }
    for (auto& h : roots) {
      Object* o = Find(h);
      if (!o) continue;
      // A surviving parent must drop the handle from its children; this needs the root to resolve,
      // so it comes before the freeing.
      if (Object* p = o->transform_.parent_.Get()) std::erase(p->transform_.children_, h);
    }
    // Free in reverse so children go before parents.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
      Object* o = *it;
      if (!Find(o->handle_)) continue;
      for (auto& c : o->components_) {
        std::replace(all_.begin(), all_.end(), c.get(), static_cast<Component*>(nullptr));
        ++componentChanges_;
        components_.Erase(c->handle_.Id());
      }
      std::replace(objectsInOrder_.begin(), objectsInOrder_.end(), o, static_cast<Object*>(nullptr));
      // Read before reset(), which deletes the object that holds the handle.
      const std::uint32_t index = o->handle_.Id().index;
      objects_.Erase(o->handle_.Id());
      ownedObjects_[index].reset();
      allDirty_ = true;
    }
  }
  if (allDirty_) Compact();
}

void Engine::Compact() {
  std::erase(all_, nullptr);
  std::erase(objectsInOrder_, nullptr);
  allDirty_ = false;
}

// ---------------------------------------------------------------- scenes

ObjectHandle Engine::Instantiate(const std::string& templateName, ObjectHandle parent, const glm::vec3* position,
                                 const glm::quat* rotation) {
  if (!templateSource_) {
    Log::Error("no template source: cannot instantiate \"{}\"", templateName);
    return {};
  }
  std::string error;
  ObjectHandle h = templateSource_->Instantiate(templateName, *this, parent, position, rotation, &error);
  if (!h) Log::Error("template \"{}\": {}", templateName, error);
  return h;
}

// The swap happens inside this call: objects of the old scene that are not persistent are freed
// before it returns, so a caller living in that scene must not touch its own members afterwards.
// Without a scene source any name is accepted and the new scene starts empty.
bool Engine::LoadScene(std::string_view name, std::string* error) {
  if (sceneSource_ && !sceneSource_->Exists(name)) {
    if (error) *error = fmt::format("scene \"{}\" does not exist", name);
    Log::Error("scene \"{}\" does not exist", name);
    return false;
  }
  ReplaceScene(std::string(name));
  return true;
}

std::shared_ptr<const SceneLoadOperation> Engine::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->sceneName = std::string(name);
  if (sceneSource_ && !sceneSource_->Exists(name)) {
    Log::Error("scene \"{}\" does not exist", name);
    op->failed = true;
    op->isDone = true;
    return op;
  }
  op->framesLeft = 2;  // a load takes a few frames, as on a phone
  pendingLoad_ = op;
  return op;
}

void Engine::ReplaceScene(const std::string& name) {
  // Roots are enough, since Destroy() takes the whole tree.
  for (Object* o : objectsInOrder_)
    if (o && o->sceneId_ != kPersistentSceneId && !o->transform_.parent_) Destroy(o->handle_);
  FlushDestroyed();
  // The new id is set before Build(), because CreateObject() stamps it on the new objects.
  activeSceneId_ = nextSceneId_++;
  activeSceneName_ = name;
  if (sceneSource_) {
    std::string error;
    BeginCreationBatch();
    const bool ok = sceneSource_->Build(name, *this, &error);
    EndCreationBatch();
    if (!ok) Log::Error("scene \"{}\": {}", name, error);
  }
  // Sent after the batch's creation steps, and also when the build failed.
  sceneLoaded_.OnNext(name);
}

}  // namespace engine
