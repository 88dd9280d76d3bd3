// STUB: owned by X1; replaced when merged.
#pragma once

namespace Ravo::manager {

enum class SCENE_LIST : int { TITLE = 0, GAME = 1, MARKER = 2, ARKITREMOTE = 3 };

}  // namespace Ravo::manager
