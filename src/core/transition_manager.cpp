/*
 * Carries a scene change through a chain of callbacks: ChangeScene fades to black, OnFadedOut sets
 * the resolution and frees unused resources behind the cover, and the LoadScene coroutine loads,
 * waits, fades back and runs the caller's callback. The chain outlives the scene it started in,
 * which is why OnCreate keeps the object across loads. Each stage needs the fade image that
 * OnFirstFrame finds under Canvas/Fade, and the photo flash borrows that same image.
 */
#include "core/transition_manager.h"

#include <memory>

#include "platform/resources/resources.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"

namespace Ravo::manager {
namespace {

struct NativeResolution {
  glm::vec2 size{0, 0};
};

constexpr double kArResolutionDivisor = 1.25;
constexpr double kArMinimumCover = 4.0;

// Decides on the reduced resolution and the warning panel. ARKITREMOTE is not included, so it
// renders at the native size, yet it still waits out the minimum cover in LoadScene.
bool IsArScene(SCENE_LIST scene) {
  return scene == SCENE_LIST::GAME || scene == SCENE_LIST::MARKER;
}

void SetActive(const engine::Ref<engine::UiRect>& rect, bool active) {
  if (engine::UiRect* r = rect.Get()) r->GetObject().SetActive(active);
}

}  // namespace

void TransitionManager::DescribeFields(engine::Fields<TransitionManager>& f) {
  f.Add("fadeDuration", &TransitionManager::fadeDuration)
      .Add("warningRect", &TransitionManager::warningRect)
      .Add("loading", &TransitionManager::loading);
}

TransitionManager::TransitionManager() {
  sceneList = {{SCENE_LIST::TITLE, "Title"},
               {SCENE_LIST::GAME, "AR"},
               {SCENE_LIST::MARKER, "MarkerAR"},
               {SCENE_LIST::ARKITREMOTE, "ARWorldTest"}};
}

// Returns a reference into the engine's services so that OnFirstFrame can fill it in; 0 x 0 means
// not recorded yet. An engine must be current.
glm::vec2& TransitionManager::resolution() {
  engine::Engine& e = *engine::Engine::Current();
  return e.Services().GetOrCreate<NativeResolution>([] { return std::make_unique<NativeResolution>(); }).size;
}

void TransitionManager::OnCreate() {
  if (CheckInstance()) GetEngine().DontDestroyOnLoad(GetObjectHandle());
  OnFinishedChangeScene = nullptr;
}

void TransitionManager::OnFirstFrame() {
  engine::Engine& e = GetEngine();
  e.SetTargetFrameRate(30);
  e.Screen().neverSleep = true;
  glm::vec2& native = resolution();
  // Written only while a side is still 0: an instance that starts after an AR scene has reduced
  // the screen must not record the smaller size as native.
  if (native.x == 0 || native.y == 0)
    native = {static_cast<float>(e.Screen().width), static_cast<float>(e.Screen().height)};
  SetActive(loading, false);

  engine::Object* fade = GetTransform().Find("Canvas/Fade").Get();
  fadeImage = engine::Ref<engine::Image>(fade ? fade->GetComponent<engine::Image>() : nullptr);
  if (!fade) return;
  // At least as large as the screen, whatever the template says.
  if (engine::UiRect* rect = engine::UiRect::Of(*fade)) {
    glm::vec2 size = rect->Size();
    const auto w = static_cast<float>(e.Screen().width);
    const auto h = static_cast<float>(e.Screen().height);
    // Each side is raised on its own and never shrunk: a 750 x 2000 image on a 1080 x 1920 screen
    // becomes 1080 x 2000.
    if (size.x / w < 1) size.x = w;
    if (size.y / h < 1) size.y = h;
    rect->SetSize(size);
  }
}

engine::Tween TransitionManager::FadeAlpha(float to, double duration) {
  // The tween's functions hold a Ref instead of a pointer, so a step after the image is destroyed
  // reads 0 and writes nothing.
  engine::Ref<engine::Image> image = fadeImage;
  return engine::Tweens::Float([image] { return image ? image->color.a : 0.0f; },
                               [image](float a) {
                                 if (image) image->color.a = a;
                               },
                               to, duration)
      .SetLink(GetObjectHandle());
}

// Without a fade image the request is dropped: no scene is loaded, and the callback is neither
// stored nor run.
void TransitionManager::ChangeScene(SCENE_LIST nextScene, std::function<void()> onFinishedChangeScene) {
  engine::Image* fade = fadeImage.Get();
  if (!fade) {
    engine::Log::Warning("FadeImageがnull");
    return;
  }
  OnFinishedChangeScene = std::move(onFinishedChangeScene);
  // FadeAlpha changes alpha alone, so the colour has to be black before it starts; a flash leaves
  // white here until it ends.
  fade->color = {0, 0, 0, 0};
  engine::Ref<TransitionManager> self(this);
  FadeAlpha(1, fadeDuration).OnComplete([self, nextScene] {
    if (self) self->OnFadedOut(nextScene);
  });
}

void TransitionManager::OnFadedOut(SCENE_LIST nextScene) {
  engine::Engine& e = GetEngine();
  // Both branches start from the stored native size, not the current one, so reductions don't add
  // up: going from one AR scene to another gives a width of 864 again for 1080, not 691.
  const glm::vec2 native = resolution();
  if (IsArScene(nextScene)) {
    // Truncated toward zero: 1080 x 1921 renders at 864 x 1536.
    e.Screen().SetResolution(static_cast<int>(static_cast<double>(native.x) / kArResolutionDivisor),
                             static_cast<int>(static_cast<double>(native.y) / kArResolutionDivisor), true);
    SetActive(warningRect, true);
  } else {
    e.Screen().SetResolution(static_cast<int>(native.x), static_cast<int>(native.y), true);
  }
  if (auto* resources = e.Services().Get<engine::Resources>()) resources->ReleaseUnused();
  StartCoroutine(LoadScene(nextScene));
}

engine::Coroutine TransitionManager::LoadScene(SCENE_LIST nextScene) {
  auto it = sceneList.find(nextScene);
  const std::string name = it != sceneList.end() ? it->second : std::string();
  std::shared_ptr<const engine::SceneLoadOperation> load = GetEngine().LoadSceneAsync(name);
  SetActive(loading, true);
  // An AR scene starts its session behind the cover; the title shows as soon as it is there.
  if (nextScene != SCENE_LIST::TITLE) co_await engine::WaitForSeconds{kArMinimumCover};
  // The operation lives in this frame; the condition only points at it (GCC 12 mishandles a
  // capture with a destructor in a co_await operand).
  const engine::SceneLoadOperation* operation = load.get();
  // The load is already running during the timed wait, so the two overlap: with the 4 s minimum, a
  // 1 s load is covered for about 4 s and a 6 s load for about 6 s.
  co_await engine::WaitUntil{[operation] { return operation->isDone; }};
  SetActive(warningRect, false);
  SetActive(loading, false);
  // The indicator may spin; it starts upright next time. Without one there is nothing to reset.
  if (engine::UiRect* indicator = loading.Get()) indicator->GetTransform().SetLocalEulerAngles({0, 0, 0});
  co_await engine::WaitForEndOfFrame{};

  // Changes only once the load is done; until then nowScene still names the scene being left.
  nowScene = nextScene;
  engine::Ref<TransitionManager> self(this);
  FadeAlpha(0, fadeDuration).OnComplete([self] {
    if (!self) return;
    const engine::ScreenInfo& screen = self->GetEngine().Screen();
    engine::Log::Debug("Resolution width {}height {}", screen.width, screen.height);
    // Moved out and cleared before the call, because the callback may itself call ChangeScene.
    // Clearing afterwards would wipe the callback that the new change has just stored.
    auto callback = std::move(self->OnFinishedChangeScene);
    self->OnFinishedChangeScene = nullptr;
    if (callback) callback();
  });
}

void TransitionManager::PlayFlashAnimation(std::function<void()> callback) {
  engine::Image* fade = fadeImage.Get();
  if (!fade) {
    // No image to flash: the photo flow still goes on.
    engine::Log::Warning("FadeImageがnull");
    if (callback) callback();
    return;
  }
  fade->color = {1, 1, 1, 1};
  engine::Ref<engine::Image> image = fadeImage;
  engine::Sequence flash = engine::Tweens::NewSequence();
  // Alpha is already 1, so this tween only holds the white for 0.15 s. The next one's 0.1 s delay
  // extends that to 0.25 s, and its 0.2 s fade ends the flash at 0.45 s.
  flash.Append(FadeAlpha(1, 0.15).SetEase(engine::Ease::InCubic));
  flash.Append(FadeAlpha(0, 0.2).SetDelay(0.1));
  flash.AppendCallback([image, callback = std::move(callback)] {
    if (image) image->color = {0, 0, 0, 0};
    if (callback) callback();
  });
  flash.SetLink(GetObjectHandle());
}

}  // namespace Ravo::manager
