#pragma once
// Swaps the post-processing volume's profile: the default look in the room and before the
// character is summoned, the inside look while the user stands inside the other world. Once the
// world is placed the inside flag is applied every frame; during the plane search the profile is
// left as it was.
#include <memory>

#include "platform/content/fields.h"
#include "platform/object/component.h"
#include "platform/render/post_process_profile.h"

namespace engine {
class PostProcessVolume;
}

namespace Ravo::manager {

class PostProcessManager : public engine::Component {
 public:
  static void DescribeFields(engine::Fields<PostProcessManager>& f);

  std::shared_ptr<engine::PostProcessProfile> defaultProfile;
  std::shared_ptr<engine::PostProcessProfile> insideProfile;

 protected:
  void OnFirstFrame() override;

 private:
  void ApplyInsideFlag();

  engine::Ref<engine::PostProcessVolume> volume;
};

}  // namespace Ravo::manager
