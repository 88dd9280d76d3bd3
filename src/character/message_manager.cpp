#include "character/message_manager.h"

#include <nlohmann/json.hpp>

#include "platform/render/sprite.h"
#include "platform/resources/json_asset.h"
#include "platform/resources/resources.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/text.h"

namespace Ravo::manager {
namespace {

engine::Resources* ResourcesOf(engine::Engine& e) { return e.Services().Get<engine::Resources>(); }

std::string Field(const nlohmann::json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The rows of the first sheet; null, with an error naming the file and the place, when the
// scenario does not have that shape (it then reads as a scenario without pages).
const nlohmann::json* FirstSheetRows(const engine::JsonAsset& asset) {
  const nlohmann::json& story = asset.Json();
  const char* problem = nullptr;
  const nlohmann::json* rows = nullptr;
  if (!story.is_object() || !story.contains("sheets") || !story["sheets"].is_array()) {
    problem = "/sheets: expected a list of sheets";
  } else if (story["sheets"].empty()) {
    problem = "/sheets: no sheet";
  } else if (const nlohmann::json& sheet = story["sheets"][0];
             !sheet.is_object() || !sheet.contains("list") || !sheet["list"].is_array()) {
    problem = "/sheets/0/list: expected a list of rows";
  } else {
    rows = &sheet["list"];
  }
  if (problem) engine::Log::Error("{} ({}): {}", asset.Path(), asset.File().string(), problem);
  return rows;
}

}  // namespace

void MessageManager::DescribeFields(engine::Fields<MessageManager>& f) {
  f.Add("messageText", &MessageManager::messageText)
      .Add("speakerText", &MessageManager::speakerText)
      .Add("speakerImage", &MessageManager::speakerImage)
      .Add("speakerWindow", &MessageManager::speakerWindow)
      .Add("oneCharaCaptionSpeed", &MessageManager::oneCharaCaptionSpeed)
      .Add("backgroundImage", &MessageManager::backgroundImage);
}

void MessageManager::OnEnable() {
  // The window's parts may have been left inactive.
  for (auto& child : GetTransform().Children())
    if (engine::Object* o = child.Get()) o->SetActive(true);
}

void MessageManager::OnFirstFrame() {
  engine::Object* background = backgroundImage.Get();
  if (!background) return;
  auto* events = background->GetComponent<engine::PointerEvents>();
  if (!events) events = &background->AddComponent<engine::PointerEvents>();
  Own(events->OnPointerClick().Subscribe([this](const engine::PointerEventData&) { NextPage(); }));
}

void MessageManager::LoadScenario(const std::string& ScenarioAssetName, std::function<void()> onFinishedRead) {
  // A page of the previous scenario may still be typing: it must neither finish into the window nor
  // make the first NextPage below only complete it.
  messageAnimation.Kill();
  messageAnimation = {};
  onFinishedReadCallback = nullptr;
  if (auto* t = messageText.Get()) t->text.clear();
  if (auto* t = speakerText.Get()) t->text.clear();
  messageIndex = 0;
  messageList.clear();
  speakerSpriteCacheDic.clear();
  if (auto* image = speakerImage.Get()) {
    image->sprite = nullptr;
    image->color = {1, 1, 1, 0};
  }

  engine::Resources* resources = ResourcesOf(GetEngine());
  std::shared_ptr<const engine::JsonAsset> asset = resources ? resources->LoadJson("STORY/" + ScenarioAssetName) : nullptr;
  if (!asset) return;
  const nlohmann::json* rows = FirstSheetRows(*asset);
  if (rows) {
    for (const nlohmann::json& row : *rows) {
      Message m{Field(row, "Text"), Field(row, "Speaker"), Field(row, "SpeakerImageFile")};
      engine::Log::Debug("=======MESSAGE========");
      engine::Log::Debug("{}", m.speakerName);
      engine::Log::Debug("{}", m.speakerImageFile);
      engine::Log::Debug("{}", m.messageText);
      engine::Log::Debug("=======================");
      if (!speakerSpriteCacheDic.count(m.speakerImageFile)) {
        // A name with no picture is cached as none, so it is not looked up again.
        std::shared_ptr<engine::Sprite> sprite;
        if (!m.speakerImageFile.empty() && resources)
          sprite = resources->TryLoadSprite("IMAGE/" + m.speakerImageFile).asset;
        speakerSpriteCacheDic[m.speakerImageFile] = sprite;
      }
      messageList.push_back(std::move(m));
    }
  }
  onFinishedReadCallback = std::move(onFinishedRead);
  NextPage();
}

void MessageManager::NextPage() {
  engine::Log::Debug("MessageIndex{}", messageIndex);
  if (messageAnimation.IsActive()) {
    messageAnimation.Complete();
    messageAnimation = {};
    return;
  }
  if (messageIndex < static_cast<int>(messageList.size())) {
    const Message& page = messageList[static_cast<size_t>(messageIndex)];
    if (auto* image = speakerImage.Get()) {
      auto it = speakerSpriteCacheDic.find(page.speakerImageFile);
      image->sprite = it != speakerSpriteCacheDic.end() ? it->second : nullptr;
      image->color = {1, 1, 1, image->sprite ? 1.0f : 0.0f};
    }
    if (auto* t = messageText.Get()) t->text.clear();
    if (engine::Object* plate = speakerWindow.Get()) plate->SetActive(!page.speakerName.empty());
    if (auto* t = speakerText.Get(); t && !page.speakerName.empty()) t->text = page.speakerName;
    const double duration = oneCharaCaptionSpeed * engine::CountVisibleCodePoints(page.messageText);
    engine::Ref<engine::Text> target = messageText;
    messageAnimation = engine::Tweens::Text(
        [target](const std::string& s) {
          if (auto* t = target.Get()) t->text = s;
        },
        page.messageText, duration);
    messageAnimation.SetEase(engine::Ease::Linear).SetLink(GetObjectHandle()).OnComplete([this] {
      messageAnimation = {};
    });
    ++messageIndex;
    return;
  }
  if (onFinishedReadCallback) {
    // The finished scenario's pictures go, except the one still on show until the caller hides
    // the window.
    speakerSpriteCacheDic.clear();
    if (engine::Resources* resources = ResourcesOf(GetEngine())) resources->ReleaseUnused();
    auto callback = onFinishedReadCallback;  // stays stored: each further tap calls it again
    callback();
  }
}

}  // namespace Ravo::manager
