// The resident-asset invariants look at the resources again only when what is resident changed:
// a second timeline or voice clip loaded, or loaded again after a release, between two checks
// still breaks them, and a broken one stays broken on the next check.
#include "sim/monkey/invariants.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/content/content_problem.h"
#include "platform/log/log.h"
#include "platform/resources/resources.h"
#include "platform/timeline/timeline_asset.h"
#include "sim/host/app_host.h"
#include "sim/trace/trace.h"
#include "support/temp_dir.h"

namespace {

struct Row {
  const char* prefix;
  std::function<void(engine::Resources&, const std::string&)> load;
  std::string first, second;
  std::string broken;
};

TEST(ResidentInvariants, ASecondTimelineOrVoiceBreaksThemHoweverItCame) {
  const Row rows[] = {
      {"TIMELINE/",
       [](engine::Resources& r, const std::string& path) {
         std::vector<engine::ContentProblem> problems;
         ASSERT_TRUE(r.TryLoadTimeline(path, problems)) << path;
       },
       "TIMELINE/Idle1", "TIMELINE/Idle2", "invariant one-timeline: 2 timelines resident: TIMELINE/Idle1, TIMELINE/Idle2"},
      {"VOICE/", [](engine::Resources& r, const std::string& path) { ASSERT_TRUE(r.LoadAudio(path)) << path; },
       "VOICE/idle_fufu", "VOICE/idle_hima",
       "invariant one-voice-clip: 2 voice clips resident: VOICE/idle_fufu, VOICE/idle_hima"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.prefix);
    testing_support::TempDir dir;
    engine::Log::ClearSinks();
    sim::SimOptions options;
    options.device = sim::DeviceProfile::For(engine::RuntimePlatform::Android, dir.Path());
    options.fresh = true;
    std::string error;
    auto host = sim::AppHost::Create(options, &error);
    ASSERT_TRUE(host) << error;
    engine::Resources& resources = host->Resources();
    ASSERT_TRUE(resources.ResidentPaths(row.prefix).empty()) << "the title scene holds none";
    sim::Trace trace;
    sim::Invariants invariants(*host, trace);

    EXPECT_EQ(invariants.AfterFrame(), std::nullopt);
    row.load(resources, row.first);
    EXPECT_EQ(invariants.AfterFrame(), std::nullopt) << "one is allowed";
    row.load(resources, row.second);
    EXPECT_EQ(invariants.AfterFrame(), row.broken);
    EXPECT_EQ(invariants.AfterFrame(), row.broken) << "nothing changed, and it is still broken";

    ASSERT_TRUE(resources.Release(row.second));
    EXPECT_EQ(invariants.AfterFrame(), std::nullopt);
    row.load(resources, row.second);  // back to the two of two checks ago
    EXPECT_EQ(invariants.AfterFrame(), row.broken);
  }
}

}  // namespace
