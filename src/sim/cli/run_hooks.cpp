/*
 * Wraps the jobs around a scripted run: drawing frames as it goes, and checking the content. The
 * first class owns a frame recorder only when a folder was named; frames are offered to it after
 * each step or demanded by name, and Finish closes with the contact sheet and a summary line. The
 * second ties an asset source, a content library and a hook table together, then hands out extra
 * checks as callbacks that append to the caller's problem list and return a count. The story check
 * among them walks each scenario file and pins every problem to a JSON pointer and a line.
 */
#include "sim/cli/run_hooks.h"
#include "sim/cli/content_extra_checks.h"
#include "sim/host/hooks_setup.h"

#include "character/register_performance.h"
#include "platform/content/timeline_stage_check.h"

#include <fmt/format.h>

#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/content/content_library.h"
#include "platform/content/json_lines.h"
#include "platform/content/json_parse.h"
#include "platform/resources/resource_asset_source.h"
#include "platform/resources/resources.h"
#include "platform/timeline/hook_table.h"
#include "sim/frames/frame_recorder.h"
#include "sim/host/app_host.h"
#include "sim/trace/trace.h"

namespace sim {

struct RunHooks::Impl {
  std::unique_ptr<FrameRecorder> recorder;
};

RunHooks::RunHooks(AppHost& host, Trace&, const std::string& framesDir, double intervalSeconds)
    : impl_(std::make_unique<Impl>()) {
  // An empty folder name leaves the recorder null, and the other methods test for that before they
  // touch it.
  if (!framesDir.empty()) impl_->recorder = std::make_unique<FrameRecorder>(host.Engine(), framesDir, intervalSeconds);
}
RunHooks::~RunHooks() = default;
FrameRecorder* RunHooks::Recorder() { return impl_->recorder.get(); }

// A snapshot without a state is passed on as an empty string, so the recorder cannot tell it from
// a state whose name is empty.
void RunHooks::AfterFrame(const AppSnapshot& snapshot) {
  if (!impl_->recorder) return;
  // A frame on every change of the experience state, and one every interval.
  impl_->recorder->MaybeRecord(snapshot.state.value_or(""));
}

void RunHooks::FrameNow(const std::string& name) {
  if (impl_->recorder) impl_->recorder->RecordNow(name.empty() ? "frame" : name);
}

void RunHooks::Finish() {
  if (!impl_->recorder) return;
  FrameRecorder& r = *impl_->recorder;
  // Without a display no contact sheet is attempted; the summary gives the reason in place of a
  // count.
  if (!r.Drawing()) {
    summary_ = "frames        none: no GL display could be had";
    return;
  }
  // A sheet that could not be written only drops the note in brackets; the frame count and folder
  // are still reported.
  const bool sheet = r.WriteContactSheet();
  summary_ = fmt::format("frames        {} in {}{}", r.Count(), r.Folder().string(),
                         sheet ? " (contact sheet: contact_sheet.png)" : "");
}

struct ContentCheckSetup::Impl {
  // The library holds a bare pointer to the asset source, so the source is declared first: members
  // are destroyed in reverse order and the library goes before it.
  std::unique_ptr<engine::ResourceAssetSource> assets;
  std::unique_ptr<engine::ContentLibrary> library;
  engine::HookTable hooks;
  std::filesystem::path root;
};

ContentCheckSetup::ContentCheckSetup(engine::ComponentRegistry& registry, engine::Resources& resources,
                                     const std::filesystem::path& root)
    : impl_(std::make_unique<Impl>()) {
  impl_->root = root;
  // The source and the library need each other. The source is built first with a callback that
  // looks the library up at call time, and the null test makes it answer false until the library
  // is set below.
  impl_->assets = std::make_unique<engine::ResourceAssetSource>(resources, [this](const std::string& name) {
    return impl_->library && impl_->library->TemplateExists(name);
  });
  impl_->library = std::make_unique<engine::ContentLibrary>(root, registry, impl_->assets.get());
  RegisterAllHooks(impl_->hooks);
}
ContentCheckSetup::~ContentCheckSetup() = default;
engine::ContentLibrary& ContentCheckSetup::Library() { return *impl_->library; }
const engine::HookTable* ContentCheckSetup::Hooks() const { return &impl_->hooks; }

// Four of the checks carry their own copy of a path, but the last keeps a bare pointer to the
// Impl, so this object must outlive any use of the returned list.
std::vector<engine::ExtraContentCheck> ContentCheckSetup::Extra() const {
  std::filesystem::path stories = impl_->root / "STORY";
  return {[stories](engine::Resources&, std::vector<engine::ContentProblem>& problems) {
    int n = 0;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // With the error code, a missing story folder gives an iterator already at its end: no files,
    // a count of 0 and no problem reported.
    for (auto& e : std::filesystem::directory_iterator(stories, ec))
      if (e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified; sorting makes the problems come out in the same order on
    // each run.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
      CheckStoryFile(f, problems);
      ++n;
    }
    return n;
  },
          [root = impl_->root](engine::Resources&, std::vector<engine::ContentProblem>& problems) {
            return CheckAudioFiles(root, problems);
          },
          [root = impl_->root](engine::Resources& resources, std::vector<engine::ContentProblem>& problems) {
            return CheckVoiceCues(resources, root, problems);
          },
          [root = impl_->root](engine::Resources& resources, std::vector<engine::ContentProblem>& problems) {
            return CheckRooms(resources, root, problems);
          },
          [impl = impl_.get()](engine::Resources& resources, std::vector<engine::ContentProblem>& problems) {
            engine::CheckTimelineStages(*impl->library, resources, impl->hooks, Ravo::PerformanceTimelineStages(), problems);
            return 0;  // no files of their own: the scenes and timelines are counted already
          }};
}

// Text that does not parse, or has no usable "sheets" list, ends the check because nothing below
// it can be walked. Further down a bad sheet or row is noted and skipped, so one pass collects the
// problems of all the others.
void CheckStoryFile(const std::filesystem::path& file, std::vector<engine::ContentProblem>& problems) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  const std::string name = file.string();
  nlohmann::ordered_json j;
  if (engine::JsonParseError error; !engine::ParseJsonText(text, j, error)) {
    problems.push_back({name, error.line, "", fmt::format("not valid JSON: {}", error.message)});
    return;
  }
  engine::JsonLines lines(text);
  // Pointers are built from zero-based indexes: a number as the text of the third row in the first
  // sheet is reported at "/sheets/0/list/2/Text".
  auto problem = [&](const std::string& pointer, std::string message) {
    problems.push_back({name, lines.LineOf(pointer), pointer, std::move(message)});
  };
  // The order of the tests matters: indexing a non-const JSON object by a missing key would insert
  // it, and indexing a non-object throws, so each test guards the next.
  if (!j.is_object() || !j.contains("sheets") || !j["sheets"].is_array() || j["sheets"].empty()) {
    problem("", "a scenario needs a non-empty \"sheets\" list");
    return;
  }
  for (size_t s = 0; s < j["sheets"].size(); ++s) {
    const auto& sheet = j["sheets"][s];
    const std::string sp = fmt::format("/sheets/{}", s);
    if (!sheet.is_object() || !sheet.contains("list") || !sheet["list"].is_array()) {
      problem(sp, "a sheet needs a \"list\" of rows");
      continue;
    }
    // An empty list is reported without leaving the sheet, so its name is still checked; the row
    // loop then has nothing to do.
    if (sheet["list"].empty()) problem(sp + "/list", "a sheet needs at least one row");
    if (sheet.contains("name") && !sheet["name"].is_string()) problem(sp + "/name", "expected text");
    for (size_t r = 0; r < sheet["list"].size(); ++r) {
      const auto& row = sheet["list"][r];
      const std::string rp = fmt::format("{}/list/{}", sp, r);
      if (!row.is_object()) {
        problem(rp, "a row is an object");
        continue;
      }
      // Each key is tested by itself, so one row can give up to three problems. Empty text passes.
      for (const char* key : {"Speaker", "Text", "SpeakerImageFile"})
        if (!row.contains(key) || !row[key].is_string()) problem(rp + "/" + key, fmt::format("\"{}\" must be text", key));
    }
  }
}

}  // namespace sim
