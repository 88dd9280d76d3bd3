/*
 * Both functions read kIdleVariations, so a variation added there reaches the random pick and the
 * full list without a change here.
 */
#include "character/timeline_names.h"

namespace Ravo::timeline {

const char* RandomIdleVariation(std::mt19937_64& random) {
  // Both bounds are inclusive: a draw of 1 to 5 becomes index 0 to 4.
  std::uniform_int_distribution<int> variation(1, static_cast<int>(kIdleVariations.size()));
  return kIdleVariations[static_cast<size_t>(variation(random) - 1)];
}

std::vector<std::string> LoadedByName() {
  std::vector<std::string> names = {kIdle, kSleep, kSleep2, kGetup, kMagic, kWhisper, kWhisper2, kLeave};
  names.insert(names.end(), kIdleVariations.begin(), kIdleVariations.end());
  return names;
}

}  // namespace Ravo::timeline
