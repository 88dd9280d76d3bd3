/*
 * Collects input events into a queue of commands and hands them over a frame at a time. Handle
 * queues touches and key actions at once, but only notes held keys, wheel notches and changes of
 * view. TakeFrame turns those into at most one camera command and one pinch step, then empties the
 * queue. Call it once for each simulated frame, since walking, turning and the wheel's rest are
 * counted in calls, not in time.
 */
#include "sim/preview/input_mapper.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;
// Mouse and arrow turning stop short of straight up or down, where the forward vector would lose
// its heading.
constexpr float kMaxPitch = 85.0f;
constexpr float kMinPinch = 10.0f;

}  // namespace

InputMapper::InputMapper(glm::vec3 position, glm::vec3 forward, std::vector<int> pictures)
    : position_(position), pictures_(std::move(pictures)) {
  const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
  // A forward vector of almost no length has no direction, so yaw and pitch stay 0, looking along
  // -z.
  if (length > 1e-6f) {
    forward /= length;
    // Rounding can push a unit component just past 1, for which asin gives NaN.
    pitch_ = std::asin(std::clamp(forward.y, -1.0f, 1.0f)) / kDegrees;
    // The inverse of Forward(): a forward of (1, 0, 0) gives yaw 90, and sin(90) leads back to x =
    // 1.
    yaw_ = std::atan2(forward.x, -forward.z) / kDegrees;
  }
}

glm::vec3 InputMapper::Forward() const {
  const float y = yaw_ * kDegrees, p = pitch_ * kDegrees;
  return {std::sin(y) * std::cos(p), std::sin(p), -std::cos(y) * std::cos(p)};
}

void InputMapper::Finger(CommandKind kind, int finger, glm::vec2 point) {
  if (kind == CommandKind::Move) {
    // Several moves of one finger in a frame: the phone reports where it ended.
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
      // The backward search passes over other fingers and other kinds of command to reach this
      // finger's latest touch. Only a Move is overwritten; after a Down or an Up a new Move is
      // queued, so the press keeps its own point.
      if (it->finger != finger || (it->kind != CommandKind::Down && it->kind != CommandKind::Move &&
                                   it->kind != CommandKind::Up))
        continue;
      if (it->kind == CommandKind::Move) {
        it->point = point;
        return;
      }
      break;
    }
  }
  Command c;
  c.kind = kind;
  c.finger = finger;
  c.point = point;
  pending_.push_back(c);
}

void InputMapper::Simple(CommandKind kind, int index) {
  Command c;
  c.kind = kind;
  c.index = index;
  pending_.push_back(c);
}

void InputMapper::StartPinch(Pinch how, glm::vec2 centre) {
  pinch_ = how;
  pinchCentre_ = pinchPress_ = centre;
  pinchDistance_ = kPinchStart;
  wheelDelta_ = 0;
  // Makes the next TakeFrame hold back the wheel's first step, so Down and Move fall in different
  // frames.
  pinchStarted_ = true;
  Finger(CommandKind::Down, 0, centre - glm::vec2(pinchDistance_ / 2, 0));
  Finger(CommandKind::Down, 1, centre + glm::vec2(pinchDistance_ / 2, 0));
}

void InputMapper::SetPinch(float distance) {
  // The floor keeps the two fingers from meeting or changing sides.
  pinchDistance_ = std::max(kMinPinch, distance);
  Finger(CommandKind::Move, 0, pinchCentre_ - glm::vec2(pinchDistance_ / 2, 0));
  Finger(CommandKind::Move, 1, pinchCentre_ + glm::vec2(pinchDistance_ / 2, 0));
}

void InputMapper::EndPinch() {
  if (pinch_ == Pinch::None) return;
  // Notches not yet given are applied before the fingers lift; otherwise letting go of Ctrl right
  // after a turn of the wheel would lose them.
  if (pinch_ == Pinch::Wheel && wheelDelta_ != 0) SetPinch(pinchDistance_ + wheelDelta_ * kPinchPerNotch);
  pinch_ = Pinch::None;
  wheelDelta_ = 0;
  Finger(CommandKind::Up, 0);
  Finger(CommandKind::Up, 1);
}

