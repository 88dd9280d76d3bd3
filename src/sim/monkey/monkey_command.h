#pragma once
// `velkin-sim monkey`: its flags and its report. Exit 0 when every run held every invariant, 1 with
// the shrunk failing script written, 2 for unusable flags.
namespace CLI {
class App;
}

namespace sim {

struct MonkeyFlags;

// Adds the subcommand; RunMonkeyCommand runs it once the command line is parsed.
CLI::App* AddMonkeyCommand(CLI::App& app);
int RunMonkeyCommand();

}  // namespace sim
