/*
 * Sets the volume's profile from two sources: a check on every update that follows BgManager's
 * inside flag, and a watch on state changes that goes back to the default profile. OnFirstFrame
 * looks up the volume and sets up both.
 */
#include "world/post_process_manager.h"

#include "core/sorvia_state_manager.h"
#include "platform/loop/streams.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/render_asset_codecs.h"
#include "world/bg_manager.h"

namespace Ravo::manager {

void PostProcessManager::DescribeFields(engine::Fields<PostProcessManager>& f) {
  f.Add("defaultProfile", &PostProcessManager::defaultProfile)
      .Add("insideProfile", &PostProcessManager::insideProfile);
}

void PostProcessManager::OnFirstFrame() {
  volume = engine::Ref<engine::PostProcessVolume>(GetObject().GetComponent<engine::PostProcessVolume>());
  // Subscribed before the state watch, so on the frame the state becomes VELKIN_MOTION_SELECT the
  // watch's reset wins and the next frame applies the inside flag again.
  Own(engine::EveryUpdate().Subscribe([this](long long) { ApplyInsideFlag(); }));
  if (volume) volume->profile = defaultProfile;
  if (SorviaStateManager* states = SorviaStateManager::Slot()) {
    Own(states->OnChangeSorviaStateObservable.Subscribe([this](SORVIA_STATE state) {
      if (state == SORVIA_STATE::VELKIN_MOTION_SELECT && volume) volume->profile = defaultProfile;
    }));
  }
}

void PostProcessManager::ApplyInsideFlag() {
  SorviaStateManager* states = SorviaStateManager::Slot();
  // Relies on the declaration order of SORVIA_STATE: PLANE_SEARCH and the values before it leave
  // the profile alone. Returning here also comes before the two Require calls, so the volume and
  // BgManager are demanded only in later states.
  if (!states || states->SorviaState <= SORVIA_STATE::PLANE_SEARCH) return;
  engine::PostProcessVolume& v = Require(volume, "volume");
  const BgManager& bg = Require(engine::Ref<BgManager>(BgManager::Slot()), "BgManager");
  v.profile = bg.GetPlayerInsideFlg() ? insideProfile : defaultProfile;
}

}  // namespace Ravo::manager
