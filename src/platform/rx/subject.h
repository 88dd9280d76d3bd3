#pragma once
// A push source. Subscribers are called in subscription order; subscribing, unsubscribing and
// destroying the subject while an event is being delivered are all safe. A subscriber added during
// delivery first hears the next event. A throwing subscriber is logged and the others still run.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rx/guard.h"
#include "platform/rx/subscription.h"

namespace engine {

template <class T>
class Subject {
 public:
  using Handler = std::function<void(const T&)>;

  Subject() : core_(std::make_shared<Core>()) {}
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;
  ~Subject() { OnCompleted(); }

  Subscription Subscribe(Handler handler) const {
    if (core_->completed) return {};
    const std::uint64_t id = core_->nextId++;
    core_->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
    std::weak_ptr<Core> weak = core_;
    return Subscription([weak, id] {
      if (auto core = weak.lock()) core->Remove(id);
    });
  }

  void OnNext(const T& value) const {
    auto core = core_;  // keeps the entries alive if a subscriber destroys the subject
    if (core->completed) return;
    ++core->depth;
    const size_t count = core->entries.size();
    for (size_t i = 0; i < count && !core->completed; ++i) {
      // The handler lives on the heap: a subscription made meanwhile may grow the vector.
      Handler* handler = core->entries[i].handler.get();
      if (!handler) continue;
      Guarded("subscriber", [&] { (*handler)(value); });
    }
    if (--core->depth == 0) core->Compact();
  }

  // Ends the stream: nothing is delivered afterwards and later subscriptions receive nothing.
  void OnCompleted() const {
    core_->completed = true;
    if (core_->depth == 0) {
      core_->entries.clear();
    } else {
      for (auto& e : core_->entries) {
        if (e.handler) core_->graveyard.push_back(std::move(e.handler));
      }
      core_->dirty = true;
    }
  }

  bool Completed() const { return core_->completed; }
  size_t SubscriberCount() const {
    size_t n = 0;
    for (auto& e : core_->entries) n += e.handler ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Handler> handler;
  };
  struct Core {
    std::vector<Entry> entries;
    std::uint64_t nextId = 1;
    int depth = 0;
    bool completed = false;
    bool dirty = false;

    void Remove(std::uint64_t id) {
      for (auto& e : entries) {
        if (e.id == id) {
          if (depth > 0) {
            // Dropping the handler now would destroy a lambda that may be running.
            dirty = true;
            graveyard.push_back(std::move(e.handler));
          } else {
            e.handler = nullptr;
            dirty = true;
            Compact();
          }
          return;
        }
      }
    }
    void Compact() {
      graveyard.clear();
      if (!dirty) return;
      std::erase_if(entries, [](const Entry& e) { return !e.handler; });
      dirty = false;
    }
    std::vector<std::shared_ptr<Handler>> graveyard;
  };
  std::shared_ptr<Core> core_;
};

}  // namespace engine
