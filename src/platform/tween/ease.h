#pragma once
// Easing curves. Where a caller names none, kDefaultEase applies.
namespace engine {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
};

constexpr Ease kDefaultEase = Ease::OutQuad;

// t in [0, 1] -> eased progress (0 at 0, 1 at 1; Back overshoots in between).
float EaseValue(Ease ease, float t);

}  // namespace engine
