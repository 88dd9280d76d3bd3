// The timelines the app ships, checked against the hook table, the character template and the
// voice clips, and against the places where the director needs their hooks.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/character/performance_fixture.h"
#include "audio/ravo_lip_sync.h"
#include "character/elvarn_controller.h"
#include "character/register_performance.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/content/content_library.h"
#include "platform/object/layers.h"
#include "platform/render/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/timeline/hook_table.h"
#include "platform/timeline/timeline_binding.h"

namespace {

using engine::EventClip;
using engine::TimelineAsset;

// Every file under TIMELINE/ of a content folder, parsed and validated; problems as "file:line: pointer: message".
std::vector<std::string> CheckTimelineFolder(const std::filesystem::path& root,
                                             std::map<std::string, std::shared_ptr<const TimelineAsset>>* out = nullptr) {
  engine::Resources resources(root);
  engine::HookTable hooks;
  // Fills the table against which Validate checks the component, operation and argument of each
  // event.
  Ravo::RegisterPerformanceHooks(hooks);
  std::vector<engine::ContentProblem> problems;
  // Only files directly in the folder are visited, not subfolders, and in no fixed order, so
  // callers with several files should not rely on the order of problems.
  for (auto& entry : std::filesystem::directory_iterator(root / "TIMELINE")) {
    if (entry.path().extension() != ".json") continue;
    const std::string path = "TIMELINE/" + entry.path().stem().string();
    auto asset = engine::LoadTimelineAsset(resources, path, problems);
    // A file that gives no asset is skipped here and never reaches the output map; the other files
    // are still checked.
    if (!asset) continue;
    engine::Validate(*asset, hooks, problems);
    // The asset is handed out even if Validate found problems in it, so a filled map does not mean
    // valid content; callers have to look at the returned text too.
    if (out) (*out)[entry.path().stem().string()] = asset;
  }
  std::vector<std::string> text;
  for (auto& p : problems) text.push_back(p.ToString());
  return text;
}

TEST(TimelineContentCheck, ReportsUnknownHooksAndBadArgumentsWithTheirPlace) {
  testing_support::TempDir dir;
  dir.Write("TIMELINE/Bad.json", R"({ "duration": 2, "events": [
    { "time": 0.5, "component": "SorviaTimeLineManager", "operation": "FinishStandardMotoin" },
    { "time": 1.0, "component": "SorviaTimeLineManager", "operation": "SetElvarnWhisperCheckFlg", "argument": "yes" },
    { "time": 1.5, "component": "SorviaTimelineEffectManager", "operation": "ResumeEffect", "argument": "SPARKLE" },
    { "time": 2.0, "component": "ElvarnVoiceManager", "operation": "PlayVoice" } ] })");
  const auto problems = CheckTimelineFolder(dir.Path());
  // Each event holds one mistake: a misspelt operation, "yes" for a flag, an effect name that does
  // not exist, and a voice call without its argument. Exactly four problems means that one mistake
  // does not hide or multiply another.
  ASSERT_EQ(problems.size(), 4u) << ::testing::PrintToString(problems);
  // The first three point at the faulty member. The last points at the whole event, because the
  // argument it lacks has no place of its own in the file.
  const char* pointers[] = {"/events/0/operation", "/events/1/argument", "/events/2/argument", "/events/3"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NE(problems[i].find("Bad.json:"), std::string::npos) << problems[i];
    EXPECT_NE(problems[i].find(pointers[i]), std::string::npos) << problems[i];
  }
}

class ShippedTimelines : public testing_support::PerformanceTest {
 protected:
  void SetUp() override {
    // Comparing with an empty list makes a failure print every problem with its place. The same
    // call fills the map that the tests below read.
    EXPECT_EQ(CheckTimelineFolder(VELKIN_TEST_CONTENT, &timelines), std::vector<std::string>{});
  }
  const TimelineAsset& Timeline(const std::string& name) {
    auto it = timelines.find(name);
    // Throwing lets this return a reference; gtest reports the exception as a failure of the
    // running test.
    if (it == timelines.end()) throw std::runtime_error("no timeline " + name);
    return *it->second;
  }
  static std::vector<const EventClip*> Calls(const TimelineAsset& t, const std::string& operation) {
    // The pointers lead into the asset's own event list, which stays alive as long as the
    // fixture's map holds the asset.
    std::vector<const EventClip*> out;
    for (auto& e : t.Events())
      if (e.operation == operation) out.push_back(&e);
    return out;
  }
  static const EventClip* Last(const TimelineAsset& t) { return t.Events().empty() ? nullptr : &t.Events().back(); }

