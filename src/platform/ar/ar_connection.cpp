/*
 * Keeps a handler's registration as a weak registry pointer plus an id, where id 0 means nothing
 * is held.
 */
#include "platform/ar/ar_connection.h"

#include <utility>

namespace engine::ar {

// The source is left with id 0, so its destructor removes nothing.
ArConnection::ArConnection(ArConnection&& other) noexcept
    : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)) {}

ArConnection& ArConnection::operator=(ArConnection&& other) noexcept {
  if (this != &other) {
    // Without this the handler held so far would stay registered with its id lost.
    Disconnect();
    registry_ = std::move(other.registry_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void ArConnection::Disconnect() {
  if (id_ == 0) return;
  if (auto registry = registry_.lock()) registry->Remove(id_);
  registry_.reset();
  id_ = 0;
}

bool ArConnection::Connected() const {
  if (id_ == 0) return false;
  auto registry = registry_.lock();
  return registry && registry->Contains(id_);
}

}  // namespace engine::ar
