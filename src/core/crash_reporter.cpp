/*
 * The recorder listens for unhandled errors as long as it lives and appends one record for each
 * that belongs to its engine. The engine's services own it, so a second CrashReporter finds the
 * existing recorder instead of adding another listener.
 */
#include "core/crash_reporter.h"

#include <memory>

#include "platform/loop/engine.h"
#include "platform/rx/unhandled.h"

namespace Ravo::utility {

CrashRecorder::CrashRecorder(engine::Engine& engine) : engine_(engine) {
  // The callback captures this, so the destructor must remove it by this id, or a later error
  // would reach a destroyed recorder.
  listener_ = engine::UnhandledErrors::AddListener([this](std::string_view where, std::string_view what) {
    // Listeners are process-wide: only errors caught while this engine runs belong to this run.
    if (engine::Engine::Current() != &engine_) return;
    records_.push_back(
        {engine_.GetTime().FrameCount(), engine_.GetTime().Seconds(), std::string(where), std::string(what)});
  });
}

CrashRecorder::~CrashRecorder() {
  engine::UnhandledErrors::RemoveListener(listener_);
}

CrashRecorder& CrashRecorder::Start(engine::Engine& engine) {
  return engine.Services().GetOrCreate<CrashRecorder>(
      [&engine] { return std::make_unique<CrashRecorder>(engine); });
}

CrashRecorder* CrashRecorder::Of(engine::Engine& engine) {
  return engine.Services().Get<CrashRecorder>();
}

void CrashReporter::OnCreate() {
  CrashRecorder::Start(GetEngine());
}

}  // namespace Ravo::utility
