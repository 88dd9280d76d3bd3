#pragma once
// Says which platform the app runs on and brings that platform's AR manager into the scene from
// its template: Android and a desktop run use the ARCore back-end, iOS the ARKit one.
#include "core/platform_kind.h"
#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"

namespace Ravo::manager {

class PlatformChecker : public SingletonBehaviour<PlatformChecker> {
 public:
  static void DescribeFields(engine::Fields<PlatformChecker>& f) {
    f.Add("ARCoreManager", &PlatformChecker::ARCoreManager)
        .Add("ARKitManager", &PlatformChecker::ARKitManager);
  }

  // The installed phone's platform; a run with no phone installed is a desktop (editor) run.
  static PLATFORM DetectPlatform();

  // Read by everyone; written only by the checker's own creation step.
  PLATFORM platform = PLATFORM::NONE;
  engine::TemplateRef ARCoreManager;
  engine::TemplateRef ARKitManager;

 protected:
  void OnCreate() override;
};

}  // namespace Ravo::manager
