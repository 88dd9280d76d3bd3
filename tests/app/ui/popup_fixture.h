/*
 * Sets up a small scene with one popup template and lets tests open popups in it and count the
 * sounds played. StartPopups writes the template and the scene, then starts the engine and loads
 * the scene, so it must run before Open, and options must be set before it. Open puts an instance
 * under the canvas and shows it; Plays reads the host's audio records.
 */
#pragma once
// A canvas, an audio manager and a plain popup template, for the popup tests.
#include <string>

#include "app/support/app_ui_test.h"
#include "audio/audio_manager.h"
#include "platform/audio/audio_output.h"
#include "ui/popup_base.h"

namespace app_test {

class PopupTest : public AppUiTest {
 protected:
  void StartPopups() {
    UseCopyOfRealContent();
    WriteTemplate("TestPopup", R"({"root": {"name": "TestPopup",
        "components": [{"type": "UiRect", "size": [1080, 1920]},
                       {"type": "PopupBase", "popup": "Panel", "closeButton": "Panel/Close", "outArea": "OutArea"}],
        "children": [
          {"name": "OutArea", "components": [{"type": "UiRect", "size": [1080, 1920]}, {"type": "Image", "color": [0, 0, 0, 0]}]},
          {"name": "Panel", "components": [{"type": "UiRect", "size": [600, 600]}, {"type": "Image"}],
           "children": [{"name": "Close", "position": [250, 250, 0],
                         "components": [{"type": "UiRect", "size": [100, 100]}, {"type": "Image"}, {"type": "Button"}]}]}]}})");
    WriteScene("Popups", R"({"objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"}]},
        {"name": "Audio", "components": [{"type": "AudioManager", "SEObj": "Audio", "SESourceCount": 2}]}]})");
    Start();
    // A failed assertion leaves only this method; the calling test goes on.
    ASSERT_TRUE(engine().LoadScene("Popups"));
    Frames(1);
  }
  // Created, given a close action that counts, and shown, in one frame as openers do.
  Ravo::popup::PopupBase* Open(bool outAreaVisible = true, int* closed = nullptr,
                               const char* name = "TestPopup") {
    engine::ObjectHandle h = engine().Instantiate(name, engine().FindByPath("Canvas"));
    auto* p = h ? h->GetComponent<Ravo::popup::PopupBase>() : nullptr;
    EXPECT_TRUE(p);
    if (!p) return nullptr;
    // The callback keeps the pointer, so the counter must outlive the popup.
    if (closed) p->SetCloseCallback([closed] { ++*closed; });
    p->Show(outAreaVisible);
    return p;
  }
  int Plays(const std::string& clip) {
    int n = 0;
    for (auto& r : host->Audio().Records()) n += r.clip == clip;
    return n;
  }
};

}  // namespace app_test
