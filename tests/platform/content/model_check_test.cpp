// The content check loads every model and reports a timeline naming a clip its model lacks.
#include <gtest/gtest.h>

#include "platform/content/component_registry.h"
#include "platform/content/content_check.h"
#include "platform/content/content_library.h"
#include "platform/resources/resources.h"
#include "support/gltf_builder.h"
#include "support/temp_dir.h"

using namespace engine;

namespace {

TEST(ModelCheck, ReportsBrokenModelsAndClipsTheTimelinesModelLacks) {
  testing_support::TempDir dir;
  const std::vector<std::uint8_t> glb = testing_support::RigModel().Glb();
  dir.Write("MODEL/rig.glb", std::string(glb.begin(), glb.end()));
  // The cut at 100 bytes keeps the 12-byte GLB header, whose length field still gives the full
  // size, so the loader finds less data than promised and the problem can say "truncated".
  dir.Write("MODEL/broken.glb", std::string(glb.begin(), glb.begin() + 100));
  dir.Write("TIMELINE/Good.json", R"({"duration": 1, "model": "MODEL/rig", "animations": [{"clip": "Raise"}]})");
  // The first clip exists in the rig and the second does not, so the problem has to point at index
  // 1 and not at the timeline as a whole.
  dir.Write("TIMELINE/Typo.json", R"({"duration": 1, "model": "MODEL/rig",
    "animations": [{"clip": "Raise"}, {"clip": "Rise"}]})");
  dir.Write("TIMELINE/NoSuchModel.json", R"({"duration": 1, "model": "MODEL/none", "animations": [{"clip": "Raise"}]})");
  // Without a model of its own, this timeline has its clips looked up in the models under MODEL/:
  // "Raise" is found in the rig, "Fly" nowhere.
  dir.Write("TIMELINE/AnyModel.json", R"({"duration": 1, "animations": [{"clip": "Raise"}, {"clip": "Fly"}]})");
  ComponentRegistry registry;
  ContentLibrary library(dir.Path(), registry, nullptr);
  Resources resources(dir.Path());
  ContentCheckReport report = CheckContent(library, resources, nullptr);

  std::vector<std::string> seen;
  for (auto& p : report.problems) seen.push_back(p.ToString());
  // One problem each for Typo, NoSuchModel, AnyModel and broken.glb, none for Good. The missing
  // model must not add a second problem about its clip.
  ASSERT_EQ(seen.size(), 4u) << ::testing::PrintToString(seen);
  // Both texts must occur in the same problem, so a file name from one and a message from another
  // do not count as a match.
  auto has = [&](const std::string& a, const std::string& b) {
    return std::any_of(seen.begin(), seen.end(), [&](const std::string& s) {
      return s.find(a) != std::string::npos && s.find(b) != std::string::npos;
    });
  };
  EXPECT_TRUE(has("Typo.json", "/animations/1/clip")) << ::testing::PrintToString(seen);
  EXPECT_TRUE(has("Typo.json", "the model MODEL/rig has no clip \"Rise\""));
  EXPECT_TRUE(has("NoSuchModel.json", "/model"));
  EXPECT_TRUE(has("AnyModel.json", "no model under MODEL/ has a clip \"Fly\""));
  EXPECT_TRUE(has("broken.glb", "truncated"));
  EXPECT_EQ(report.timelines, 4);
  EXPECT_EQ(report.others, 2);  // the two models
}

}  // namespace
