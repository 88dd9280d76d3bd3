#pragma once
// The timelines the app loads by name (content/TIMELINE/<name>.json). Code that loads a timeline names
// it through these constants, and the content check requires every one of them: a timeline named
// anywhere else would not be checked.
#include <array>
#include <random>
#include <string>
#include <vector>

namespace Ravo::timeline {

inline constexpr const char* kIdle = "Idle";  // the idle loop; loading it enters VELKIN_MOTION_SELECT
inline constexpr const char* kSleep = "Sleep";
inline constexpr const char* kSleep2 = "Sleep2";
inline constexpr const char* kGetup = "Getup";
inline constexpr const char* kMagic = "Magic";
inline constexpr const char* kWhisper = "Whisper";
inline constexpr const char* kWhisper2 = "Whisper2";
inline constexpr const char* kLeave = "Leave";
// The idle variations, chosen uniformly with repeats.
inline constexpr std::array<const char*, 5> kIdleVariations = {"Idle1", "Idle2", "Idle3", "Idle4", "Idle5"};

// One of kIdleVariations, uniformly.
const char* RandomIdleVariation(std::mt19937_64& random);

// Every name above, in that order.
std::vector<std::string> LoadedByName();

}  // namespace Ravo::timeline
