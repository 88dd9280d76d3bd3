/*
 * Turns linear progress into eased progress with one closed formula per curve; no state is kept,
 * so the result depends on the two arguments alone.
 */
#include "platform/tween/ease.h"

#include <cmath>
#include <numbers>

namespace engine {

float EaseValue(Ease ease, float t) {
  // Input outside (0, 1) ends here, which also makes both ends exact: the InExpo formula would
  // give 2^-10, about 0.001, at 0, and OutExpo about 0.999 at 1.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr float pi = std::numbers::pi_v<float>;
  constexpr float back = 1.70158f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * pi / 2);
    case Ease::OutSine: return std::sin(t * pi / 2);
    case Ease::InOutSine: return -(std::cos(pi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // The halves mirror each other around 0.5: t = 0.25 gives 2 * 0.0625 = 0.125, and t = 0.75
    // gives 1 - 0.5 * 0.5 / 2 = 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InBack: return (back + 1) * t * t * t - back * t * t;
    case Ease::OutBack: return 1 + (back + 1) * std::pow(t - 1, 3.0f) + back * std::pow(t - 1, 2.0f);
    case Ease::InOutBack: {
      constexpr float c = back * 1.525f;
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
    }
  }
  // Reached only by a value outside the enumerators, which then plays as linear.
  return t;
}

}  // namespace engine
