#pragma once
// The content check's part for models: every file under MODEL/ must load, and every animation
// clip a timeline names must be in its model.
#include <filesystem>
#include <vector>

#include "platform/content/content_problem.h"

namespace engine {

class Resources;
class TimelineAsset;

// Loads every .glb and .gltf under `root`/MODEL; returns how many files it tried.
int CheckModels(Resources& resources, const std::filesystem::path& root, std::vector<ContentProblem>& problems);

// Each clip of the timeline's animations must be in the timeline's "model" (or, when it names
// none, in some model under MODEL/).
void CheckTimelineClips(const TimelineAsset& timeline, Resources& resources, const std::filesystem::path& root,
                        std::vector<ContentProblem>& problems);

}  // namespace engine