  std::map<std::string, std::shared_ptr<const TimelineAsset>> timelines;
};

TEST_F(ShippedTimelines, EveryNameTheAppLoadsIsThere) {
  // Presence is all that is checked, so further timelines may be added freely, but removing or
  // renaming one of these fails.
  for (const char* name : {"Sleep", "Idle", "Idle1", "Idle2", "Idle3", "Idle4", "Idle5", "Getup", "Sleep2", "Magic",
                           "Whisper", "Whisper2", "Leave"})
    EXPECT_TRUE(timelines.count(name)) << name;
}

TEST_F(ShippedTimelines, CallsReachTheirComponentsAndActivationsTheirObjects) {
  StartScene();
  Frames(1);
  // Event and activation targets are looked up from the player's object, so their paths depend on
  // the scene built by StartScene.
  engine::Object& playerObject = player().GetObject();
  engine::HookTable& hooks = engine::TimelineSystem::Of(engine()).Hooks();
  for (auto& [name, t] : timelines) {
    SCOPED_TRACE(name);
    for (auto& e : t->Events()) {
      SCOPED_TRACE(e.pointer);
      engine::Object* target = engine::FindTimelineTarget(playerObject, e.target);
      ASSERT_NE(target, nullptr);
      const engine::HookOperation* op = hooks.Find(e.component, e.operation).operation;
      ASSERT_NE(op, nullptr);
      bool found = false;
      // Validation only proves that the hook exists. This asks whether the target carries a
      // component of the type the hook acts on; one match among its components is enough.
      for (auto& c : target->Components()) found |= op->isType(*c);
      EXPECT_TRUE(found) << e.component << " is not on " << target->Path();
      if (e.operation == "PlayVoice") {
        // The argument names a clip below VOICE/. Loading it catches missing or unreadable files,
        // and the format is held to mono at 22050 Hz.
        auto clip = host->Resources().TryLoadAudio("VOICE/" + e.argument.value_or(""));
        ASSERT_TRUE(clip.asset) << clip.error;
        EXPECT_EQ(clip.asset->channels, 1);
        EXPECT_EQ(clip.asset->frequency, 22050);
      }
    }
    for (auto& a : t->Activations()) {
      engine::Object* target = engine::FindTimelineTarget(playerObject, a.target);
      ASSERT_NE(target, nullptr) << a.target;
      // The particle system must sit on the activated object itself; one on a child does not
      // satisfy this.
      EXPECT_NE(target->GetComponent<engine::ParticleSystem>(), nullptr) << a.target;
    }
  }
  EXPECT_EQ(host->Content().TakeProblems().size(), 0u);
}

