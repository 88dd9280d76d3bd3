// STUB: owned by X1; replaced when merged.
#pragma once

namespace Ravo::manager {

enum class SE : int { SE_OK = 0, SE_CANCEL = 1, CAMERA = 2 };
enum class SOUND : int { SOUND_TITLE = 0 };

}  // namespace Ravo::manager
