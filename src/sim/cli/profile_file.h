#pragma once
// A device profile file (JSON): the phone a run simulates. Every key is optional:
//   { "platform": "android" | "ios" | "editor", "screen": [1080, 1920], "model": "...", "system": "...",
//     "graphicsApi": "...", "appVersion": "1.0.0",
//     "camera": "granted" | "refused" | "grants-when-asked" | "refuses-when-asked" | "dismisses-when-asked",
//     "photos": (as camera), "storage": (as camera, Android's write permission),
//     "ar": "supported" | "fatal" | "package-missing" | "unsupported-config" }
// See docs/simulator.md.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/host/sim_options.h"

namespace sim {

// Applies the file's keys over `options`; every problem names the file, the key and the line.
bool ApplyProfileFile(const std::string& path, SimOptions& options, std::vector<std::string>& errors);
// The same values as words, for the command line ("refused", "ios", ...); false with a message.
bool ParseConsent(const std::string& word, Consent& out, std::string& error);
bool ParsePlatform(const std::string& word, engine::RuntimePlatform& out, std::string& error);
bool ParseArSupport(const std::string& word, ArAvailability& out, std::string& error);
bool ParseScreen(const std::string& word, int& width, int& height, std::string& error);
// "writable", or "full": every save to the gallery fails, as on a phone whose storage is full.
bool ParseGallery(const std::string& word, bool& writable, std::string& error);
// A seed: a whole number from 0 to 2^64 - 1, in decimal digits only.
bool ParseSeed(const std::string& word, std::uint64_t& out, std::string& error);
// Keeps the AR service's view of the camera permission in step with the device's.
void SyncArWithDevice(SimOptions& options);

}  // namespace sim
