#pragma once
// The shipped living room with its feature-point density raised, for benchmarks that need a view
// holding thousands of points: written into `folder`, its path returned.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

inline std::filesystem::path DenseRoom(const std::filesystem::path& folder, int density) {
  std::ifstream in(std::filesystem::path(VELKIN_TEST_CONTENT) / "rooms" / "living_room.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string room = text.str();
  const std::string from = "\"density\": 150";
  if (const size_t at = room.find(from); at != std::string::npos)
    room.replace(at, from.size(), "\"density\": " + std::to_string(density));
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / "dense_room.json";
  std::ofstream(path) << room;
  return path;
}

}  // namespace bench
