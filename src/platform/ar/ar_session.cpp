#include "platform/ar/ar_session.h"

#include "platform/content/fields.h"
#include "platform/loop/engine.h"

namespace engine::ar {

void ArSession::DescribeFields(Fields<ArSession>& f) {
  f.Add("planeFindingMode", &ArSession::planeFindingMode).Add("planeDetection", &ArSession::planeDetection);
}

void ArSession::OnCreate() {
  const Services& services = GetEngine().Services();
  if (auto* core = services.Get<ArCoreService>()) core->SetPlaneFindingMode(planeFindingMode);
  // Starting the session forgets nothing: the service has found nothing yet.
  if (auto* kit = services.Get<ArKitService>()) kit->SetPlaneDetection(planeDetection, false);
}

}  // namespace engine::ar
