#pragma once
// The handlers of one AR callback, for service implementations. Emission is safe against handlers
// that connect or disconnect (themselves or others) while it runs: a handler added during an
// emission is first called by the next one, a handler removed during it is not called again.
#include "platform/ar/ar_connection.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace engine::ar {

template <class... Args>
class HandlerList {
 public:
  using Handler = std::function<void(Args...)>;

  HandlerList() = default;
  HandlerList(const HandlerList&) = delete;
  HandlerList& operator=(const HandlerList&) = delete;

  ArConnection Add(Handler handler) {
    const std::uint64_t id = registry_->nextId++;
    // Boxed so that a handler keeps its address while the vector grows during an emission.
    registry_->slots.push_back({id, std::make_unique<Handler>(std::move(handler))});
    return ArConnection(registry_, id);
  }

  void Emit(Args... args) {
    std::shared_ptr<Registry> keep = registry_;
    ++keep->emitting;
    const size_t count = keep->slots.size();
    for (size_t i = 0; i < count; ++i) {
      if (keep->slots[i].id == 0) continue;
      Handler* handler = keep->slots[i].handler.get();
      (*handler)(args...);
    }
    if (--keep->emitting == 0) keep->Compact();
  }

  bool Empty() const {
    return std::none_of(registry_->slots.begin(), registry_->slots.end(),
                        [](const Slot& s) { return s.id != 0; });
  }

 private:
  struct Slot {
    std::uint64_t id;  // 0 once removed during an emission
    std::unique_ptr<Handler> handler;
  };
  struct Registry final : detail::HandlerRegistry {
    std::vector<Slot> slots;
    std::uint64_t nextId = 1;
    int emitting = 0;

    void Remove(std::uint64_t id) override {
      for (Slot& slot : slots) {
        if (slot.id == id) slot.id = 0;
      }
      // A running handler must not be destroyed under itself; compact once emission ends.
      if (emitting == 0) Compact();
    }
    bool Contains(std::uint64_t id) const override {
      return std::any_of(slots.begin(), slots.end(), [id](const Slot& s) { return s.id == id; });
    }
    void Compact() {
      std::erase_if(slots, [](const Slot& s) { return s.id == 0; });
    }
  };

  std::shared_ptr<Registry> registry_ = std::make_shared<Registry>();
};

}  // namespace engine::ar
