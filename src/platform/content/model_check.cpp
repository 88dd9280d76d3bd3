/*
 * Checks that models load and that the clips a timeline animates exist in them. Both checks take
 * their list of models from ModelPaths and load through Resources, appending what fails to the
 * caller's problem list.
 */
#include "platform/content/model_check.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/model/model_asset.h"
#include "platform/resources/resources.h"
#include "platform/timeline/timeline_asset.h"

namespace engine {
namespace {

std::vector<std::string> ModelPaths(const std::filesystem::path& root) {
  std::vector<std::string> paths;
  std::error_code ec;
  // With the error code, a missing MODEL folder yields an empty list instead of an exception.
  // Subfolders are not entered.
  for (auto& entry : std::filesystem::directory_iterator(root / "MODEL", ec)) {
    const auto ext = entry.path().extension();
    if (ext == ".glb" || ext == ".gltf") paths.push_back("MODEL/" + entry.path().stem().string());
  }
  std::sort(paths.begin(), paths.end());
  // Paths have no extension, so a.glb beside a.gltf gives "MODEL/a" twice; unique needs the sort
  // above to drop the repeat.
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

}  // namespace

int CheckModels(Resources& resources, const std::filesystem::path& root, std::vector<ContentProblem>& problems) {
  const std::vector<std::string> paths = ModelPaths(root);
  for (const std::string& path : paths) {
    LoadResult<const ModelAsset> model = resources.TryLoadModel(path);
    if (!model) problems.push_back({path, 0, "", model.error});
  }
  return static_cast<int>(paths.size());
}

void CheckTimelineClips(const TimelineAsset& timeline, Resources& resources, const std::filesystem::path& root,
                        std::vector<ContentProblem>& problems) {
  if (timeline.Animations().empty()) return;
  std::vector<std::shared_ptr<const ModelAsset>> models;
  if (!timeline.Model().empty()) {
    LoadResult<const ModelAsset> model = resources.TryLoadModel(timeline.Model());
    // Without its model no clip can be judged, so one problem on "/model" stands for them all.
    if (!model) {
      problems.push_back(timeline.Problem("/model", model.error));
      return;
    }
    models.push_back(model.asset);
  } else {
    // Models that fail to load are passed over here, since CheckModels reports them. If none
    // loads, every clip below becomes a problem.
    for (const std::string& path : ModelPaths(root))
      if (auto m = resources.TryLoadModel(path).asset) models.push_back(std::move(m));
  }
  for (const AnimationTrackClip& clip : timeline.Animations()) {
    const bool found = std::any_of(models.begin(), models.end(), [&](const auto& m) { return m->FindClip(clip.clip); });
    if (found) continue;
    problems.push_back(timeline.Problem(
        clip.pointer + "/clip", timeline.Model().empty()
                                    ? fmt::format("no model under MODEL/ has a clip \"{}\"", clip.clip)
                                    : fmt::format("the model {} has no clip \"{}\"", timeline.Model(), clip.clip)));
  }
}

}  // namespace engine
