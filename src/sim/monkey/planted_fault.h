#pragma once
// A fault planted on purpose, to show that the monkey finds a broken invariant and shrinks the
// input that breaks it. Only a build with VELKIN_PLANTED_FAULT defined (the test programs) has one;
// every run installs it on the app it starts when it is set.
#include <functional>

namespace sim {

class AppHost;

std::function<void(AppHost&)>& PlantedFault();

#ifdef VELKIN_PLANTED_FAULT
// The back key pressed while a popup is open leaks one interface sound source into its pool, so
// the pool is never back to its size.
void PlantBackKeyLeak(AppHost& host);
#endif

}  // namespace sim
