#include "platform/object/handle.h"

#include <atomic>

#include "platform/loop/engine.h"

namespace engine {

std::uint32_t NextGeneration() {
  static std::atomic<std::uint32_t> counter{0};
  std::uint32_t g = ++counter;
  if (g == 0) g = ++counter;  // 0 means "never valid"
  return g;
}

Object* ObjectHandle::Get() const {
  if (id_.generation == 0) return nullptr;
  Engine* e = Engine::Current();
  return e ? e->Find(*this) : nullptr;
}

Component* ComponentHandle::Get() const {
  if (id_.generation == 0) return nullptr;
  Engine* e = Engine::Current();
  return e ? e->Find(*this) : nullptr;
}

}  // namespace engine
