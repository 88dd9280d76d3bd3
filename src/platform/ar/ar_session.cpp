/*
 * Ties the AR session's life to this component's: creation starts it and passes on the configured
 * plane finding, destruction stops it.
 */
#include "platform/ar/ar_session.h"

#include "platform/content/fields.h"
#include "platform/loop/engine.h"

namespace engine::ar {

void ArSession::DescribeFields(Fields<ArSession>& f) {
  f.Add("planeFindingMode", &ArSession::planeFindingMode).Add("planeDetection", &ArSession::planeDetection);
}

void ArSession::OnCreate() {
  const Services& services = GetEngine().Services();
  // Each lookup is checked for null, so a back-end that is not there is skipped and its field goes
  // unused.
  if (auto* service = services.Get<ArService>()) service->StartSession();
  if (auto* core = services.Get<ArCoreService>()) core->SetPlaneFindingMode(planeFindingMode);
  // A new session has found nothing yet: there is nothing to reset.
  if (auto* kit = services.Get<ArKitService>()) kit->SetPlaneDetection(planeDetection, false);
}

void ArSession::OnDestroy() {
  if (auto* service = GetEngine().Services().Get<ArService>()) service->StopSession();
}

}  // namespace engine::ar
