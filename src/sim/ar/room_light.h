#pragma once
// The environment light the iOS service's probes report: the room's probes with their faces lit
// by the room's light (level and colour), or, for a room that declares none, one probe around the
// whole room whose faces are its floor, its walls and a ceiling lit by that light.
#include "sim/ar/room.h"

#include <vector>

namespace sim {

std::vector<RoomProbe> LitProbes(const Room& room);

}  // namespace sim
