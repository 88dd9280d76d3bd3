#pragma once
// Reads room files (docs/room.md). Every problem is reported as "<file>: <JSON pointer>: <what>",
// all of them, not only the first; a room with any problem is not returned.
#include "sim/ar/room.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct RoomLoadResult {
  std::optional<Room> room;
  std::vector<std::string> errors;

  bool ok() const { return room.has_value(); }
};

RoomLoadResult LoadRoomFile(const std::filesystem::path& path);
// fileName names the text in the errors.
RoomLoadResult ParseRoom(std::string_view text, std::string_view fileName);

}  // namespace sim
