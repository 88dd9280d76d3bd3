/*
 * Loads timelines by path through the resource cache, which does the reading; the overloads differ
 * in whether problems are handed back or logged.
 */
#include "platform/timeline/timeline_loader.h"

#include "platform/log/log.h"
#include "platform/resources/resources.h"
#include "platform/timeline/timeline_asset.h"

namespace engine {

std::shared_ptr<const TimelineAsset> LoadTimelineAsset(Resources& resources, std::string_view path,
                                                       std::vector<ContentProblem>& problems) {
  return resources.TryLoadTimeline(path, problems);
}

std::shared_ptr<const TimelineAsset> LoadTimelineAsset(Resources& resources, std::string_view path) {
  std::vector<ContentProblem> problems;
  auto asset = LoadTimelineAsset(resources, path, problems);
  // Not tied to a null asset: a usable timeline can still have faulty clips.
  for (auto& p : problems) Log::Error("{}", p.ToString());
  return asset;
}

}  // namespace engine
