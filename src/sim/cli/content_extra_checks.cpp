/*
 * Walks the content folder on disk, tries to load what it finds, and appends failures to the
 * caller's problem list instead of stopping at the first. FilesUnder gives the three checks a
 * sorted list of files. Sounds are decoded straight from their bytes, while voices and room images
 * are looked up by name through Resources. The returned numbers count files, not problems, so a
 * caller has to look at the list to learn whether a check passed.
 */
#include "sim/cli/content_extra_checks.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_decoder.h"
#include "platform/content/json_lines.h"
#include "platform/resources/json_asset.h"
#include "platform/resources/resources.h"
#include "platform/timeline/timeline_asset.h"
#include "sim/ar/room_camera_image.h"
#include "sim/ar/room_loader.h"

namespace sim {
namespace fs = std::filesystem;

namespace {

// Extensions are compared exactly and with their dot, as in ".wav". A folder that is missing or
// cannot be opened gives an empty list, not an exception, because the iterator reports through ec.
std::vector<fs::path> FilesUnder(const fs::path& folder, std::initializer_list<const char*> extensions) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string ext = it->path().extension().string();
    if (std::find_if(extensions.begin(), extensions.end(), [&](const char* e) { return ext == e; }) != extensions.end())
      files.push_back(it->path());
  }
  // Directory iteration has no defined order; sorting keeps the problem list the same from run to
  // run.
  std::sort(files.begin(), files.end());
  return files;
}

// A voice name stays inside VOICE/: no empty, "." or ".." part, no absolute or backslashed path.
bool StaysInVoiceFolder(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  size_t start = 0;
  // Tests the name one slash-separated part at a time. "a/b" passes as "a" then "b"; "a/../b"
  // stops at "..", and "a/" fails because the part after its last slash is empty.
  for (;;) {
    const size_t slash = name.find('/', start);
    const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

int CheckAudioFiles(const fs::path& root, std::vector<engine::ContentProblem>& problems) {
  int n = 0;
  for (const fs::path& file : FilesUnder(root, {".wav", ".ogg", ".flac"})) {
    ++n;
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this a variable; without them it would
    // declare a function.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!engine::DecodeAudio(bytes, &error)) problems.push_back({file.string(), 0, "", error});
  }
  return n;
}

int CheckVoiceCues(engine::Resources& resources, const fs::path& root, std::vector<engine::ContentProblem>& problems) {
  int n = 0;
  for (const fs::path& file : FilesUnder(root / "TIMELINE", {".json"})) {
    auto json = resources.TryLoadJson("TIMELINE/" + file.stem().string());
    if (!json) continue;  // the timeline check reports it
    std::vector<engine::ContentProblem> ignored;  // so does every other problem of the file
    auto asset = engine::TimelineAsset::FromJson(*json.asset, ignored);
    // Only a timeline that parsed reaches the count below, so the result can be smaller than the
    // number of files found.
    if (!asset) continue;
    ++n;
    for (const engine::EventClip& e : asset->Events()) {
      if (e.operation != "PlayVoice" || !e.argument) continue;
      if (!StaysInVoiceFolder(*e.argument)) {
        problems.push_back(asset->Problem(e.pointer, fmt::format("the voice \"{}\" is not a clip name inside VOICE/", *e.argument)));
        // Skips the lookup, so a name that leaves the folder is never handed to the resource
        // loader.
        continue;
      }
      if (auto clip = resources.TryLoadAudio("VOICE/" + *e.argument); !clip)
        problems.push_back(asset->Problem(e.pointer, fmt::format("the voice \"{}\": {}", *e.argument, clip.error)));
    }
  }
  return n;
}

int CheckRooms(engine::Resources& resources, const fs::path& root, std::vector<engine::ContentProblem>& problems) {
  int n = 0;
  for (const fs::path& file : FilesUnder(root / "rooms", {".json"})) {
    // Counted before parsing, so a room with errors is included in the result.
    ++n;
    const std::string name = file.string();
    const std::string text = ReadText(file);
    // Built from the same text that ParseRoom gets, so a pointer from either source leads to the
    // right line.
    const engine::JsonLines lines(text);
    auto problem = [&](const std::string& pointer, std::string message) {
      problems.push_back({name, lines.LineOf(pointer), pointer, std::move(message)});
    };
    RoomLoadResult room = ParseRoom(text, name);
    for (const std::string& error : room.errors) {
      // "<file>: <pointer>: <what>"
      std::string_view rest = error;
      // With the file name removed, "/walls/2/image: bad" splits into the pointer "/walls/2/image"
      // and the message "bad". Text without ": ", or not starting with a slash, is kept whole
      // under an empty pointer. The npos test must come first, since it also keeps front() from
      // running on an empty view.
      if (rest.starts_with(name + ": ")) rest.remove_prefix(name.size() + 2);
      const size_t colon = rest.find(": ");
      if (colon == std::string_view::npos || rest.front() != '/') problem("", std::string(rest));
      else problem(std::string(rest.substr(0, colon)), std::string(rest.substr(colon + 2)));
    }
    if (!room.room) continue;
    auto image = [&](const std::string& path, const std::string& pointer, const std::string& what) {
      // A picture or wall without an image is allowed and is not a problem.
      if (path.empty()) return;
      if (auto texture = resources.TryLoadTexture(RoomImageResource(path)); !texture)
        problem(pointer, fmt::format("missing: {} shows \"{}\": {}", what, path, texture.error));
    };
    for (size_t i = 0; i < room.room->pictures.size(); ++i)
      image(room.room->pictures[i].image, fmt::format("/pictures/{}/image", i),
            fmt::format("the picture \"{}\"", room.room->pictures[i].name));
    for (size_t i = 0; i < room.room->walls.size(); ++i)
      image(room.room->walls[i].image, fmt::format("/walls/{}/image", i), fmt::format("wall {}", i));
  }
  return n;
}

}  // namespace sim
