#pragma once
// Start-up switch of the whole log: a release build silences every line of the app from the first
// scene on. The Title scene sets disableLog as a release build wants it.
//
// Whoever runs the app can keep the log on regardless (the simulator does, so its trace still sees
// the app's log lines): install a LogSwitchOverride in the engine's services before the first scene
// loads, e.g.  engine.Services().Set<Ravo::utility::LogSwitchOverride>(&keepOn);
#include "platform/content/fields.h"
#include "platform/object/component.h"

namespace Ravo::utility {

struct LogSwitchOverride {
  bool keepLogOn = true;
};

class SorviaInitializer : public engine::Component {
 public:
  static void DescribeFields(engine::Fields<SorviaInitializer>& f) {
    f.Add("disableLog", &SorviaInitializer::disableLog);
  }

  bool disableLog = true;

 protected:
  void OnCreate() override;
};

}  // namespace Ravo::utility