PreviewControls InputMapper::WindowControls(const PreviewEvent& e) {
  PreviewControls controls;
  if (e.kind != PreviewEvent::KeyDown) return controls;
  controls.togglePause = e.key == PreviewKey::Space;
  controls.stepFrames = e.key == PreviewKey::Period ? 1 : 0;
  controls.toggleHelp = e.key == PreviewKey::F1;
  return controls;
}

PreviewControls InputMapper::Handle(const PreviewEvent& e) {
  PreviewControls controls = WindowControls(e);
  switch (e.kind) {
    case PreviewEvent::MouseDown:
      if (e.button == 3) {
        looking_ = true;
      } else if (e.button == 1 && e.onScreen && !finger0_ && pinch_ == Pinch::None) {
        if (e.shift) {
          // Finger 2 alternates between Down and Up on successive clicks, whatever the mouse
          // button does in between.
          Finger(heldFinger_ ? CommandKind::Up : CommandKind::Down, 2, e.point);
          heldFinger_ = !heldFinger_;
        } else if (e.ctrl) {
          StartPinch(Pinch::Drag, e.point);
        } else {
          finger0_ = true;
          Finger(CommandKind::Down, 0, e.point);
        }
      }
      break;
    case PreviewEvent::MouseMove:
      if (looking_) {
        yaw_ += e.motion.x * kLookDegreesPerPixel;
        // Window motion counts down as positive, hence the minus: a drag of 20 pixels down lowers
        // the pitch by 5 degrees.
        pitch_ = std::clamp(pitch_ - e.motion.y * kLookDegreesPerPixel, -kMaxPitch, kMaxPitch);
        poseChanged_ = true;
      }
      // Not limited to the phone's screen, so a drag that leaves it goes on reporting points.
      if (finger0_) Finger(CommandKind::Move, 0, e.point);
      // Right and up both widen the pinch: 50 right and 30 up give 300 + 50 + 30 = 380 pixels,
      // while 400 left gives -100, which SetPinch raises to 10.
      if (pinch_ == Pinch::Drag)
        SetPinch(kPinchStart + (e.point.x - pinchPress_.x) + (e.point.y - pinchPress_.y));
      break;
    case PreviewEvent::MouseUp:
      if (e.button == 3) looking_ = false;
      if (e.button != 1) break;
      if (finger0_) {
        finger0_ = false;
        Finger(CommandKind::Up, 0);
      }
      if (pinch_ == Pinch::Drag) EndPinch();
      break;
    case PreviewEvent::Wheel:
      // A wheel pinch uses finger 0 itself, so it cannot begin while the mouse holds that finger
      // or drags a pinch.
      if (!e.ctrl || e.wheel == 0 || finger0_ || pinch_ == Pinch::Drag) break;
      if (pinch_ == Pinch::None) {
        if (!e.onScreen) break;
        StartPinch(Pinch::Wheel, e.point);
      }
      wheelDelta_ += e.wheel;
      // Each notch restarts the countdown to the pinch's end.
      wheelRest_ = kWheelRestFrames;
      break;
    case PreviewEvent::KeyDown:
      switch (e.key) {
        case PreviewKey::Escape:
        case PreviewKey::Backspace:
          Simple(CommandKind::Back);
          break;
        case PreviewKey::P:
          appPaused_ = !appPaused_;
          Simple(appPaused_ ? CommandKind::Pause : CommandKind::Resume);
          break;
        case PreviewKey::T:
          trackingLost_ = !trackingLost_;
          Simple(trackingLost_ ? CommandKind::TrackingLost : CommandKind::TrackingRegained);
          break;
        case PreviewKey::F:
          Simple(CommandKind::Frame);
          controls.saveFrame = true;
          break;
        case PreviewKey::Space:
        case PreviewKey::Period:
        case PreviewKey::F1:
          break;  // the window's own (WindowControls)
        default:
          if (e.key >= PreviewKey::Digit1 && e.key <= PreviewKey::Digit9) {
            // Relies on the digit keys being consecutive in the enum: Digit3 gives n = 2, the
            // third picture. Digits beyond the list do nothing.
            const size_t n = static_cast<size_t>(e.key) - static_cast<size_t>(PreviewKey::Digit1);
            if (n >= pictures_.size()) break;
            const int index = pictures_[n];
            // The insert succeeds only for a picture not already stopped, so the set works as a
            // toggle: the first press stops the picture, the second erases it and tracks it again.
            const bool stopped = stoppedPictures_.insert(index).second;
            if (!stopped) stoppedPictures_.erase(index);
            Simple(stopped ? CommandKind::PictureStopped : CommandKind::PictureTracked, index);
          } else {
            // A set, so a repeated KeyDown of a held key changes nothing.
            held_.insert(e.key);
          }
      }
      break;
    case PreviewEvent::KeyUp:
      held_.erase(e.key);
      if (e.key == PreviewKey::Ctrl && pinch_ == Pinch::Wheel) EndPinch();
      break;
    case PreviewEvent::FocusLost:
      // Keys released while another window has the focus may send no KeyUp here, and would leave
      // the phone walking.
      held_.clear();
      looking_ = false;
      break;
  }
  return controls;
}

