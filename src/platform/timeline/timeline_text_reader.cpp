// Reading a timeline straight from its JSON text, for the loads made while the app plays: the
// clips are written into the asset's recycled storage and nothing is allocated once that storage
// has grown to the timeline's size. It takes only what it can read exactly as the document reader
// would: a text with any fault, a key it does not know, an escape, a non-ASCII character or a
// number argument is refused (false), and the caller reads it through the document reader, which
// gives the same asset or reports the problems with their places.
#include <cctype>
#include <charconv>
#include <cstring>

#include "platform/timeline/clip_storage.h"
#include "platform/timeline/timeline_asset.h"

namespace engine {
namespace {

constexpr double kEndTolerance = 1e-6;  // as the document reader's
constexpr int kMaxDepth = 64;

// A bit per key, to refuse a key given twice (the document would keep the last).
class Seen {
 public:
  bool Mark(int bit) {
    const unsigned mask = 1u << bit;
    if (bits_ & mask) return false;
    bits_ |= mask;
    return true;
  }
  bool Has(int bit) const { return (bits_ & (1u << bit)) != 0; }

 private:
  unsigned bits_ = 0;
};

void SetPointer(std::string& out, std::string_view list, size_t index) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
  out.assign(list);
  out.append(digits, end);
}

}  // namespace

struct TimelineAsset::TextReader {
  TimelineAsset& asset;
  std::string_view text;
  size_t at = 0;

  // ---------------------------------------------------------------- the JSON text

