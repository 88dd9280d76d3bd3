#pragma once
// Everything a simulated run is set up from: the phone, the room, the folders and the seed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "sim/ar/ar_sim_config.h"
#include "sim/device/device_profile.h"

namespace sim {

struct SimOptions {
  DeviceProfile device;                   // platform, model, system, version, permissions, data folder
  int screenWidth = 1080;
  int screenHeight = 1920;
  ArDeviceProfile ar;                     // AR support and camera permission as the AR service sees them
  ArSimConfig arConfig;                   // how the AR service behaves (its seed is `seed`)
  std::filesystem::path room;             // empty: content/rooms/living_room.json
  std::filesystem::path contentDir;       // empty: the built-in content folder
  bool fresh = false;                     // start from an empty data folder
  std::uint64_t seed = 1;
  bool logEnabled = true;                 // keep the app's log on even where it switches it off
  std::optional<std::uint64_t> shuffleCreationSeed;
  std::string startScene = "Title";       // empty: no scene (tests build their own)
  bool keepAudioSamples = false;          // the audio output keeps samples, for live or mixed sound
  // Photos drawn at this fraction of the screen's size (ScreenCapture::SetPhotoScale). Only the
  // monkey sets it: its invariants need the photo flow's steps, not a photo's pixels.
  float photoScale = 1.0f;
};

}  // namespace sim
