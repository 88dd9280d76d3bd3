#pragma once
// The simulated gallery: photos become PNG files in <data folder>/Gallery/<album>/, named from the
// pattern with running numbers that never overwrite a file, in this run or an earlier one. The
// permission is the photo entry of the permission table. Answers and completions come during the
// call.
#include <filesystem>
#include <vector>

#include "platform/device/gallery.h"

namespace sim {

class PermissionTable;
class DeviceCallLog;

class SimGallery final : public engine::Gallery {
 public:
  SimGallery(std::filesystem::path dataFolder, bool writable, PermissionTable& table, DeviceCallLog& log);

  void RequestPermission(std::function<void(engine::GalleryPermission)> answer) override;
  void SaveImage(const engine::Texture& picture, const std::string& album, const std::string& fileNamePattern,
                 std::function<void(std::optional<std::string> error)> done) override;

  // <data folder>/Gallery
  const std::filesystem::path& Root() const { return root_; }
  // Files written in this run, in order.
  const std::vector<std::filesystem::path>& Saved() const { return saved_; }
  // False makes every later save fail, as on a full storage.
  void SetWritable(bool writable) { writable_ = writable; }

 private:
  std::optional<std::string> Save(const engine::Texture& picture, const std::string& album,
                                  const std::string& pattern);

  std::filesystem::path root_;
  bool writable_;
  PermissionTable& table_;
  DeviceCallLog& log_;
  std::vector<std::filesystem::path> saved_;
};

}  // namespace sim
