#include "sim/cli/cli.h"

int main(int argc, char** argv) { return sim::RunCommandLine(argc, argv); }
