#pragma once
// The story window: loads a scenario by name ("STORY/<name>"), shows it page by page with a
// typewriter, a name plate and a speaker picture, turns the page on a tap and calls the caller back
// after the last page (on every further tap too, until the caller hides the window).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"
#include "platform/tween/tween.h"

namespace engine {
class Text;
class Image;
struct Sprite;
}  // namespace engine

namespace Ravo::manager {

struct Message {
  std::string messageText;
  std::string speakerName;
  std::string speakerImageFile;
};

class MessageManager : public SingletonBehaviour<MessageManager> {
 public:
  void LoadScenario(const std::string& ScenarioAssetName, std::function<void()> onFinishedRead);
  void NextPage();

  static void DescribeFields(engine::Fields<MessageManager>& f);

  engine::Ref<engine::Text> messageText;
  engine::Ref<engine::Text> speakerText;
  engine::Ref<engine::Image> speakerImage;
  engine::ObjectHandle speakerWindow;
  float oneCharaCaptionSpeed = 0.2f;
  engine::ObjectHandle backgroundImage;
  std::vector<Message> messageList;
  std::map<std::string, std::shared_ptr<engine::Sprite>> speakerSpriteCacheDic;
  int messageIndex = 0;
  std::function<void()> onFinishedReadCallback;
  engine::Tween messageAnimation;

 protected:
  void OnFirstFrame() override;
  void OnEnable() override;
};

}  // namespace Ravo::manager
