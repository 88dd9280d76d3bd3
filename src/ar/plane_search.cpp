/*
 * Runs the plane search from per-frame watches that act only while the state is PLANE_SEARCH.
 * Entering that state opens the timer slot, and the first plane hit or VELKIN_SUMMON closes it.
 * The open slot thus marks a search that has had no hit yet, and the flags tell the user interface
 * why nothing is found.
 */
#include "ar/plane_search.h"

#include "ar/ar_common_util.h"
#include "ar/object_anchor_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/loop/streams.h"

namespace Ravo::utility {
namespace {

using manager::SORVIA_STATE;

bool InPlaneSearch() {
  const manager::SorviaStateManager* state = manager::SorviaStateManager::Slot();
  return state && state->SorviaState == SORVIA_STATE::PLANE_SEARCH;
}

manager::ARCommonUtil& CommonUtil(const engine::Component& owner) {
  return owner.Require(manager::ARCommonUtil::Slot(), "ARCommonUtil");
}

}  // namespace

void PlaneSearch::ArmNotFoundTimer() {
  slotOpen_ = true;
  // When the timer fires the slot stays open, so a hit after 15 seconds still counts as the first
  // one and clears notDetected. The callback captures this, which must therefore stay at its
  // address.
  timer_ = engine::Timer(kNotFoundSeconds).Subscribe([this](engine::Unit) { notDetected = true; });
}

void PlaneSearch::CloseNotFoundTimer() {
  slotOpen_ = false;
  timer_.Dispose();
}

void PlaneSearch::OnStatePublished(SORVIA_STATE state) {
  if (state == SORVIA_STATE::PLANE_SEARCH) {
    // Each publication of PLANE_SEARCH starts the 15 seconds anew.
    ArmNotFoundTimer();
  } else if (state == SORVIA_STATE::VELKIN_SUMMON && slotOpen_) {
    engine::Log::Debug("dispose");
    CloseNotFoundTimer();
  }
}

void PlaneSearch::WatchAnchorMark(engine::Component& owner,
                                  std::function<bool(engine::ObjectHandle)> moveMark) {
  owner.Own(engine::EveryUpdate()
                .Where([](long long) { return InPlaneSearch() && manager::ObjectAnchorManager::Slot(); })
                .Subscribe([this, &owner, moveMark = std::move(moveMark)](long long) {
                  // The filter above has just checked that the mark's slot is filled, so it can be
                  // dereferenced here.
                  const bool hit = moveMark(manager::ObjectAnchorManager::Slot()->GetObjectHandle());
                  manager::ARCommonUtil& util = CommonUtil(owner);
                  if (!hit) {
                    // Reported on every frame without a hit, with the flags as they stand in that
                    // frame.
                    util.AnchorRaycastNotHit(notDetected, trackingLost_);
                    return;
                  }
                  util.AnchorRaycastHit();
                  // Called for every hit; the slot lets only the first one through.
                  OnFirstHitOfSearch();
                }));
}

void PlaneSearch::OnFirstHitOfSearch() {
  if (!slotOpen_) return;  // later hits of the same search change nothing
  CloseNotFoundTimer();
  notDetected = false;
  trackingLost_ = false;
}

void PlaneSearch::WatchPlacementTap(engine::Component& owner, std::function<void()> place) {
  // The engine is captured by pointer for the filter, which reads the touches afresh each frame.
  engine::Engine* e = &owner.GetEngine();
  owner.Own(engine::EveryUpdate()
                .Where([e](long long) {
                  const auto& touches = e->GetInput().touches;
                  return InPlaneSearch() && touches.size() == 1 &&
                         touches.front().phase == engine::TouchPhase::Ended;
                })
                .Subscribe([&owner, place = std::move(place)](long long) {
                  manager::ARCommonUtil& util = CommonUtil(owner);
                  if (!util.GetTouchOkFlg()) return;        // it began on a UI control
                  if (util.RaycastARObjectCheck()) return;  // a tap on the character
                  place();
                  // The world that comes back under the finger must not take the same tap as a
                  // touch on his head or hand, nor as the wake-up tap.
                  util.UseUpTouch();
                }));
}

}  // namespace Ravo::utility
