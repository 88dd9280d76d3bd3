/*
 * Owns tweens, hands out slot ids for them and moves them along by clock time. Update gives each
 * unfinished top-level tween the time since it was registered; Advance turns that into progress,
 * going down into a sequence's steps with the time shifted. Killing or finishing sets a flag and
 * leaves the state in place. The sweep at the end of Update destroys it, so a callback can kill
 * its own tween while it runs.
 */
#include "platform/tween/tween_runner.h"

#include <algorithm>

#include "platform/loop/engine.h"
#include "platform/rx/guard.h"

namespace engine {

TweenRunner::~TweenRunner() = default;

// The slot table holds a raw pointer and the lists hold ownership, so the id must be erased before
// the state is destroyed. The id is copied out first because the move empties `state`.
SlotId TweenRunner::Register(std::unique_ptr<TweenState> state) {
  state->id = states_.Insert(state.get());
  state->startTime = clock_();
  SlotId id = state->id;
  (updating_ ? added_ : running_).push_back(std::move(state));
  return id;
}

Tween TweenRunner::AddValue(std::function<void()> begin, std::function<void(float)> apply, double duration) {
  auto s = std::make_unique<TweenState>();
  s->kind = TweenKind::Value;
  s->duration = std::max(0.0, duration);
  s->begin = std::move(begin);
  s->apply = std::move(apply);
  return Tween(this, Register(std::move(s)));
}

// An empty sequence with no delay finishes at its first update, so its steps should be appended
// before then.
Sequence TweenRunner::AddSequence() {
  auto s = std::make_unique<TweenState>();
  s->kind = TweenKind::Sequence;
  return Sequence(this, Register(std::move(s)));
}

// Only ownership moves: the state keeps its address, so the tween's id still finds it afterwards.
bool TweenRunner::AppendToSequence(SlotId sequence, SlotId tween) {
  TweenState* seq = Find(sequence);
  TweenState* t = Find(tween);
  if (!seq || !t || seq == t || t->nested || t->finished || seq->kind != TweenKind::Sequence) return false;
  for (auto* list : {&running_, &added_}) {
    auto it = std::find_if(list->begin(), list->end(), [t](auto& p) { return p.get() == t; });
    if (it != list->end()) {
      t->nested = true;
      seq->steps.push_back(std::move(*it));
      list->erase(it);
      return true;
    }
  }
  return false;
}

void TweenRunner::AppendStep(SlotId sequence, std::unique_ptr<TweenState> step) {
  TweenState* seq = Find(sequence);
  if (!seq || seq->kind != TweenKind::Sequence) return;
  // No start time is set here: a step's time is derived from its sequence's.
  step->nested = true;
  step->id = states_.Insert(step.get());
  seq->steps.push_back(std::move(step));
}

void TweenRunner::Finish(TweenState& s, bool runCompletion) {
  if (s.finished) return;
  // Set before the callback, so a completion that kills its own tween finds it finished and cannot
  // run twice.
  s.finished = true;
  if (runCompletion && s.onComplete) Guarded("tween completion", s.onComplete);
}

bool TweenRunner::Advance(TweenState& s, double t) {
  // A killed step counts as done too, so its sequence goes on to the next one.
  if (s.finished) return true;
  const double local = t - s.delay;
  if (local < -kTimeEpsilon) return false;
  switch (s.kind) {
    case TweenKind::Value: {
      if (!s.begun) {
        s.begun = true;
        if (s.begin) Guarded("tween start", s.begin);
      }
      const bool done = local >= s.duration - kTimeEpsilon;
      // The last call gets exactly 1, whatever the frame timing, and a zero duration never reaches
      // the division. With duration 2 and delay 0.5, t = 1.5 gives local 1 and p 0.5.
      const double p = done || s.duration <= 0 ? 1.0 : std::clamp(local / s.duration, 0.0, 1.0);
      if (s.apply) Guarded("tween", [&] { s.apply(EaseValue(s.ease, static_cast<float>(p))); });
      if (done) Finish(s, true);
      return done;
    }
    case TweenKind::Interval:
      if (local >= s.duration - kTimeEpsilon) {
        Finish(s, true);
        return true;
      }
      return false;
    case TweenKind::Callback:
      Finish(s, true);
      return true;
    case TweenKind::Sequence: {
      double offset = 0;
      for (size_t i = 0; i < s.steps.size(); ++i) {
        TweenState& step = *s.steps[i];
        const double length = step.delay + step.duration;
        if (local < offset - kTimeEpsilon) return false;
        // An unfinished step holds back all later ones. With steps of length 1 and 2, local 1.5
        // passes the first and gives the second 0.5. One long frame can run several steps.
        if (!Advance(step, local - offset)) return false;
        offset += length;
        if (s.finished) return true;  // a step's callback killed the sequence
      }
      Finish(s, true);
      return true;
    }
  }
  return true;
}

void TweenRunner::Update() {
  const double now = clock_();
  updating_ = true;
  const size_t count = running_.size();
  for (size_t i = 0; i < count; ++i) {
    TweenState& s = *running_[i];
    if (s.finished) continue;
    // `linked` tells a target that is gone from a tween that never had one.
    if (s.linked && !s.link) {
      s.finished = true;  // the target is gone: no completion
      continue;
    }
    Advance(s, now - s.startTime);
  }
  updating_ = false;
  // Drop finished tweens (and their steps' ids) without disturbing the order of the rest.
  auto forget = [this](auto& self, TweenState& s) -> void {
    states_.Erase(s.id);
    for (auto& step : s.steps) self(self, *step);
  };
  std::erase_if(running_, [&](const std::unique_ptr<TweenState>& s) {
    if (!s->finished) return false;
    // Ids go first, while the state and its steps still exist.
    forget(forget, *s);
    return true;
  });
  for (auto& s : added_) running_.push_back(std::move(s));
  added_.clear();
}

void TweenRunner::Kill(SlotId id, bool complete) {
  TweenState* s = Find(id);
  if (!s || s->finished) return;
  if (complete) {
    if (s->kind == TweenKind::Sequence) {
      for (auto& step : s->steps) {
        if (!step->finished) {
          if (step->kind == TweenKind::Value) {
            if (!step->begun && step->begin) Guarded("tween start", step->begin);
            if (step->apply) Guarded("tween", [&] { step->apply(1.0f); });
          }
          Finish(*step, true);
        }
      }
    } else if (s->kind == TweenKind::Value) {
      // `begin` must come before `apply`: in Tweens::To it stores the start value that `apply`
      // reads.
      if (!s->begun && s->begin) {
        s->begun = true;
        Guarded("tween start", s->begin);
      }
      if (s->apply) Guarded("tween", [&] { s->apply(1.0f); });
    }
    Finish(*s, true);
  } else {
    s->finished = true;
  }
  if (!updating_ && !s->nested) {
    // Removed at the next update; nothing else to do.
  }
}

void TweenRunner::KillAll() {
  for (auto& s : running_) s->finished = true;
  for (auto& s : added_) s->finished = true;
}

}  // namespace engine