TEST_F(ShippedTimelines, HooksSitWhereTheDirectorNeedsThem) {
  // The sleep timelines keep asking to be woken: they loop and check.
  for (const char* name : {"Sleep", "Sleep2"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Timeline(name).Wrap(), engine::WrapMode::Loop);
    // The loop and the check depend on each other: without the loop, the sleep flag would be
    // looked at on a single pass only.
    EXPECT_FALSE(Calls(Timeline(name), "CheckElvarnSleepFlg").empty());
  }
  struct End {
    const char* timeline;
    const char* operation;
    // Left empty, this demands that the event has no argument at all, as a missing optional equals
    // only another missing one. "Getup" is the one row that needs a value, "Idle".
    std::optional<std::string> argument;
  };
  const End ends[] = {{"Idle", "ChoiceIdleMotion", {}},       {"Idle1", "ChoiceIdleMotion", {}},
                      {"Idle2", "ChoiceIdleMotion", {}},      {"Idle3", "ChoiceIdleMotion", {}},
                      {"Idle4", "ChoiceIdleMotion", {}},      {"Idle5", "ChoiceIdleMotion", {}},
                      {"Magic", "FinishStandardMotion", {}},  {"Whisper2", "FinishStandardMotion", {}},
                      {"Getup", "PlayNextPlayableAssets", "Idle"}, {"Leave", "FinishLeaveMotion", {}}};
  for (const End& end : ends) {
    SCOPED_TRACE(end.timeline);
    const TimelineAsset& t = Timeline(end.timeline);
    const EventClip* last = Last(t);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->operation, end.operation);
    EXPECT_EQ(last->argument, end.argument);
    // The closing hook must share the timeline's exact duration: in a 2 second timeline, an event
    // at 1.9 would fail. Changing a duration therefore means moving its last event too.
    EXPECT_DOUBLE_EQ(last->time, t.Duration()) << "at its very end";
    // These timelines must not wrap, since their last event hands over to whatever follows; a loop
    // would make that call again on each pass.
    EXPECT_EQ(t.Wrap(), engine::WrapMode::None);
  }
  // "Whisper" waits, holding still, with the approach check on.
  const TimelineAsset& whisper = Timeline("Whisper");
  EXPECT_EQ(whisper.Wrap(), engine::WrapMode::Hold);
  auto check = Calls(whisper, "SetElvarnWhisperCheckFlg");
  // Exactly one call, so no second one later in the timeline can turn the check off again.
  ASSERT_EQ(check.size(), 1u);
  EXPECT_EQ(check[0]->argument, "true");
}

TEST_F(ShippedTimelines, TheCharacterTemplateHasWhatTouchVoiceAndLipSyncNeed) {
  StartScene();
  EXPECT_EQ(host->Content().TakeProblems().size(), 0u);
  engine::Object& character = Find("World/ElvarnCharacter");
  std::map<std::string, int> tagged;
  for (auto* collider : character.GetComponentsInChildren<engine::Collider>(true)) {
    EXPECT_EQ(collider->GetObject().Layer(), engine::kLayerARVelkin) << collider->GetObject().Path();
    // Counting by tag catches duplicates as well as gaps: a tag that no collider has reads as 0
    // below, a doubled one as 2, and only 1 passes.
    ++tagged[collider->GetObject().Tag()];
  }
  EXPECT_EQ(tagged["ElvarnHead"], 1);
  EXPECT_EQ(tagged["ElvarnHand"], 1);
  auto* sync = character.GetComponentInChildren<Ravo::elvarn::RavoLipSync>(true);
  ASSERT_NE(sync, nullptr);
  ASSERT_TRUE(sync->skinMeshRenderer);
  // The index selects a blend shape on this renderer, so it must stay below the count: with 10
  // shapes, 9 is the highest that passes.
  EXPECT_LT(sync->mainMathMorphindex, sync->skinMeshRenderer->BlendShapeCount());
  EXPECT_GT(sync->OpenLipUpdateFrameInterval, 0);
  EXPECT_GT(sync->CloseLipUpdateFrameInterval, 0);
  EXPECT_NE(sync->GetObject().GetComponent<engine::AudioSource>(), nullptr);
  auto* touch = character.GetComponentInChildren<Ravo::elvarn::ElvarnController>(true);
  ASSERT_NE(touch, nullptr);
  EXPECT_TRUE(touch->elvarnAudioSource && touch->elvarnFootAudioSouce) << "both follow the voice volume";
  // The controller and the lip sync must share one audio source, the one on the lip sync's object;
  // two different sources would pass the check above but fail here.
  EXPECT_EQ(touch->elvarnAudioSource.Get(), sync->GetObject().GetComponent<engine::AudioSource>());
  // Renderers are held to the same layer as the colliders, so a part added to the character on
  // another layer fails with its path.
  for (auto* r : character.GetComponentsInChildren<engine::Renderer>(true))
    EXPECT_EQ(r->GetObject().Layer(), engine::kLayerARVelkin) << r->GetObject().Path();
}

}  // namespace
