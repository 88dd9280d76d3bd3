/*
 * Loads UI scenes written as JSON through a content library and checks what the engine built from
 * them. The fixture registers the UI component types, builds the library over a temporary
 * directory and makes it the engine's scene source. A test then writes a file under scenes/, loads
 * it by its bare name and takes the problems the library gathered on the way. One scene must load
 * with no problem and every checked field in place; the other holds one bad value, which must be
 * reported with its location while the component around it is still built.
 */
#include "platform/ui/register_ui.h"

#include <gtest/gtest.h>

#include "platform/content/content_library.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "support/temp_dir.h"
#include "ui_fixture.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::UiTest;

namespace {

class UiContent : public UiTest {
 protected:
  UiContent() {
    // The library is given the registry, and the engine a raw pointer to the library, so the three
    // are set up in that order.
    RegisterUiComponents(registry);
    library = std::make_unique<ContentLibrary>(dir.Path(), registry, nullptr);
    engine->SetSceneSource(library.get());
  }
  // The engine goes first, while the library it points to is alive. The base destructor resets it
  // too, but runs only after this class's members are gone.
  ~UiContent() override { engine.reset(); }

  TempDir dir;
  ComponentRegistry registry;
  // Declared after the directory and the registry it was built from, so it is destroyed before
  // them.
  std::unique_ptr<ContentLibrary> library;
};

constexpr const char* kScene = R"({ "objects": [
  { "name": "Canvas", "layer": "UI", "components": [
      { "type": "Canvas", "sortOrder": 3, "referenceResolution": [720, 1280], "matchWidthOrHeight": 1 } ],
    "children": [
      { "name": "Panel", "position": [10, -20, 0], "scale": [2, 2, 1], "components": [
          { "type": "UiRect", "size": [300, 200], "pivot": [0, 1] },
          { "type": "Image", "color": "#FF000080", "raycastTarget": false } ],
        "children": [
          { "name": "Label", "components": [
              { "type": "Text", "text": "<b>OK</b>", "fontSize": 32, "alignment": "MiddleCenter" } ] } ] },
      { "name": "Photo", "components": [ { "type": "RawImage", "raycastTarget": false } ] },
      { "name": "Ok", "components": [
          { "type": "Image" },
          { "type": "Button", "interactable": false, "targetGraphic": "Canvas/Panel", "disabledColor": "#00000080" },
          { "type": "PointerEvents" } ] },
      { "name": "Volume", "components": [
          { "type": "Image" },
          { "type": "Slider", "minValue": 0, "maxValue": 2, "wholeNumbers": true, "value": 7 } ] },
      { "name": "Mute", "components": [ { "type": "Image" }, { "type": "Toggle", "isOn": false } ] },
      { "name": "Key", "components": [
          { "type": "Image" }, { "type": "Dropdown", "options": ["a", "b"], "value": 1 } ] } ] } ] })";

TEST_F(UiContent, SceneFilesCarryEveryWidgetAndItsFields) {
  dir.Write("scenes/Ui.json", kScene);
  ASSERT_TRUE(engine->LoadScene("Ui"));
  // Any problem fails the test with its own text, even though the load succeeded.
  for (auto& p : library->TakeProblems()) ADD_FAILURE() << p.ToString();

  auto find = [&](const char* path) { return engine->FindByPath(path); };
  auto* canvas = find("Canvas")->GetComponent<Canvas>();
  EXPECT_EQ(canvas->sortOrder, 3);
  EXPECT_EQ(canvas->referenceResolution, glm::vec2(720, 1280));
  EXPECT_EQ(canvas->matchWidthOrHeight, 1);

  auto* panel = find("Canvas/Panel")->GetComponent<UiRect>();
  EXPECT_EQ(panel->Size(), glm::vec2(300, 200));
  EXPECT_EQ(panel->Pivot(), glm::vec2(0, 1));
  // The object's own "position" and "scale" keys end up in the rect; x and y of the position
  // become the anchored position.
  EXPECT_EQ(panel->AnchoredPosition(), glm::vec2(10, -20));
  EXPECT_EQ(panel->Scale(), glm::vec3(2, 2, 1));
  auto* image = find("Canvas/Panel")->GetComponent<Image>();
  EXPECT_FALSE(image->RaycastTarget());
  // The last two hex digits are alpha: 0x80 is 128, so 128 / 255, about 0.502.
  EXPECT_NEAR(image->color.a, 128 / 255.0f, 1e-6);

  auto* text = find("Canvas/Panel/Label")->GetComponent<Text>();
  EXPECT_EQ(text->text, "<b>OK</b>");
  EXPECT_EQ(text->fontSize, 32);
  EXPECT_EQ(text->alignment, TextAlignment::MiddleCenter);
  EXPECT_TRUE(find("Canvas/Panel/Label")->GetComponent<UiRect>());  // added by the graphic
  EXPECT_FALSE(find("Canvas/Photo")->GetComponent<RawImage>()->RaycastTarget());

  auto* button = find("Canvas/Ok")->GetComponent<Button>();
  EXPECT_FALSE(button->Interactable());
  // The path in the file resolves to the Image on Panel, not to the one beside the button.
  EXPECT_EQ(button->targetGraphic.Get(), image);
  // The button is not interactable, so its disabledColor tints that target: Panel's image turns
  // black at alpha 128 / 255.
  EXPECT_EQ(image->Tint(), (Color{0, 0, 0, 128 / 255.0f}));
  EXPECT_TRUE(find("Canvas/Ok")->GetComponent<PointerEvents>());

  auto* slider = find("Canvas/Volume")->GetComponent<Slider>();
  EXPECT_EQ(slider->MaxValue(), 2);
  EXPECT_TRUE(slider->WholeNumbers());
  EXPECT_EQ(slider->Value(), 2);  // the file's 7 is brought into the range
  EXPECT_FALSE(find("Canvas/Mute")->GetComponent<Toggle>()->IsOn());
  auto* dropdown = find("Canvas/Key")->GetComponent<Dropdown>();
  EXPECT_EQ(dropdown->options, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(dropdown->Value(), 1);

  // The declarations serve the debug output too.
  EXPECT_EQ(registry.Find("Text")->Field("alignment")->encode(*text), "\"MiddleCenter\"");
  EXPECT_EQ(registry.Find("UiRect")->Field("pivot")->encode(*panel), "[0,1]");
}

TEST_F(UiContent, BadWidgetFieldIsReportedWithItsPlace) {
  // The line breaks inside the literal matter: "alignment" stands on its third line, which is the
  // line number expected below.
  dir.Write("scenes/Bad.json", R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}],
    "children": [{"name": "T", "components": [{"type": "Text",
      "alignment": "Middle"}]}]}]})");
  engine->LoadScene("Bad");
  auto problems = library->TakeProblems();
  // Stops here on any other count, since the checks below index the first entry.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].pointer, "/objects/0/children/0/components/0/alignment");
  EXPECT_EQ(problems[0].line, 3);
  // The file says only "Middle", so UpperLeft can come only from the message itself.
  EXPECT_NE(problems[0].message.find("UpperLeft"), std::string::npos) << problems[0].message;
  // What could be built was built.
  EXPECT_TRUE(engine->FindByPath("C/T")->GetComponent<Text>());
}

}  // namespace
