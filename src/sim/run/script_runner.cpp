/*
 * Plays a script against the host, command by command. Run hands each command to Execute, which
 * gives input through InputCommands and advances time through Step, the one place where a frame is
 * made and the stop checks are asked. State conditions are read from the collector's last
 * snapshot, while passing events are caught by Watch, a sink on the trace, and kept as flags. A
 * stop in the middle of a command travels as an exception from Step up to Run or StepOnce.
 */
#include "sim/run/script_runner.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/device/device.h"
#include "platform/loop/engine.h"
#include "platform/storage/key_value_store.h"
#include "sim/ar/ar_room_simulation.h"
#include "sim/host/app_host.h"
#include "sim/run/trace_collector.h"
#include "sim/trace/trace.h"

namespace sim {

namespace {

// These happen at a moment and cannot be read from a snapshot later, so they need a flag set by
// Watch. The list must agree with the cases of Holds that use `happened`: an Expect of a kind left
// out here would get no watch and see false.
bool IsEventCondition(ConditionKind k) {
  return k == ConditionKind::Sound || k == ConditionKind::Log || k == ConditionKind::Photo ||
         k == ConditionKind::Url || k == ConditionKind::Ar;
}

// A sound must match by its whole name, while log and AR texts match on any part.
bool Matches(const Condition& c, const TraceEvent& e) {
  switch (c.kind) {
    case ConditionKind::Sound:
      return e.kind == "sound" && e.text == c.text;
    case ConditionKind::Log:
      return e.kind == "log" && e.text.find(c.text) != std::string::npos;
    case ConditionKind::Ar:
      return e.kind == "ar" && e.text.find(c.text) != std::string::npos;
    case ConditionKind::Photo:
      return e.kind == "photo";
    case ConditionKind::Url:
      if (e.kind != "device" || e.text != "app.open_url") return false;
      // The address is looked for in the "args" field and only its beginning must match, so a
      // condition can leave off the rest, such as a query.
      for (auto& [k, v] : e.fields)
        if (k == "args" && v.starts_with(c.text)) return true;
      return false;
    default:
      return false;
  }
}

// Before a failure's message: where a command of an included script is written.
std::string Where(const Command& c) { return c.writtenAt.empty() ? "" : c.writtenAt + ": "; }

}  // namespace

ScriptRunner::ScriptRunner(AppHost& host, Trace& trace, TraceCollector& collector)
    : host_(host), trace_(trace), collector_(collector), inputs_(host, trace) {
  // The sink holds `this`, so the destructor has to remove it, and the trace must outlive the
  // runner.
  sink_ = trace_.AddSink([this](const TraceEvent& e) { Watch(e); });
}

ScriptRunner::~ScriptRunner() { trace_.RemoveSink(sink_); }

// Two memories of events: an entry of ever_ covers the time since Run began, while waitHappened_
// covers only the wait in progress. Once set, a flag stays set until it is reset for a new run or
// a new wait.
void ScriptRunner::Watch(const TraceEvent& e) {
  for (EverWatch& w : ever_)
    if (!w.happened && Matches(*w.condition, e)) w.happened = true;
  if (waitingFor_ && !waitHappened_ && Matches(*waitingFor_, e)) waitHappened_ = true;
}

namespace {
// Thrown from a frame to end the run there; caught in Run, never outside this file.
struct StopRequested {
  ScriptRunner::Stop stop;
};
}  // namespace

// The order counts: the collector must take its snapshot before anyone looks at the frame, and the
// afterFrame_ callback still gets a frame that the stop check then ends. The stop check comes
// before a requested end, so a failure in that same frame is reported as one.
void ScriptRunner::Step() {
  host_.Step();
  collector_.AfterFrame();
  if (afterFrame_) afterFrame_();
  if (stopCheck_)
    if (std::optional<Stop> stop = stopCheck_()) throw StopRequested{std::move(*stop)};
  if (endRequested_) {
    // Cleared before the throw, so the request does not end a later step as well.
    endRequested_ = false;
    throw StopRequested{Stop{"ended", false, true}};
  }
}

// For stepping outside Run: turns the exception into a return value.
std::optional<ScriptRunner::Stop> ScriptRunner::StepOnce() {
  try {
    Step();
  } catch (const StopRequested& stop) {
    return stop.stop;
  }
  return std::nullopt;
}

void ScriptRunner::StepFrames(int n) {
  for (int i = 0; i < n; ++i) Step();
}

int ScriptRunner::FramesFor(const Duration& d) const {
  // A negative frame count means the duration was given in seconds. At 60 frames a second 0.5 s
  // becomes 30 frames; a time shorter than half a frame rounds to 0.
  if (d.frames >= 0) return d.frames;
  return static_cast<int>(std::lround(d.seconds * host_.Engine().GetTime().TargetFrameRate()));
}

// Tells whether the condition is met in the last snapshot and puts what was found into `seen` for
// the failure message. `happened` counts only for the event kinds, where the caller decides from
// which moment events are included.
bool ScriptRunner::Holds(const Condition& c, bool happened, std::string& seen) {
  const AppSnapshot& s = collector_.Last();
  bool holds = false;
  switch (c.kind) {
    case ConditionKind::Scene:
      holds = s.scene == c.text;
      seen = fmt::format("scene {}", s.scene);
      break;
    case ConditionKind::State:
      holds = s.state && *s.state == c.text;
      seen = s.state ? fmt::format("state {}", *s.state) : "no state machine";
      break;
    case ConditionKind::Hint:
      holds = s.hint && (*s.hint == c.text || s.hintText == c.text);
      seen = s.hint ? fmt::format("hint {} \"{}\"", *s.hint, s.hintText) : "no hint shown";
      break;
    case ConditionKind::Popup:
    case ConditionKind::AnyPopup: {
      // AnyPopup is met by any open popup, Popup only by one with exactly this text.
      holds = c.kind == ConditionKind::AnyPopup ? !s.popups.empty()
                                                : std::find(s.popups.begin(), s.popups.end(), c.text) != s.popups.end();
      std::string list;
      for (auto& p : s.popups) list += (list.empty() ? "" : ", ") + fmt::format("\"{}\"", p);
      seen = s.popups.empty() ? "no popup open" : "popups open: " + list;
      break;
    }
    case ConditionKind::Sound:
      holds = happened;
      seen = fmt::format("no sound {} started", c.text);
      break;
    case ConditionKind::Timeline:
      holds = s.timeline && *s.timeline == c.text;
      seen = s.timeline ? fmt::format("timeline {}", *s.timeline) : "no timeline";
      break;
    case ConditionKind::Log:
      holds = happened;
      seen = "no such log line (is the log on?)";
      break;
    case ConditionKind::Store: {
      engine::KeyValueStore& store = host_.Store();
      const bool has = store.HasKey(c.text);
      if (!has) {
        seen = fmt::format("no key {}", c.text);
      } else if (c.number) {
        const std::int32_t i = store.GetInt(c.text, INT32_MIN);
        const float f = store.GetFloat(c.text, NAN);
        // INT32_MIN is the default passed to GetInt, so getting it back is taken as no integer and
        // the float is used. If that is its NaN default too, the comparison below is false and the
        // condition does not hold.
        const double v = i != INT32_MIN ? i : f;
        holds = std::abs(v - *c.number) < 1e-6;
        seen = fmt::format("{} = {}", c.text, v);
      } else {
        holds = true;
      }
      break;
    }
    case ConditionKind::Active: {
      engine::Object* o = host_.Engine().FindByPath(c.text).Get();
      holds = o != nullptr;
      seen = holds ? "active" : fmt::format("no active object at {}", c.text);
      break;
    }
    case ConditionKind::Scale: {
      engine::Object* o = host_.Engine().FindByPath(c.text).Get();
      if (!o) {
        seen = fmt::format("no active object at {}", c.text);
        break;
      }
      const float x = o->GetTransform().LocalScale().x;
      // Only the x axis is compared, and both bounds must be set. The ends are included with a
      // small tolerance for float rounding: between 0.9 and 1.1, a scale of 1.10005 passes and
      // 1.1002 does not.
      holds = x >= *c.number - 1e-4 && x <= *c.upper + 1e-4;
      seen = fmt::format("scale {:.3f}", x);
      break;
    }
    case ConditionKind::Height: {
      engine::Object* o = host_.Engine().FindByPath(c.text).Get();
      if (!o) {
        seen = fmt::format("no active object at {}", c.text);
        break;
      }
      const float y = o->GetTransform().Position().y;
      holds = y >= *c.number - 1e-5 && y <= *c.upper + 1e-5;
      seen = fmt::format("height {:.4f}", y);
      break;
    }
    case ConditionKind::Ar:
      holds = happened;
      seen = "no such AR session event";
      break;
    case ConditionKind::Quit:
      holds = s.quitRequested;
      seen = "the app did not ask to quit";
      break;
    case ConditionKind::Photo:
      holds = happened;
      seen = "no photo saved";
      break;
    case ConditionKind::Url:
      holds = happened;
      seen = "no such URL opened";
      break;
  }
  // Negation turns round the whole result, so a negated scale or height condition is also met when
  // the object is not found.
  if (c.negated) {
    if (holds) seen = "it held: " + seen;
    return !holds;
  }
  return holds;
}

static std::string Describe(const Condition& c) {
  // Indexed by the value of ConditionKind, so the names must stay in the order of the enum, with
  // "popup" twice for Popup and AnyPopup. A new kind needs its name at the same position, or
  // messages name the wrong condition or read past the end.
  static const char* names[] = {"scene", "state", "hint", "popup", "popup", "sound", "timeline",
                                "log", "store", "active", "quit", "photo", "url", "scale", "height", "ar"};
  std::string s = std::string(c.negated ? "no " : "") + names[static_cast<int>(c.kind)];
  if (!c.text.empty()) s += " " + c.text;
  if (c.kind == ConditionKind::Scale || c.kind == ConditionKind::Height)
    s += fmt::format(" between {} and {}", *c.number, *c.upper);
  else if (c.number) s += fmt::format(" = {}", *c.number);
  return s;
}

// Carries out one command, stepping as many frames as it takes. False means that `fail` has filled
// in the result and the script must end; a stop request leaves through Step as an exception
// instead.
bool ScriptRunner::Execute(const Command& cmd, RunResult& result, const std::string& file) {
  engine::Engine& e = host_.Engine();
  const glm::vec2 center(e.Screen().width / 2.0f, e.Screen().height / 2.0f);
  auto fail = [&](const std::string& message) {
    result.ok = false;
    result.failure = fmt::format("{}:{}: {}", file, cmd.line, Where(cmd) + message);
    result.failedLine = cmd.line;
    trace_.Add("fail", result.failure, {{"line", std::to_string(cmd.line)}});
    return false;
  };
  // The lasting commands are made of input commands, so a recorder sees them frame by frame.
  auto give = [&](CommandKind kind, int finger = 0, glm::vec2 point = {}) {
    Command c;
    c.kind = kind;
    c.finger = finger;
    c.point = point;
    inputs_.Apply(c, nullptr);
  };
  auto pose = [&](glm::vec3 position, const std::optional<glm::vec3>& look) {
    Command c;
    c.kind = CommandKind::Camera;
    c.position = position;
    c.look = look;
    inputs_.Apply(c, nullptr);
  };
  // Takes two frames, so that the app sees the finger down in one and up in the next.
  auto tapAt = [&](glm::vec2 p) {
    give(CommandKind::Down, 0, p);
    Step();
    give(CommandKind::Up, 0);
    Step();
  };
  if (GivenInOneFrame(cmd.kind) || cmd.kind == CommandKind::Group) {
    std::string error;
    // A finger put on a UI object goes down on its centre as the screen shows it now; the point is
    // what the app is given (and what a recorder writes).
    auto onObject = [&](Command& c) {
      if (c.kind != CommandKind::Down || c.text.empty()) return true;
      if (!UiObjectCenter(e, c.text, c.point.x, c.point.y, &error)) return false;
      c.text.clear();
      return true;
    };
    // Works on a copy, because onObject replaces an object's name with a point. A group has all
    // its points worked out before any of it is applied, so one missing object means that none of
    // its commands is given.
    Command given = cmd;
    if (!(given.kind == CommandKind::Group ? std::all_of(given.group.begin(), given.group.end(), onObject)
                                           : onObject(given)))
      return fail("cannot put a finger down: " + error);
    if (!inputs_.Apply(given, &error)) return fail(error);
    // A group takes one frame however many commands it holds. A single command that does not
    // advance a frame leaves the step to the next one, so both reach the app together.
    if (cmd.kind == CommandKind::Group || AdvancesAFrame(cmd.kind)) Step();
    return true;
  }
  switch (cmd.kind) {
    case CommandKind::Wait:
      StepFrames(FramesFor(cmd.duration));
      return true;
    case CommandKind::WaitUntil: {
      const int limit = FramesFor(cmd.duration);
      std::string seen;
      waitingFor_ = &cmd.condition;
      // Only events from here on count; a sound that started before the wait does not satisfy it.
      waitHappened_ = false;
      // Checks once more than it steps: a limit of 3 checks at once and again after each of 3
      // frames. With a limit of 0 the condition is checked once and no frame passes.
      for (int i = 0; i <= limit; ++i) {
        if (Holds(cmd.condition, waitHappened_, seen)) {
          ++result.expectationsMet;
          waitingFor_ = nullptr;
          return true;
        }
        if (i < limit) Step();
      }
      waitingFor_ = nullptr;
      // The limit is turned back into seconds for the message: 30 frames at 60 a second read as
      // 0.50 s.
      return fail(fmt::format("waited {:.2f} s for {}; saw {}", limit / static_cast<double>(e.GetTime().TargetFrameRate()),
                              Describe(cmd.condition), seen));
    }
    case CommandKind::Expect: {
      std::string seen;
      bool happened = false;
      // Entries are found by the condition's address, which works because Run collected them from
      // the same script object. Other kinds have no entry and Holds does not use the flag for
      // them.
      for (const EverWatch& w : ever_)
        if (w.condition == &cmd.condition) happened = w.happened;
      if (Holds(cmd.condition, happened, seen)) {
        ++result.expectationsMet;
        trace_.Add("expect", Describe(cmd.condition), {{"line", std::to_string(cmd.line)}});
        return true;
      }
      return fail(fmt::format("expected {}; saw {}", Describe(cmd.condition), seen));
    }
    case CommandKind::TapPoint:
      tapAt(cmd.point);
      return true;
    case CommandKind::TapCenter:
      tapAt(center);
      return true;
    case CommandKind::TapObject: {
      float x = 0, y = 0;
      std::string why;
      if (!UiObjectCenter(e, cmd.text, x, y, &why)) return fail("cannot tap: " + why);
      tapAt({x, y});
      return true;
    }
    case CommandKind::TapSceneObject: {
      float x = 0, y = 0;
      std::string why;
      if (!SceneObjectScreenPoint(e, cmd.text, x, y, &why)) return fail("cannot tap: " + why);
      tapAt({x, y});
      return true;
    }
    case CommandKind::Hold: {
      give(CommandKind::Down, 0, cmd.point);
      // At least one frame passes with the finger down, even for a duration of 0; the release
      // takes a further frame.
      StepFrames(std::max(1, FramesFor(cmd.duration)));
      give(CommandKind::Up, 0);
      Step();
      return true;
    }
    case CommandKind::Pinch: {
      // With the frames for putting down and lifting the fingers, a pinch takes n + 2 frames.
      const int n = std::max(2, FramesFor(cmd.duration));
      auto place = [&](float d) {
        // The fingers lie level, half the distance to each side of the point: for x = 300 and a
        // distance of 100, at 250 and 350.
        return std::pair{cmd.point - glm::vec2(d / 2, 0), cmd.point + glm::vec2(d / 2, 0)};
      };
      auto [a, b] = place(cmd.from);
      give(CommandKind::Down, 0, a);
      give(CommandKind::Down, 1, b);
      Step();
      for (int i = 1; i <= n; ++i) {
        // Even steps that end on the target: from 100 to 200 in 4 frames gives 125, 150, 175 and
        // 200. The starting distance had its own frame above.
        auto [p, q] = place(cmd.from + (cmd.to - cmd.from) * static_cast<float>(i) / static_cast<float>(n));
        give(CommandKind::Move, 0, p);
        give(CommandKind::Move, 1, q);
        Step();
      }
      give(CommandKind::Up, 0);
      give(CommandKind::Up, 1);
      Step();
      return true;
    }
    case CommandKind::Walk: {
      const int n = std::max(1, FramesFor(cmd.duration));
      // Read once, before the first step, because each pose below moves the camera that it comes
      // from.
      const glm::vec3 from = host_.Ar().Camera().pose.position;
      // The phone turns as it goes: the point it looks at moves from the one straight ahead (as far
      // off as the new one) to the new one, so that a walk is never a snap turn.
      glm::vec3 lookFrom{0.0f};
      if (cmd.look) lookFrom = from + host_.Ar().Camera().Forward() * glm::length(*cmd.look - from);
      for (int i = 1; i <= n; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(n);
        // With n = 4 the fractions are 0.25, 0.5, 0.75 and 1, so the last frame arrives at the
        // target. Without a look point none is passed on, and the phone keeps its orientation on
        // the way.
        pose(from + (cmd.position - from) * f,
             cmd.look ? std::optional<glm::vec3>(lookFrom + (*cmd.look - lookFrom) * f) : std::nullopt);
        Step();
      }
      return true;
    }
    default:
      // A kind without a case does nothing here, and the script goes on.
      return true;
  }
}

RunResult ScriptRunner::Run(const Script& script) {
  RunResult result;
  const Command* current = nullptr;
  commands_ = script.commands.size();
  // Event expectations are collected before the first command, so that an event can meet an Expect
  // further down the script. The entries point into `script` and Watch reads them on later trace
  // events, so the script must stay alive and in place while events can still arrive.
  ever_.clear();
  for (const Command& cmd : script.commands)
    if (cmd.kind == CommandKind::Expect && IsEventCondition(cmd.condition.kind)) ever_.push_back({&cmd.condition});
  try {
    for (done_ = 0; done_ < commands_; ++done_) {
      current = &script.commands[done_];
      if (!Execute(*current, result, script.file)) break;
    }
  } catch (const StopRequested& stop) {
    // The exception skipped the wait's own clean-up; left set, the pointer would keep Watch
    // matching against a wait that is over.
    waitingFor_ = nullptr;
    // A requested end is not a failure: the result stays as it was, with the expectations met so
    // far.
    if (!stop.stop.ended) {
      result.ok = false;
      const int line = current ? current->line : 0;
      result.failedLine = stop.stop.badInput ? 0 : line;
      result.badInput = stop.stop.badInput;
      // Bad input names its own file; anything else happened during the script's line.
      result.failure = stop.stop.badInput ? stop.stop.reason
                                          : fmt::format("{}:{}: {}", script.file, line,
                                                        (current ? Where(*current) : "") + stop.stop.reason);
      trace_.Add("fail", result.failure, {{"line", std::to_string(result.failedLine)}});
    }
  }
  // These are the engine's totals, so frames stepped before Run are included.
  result.frames = host_.Engine().GetTime().FrameCount();
  result.simulatedSeconds = host_.Engine().GetTime().Seconds();
  return result;
}

}  // namespace sim
