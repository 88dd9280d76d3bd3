#pragma once
// A move-only connection: disposing (or destroying) it ends the subscription. Composite holds many,
// as a component does for the subscriptions it owns.
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> dispose) : dispose_(std::move(dispose)) {}
  Subscription(Subscription&& other) noexcept : dispose_(std::exchange(other.dispose_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Dispose();
      dispose_ = std::exchange(other.dispose_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Dispose(); }

  void Dispose() {
    if (auto d = std::exchange(dispose_, nullptr)) d();
  }
  bool Active() const { return static_cast<bool>(dispose_); }
  // Keeps the connection alive for as long as its source lives.
  void Release() { dispose_ = nullptr; }

 private:
  std::function<void()> dispose_;
};

class CompositeSubscription {
 public:
  CompositeSubscription() = default;
  CompositeSubscription(CompositeSubscription&&) = default;
  CompositeSubscription& operator=(CompositeSubscription&&) = default;
  ~CompositeSubscription() { Dispose(); }

  void Add(Subscription s) {
    if (disposed_) {
      s.Dispose();
      return;
    }
    items_.push_back(std::move(s));
  }
  // Later additions are disposed at once.
  void Dispose() {
    disposed_ = true;
    auto items = std::move(items_);
    items_.clear();
    for (auto& s : items) s.Dispose();
  }
  // Ends every connection but keeps accepting new ones.
  void Clear() {
    auto items = std::move(items_);
    items_.clear();
    for (auto& s : items) s.Dispose();
  }
  size_t Count() const { return items_.size(); }

 private:
  std::vector<Subscription> items_;
  bool disposed_ = false;
};

}  // namespace engine
