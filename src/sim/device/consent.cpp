/*
 * Plays the user's side of a permission request as a small state machine: Ask picks the answer
 * from the current standing and writes the new one back through its reference, so a user who
 * grants when asked sees a dialog once and later requests find Granted.
 */
#include "sim/device/consent.h"

namespace sim {

const char* ConsentName(Consent consent) {
  switch (consent) {
    case Consent::Granted:
      return "granted";
    case Consent::GrantsWhenAsked:
      return "grants when asked";
    case Consent::RefusesWhenAsked:
      return "refuses when asked";
    case Consent::DismissesWhenAsked:
      return "dismisses when asked";
    case Consent::Denied:
      return "denied";
  }
  return "?";
}

std::string AskResult::Describe() const {
  std::string s = answer == Answer::Granted ? "granted" : answer == Answer::Refused ? "refused" : "dismissed";
  return dialogShown ? s + " (asked)" : s;
}

AskResult Ask(Consent& consent) {
  switch (consent) {
    case Consent::Granted:
      return {Answer::Granted, false};
    case Consent::GrantsWhenAsked:
      consent = Consent::Granted;
      return {Answer::Granted, true};
    case Consent::RefusesWhenAsked:
      consent = Consent::Denied;
      return {Answer::Refused, true};
    case Consent::DismissesWhenAsked:
      return {Answer::Dismissed, true};
    case Consent::Denied:
      return {Answer::Refused, false};
  }
  // A value outside the enumerators counts as refused, with no dialog.
  return {Answer::Refused, false};
}

}  // namespace sim
