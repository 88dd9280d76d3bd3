#pragma once
// The character's reactions to the user: a tap on his head makes him whisper, a tap on his hand
// casts magic (plane mode only); walking up to the whispering character plays the follow-up; a
// pinch resizes him (plane mode only, not from inside the other world); the phone inside his body
// blurs the view; his audio sources follow the voice volume. Every reaction is handed to the
// timeline director; this component decides nothing about the order of motions.
//
// All of it is set up on the first frame, each part only when what it needs is there.
#include <glm/vec3.hpp>

#include "platform/content/fields.h"
#include "platform/object/component.h"
#include "platform/physics/raycast_hit.h"

namespace engine {
class AudioSource;
class BlurEffect;
class Camera;
class Collider;
}  // namespace engine

namespace Ravo::manager {
struct CameraInfo;
}

namespace Ravo::elvarn {

class ElvarnController : public engine::Component {
 public:
  // Whether touch 0 lands on the character: not over UI, and the ray through it from the main
  // camera hits a collider on the "ARVelkin" layer. On false, hit is cleared.
  bool CheckCharactorTouch(engine::RaycastHit& hit) const;

  static void DescribeFields(engine::Fields<ElvarnController>& f);

  bool useAreaOUtJudge = false;
  engine::Ref<engine::AudioSource> elvarnAudioSource;
  engine::Ref<engine::AudioSource> elvarnFootAudioSouce;
  engine::Ref<engine::AudioSource> elvarnBrosAudioSource;  // optional
  // The head (riding on the model's head joint): walking up is measured to it. Optional: without
  // it, to whatever the camera's line of sight hit.
  engine::ObjectHandle elvarnHead;

  static constexpr int kTouchThrottleFrames = 30;
  static constexpr float kApproachReach = 0.6f;  // times the world root's x scale
  static constexpr float kPinchScalePerPixel = 0.001f;
  static constexpr float kMinScale = 0.3f;
  static constexpr float kMaxScale = 1.0f;

 protected:
  void OnFirstFrame() override;

 private:
  void SetUpPinch();
  void SetUpApproach();
  void SetUpBlur();
  void SetUpVolume();
  void SetUpTouchReaction();

  bool IsTouchCandidate();
  void OnCharacterTouched();
  void OnCameraRayHit(const manager::CameraInfo& info);
  void OnPinch(float delta);
  void FollowVoiceVolume();

  // The last accepted touch's hit; the collider is held by handle, as it may go.
  struct TouchHit {
    engine::Ref<engine::Collider> collider;
    glm::vec3 point{0};
    float distance = 0;
  };
  TouchHit lastHit;
  engine::Ref<engine::BlurEffect> blur;  // on the main camera, when it has one
  engine::Ref<engine::Camera> blurCamera;
};

}  // namespace Ravo::elvarn
