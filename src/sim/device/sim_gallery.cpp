/*
 * Simulates the photo gallery as a folder of PNG files, one subfolder per album. Permission
 * requests go through the shared table, and saving needs that permission to be granted already. A
 * save passes its checks, encodes the picture, then looks for a free numbered name; the outcome is
 * logged before the app's callback runs, within the same call.
 */
#include "sim/device/sim_gallery.h"

#include <fmt/format.h>

#include "platform/render/png_writer.h"
#include "platform/render/texture.h"
#include "platform/resources/resource_path.h"
#include "platform/storage/atomic_file.h"
#include "sim/device/device_call_log.h"
#include "sim/device/gallery_names.h"
#include "sim/device/permission_table.h"

namespace sim {
namespace fs = std::filesystem;
using engine::GalleryPermission;

namespace {
// Names taken by someone else between our look at the folder and our write are skipped; this
// many in a row means something else is going on.
constexpr int kNameAttempts = 1000;
}  // namespace

SimGallery::SimGallery(fs::path dataFolder, bool writable, PermissionTable& table, DeviceCallLog& log)
    : root_(std::move(dataFolder) / "Gallery"), writable_(writable), table_(table), log_(log) {}

// A dismissed dialog becomes ShouldAsk, since the user has not decided and the next request shows
// the dialog again.
void SimGallery::RequestPermission(std::function<void(GalleryPermission)> answer) {
  const AskResult r = Ask(table_.Photos());
  const GalleryPermission p = r.answer == Answer::Granted   ? GalleryPermission::Granted
                              : r.answer == Answer::Refused ? GalleryPermission::Denied
                                                            : GalleryPermission::ShouldAsk;
  log_.Record(DeviceCallKind::GalleryPermission, {}, r.Describe());
  if (answer) answer(p);
}

void SimGallery::SaveImage(const engine::Texture& picture, const std::string& album,
                           const std::string& pattern, std::function<void(std::optional<std::string>)> done) {
  std::optional<std::string> error = Save(picture, album, pattern);
  // Save appends to the list exactly when it returns no error, so the last entry is the file just
  // written. Album "Trips" with pattern "shot" logs "saved Trips/shot_1.png" the first time.
  std::string result = error ? "failed: " + *error : "saved " + fs::relative(saved_.back(), root_).string();
  log_.Record(DeviceCallKind::GallerySave, {album, pattern}, std::move(result));
  if (done) done(std::move(error));
}

std::optional<std::string> SimGallery::Save(const engine::Texture& picture, const std::string& album,
                                            const std::string& pattern) {
  // Reads the standing without asking, so a user who would grant when asked still fails here until
  // a request is made.
  if (table_.Photos() != Consent::Granted) return "no permission to add photos";
  if (!writable_) return "the gallery cannot be written (storage full)";
  if (auto why = RefuseEntryName(album))
    return fmt::format("album name '{}' refused: {}", engine::PrintablePath(album), *why);
  // Any number would do for this test, as digits cannot add a forbidden character. An empty
  // pattern passes, because it fills to "_1".
  if (auto why = RefuseEntryName(FillFileNamePattern(pattern, 1)))
    return fmt::format("file name pattern '{}' refused: {}", engine::PrintablePath(pattern), *why);

  // Encoded before the album folder is made, so a picture that cannot be encoded leaves no empty
  // folder behind.
  const std::vector<std::uint8_t> png = engine::EncodePng(picture);
  if (png.empty())
    return fmt::format("the picture cannot be encoded ({} x {}, {} bytes)", picture.width, picture.height,
                       picture.rgba.size());

  const fs::path folder = root_ / album;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fmt::format("cannot create '{}': {}", folder.string(), ec.message());

  unsigned long long number = NextGalleryNumber(folder, pattern);
  // Starting from 5, the names tried run from 5 to 1004 at most.
  for (int attempt = 0; attempt < kNameAttempts; ++attempt, ++number) {
    const fs::path file = folder / (FillFileNamePattern(pattern, number) + ".png");
    std::string why;
    switch (engine::WriteNewFileAtomically(file, png, &why)) {
      case engine::NewFileResult::Written:
        saved_.push_back(file);
        return std::nullopt;
      case engine::NewFileResult::Exists:
        // Continues the for loop, not the switch, so the number moves on by one.
        continue;
      case engine::NewFileResult::Failed:
        // Only a taken name is tried again; any other failure ends the save with the writer's
        // reason.
        return why;
    }
  }
  return fmt::format("no free file name in '{}' after {} tries", folder.string(), kNameAttempts);
}

}  // namespace sim
