#pragma once
// The character's voice: plays the clip "VOICE/<name>" that a timeline cues, on the character's
// voice source, and pauses it with the timeline. It never sets a volume: the touch controller
// copies the voice level onto the character's sources.
#include <string>

#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"

namespace engine {
class AudioSource;
}
namespace Ravo::elvarn {
class RavoLipSync;
}

class ElvarnVoiceManager : public Ravo::SingletonBehaviour<ElvarnVoiceManager> {
 public:
  // A timeline hook; a name with no clip leaves whatever plays playing.
  void PlayVoice(const std::string& resourceName);
  // Pauses (true) or resumes (false) the clip; a paused clip is kept, not released.
  void PauseVoice(bool flg);
  // Stops at once and releases the clip.
  void ResetVoice();

  static void DescribeFields(engine::Fields<ElvarnVoiceManager>& f);

  engine::Ref<engine::AudioSource> elvarnAudioSource;
  // Paused by the timeline pause, not ended: the lip sync keeps the clip while this is set.
  bool isPause = false;
  engine::Ref<Ravo::elvarn::RavoLipSync> lipSync;

 protected:
  void OnFirstFrame() override;

 private:
  std::string clipPath_;  // "VOICE/<name>", reused from cue to cue
};
