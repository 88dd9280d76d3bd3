#pragma once
// The base of every manager: one class-wide slot per manager type. The slot reads as empty once the
// registered object is destroyed, so the next scene's instance can register.
//
//   instance    the slot, read directly (never searches)
//   Instance()  the slot, or the first active object of the type, with a warning when there is none
//   CheckInstance()  the registration check every creation step runs first
#include <string_view>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/object/component.h"

namespace Ravo {

template <class T>
class SingletonBehaviour : public engine::Component {
 public:
  static T* Instance() {
    if (T* t = instance.Get()) return t;
    engine::Engine* e = engine::Engine::Current();
    T* found = e ? e->FindFirstObjectOfType<T>() : nullptr;
    instance = engine::Ref<T>(found);
    if (!found) engine::Log::Warning("{}は存在しません", engine::TypeNameOf<T>());
    return found;
  }
  // The slot without a search (most call sites).
  static T* Slot() { return instance.Get(); }

 protected:
  // The class-wide slot; derived managers read each other's through Slot() or this.
  static inline engine::Ref<T> instance;

  bool CheckInstance() {
    T* self = static_cast<T*>(this);
    if (!instance) {
      instance = engine::Ref<T>(self);
      return true;
    }
    if (Instance() == self) return true;
    GetEngine().Destroy(GetObjectHandle());
    return false;
  }

  // The default creation step: the registration check alone. A manager with a creation step of its
  // own calls CheckInstance() first and stops when it fails.
  void OnCreate() override { CheckInstance(); }
};

}  // namespace Ravo
