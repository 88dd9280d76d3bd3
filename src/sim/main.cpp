#include <malloc.h>

#include "sim/cli/cli.h"
#ifdef VELKIN_PLANTED_FAULT
#include "sim/monkey/planted_fault.h"
#endif

int main(int argc, char** argv) {
  // Frames, render targets and encoder buffers of several sizes come and go all run long. With
  // glibc's sliding mmap threshold they end up in the heap, whose holes are never given back, and
  // the peak grows with the run; a fixed threshold maps each of them and returns it when freed.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#ifdef VELKIN_PLANTED_FAULT
  sim::PlantedFault() = sim::PlantBackKeyLeak;  // a build made to show the monkey at work
#endif
  return sim::RunCommandLine(argc, argv);
}
