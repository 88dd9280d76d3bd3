#pragma once
// The engine's facilities that the app reaches by type (resources, the key-value store, the device's
// services, the AR service...). Set up once by whoever starts the app; not owned here.
//   engine.Services().Set<KeyValueStore>(&store);
//   KeyValueStore* store = engine.Services().Get<KeyValueStore>();
#include <typeindex>
#include <unordered_map>

namespace engine {

class Services {
 public:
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

 private:
  std::unordered_map<std::type_index, void*> entries_;
};

}  // namespace engine
