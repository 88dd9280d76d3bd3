#include "sim/cli/cli.h"
#ifdef VELKIN_PLANTED_FAULT
#include "sim/monkey/planted_fault.h"
#endif

int main(int argc, char** argv) {
#ifdef VELKIN_PLANTED_FAULT
  sim::PlantedFault() = sim::PlantBackKeyLeak;  // a build made to show the monkey at work
#endif
  return sim::RunCommandLine(argc, argv);
}
