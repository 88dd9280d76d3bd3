#pragma once
// The engine's facilities that the app reaches by type (resources, the key-value store, the device's
// services, the AR service...). Set up once by whoever starts the app; not owned here.
//   engine.Services().Set<KeyValueStore>(&store);
//   KeyValueStore* store = engine.Services().Get<KeyValueStore>();
// Facilities that belong to one engine (shader globals, the physics world) are made on first use and
// owned here instead, so they end with the engine, after its objects:
//   auto& globals = engine.Services().GetOrCreate<ShaderGlobals>([] { return std::make_unique<ShaderGlobals>(); });
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Services {
 public:
  Services() = default;
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;
  ~Services() {
    // Later facilities may use earlier ones while they go.
    while (!owned_.empty()) {
      entries_.erase(owned_.back().first);
      owned_.pop_back();
    }
  }

  template <class T>
  void Set(T* service) {
    if (service) entries_[std::type_index(typeid(T))] = service;
    else entries_.erase(std::type_index(typeid(T)));
  }
  template <class T>
  T* Get() const {
    auto it = entries_.find(std::type_index(typeid(T)));
    return it == entries_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // The facility of type T, made by `make` (returning std::unique_ptr<T>) the first time.
  template <class T, class Make>
  T& GetOrCreate(Make&& make) {
    if (T* t = Get<T>()) return *t;
    std::shared_ptr<T> made(make());
    T* t = made.get();
    owned_.emplace_back(std::type_index(typeid(T)), std::move(made));
    Set<T>(t);
    return *t;
  }

 private:
  std::unordered_map<std::type_index, void*> entries_;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> owned_;  // creation order
};

}  // namespace engine
