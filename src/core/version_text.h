#pragma once
// The version label: "Ver" directly followed by the installed build's version string.
#include "platform/object/component.h"

namespace Ravo::utility {

class VersionText : public engine::Component {
 protected:
  void OnFirstFrame() override;
};

}  // namespace Ravo::utility
