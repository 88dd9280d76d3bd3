/*
 * Runs the content checks in sequence and gathers their problems in one report. Scenes and
 * templates are built in a temporary engine, which is gone before the timelines are read. A
 * failure in one item is recorded and the next is still tried, and the counts include items that
 * failed.
 */
#include "platform/content/content_check.h"

#include <filesystem>

#include "platform/content/content_library.h"
#include "platform/content/model_check.h"
#include "platform/loop/engine.h"
#include "platform/resources/json_asset.h"
#include "platform/resources/resources.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/timeline/timeline_binding.h"

namespace engine {

ContentCheckReport CheckContent(ContentLibrary& library, Resources& resources, const HookTable* hooks,
                                const std::vector<ExtraContentCheck>& extra) {
  ContentCheckReport report;
  // The result is dropped, so problems taken here stay out of this report.
  library.TakeProblems();
  {
    Engine scratch;
    // Everything is built inside an open batch, so no creation step of the app ever runs.
    scratch.BeginCreationBatch();
    for (const std::string& name : library.SceneNames()) {
      std::string error;
      library.Build(name, scratch, &error);
      ++report.scenes;
    }
    for (const std::string& name : library.TemplateNames()) {
      std::string error;
      library.Instantiate(name, scratch, {}, nullptr, nullptr, &error);
      ++report.templates;
    }
    for (auto& p : library.TakeProblems()) report.problems.push_back(std::move(p));
  }
  const std::filesystem::path timelines = library.Root() / "TIMELINE";
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // With the error code passed, a folder that cannot be opened yields no entries instead of
  // throwing.
  for (auto& entry : std::filesystem::directory_iterator(timelines, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the report's order stable.
  std::sort(files.begin(), files.end());
  for (auto& f : files) {
    ++report.timelines;
    LoadResult<const JsonAsset> json = resources.TryLoadJson("TIMELINE/" + f.stem().string());
    if (!json) {
      report.problems.push_back({f.string(), 0, "", json.error});
      continue;
    }
    auto asset = TimelineAsset::FromJson(*json.asset, report.problems);
    // Without a hook table this step is skipped, but the clips are still checked.
    if (asset && hooks) Validate(*asset, *hooks, report.problems);
    if (asset) CheckTimelineClips(*asset, resources, library.Root(), report.problems);
  }
  report.others += CheckModels(resources, library.Root(), report.problems);
  for (auto& check : extra) report.others += check(resources, report.problems);
  return report;
}

}  // namespace engine