std::vector<Command> InputMapper::TakeFrame() {
  // Opposite keys cancel: W with S gives 1 - 1 = 0.
  auto heldKey = [this](PreviewKey k) { return held_.count(k) > 0 ? 1.0f : 0.0f; };
  const float ahead = heldKey(PreviewKey::W) - heldKey(PreviewKey::S);
  const float aside = heldKey(PreviewKey::D) - heldKey(PreviewKey::A);
  const float rise = heldKey(PreviewKey::E) - heldKey(PreviewKey::Q);
  const float turn = heldKey(PreviewKey::Right) - heldKey(PreviewKey::Left);
  const float tilt = heldKey(PreviewKey::Up) - heldKey(PreviewKey::Down);
  if (ahead != 0 || aside != 0 || rise != 0) {
    const float y = yaw_ * kDegrees;
    // Built from yaw alone, so walking stays level even when looking at the floor. At yaw 90,
    // front is (1, 0, 0) and right is (0, 0, 1).
    const glm::vec3 front(std::sin(y), 0, -std::cos(y));
    const glm::vec3 right(std::cos(y), 0, std::sin(y));
    position_ += (front * ahead + right * aside + glm::vec3(0, rise, 0)) * kWalkMetresPerFrame;
    poseChanged_ = true;
  }
  if (turn != 0 || tilt != 0) {
    yaw_ += turn * kLookDegreesPerFrame;
    pitch_ = std::clamp(pitch_ + tilt * kLookDegreesPerFrame, -kMaxPitch, kMaxPitch);
    poseChanged_ = true;
  }
  if (poseChanged_) {
    // Several pose changes since the last frame become one command, queued after the touches
    // already waiting. The look target is a point one metre ahead.
    Command c;
    c.kind = CommandKind::Camera;
    c.position = position_;
    c.look = position_ + Forward();
    pending_.push_back(c);
    poseChanged_ = false;
  }
  // The wheel's pinch moves from the frame after its fingers went down, so the first notch counts.
  if (pinch_ == Pinch::Wheel && !pinchStarted_) {
    if (wheelDelta_ != 0) {
      // All the notches gathered since the last frame make a single move: two notches up widen the
      // pinch by 80 pixels.
      SetPinch(pinchDistance_ + wheelDelta_ * kPinchPerNotch);
      wheelDelta_ = 0;
    } else if (--wheelRest_ <= 0) {
      // Reached on the eighth frame in a row without a notch; the Up commands still go out with
      // this frame.
      EndPinch();
    }
  }
  pinchStarted_ = false;
  std::vector<Command> out;
  // The swap also leaves the queue empty, so no command is given twice.
  out.swap(pending_);
  return out;
}

}  // namespace sim
