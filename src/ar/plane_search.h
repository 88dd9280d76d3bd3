#pragma once
// One scene's plane-search bookkeeping and the watches both back-ends of the AR session controller
// install in plane mode: the not-found timer slot, the anchor-mark watch and the tap watch. The
// back-end supplies its hit tests and placement; everything shown to the user goes through
// ARCommonUtil.
#include <functional>

#include "core/sorvia_state.h"
#include "platform/object/handle.h"
#include "platform/rx/subscription.h"

namespace engine {
class Component;
}

namespace Ravo::utility {

class PlaneSearch {
 public:
  static constexpr double kNotFoundSeconds = 15.0;

  // trackingLost: the flag the back-end keeps (it must outlive this).
  explicit PlaneSearch(bool& trackingLost) : trackingLost_(trackingLost) {}
  PlaneSearch(const PlaneSearch&) = delete;
  PlaneSearch& operator=(const PlaneSearch&) = delete;

  // The current search's not-found timer ran out before any plane hit.
  bool notDetected = false;
  bool TrackingLost() const { return trackingLost_; }

  // The slot is open from arming until it is closed; closing cancels a timer still pending. Arming
  // replaces the previous slot.
  void ArmNotFoundTimer();
  void CloseNotFoundTimer();
  bool NotFoundTimerOpen() const { return slotOpen_; }

  // The state watch's timer column: PLANE_SEARCH arms, VELKIN_SUMMON closes an open slot.
  void OnStatePublished(manager::SORVIA_STATE state);

  // Every frame in PLANE_SEARCH while an anchor mark exists: moveMark moves the mark's object to the
  // centre hit (the back-end's MoveObject with rotationFix) and says whether there was one. The
  // first hit of a search closes its slot and clears both flags.
  void WatchAnchorMark(engine::Component& owner, std::function<bool(engine::ObjectHandle mark)> moveMark);

  // Every frame in PLANE_SEARCH on which exactly one touch is on the screen and has just ended:
  // `place` runs unless the touch began on a UI control or the centre ray hits an "ARObject".
  static void WatchPlacementTap(engine::Component& owner, std::function<void()> place);

 private:
  void OnFirstHitOfSearch();

  bool& trackingLost_;
  bool slotOpen_ = false;
  engine::Subscription timer_;
};

}  // namespace Ravo::utility
