// The testers' panel: the toggle, the background switch before and after the world is placed,
// hiding the debug UI, the crash test reaching the crash recorder, and DebugObject.
#include "debug/debug_ui_manager.h"

#include <gtest/gtest.h>

#include "app/support/app_ui_test.h"
#include "core/crash_reporter.h"
#include "platform/ui/text.h"

namespace {

using Ravo::debug::DebugUIManager;
using Ravo::utility::CrashRecorder;

// Drives the testers' debug canvas through simulated taps in a scene written by the test.
// StartPanel has to come first in a test: it copies the content, writes the scene, starts the
// engine and loads the scene. The tests then tap objects by path and judge the outcome from path
// lookups, component state and the recorded log.
class DebugPanel : public app_test::AppUiTest {
 protected:
  // The scene file must exist before Start and LoadScene. extraObjects is pasted straight after
  // the last array element, so a non-empty value has to begin with a comma or the JSON breaks.
  void StartPanel(const char* extraObjects = "") {
    UseCopyOfRealContent();
    WriteScene("Debug", std::string(R"({"objects": [
        {"name": "Startup", "components": [{"type": "CrashReporter"}]},
        {"template": "DebugCanvas"})") +
                            extraObjects + "]}");
    Start();
    ASSERT_TRUE(engine().LoadScene("Debug"));
    Frames(1);
  }
  // Hidden means that the path lookup finds nothing, whether the panel is inactive or gone.
  bool PanelShown() { return Find("DebugCanvas/DebugPanel") != nullptr; }
};

TEST_F(DebugPanel, TheDebugButtonTogglesThePanel) {
  StartPanel();
  EXPECT_FALSE(PanelShown());
  TapOn("DebugCanvas/DebugButton");
  EXPECT_TRUE(PanelShown());
  TapOn("DebugCanvas/DebugButton");
  EXPECT_FALSE(PanelShown());
}

TEST_F(DebugPanel, TheBackgroundSwitchActsOnlyOnAPlacedWorld) {
  StartPanel();
  TapOn("DebugCanvas/DebugButton");
  TapOn("DebugCanvas/DebugPanel/BGActiveButton");  // nothing placed yet
  EXPECT_TRUE(PanelShown());
  // Checks every level logged so far, startup included, so the tap without a world must not have
  // raised an error.
  for (auto level : log.levels) EXPECT_NE(level, engine::LogLevel::Error);

  // The shipped world, as the AR managers place it: the background sits inside the portal world.
  engine::ObjectHandle world = engine().Instantiate("ARWorldPrefab");
  ASSERT_TRUE(world);
  Frames(1);
  // Held as a pointer so the checks after each tap read ActiveSelf directly and need no second
  // lookup of a switched-off object.
  engine::Object* background = Find("AR_World(Clone)/PortalWorld/bgModel");
  ASSERT_TRUE(background);
  TapOn("DebugCanvas/DebugPanel/BGActiveButton");
  EXPECT_FALSE(background->ActiveSelf());
  TapOn("DebugCanvas/DebugPanel/BGActiveButton");
  EXPECT_TRUE(background->ActiveSelf());
}

TEST_F(DebugPanel, TheCrashButtonRaisesAnErrorThatTheCrashRecorderKeeps) {
  StartPanel();
  TapOn("DebugCanvas/DebugButton");
  TapOn("DebugCanvas/DebugPanel/CrashButton");
  CrashRecorder* recorder = CrashRecorder::Of(engine());
  ASSERT_TRUE(recorder);
  // Fatal on a mismatch, because the next line indexes the first record.
  ASSERT_EQ(recorder->Records().size(), 1u);
  EXPECT_EQ(recorder->Records()[0].what, "debug crashTest");
  EXPECT_TRUE(log.Contains("debug crashTest"));
  Frames(2);
  EXPECT_TRUE(PanelShown()) << "the frame goes on";
}

TEST_F(DebugPanel, HidingTheUiRemovesTheWholeDebugCanvas) {
  StartPanel();
  TapOn("DebugCanvas/DebugButton");
  TapOn("DebugCanvas/DebugPanel/UiAllHideButton");
  // Looks up the root canvas, not just the panel, so closing the panel alone would not pass.
  EXPECT_FALSE(Find("DebugCanvas"));
}

TEST_F(DebugPanel, TheLabelNamesTheGraphicsInterface) {
  StartPanel();
  DebugUIManager* panel = DebugUIManager::Slot();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->graphicAPIText->text, "GraphicAPI OpenGL ES 3.2");
}

TEST_F(DebugPanel, ObjectsMarkedAsDebugOnlyAreGoneFromTheFirstFrame) {
  StartPanel(R"(, {"name": "DebugOnly", "components": [{"type": "DebugObject"}],
                   "children": [{"name": "Child", "components": [{"type": "SaveDataDebugger"}]}]})");
  // StartPanel has run a single frame after loading, so both objects must be gone by then.
  EXPECT_FALSE(engine().FindByPath("DebugOnly"));
  EXPECT_FALSE(engine().FindByPath("DebugOnly/Child"));
}

}  // namespace
