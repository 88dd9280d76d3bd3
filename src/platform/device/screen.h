#pragma once
// The phone's screen as the app sees it: the size it renders at (changed by the resolution
// setting), the native panel size, and the display settings.
namespace engine {

struct ScreenInfo {
  int width = 1080;   // current rendering size in pixels
  int height = 1920;
  int nativeWidth = 1080;
  int nativeHeight = 1920;
  bool fullScreen = true;
  bool neverSleep = false;

  // The resolution setting: the app renders at this size from now on.
  void SetResolution(int w, int h, bool full) {
    if (w > 0) width = w;
    if (h > 0) height = h;
    fullScreen = full;
  }
  // A device (the simulator) sets the panel size before the app starts.
  void SetNativeSize(int w, int h) {
    nativeWidth = width = w;
    nativeHeight = height = h;
  }
};

}  // namespace engine
