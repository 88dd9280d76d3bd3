#pragma once
// How the simulated user stands on one permission, and how a request for it goes.
#include <string>

namespace sim {

enum class Consent {
  Granted,             // held from the start; a request shows no dialog
  GrantsWhenAsked,     // not held; the user allows it in the dialog
  RefusesWhenAsked,    // not held; the user refuses in the dialog, and it is refused from then on
  DismissesWhenAsked,  // not held; the user closes the dialog without answering, every time
  Denied,              // refused before the run; a request shows no dialog and is refused
};
const char* ConsentName(Consent consent);  // "granted", "grants when asked", ...

enum class Answer { Granted, Refused, Dismissed };

struct AskResult {
  Answer answer;
  bool dialogShown;
  // "granted", "granted (asked)", "refused (asked)", "dismissed (asked)", "refused"
  std::string Describe() const;
};

// Answers a request and moves `consent` to where the answer leaves it.
AskResult Ask(Consent& consent);

}  // namespace sim
