/*
 * Forwards enable changes and coroutines to the engine and builds the error for a missing
 * reference.
 */
#include "platform/object/component.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/loop/engine.h"

namespace engine {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored before the call because IsActiveAndEnabled reads it; with the object inactive in the
  // hierarchy, the engine still gets false.
  enabled_ = enabled;
  GetEngine().SetComponentActive(*this, IsActiveAndEnabled());
}

void Component::StartCoroutine(Coroutine coroutine) { GetEngine().StartCoroutine(*this, std::move(coroutine)); }

void Component::ThrowMissing(std::string_view field) const {
  throw std::runtime_error(fmt::format("{} on \"{}\": required reference '{}' is not set", typeName_,
                                       object_->Name(), field));
}

}  // namespace engine
