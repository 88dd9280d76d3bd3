#pragma once
// Marks an object (and the colliders below it) as a moving body. A trigger pair only raises events
// when at least one of its two colliders belongs to a body, so that static scenery overlapping
// static volumes stays quiet; colliders of one body never pair with each other.
#include "platform/object/component.h"

namespace engine {

class Rigidbody : public Component {};

}  // namespace engine
