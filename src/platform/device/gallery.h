#pragma once
// The phone's photo gallery: permission to add photos, and saving a picture into an album.
#include <functional>
#include <optional>
#include <string>

namespace engine {

struct Texture;

// "ShouldAsk": not decided yet (the user closed the dialog without answering).
enum class GalleryPermission { Denied, Granted, ShouldAsk };
const char* GalleryPermissionName(GalleryPermission permission);

class Gallery {
 public:
  virtual ~Gallery() = default;

  // Permission to add photos (write access, not read). `answer` is called on the main thread,
  // during this call when no dialog is needed.
  virtual void RequestPermission(std::function<void(GalleryPermission)> answer) = 0;

  // Saves the picture into `album` (created when missing). Every "{0}" in `fileNamePattern`
  // becomes a running number chosen so that no existing photo is overwritten; a pattern without
  // "{0}" gets "_{0}" appended. `done` gets nothing on success, else the reason, on the main
  // thread. A save without permission fails.
  virtual void SaveImage(const Texture& picture, const std::string& album, const std::string& fileNamePattern,
                         std::function<void(std::optional<std::string> error)> done) = 0;
};

}  // namespace engine
