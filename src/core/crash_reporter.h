#pragma once
// The crash-reporting service's start-up component. Creating it starts the recorder of the run
// (once per engine, however many scenes carry the component): every error caught at the engine's
// call boundary is kept with its frame, where it was caught and its message. Nothing of the app
// calls it; the simulator reads the records for its trace.
#include <string>
#include <vector>

#include "platform/object/component.h"

namespace engine {
class Engine;
}

namespace Ravo::utility {

struct CrashRecord {
  long long frame = 0;
  double time = 0;
  std::string where;
  std::string what;
};

class CrashRecorder {
 public:
  explicit CrashRecorder(engine::Engine& engine);
  ~CrashRecorder();
  CrashRecorder(const CrashRecorder&) = delete;
  CrashRecorder& operator=(const CrashRecorder&) = delete;

  // The recorder of this engine, made on first use; it ends with the engine.
  static CrashRecorder& Start(engine::Engine& engine);
  // The recorder of this engine, or null when no crash reporter was created.
  static CrashRecorder* Of(engine::Engine& engine);

  const std::vector<CrashRecord>& Records() const { return records_; }

 private:
  engine::Engine& engine_;
  int listener_ = 0;
  std::vector<CrashRecord> records_;
};

class CrashReporter : public engine::Component {
 protected:
  void OnCreate() override;
};

}  // namespace Ravo::utility
