#pragma once
// A post-processing volume: the look applied to the 3D image while it is active and enabled. The
// profile is an asset and may be swapped at any time; the next rendered frame uses the new one.
#include <memory>

#include "platform/object/component.h"
#include "platform/render/post_process_profile.h"

namespace engine {

template <class C>
class Fields;

class PostProcessVolume : public Component {
 public:
  std::shared_ptr<PostProcessProfile> profile;  // null: no effect

  static void DescribeFields(Fields<PostProcessVolume>& f);
};

}  // namespace engine
