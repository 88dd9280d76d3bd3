#pragma once
// What these tests read from other areas' managers: the hint bar, the HUD's popups and loading
// message, the timeline director. Until an area's real manager is in the tree its header is a
// placeholder that declares only what the AR code calls; these reads then answer "not real" and
// the tests skip the checks that need them. Each read is a template so that it compiles against
// either.
#include <vector>

#include "character/sorvia_time_line_manager.h"
#include "platform/loop/engine.h"
#include "platform/ui/text.h"
#include "ui/error_popup.h"
#include "ui/game_ui_manager.h"
#include "ui/loading_message.h"
#include "ui/sub_popup.h"

namespace ar_test {

template <class Bar = SubPopup>
constexpr bool kRealHintBar = requires(Bar& b) {
  b.showTextType;
};
template <class Hud = Ravo::manager::GameUIManager>
constexpr bool kRealHud = requires(Hud& h) {
  h.loadingMessage;
  h.ErrorPopupPrefab;
};
// The popup base's placeholder has the real one's members but none of its behaviour.
template <class Popup = Ravo::popup::ErrorPopup>
constexpr bool kRealPopups = requires(Popup& p) {
  p.Hide(true);
  p.OnClosePopupCompleteCallback;
};
template <class Director = Ravo::manager::SorviaTimeLineManager>
constexpr bool kRealDirector = requires(Director& d) {
  d.elvarnWakeFlg;
  d.IsTimelinePause();
};

// The hint the bar shows, NONE while it is hidden.
template <class Bar = SubPopup>
SUBPOPUP_TEXT ShownHint() {
  if constexpr (kRealHintBar<Bar>) {
    Bar* bar = Bar::Slot();
    if (!bar || !bar->GetObject().ActiveSelf()) return SUBPOPUP_TEXT::NONE;
    return bar->showTextType;
  } else {
    return SUBPOPUP_TEXT::NONE;
  }
}

template <class Hud = Ravo::manager::GameUIManager>
bool LoadingMessageShown() {
  if constexpr (kRealHud<Hud>) {
    Hud* hud = Hud::Slot();
    return hud && hud->loadingMessage && hud->loadingMessage->GetObject().ActiveSelf();
  } else {
    return false;
  }
}

// The error popups open under the HUD, oldest first (the last one is on top).
inline std::vector<Ravo::popup::ErrorPopup*> OpenErrorPopups() {
  std::vector<Ravo::popup::ErrorPopup*> out;
  if (auto* hud = Ravo::manager::GameUIManager::Slot())
    for (auto* p : hud->GetObject().GetComponentsInChildren<Ravo::popup::ErrorPopup>())
      if (!p->GetObject().MarkedForDestroy()) out.push_back(p);
  return out;
}

// The error popup carries the not-supported-device message, or the marker-mode notice.
inline bool SaysNotSupported(const Ravo::popup::ErrorPopup& popup) {
  return popup.errorMessage && popup.errorMessage->text == popup.notSupportDeviceMessage;
}
inline bool SaysMarkerModeFirst(const Ravo::popup::ErrorPopup& popup) {
  return popup.errorMessage && popup.errorMessage->text == popup.MarkerModeFirstMessage;
}

// Closes a popup as its close button does (the close action runs once it has shrunk away).
template <class Popup>
void ClosePopup(Popup& popup) {
  if constexpr (kRealPopups<Popup>) popup.Hide(true);
}

template <class Director = Ravo::manager::SorviaTimeLineManager>
bool WakeFlag() {
  if constexpr (kRealDirector<Director>) {
    Director* d = Director::Slot();
    return d && d->elvarnWakeFlg;
  } else {
    return false;
  }
}
template <class Director = Ravo::manager::SorviaTimeLineManager>
void ClearWakeFlag() {
  if constexpr (kRealDirector<Director>) {
    if (Director* d = Director::Slot()) d->elvarnWakeFlg = false;
  }
}
template <class Director = Ravo::manager::SorviaTimeLineManager>
bool TimelinePaused() {
  if constexpr (kRealDirector<Director>) {
    Director* d = Director::Slot();
    return d && d->IsTimelinePause();
  } else {
    return false;
  }
}

}  // namespace ar_test
