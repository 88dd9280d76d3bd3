#pragma once
// A fault planted on purpose, to show that the monkey finds a broken invariant and shrinks the
// input that breaks it. Every run installs the planted fault, when one is set, on the app it
// starts. Only a build with VELKIN_PLANTED_FAULT (the test programs; the CMake option of the same
// name for velkin-sim) has one to set.
#include <functional>

namespace sim {

class AppHost;

std::function<void(AppHost&)>& PlantedFault();

// The back key pressed on the title screen while a popup is open leaks one interface sound source
// into its pool, so the pool is never back to its size. Defined only with VELKIN_PLANTED_FAULT.
void PlantBackKeyLeak(AppHost& host);

}  // namespace sim
