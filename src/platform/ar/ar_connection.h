#pragma once
// A handler registered with an AR service stays registered while its connection lives. The
// connection is move-only; destroying it, or calling Disconnect, removes the handler, and it is
// harmless after the service itself is gone.
#include <cstdint>
#include <memory>

namespace engine::ar {

namespace detail {
class HandlerRegistry {
 public:
  virtual ~HandlerRegistry() = default;
  virtual void Remove(std::uint64_t id) = 0;
  virtual bool Contains(std::uint64_t id) const = 0;
};
}  // namespace detail

class ArConnection {
 public:
  ArConnection() = default;
  ArConnection(std::weak_ptr<detail::HandlerRegistry> registry, std::uint64_t id)
      : registry_(std::move(registry)), id_(id) {}
  ArConnection(ArConnection&& other) noexcept;
  ArConnection& operator=(ArConnection&& other) noexcept;
  ArConnection(const ArConnection&) = delete;
  ArConnection& operator=(const ArConnection&) = delete;
  ~ArConnection() { Disconnect(); }

  void Disconnect();
  bool Connected() const;

 private:
  std::weak_ptr<detail::HandlerRegistry> registry_;
  std::uint64_t id_ = 0;
};

}  // namespace engine::ar
