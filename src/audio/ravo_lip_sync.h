#pragma once
// Opens and closes the character's mouth from the voice clip's own waveform: one sample at the play
// position each frame, no spectrum. A loud sample snaps the mouth open to 90 and then jitters it
// between OpenLipWeightLowerLimit and 89 every OpenLipUpdateFrameInterval frames; once quiet, every
// CloseLipUpdateFrameInterval frames the weight is divided by DownCount, which grows by addCloseRatio
// with each step (1, 1 + r, 1 + 2r, ...). The counters persist from one clip to the next: only the
// change between loud and quiet resets them. Runs after all per-frame updates, and frees a clip once
// it has ended.
#include <vector>

#include "platform/content/fields.h"
#include "platform/object/component.h"

namespace engine {
class AudioSource;
class SkinnedMeshRenderer;
}  // namespace engine

namespace Ravo::elvarn {

class RavoLipSync : public engine::Component {
 public:
  static constexpr float kFirstOpenWeight = 90;

  // Copies the source's current clip, every channel interleaved.
  void SetUp();

  static void DescribeFields(engine::Fields<RavoLipSync>& f);

  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<engine::SkinnedMeshRenderer> skinMeshRenderer;
  int mainMathMorphindex = 0;
  float MorphMoveThreshold = 0;        // 0..5 on samples of -1..1
  int OpenLipWeightLowerLimit = 0;     // of 0..100
  int OpenLipUpdateFrameInterval = 1;  // must be positive
  int CloseLipUpdateFrameInterval = 1; // must be positive
  float addCloseRatio = 0;             // 0..1
  int UpCount = 0;
  float DownCount = 1;
  int frameCount = 0;
  std::vector<float> sampleDatas;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnLateUpdate() override;

 private:
  void SetWeight(float weight);
  float Weight() const;
};

}  // namespace Ravo::elvarn