  void Space() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) ++at;
  }
  bool Take(char c) {
    Space();
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
  }
  bool Peek(char c) {
    Space();
    return at < text.size() && text[at] == c;
  }

  // A string without escapes or non-ASCII characters, as a view of the text.
  bool String(std::string_view& out) {
    if (!Take('"')) return false;
    const size_t start = at;
    while (at < text.size()) {
      const auto c = static_cast<unsigned char>(text[at]);
      if (c == '"') {
        out = text.substr(start, at - start);
        ++at;
        return true;
      }
      if (c < 0x20 || c == '\\' || c >= 0x80) return false;
      ++at;
    }
    return false;
  }

  bool Number(double& out) {
    Space();
    const size_t start = at;
    if (at < text.size() && text[at] == '-') ++at;
    if (at >= text.size()) return false;
    if (text[at] == '0') {
      ++at;
    } else if (text[at] >= '1' && text[at] <= '9') {
      while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    } else {
      return false;
    }
    bool integer = true;
    if (at < text.size() && text[at] == '.') {
      integer = false;
      ++at;
      const size_t digits = at;
      while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
      if (at == digits) return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
      integer = false;
      ++at;
      if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
      const size_t digits = at;
      while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
      if (at == digits) return false;
    }
    const auto [end, ec] = std::from_chars(text.data() + start, text.data() + at, out);
    if (ec != std::errc() || end != text.data() + at) return false;
    // The document holds "-0" as the integer 0.
    if (integer && out == 0) out = 0;
    return true;
  }

  bool Literal(std::string_view word) {
    Space();
    if (text.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  }

  bool Bool(bool& out) {
    if (Literal("true")) return out = true, true;
    if (Literal("false")) return out = false, true;
    return false;
  }

  // Any value, read and dropped (a "comment").
  bool Skip(int depth) {
    if (depth > kMaxDepth) return false;
    Space();
    if (at >= text.size()) return false;
    std::string_view ignored;
    double number;
    switch (text[at]) {
      case '"':
        return String(ignored);
      case 't':
        return Literal("true");
      case 'f':
        return Literal("false");
      case 'n':
        return Literal("null");
      case '[':
        ++at;
        if (Take(']')) return true;
        do {
          if (!Skip(depth + 1)) return false;
        } while (Take(','));
        return Take(']');
      case '{':
        ++at;
        if (Take('}')) return true;
        do {
          if (!String(ignored) || !Take(':') || !Skip(depth + 1)) return false;
        } while (Take(','));
        return Take('}');
      default:
        return Number(number);
    }
  }

  // Calls `member(key)` for each key of an object; it reads the value.
  template <class Member>
  bool Object(Member member) {
    if (!Take('{')) return false;
    if (Take('}')) return true;
    do {
      std::string_view key;
      if (!String(key) || !Take(':')) return false;
      if (key == "comment") {
        if (!Skip(1)) return false;
      } else if (!member(key)) {
        return false;
      }
    } while (Take(','));
    return Take('}');
  }

  template <class Item>
  bool List(Item item) {
    if (!Take('[')) return false;
    if (Take(']')) return true;
    size_t index = 0;
    do {
      if (!item(index++)) return false;
    } while (Take(','));
    return Take(']');
  }

  bool Text(std::string& out) {
    std::string_view view;
    if (!String(view)) return false;
    out.assign(view);
    return true;
  }

  // A number of seconds: never negative.
  bool Seconds(double& out) { return Number(out) && out >= 0; }

  // ---------------------------------------------------------------- the timeline

  bool Root() {
    Seen seen;
    const bool read = Object([&](std::string_view key) {
      if (key == "duration") return seen.Mark(0) && Seconds(asset.duration_) && asset.duration_ > 0;
      if (key == "wrap") return seen.Mark(1) && Wrap();
      if (key == "events") return seen.Mark(2) && List([&](size_t i) { return Event(i); });
      if (key == "activations") return seen.Mark(3) && List([&](size_t i) { return Activation(i); });
      if (key == "animations") return seen.Mark(4) && List([&](size_t i) { return Animation(i); });
      if (key == "model") return seen.Mark(5) && Text(asset.model_);
      return false;
    });
    Space();
    if (!read || at != text.size() || !seen.Has(0)) return false;
    return WithinDuration() && SortEvents();
  }

  bool Wrap() {
    std::string_view wrap;
    if (!String(wrap)) return false;
    if (wrap == "none") asset.wrap_ = WrapMode::None;
    else if (wrap == "hold") asset.wrap_ = WrapMode::Hold;
    else if (wrap == "loop") asset.wrap_ = WrapMode::Loop;
    else return false;
    return true;
  }

  bool Event(size_t index) {
    EventClip& e = AppendKept(asset.events_, asset.spareEvents_);
    SetPointer(e.pointer, "/events/", index);
    e.duration = 0;
    e.target.clear();
    Seen seen;
    bool hasArgument = false;
    const bool read = Object([&](std::string_view key) {
      if (key == "time") return seen.Mark(0) && Seconds(e.time);
      if (key == "duration") return seen.Mark(1) && Seconds(e.duration);
      if (key == "target") return seen.Mark(2) && Text(e.target);
      if (key == "component") return seen.Mark(3) && Text(e.component) && !e.component.empty();
      if (key == "operation") return seen.Mark(4) && Text(e.operation) && !e.operation.empty();
      if (key == "argument") return seen.Mark(5) && Argument(e, hasArgument);
      return false;
    });
    if (!hasArgument) e.argument.reset();
    const bool sceneRootOnly = IsSceneTarget(e.target) && (e.target.size() == 1 || e.target[1] == '/');
    return read && seen.Has(0) && seen.Has(3) && seen.Has(4) && !sceneRootOnly;
  }

  // Texts and booleans; null is no argument. A number is left to the document reader, which
  // writes it back as text in its own way.
  bool Argument(EventClip& e, bool& has) {
    Space();
    if (Literal("null")) return true;
    bool flag;
    if (Bool(flag)) {
      e.argument.emplace(flag ? "true" : "false");
      return has = true;
    }
    std::string_view view;
    if (!String(view)) return false;
    if (e.argument) e.argument->assign(view);
    else e.argument.emplace(view);
    return has = true;
  }

  bool Activation(size_t index) {
    std::string_view target;
    double start = 0, end = 0;
    Seen seen;
    const bool read = Object([&](std::string_view key) {
      if (key == "target") return seen.Mark(0) && String(target);
      if (key == "start") return seen.Mark(1) && Seconds(start);
      if (key == "end") return seen.Mark(2) && Seconds(end);
      return false;
    });
    if (!read || !seen.Has(0) || !seen.Has(1) || !seen.Has(2) || IsSceneTarget(target) || end < start) return false;
    ActivationTrack* track = nullptr;
    for (ActivationTrack& t : asset.activations_)
      if (t.target == target) track = &t;
    if (!track) {
      track = &AppendKept(asset.activations_, asset.spareActivations_);
      track->target.assign(target);
      track->clips.clear();
    }
    ActivationClip& clip = track->clips.emplace_back();
    clip.start = start;
    clip.end = end;
    SetPointer(clip.pointer, "/activations/", index);
    return true;
  }

  bool Animation(size_t index) {
    AnimationTrackClip& a = AppendKept(asset.animations_, asset.spareAnimations_);
    SetPointer(a.pointer, "/animations/", index);
    a.start = 0;
    a.duration.reset();
    a.speed = 1;
    a.loop = false;
    a.blendIn = 0;
    a.blendOut = 0;
    a.target.clear();
    Seen seen;
    const bool read = Object([&](std::string_view key) {
      if (key == "clip") return seen.Mark(0) && Text(a.clip) && !a.clip.empty();
      if (key == "start") return seen.Mark(1) && Seconds(a.start);
      if (key == "duration") {
        double d;
        if (!seen.Mark(2) || !Seconds(d)) return false;
        a.duration = d;
        return true;
      }
      if (key == "speed") return seen.Mark(3) && Seconds(a.speed) && a.speed > 0;
      if (key == "loop") return seen.Mark(4) && Bool(a.loop);
      if (key == "blendIn") return seen.Mark(5) && Seconds(a.blendIn);
      if (key == "blendOut") return seen.Mark(6) && Seconds(a.blendOut);
      if (key == "target") return seen.Mark(7) && Text(a.target) && !IsSceneTarget(a.target);
      return false;
    });
    if (!read || !seen.Has(0)) return false;
    return !a.duration || a.blendIn + a.blendOut <= *a.duration + kEndTolerance;
  }

  // What needs the timeline's duration, which may come after the clips in the text.
  bool WithinDuration() const {
    const double last = asset.duration_ + kEndTolerance;
    for (const EventClip& e : asset.events_)
      if (e.time > last || e.time + e.duration > last) return false;
    for (const ActivationTrack& t : asset.activations_)
      for (const ActivationClip& c : t.clips)
        if (c.end > last) return false;
    for (const AnimationTrackClip& a : asset.animations_)
      if (a.start > last || (a.duration && a.start + *a.duration > last)) return false;
    return true;
  }

  // By time, ties in file order (an insertion sort: stable, and in place).
  bool SortEvents() {
    auto& events = asset.events_;
    for (size_t i = 1; i < events.size(); ++i) {
      for (size_t j = i; j > 0 && events[j].time < events[j - 1].time; --j) std::swap(events[j], events[j - 1]);
    }
    return true;
  }
};

bool TimelineAsset::ReadText(std::string_view text) {
  TextReader reader{*this, text};
  return reader.Root();
}

}  // namespace engine
