#pragma once
// Moves the app between scenes behind a full-screen fade (persistent). While an AR scene loads
// the warning panel and the loading indicator show and the cover stays at least 4 s; AR scenes
// render at the native size / 1.25, the title at the native size. Also plays the white photo
// flash and applies the display settings (30 fps, no sleep).
//
// Nothing marks a change as in progress: a second ChangeScene during one starts a second fade and
// load, so callers request one change at most. The flash shares the fade image with the change.
#include <functional>
#include <glm/vec2.hpp>
#include <map>
#include <string>

#include "core/scene_list.h"
#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"
#include "platform/loop/coroutine.h"
#include "platform/tween/tween.h"

namespace engine {
class Image;
class UiRect;
}  // namespace engine

namespace Ravo::manager {

class TransitionManager : public SingletonBehaviour<TransitionManager> {
 public:
  TransitionManager();

  static void DescribeFields(engine::Fields<TransitionManager>& f);

  // Returns at once; the fade, the load and the fade back run over the next frames.
  void ChangeScene(SCENE_LIST nextScene, std::function<void()> onFinishedChangeScene);
  // White for 0.25 s, clear 0.2 s later; the callback runs 0.45 s after the call.
  void PlayFlashAnimation(std::function<void()> callback);

  // The native screen size, stored once per run (before any reduction), shared by every instance.
  // Kept per engine rather than per process: one process may host several runs (tests, the
  // simulator's flows), each with its own phone.
  static glm::vec2& resolution();

  float fadeDuration = 0.25f;
  engine::Ref<engine::UiRect> warningRect;
  std::map<SCENE_LIST, std::string> sceneList;
  engine::Ref<engine::Image> fadeImage;
  engine::Ref<engine::UiRect> loading;
  std::function<void()> OnFinishedChangeScene;
  SCENE_LIST nowScene = SCENE_LIST::TITLE;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void OnFadedOut(SCENE_LIST nextScene);
  engine::Coroutine LoadScene(SCENE_LIST nextScene);
  // Animates the fade image's alpha from its value when the tween begins.
  engine::Tween FadeAlpha(float to, double duration);
};

}  // namespace Ravo::manager
