#pragma once
// Timelines by resource path ("TIMELINE/Sleep") through the resource cache, which keeps the read
// document; each load gives an asset of its own.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/content/content_problem.h"

namespace engine {

class Resources;
class TimelineAsset;

// Null when there is no such resource or it is not a usable timeline. Problems are added, not logged.
std::shared_ptr<const TimelineAsset> LoadTimelineAsset(Resources& resources, std::string_view path,
                                                       std::vector<ContentProblem>& problems);
// The same, with every problem logged as an error.
std::shared_ptr<const TimelineAsset> LoadTimelineAsset(Resources& resources, std::string_view path);

}  // namespace engine
