#pragma once
// Where rendered frames of the phone's screen go: PNG files, a video, a window. After every frame
// the front end asks its sinks whether they want it; the frame is rendered once, only when one
// does, and handed to each that asked. A sink never sees anything but the phone's screen.
#include "platform/render/texture.h"

namespace engine {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // Whether the frame just stepped should be rendered for this sink.
  virtual bool WantsFrame(long long frame, double seconds) = 0;
  // The phone's screen after that frame: RGBA8, rows top to bottom.
  virtual void TakeFrame(const Texture& screen, long long frame, double seconds) = 0;
};

}  // namespace engine
