/*
 * Feeds the trace of a run in two ways. Callbacks hooked up in the constructor add log lines,
 * unhandled errors, scene loads and store events as they are reported. AfterFrame, meant to run
 * once after each frame, compares two snapshots of the app and reads on in the sound, AR and
 * device-call lists from where it last stopped. The destructor takes callbacks off again through
 * the host, so the host and the trace must outlive the collector.
 */
#include "sim/run/trace_collector.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/audio/audio_output.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/rx/unhandled.h"
#include "platform/storage/key_value_store.h"
#include "sim/ar/ar_room_simulation.h"
#include "sim/device/sim_device.h"
#include "sim/host/app_host.h"

namespace sim {
namespace {

// A kind not listed here is passed over without an event, so a new kind stays out of the trace
// until it is added.
bool Traced(DeviceCallKind kind) {
  switch (kind) {
    case DeviceCallKind::HasPermission:
    case DeviceCallKind::RequestPermission:
    case DeviceCallKind::CameraRequest:
    case DeviceCallKind::RequestPhotoLibrary:
    case DeviceCallKind::GalleryPermission:
    case DeviceCallKind::GallerySave:
    case DeviceCallKind::Share:
    case DeviceCallKind::OpenUrl:
    case DeviceCallKind::Quit:
      return true;
    default:
      return false;
  }
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v) s += (s.empty() ? "" : ", ") + x;
  return s;
}

}  // namespace

struct TraceCollector::Hooks {
  int logSink = 0;
  int errorListener = 0;
  engine::Subscription sceneLoaded;
};

TraceCollector::TraceCollector(AppHost& host, Trace& trace) : host_(host), trace_(trace), hooks_(std::make_unique<Hooks>()) {
  engine::Engine& e = host.Engine();
  // Set before the callbacks below are hooked up, so that what they add can already be stamped
  // with app time and frame.
  trace_.SetClock([&e] { return e.GetTime().Seconds(); }, [&e] { return e.GetTime().FrameCount(); });
  hooks_->logSink = engine::Log::AddSink([this](engine::LogLevel level, std::string_view message) {
    trace_.Add("log", std::string(message), {{"level", std::string(engine::LogLevelName(level))}});
  });
  hooks_->errorListener = engine::UnhandledErrors::AddListener([this](std::string_view where, std::string_view what) {
    trace_.Add("error", std::string(what), {{"where", std::string(where)}});
  });
  hooks_->sceneLoaded = e.SceneLoaded().Subscribe([this](const std::string& name) { trace_.Add("scene", name); });
  host.Store().SetObserver([this](const engine::StoreEvent& ev) {
    std::string text = std::string(engine::StoreEventKindName(ev.kind));
    if (!ev.key.empty()) text += " " + ev.key;
    if (!ev.value.empty()) text += " = " + ev.value;
    trace_.Add("store", text);
  });
  // The baseline for the first AfterFrame: what the app already shows is not reported as a change,
  // apart from a scene that was loaded before the subscription above.
  TakeSnapshot(e, snapshots_[last_]);
  if (!Last().scene.empty()) trace_.Add("scene", Last().scene);
}

TraceCollector::~TraceCollector() {
  // The callbacks hold a pointer to this collector, so they must be gone before it is.
  engine::Log::RemoveSink(hooks_->logSink);
  engine::UnhandledErrors::RemoveListener(hooks_->errorListener);
  host_.Store().SetObserver(nullptr);
}

size_t TraceCollector::SoundCount() const { return host_.Audio().Records().size(); }

void TraceCollector::AfterFrame() {
  const AppSnapshot& last = snapshots_[last_];
  AppSnapshot& now = snapshots_[1 - last_];
  TakeSnapshot(host_.Engine(), now);
  if (now.state != last.state && now.state) trace_.Add("state", *now.state);
  if (now.timeline != last.timeline && now.timeline) trace_.Add("timeline", *now.timeline);
  if (now.hint != last.hint || (now.hint && now.hintText != last.hintText)) {
    if (now.hint) trace_.Add("hint", *now.hint, {{"shown", now.hintText}});  // "text" is the hint's name
    else trace_.Add("hint", "(hidden)");
  }
  // Popups: what closed, then what opened, by title.
  if (now.popups != last.popups) {
    // Titles are paired off one for one, so duplicates count: from {A, A} to {A, B}, one A is
    // matched, B is traced as opened and the other A as closed.
    std::vector<std::string> before = last.popups;
    for (auto& title : now.popups) {
      auto it = std::find(before.begin(), before.end(), title);
      if (it != before.end()) before.erase(it);
      else trace_.Add("popup-open", title);
    }
    for (auto& title : before) trace_.Add("popup-close", title);
  }
  if (now.quitRequested && !last.quitRequested) trace_.Add("quit", "the app asked to quit");

  const auto& records = host_.Audio().Records();
  // The index is kept between calls, so each record is traced once as long as the list only grows
  // at its end.
  for (; soundsSeen_ < records.size(); ++soundsSeen_) {
    const auto& r = records[soundsSeen_];
    trace_.Add("sound", std::string(r.clip), {{"source", std::string(r.source)}, {"volume", fmt::format("{:.3f}", r.volume)},
                                 {"from", r.startSample > 0 ? "resumed" : "start"}});
  }
  // What the AR session did (started, tracking limited and recovered, planes found and merged).
  const auto& arLines = host_.Ar().Log();
  for (; arLinesSeen_ < arLines.size(); ++arLinesSeen_) trace_.Add("ar", arLines[arLinesSeen_].text);
  const auto& calls = host_.Device().Calls().Calls();
  for (; callsSeen_ < calls.size(); ++callsSeen_) {
    const DeviceCall& c = calls[callsSeen_];
    if (!Traced(c.kind)) continue;
    trace_.Add("device", DeviceCallName(c.kind), {{"args", Join(c.arguments)}, {"result", c.result}});
    // A successful save gives two events: the device call, then the photo.
    if (c.kind == DeviceCallKind::GallerySave && c.result.starts_with("saved"))
      trace_.Add("photo", c.result);
  }
  // The older snapshot was overwritten above, so moving the index is enough: with last_ at 0, slot
  // 1 was filled and now becomes Last().
  last_ = 1 - last_;
}

}  // namespace sim
