#pragma once
// dynamic_cast of a component to T for scans over every component. Most components of a scan are
// not a T, and a miss walks the type tree comparing type names; whether a component is a T depends
// on its type alone, so each type's answer is found once (per thread) and only hits are cast.
#include <typeinfo>
#include <unordered_map>

#include "platform/object/component.h"

namespace engine {

template <class T>
T* ComponentCast(Component* c) {
  thread_local std::unordered_map<const std::type_info*, bool> isT;
  auto [known, added] = isT.try_emplace(&typeid(*c), false);
  if (added) known->second = dynamic_cast<T*>(c) != nullptr;
  return known->second ? dynamic_cast<T*>(c) : nullptr;
}

}  // namespace engine
