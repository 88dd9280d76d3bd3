#pragma once
// A full-screen blur of the 3D image, on a camera; on while the component is enabled.
#include "platform/object/component.h"

namespace engine {

template <class C>
class Fields;

class BlurEffect : public Component {
 public:
  float strength = 1;  // 0 none .. 1 full

  static void DescribeFields(Fields<BlurEffect>& f);
};

}  // namespace engine
