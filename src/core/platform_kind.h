// STUB: owned by X1; replaced when merged.
#pragma once

namespace Ravo::manager {

enum class PLATFORM : int { NONE = 0, IOS = 1, ANDROID = 2, EDITOR = 3 };

}  // namespace Ravo::manager
