#pragma once
// Handles: an index into an owner's slot table plus a generation. A handle reads as empty once its
// slot's generation moved on. Generations are drawn from one process-wide counter, so a handle never
// aliases a later object, not even one of a later engine (tests create many).
#include <cstdint>
#include <functional>

#include "platform/object/slot_table.h"

namespace engine {

class Object;
class Component;

// The current engine's tables (one engine exists at a time; none: null), so that a lookup, which
// the frame runs tens of thousands of times, is a few loads and no call.
struct CurrentSlots {
  static inline const SlotTable<Object>* objects = nullptr;
  static inline const SlotTable<Component>* components = nullptr;
};

// A scene object that may be gone. Truth value and Get() ask the current engine.
class ObjectHandle {
 public:
  ObjectHandle() = default;
  explicit ObjectHandle(SlotId id) : id_(id) {}

  Object* Get() const { return CurrentSlots::objects ? CurrentSlots::objects->Find(id_) : nullptr; }
  Object* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  SlotId Id() const { return id_; }
  friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;

 private:
  SlotId id_;
};

// An untyped component that may be gone.
class ComponentHandle {
 public:
  ComponentHandle() = default;
  explicit ComponentHandle(SlotId id) : id_(id) {}

  Component* Get() const { return CurrentSlots::components ? CurrentSlots::components->Find(id_) : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  SlotId Id() const { return id_; }
  friend bool operator==(const ComponentHandle&, const ComponentHandle&) = default;

 private:
  SlotId id_;
};

// A typed component that may be gone: what long-lived fields hold instead of pointers.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  explicit Ref(ComponentHandle h) : handle_(h) {}
  Ref(T* component);  // defined in component.h
  Ref(T& component) : Ref(&component) {}

  T* Get() const { return static_cast<T*>(handle_.Get()); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  ComponentHandle Handle() const { return handle_; }
  void Reset() { handle_ = {}; }
  friend bool operator==(const Ref&, const Ref&) = default;

 private:
  ComponentHandle handle_;
};

}  // namespace engine

template <>
struct std::hash<engine::ObjectHandle> {
  size_t operator()(const engine::ObjectHandle& h) const noexcept {
    return (static_cast<size_t>(h.Id().generation) << 32) ^ h.Id().index;
  }
};
