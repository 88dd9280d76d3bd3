/*
 * Tween and sequence handles hold a runner and an id, and reach the tween's state through the
 * runner on each call, so a call on a handle whose state is gone changes nothing and chaining
 * still works. The typing tween maps progress to a number of visible code points and cuts the rich
 * text there. Counting and cutting share the same tag and code point scanners, which keeps their
 * numbers in step.
 */
#include "platform/tween/tween.h"

#include "platform/loop/engine.h"

namespace engine {

TweenState* Tween::State() const { return runner_ ? runner_->Find(id_) : nullptr; }

Tween& Tween::SetEase(Ease ease) {
  if (auto* s = State()) s->ease = ease;
  return *this;
}
Tween& Tween::SetDelay(double seconds) {
  if (auto* s = State()) s->delay = seconds;
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> action) {
  if (auto* s = State()) s->onComplete = std::move(action);
  return *this;
}
Tween& Tween::SetLink(ObjectHandle object) {
  if (auto* s = State()) {
    s->link = object;
    s->linked = true;
  }
  return *this;
}
void Tween::Kill(bool complete) {
  if (runner_) runner_->Kill(id_, complete);
}
bool Tween::IsActive() const {
  auto* s = State();
  // A finished tween's state can still be found, so finding it is not enough.
  return s && !s->finished;
}

Sequence& Sequence::Append(Tween tween) {
  // Only the id is passed on, so the tween must belong to the same runner as this sequence.
  if (runner_) runner_->AppendToSequence(id_, tween.Id());
  return *this;
}
Sequence& Sequence::AppendInterval(double seconds) {
  auto step = std::make_unique<TweenState>();
  step->kind = TweenKind::Interval;
  step->duration = seconds;
  if (runner_) runner_->AppendStep(id_, std::move(step));
  return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  auto step = std::make_unique<TweenState>();
  step->kind = TweenKind::Callback;
  step->onComplete = std::move(callback);
  if (runner_) runner_->AppendStep(id_, std::move(step));
  return *this;
}
double Sequence::Duration() const {
  double d = 0;
  if (auto* s = State())
    for (auto& step : s->steps) d += step->delay + step->duration;
  return d;
}

namespace Tweens {

TweenRunner& Runner() { return Engine::Current()->Tweens(); }

Tween Float(std::function<float()> getter, std::function<void(float)> setter, float endValue, double duration) {
  return To<float>(std::move(getter), [setter = std::move(setter)](const float& v) { setter(v); }, endValue,
                   duration);
}

Tween Text(std::function<void(const std::string&)> setter, const std::string& text, double duration) {
  struct Typing {
    std::string text;
    int total = 0;
    // No real count equals -1, so the first update writes even when it shows 0 characters.
    int shown = -1;
  };
  // Shared because std::function may copy the setter; the copies must agree on what was last
  // shown.
  auto typing = std::make_shared<Typing>();
  typing->text = text;
  typing->total = CountVisibleCodePoints(text);
  return Runner()
      .AddValue([] {},
                [typing, setter](float p) {
                  // The small addition keeps float rounding from losing a character: 2.99999
                  // becomes 3, not 2.
                  const int n = static_cast<int>(p * typing->total + 1e-4f);
                  if (n == typing->shown) return;
                  typing->shown = n;
                  // The full text goes out untouched at the end, as truncating would drop trailing
                  // opening tags and close unclosed ones.
                  setter(n >= typing->total ? typing->text : TruncateRichText(typing->text, n));
                },
                duration)
      .SetEase(Ease::Linear);
}

Sequence NewSequence() { return Runner().AddSequence(); }

}  // namespace Tweens

namespace {

// A tag is "<...>" with no nested '<'. Returns the tag's end (one past '>') or npos.
size_t TagEnd(const std::string& s, size_t at) {
  // A '<' that starts no tag counts as visible text: in "<<b>" the first is a character and the
  // second opens the tag.
  if (s[at] != '<') return std::string::npos;
  for (size_t i = at + 1; i < s.size(); ++i) {
    if (s[i] == '>') return i + 1;
    if (s[i] == '<') return std::string::npos;
  }
  return std::string::npos;
}

// One past the code point at i; a malformed byte counts as one code point of its own.
size_t NextCodePoint(const std::string& s, size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  // A cut or broken sequence advances by one byte, so the scan never skips a valid character after
  // it.
  for (size_t k = 1; k < len; ++k)
    if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return i + 1;
  return i + len;
}

std::string TagName(const std::string& tag) {
  size_t start = tag[1] == '/' ? 2 : 1;
  // Stops at an attribute or the closing '>', so "<color=red>" gives "color".
  size_t end = tag.find_first_of("=> ", start);
  return tag.substr(start, end - start);
}

}  // namespace

int CountVisibleCodePoints(const std::string& richText) {
  int count = 0;
  size_t i = 0;
  while (i < richText.size()) {
    size_t end = TagEnd(richText, i);
    if (end != std::string::npos) {
      i = end;
      continue;
    }
    i = NextCodePoint(richText, i);
    ++count;
  }
  return count;
}

// With "<b>Hi</b>!", a count of 1 gives "<b>H</b>", closed by the last loop, while 2 also takes
// the text's own "</b>" before stopping at "!".
std::string TruncateRichText(const std::string& richText, int visibleCount) {
  std::string out;
  std::vector<std::string> open;
  int shown = 0;
  size_t i = 0;
  while (i < richText.size()) {
    size_t end = TagEnd(richText, i);
    if (end != std::string::npos) {
      std::string tag = richText.substr(i, end - i);
      if (shown >= visibleCount && tag[1] != '/') break;  // an opening tag with nothing after it
      if (tag[1] == '/') {
        // Closes the innermost open tag whatever its name; a stray closing tag is copied but pops
        // nothing.
        if (!open.empty()) open.pop_back();
      } else {
        open.push_back(TagName(tag));
      }
      out += tag;
      i = end;
      continue;
    }
    if (shown >= visibleCount) break;
    size_t next = NextCodePoint(richText, i);
    out.append(richText, i, next - i);
    i = next;
    ++shown;
  }
  // Innermost first, so open b then i end as "</i></b>".
  for (auto t = open.rbegin(); t != open.rend(); ++t) out += "</" + *t + ">";
  return out;
}

}  // namespace engine
