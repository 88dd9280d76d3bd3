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
  // Scenes and templates are built and dropped in bursts of small blocks: a heap that grows and
  // shrinks in steps of a few pages faults the same pages in again each time (a third of a short
  // run's page faults). It grows by 16 MB at a time (untouched pages cost nothing) and keeps up to
  // that much free at its top rather than handing it back.
  mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#ifdef VELKIN_PLANTED_FAULT
  sim::PlantedFault() = sim::PlantBackKeyLeak;  // a build made to show the monkey at work
#endif
  return sim::RunCommandLine(argc, argv);
}
