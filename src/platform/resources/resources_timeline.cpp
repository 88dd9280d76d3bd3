// Timelines through the resource cache. The app loads one every few seconds while it plays (its
// idle loop) and releases the one before: each load reads and parses the file again, into
// recycled assets, so that neither the read nor the parse allocates once their storage is grown.
#include <fmt/format.h>

#include <array>
#include <nlohmann/json.hpp>

#include "platform/content/json_parse.h"
#include "platform/resources/recycler.h"
#include "platform/resources/resources.h"
#include "platform/timeline/timeline_asset.h"

namespace engine {
namespace {

constexpr std::array<std::string_view, 1> kTimelineExtensions = {".json"};

Recycler<TimelineAsset>& TimelinePool() {
  static auto* pool = new Recycler<TimelineAsset>();  // outlives every asset it hands out
  return *pool;
}

}  // namespace

bool Resources::ReadTimeline(std::string_view path, CachedTimeline& out, std::vector<ContentProblem>& problems) {
  std::string error;
  if (!ReadAssetFile(path, kTimelineExtensions, &scratch_, &error)) {
    problems.push_back({std::string(path), 0, "", std::move(error)});
    return false;
  }
  const std::string_view text(reinterpret_cast<const char*>(scratch_.bytes.data()), scratch_.bytes.size());
  std::shared_ptr<TimelineAsset> document = TimelinePool().Take();
  document->Clear(path, scratch_.file);
  if (!document->ReadText(text)) {
    // Not one the text reader takes: the document reader reads it and says what is wrong.
    nlohmann::json value;
    if (JsonParseError fault; !ParseJsonText(text, value, fault)) {
      problems.push_back({std::string(path), 0, "", JsonFault(scratch_.file, fault)});
      return false;
    }
    document->Clear(path, scratch_.file);
    if (!document->ReadJson(value, out.problems)) document.reset();
  }
  out.document = std::move(document);
  return true;
}

std::shared_ptr<const TimelineAsset> Resources::TryLoadTimeline(std::string_view path,
                                                                std::vector<ContentProblem>& problems) {
  const CachedTimeline* cached = timelines_.Find(path);
  if (!cached) {
    CachedTimeline read;
    if (!ReadTimeline(path, read, problems)) return nullptr;
    timelines_.Insert(path, std::move(read));
    cached = timelines_.Find(path);
  }
  problems.insert(problems.end(), cached->problems.begin(), cached->problems.end());
  if (!cached->document) return nullptr;
  std::shared_ptr<TimelineAsset> asset = TimelinePool().Take();
  asset->CopyFrom(*cached->document);
  return asset;
}

}  // namespace engine
