#pragma once
// velkin-sim's command line, run in this process: the words after the program's name. The log
// sinks the run attached are taken off after it, so the next run or test starts without them.
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "sim/cli/cli.h"

namespace testing_support {

inline int RunSim(std::vector<std::string> args) {
  args.insert(args.begin(), "velkin-sim");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  const int code = sim::RunCommandLine(static_cast<int>(argv.size()), argv.data());
  engine::Log::ClearSinks();
  return code;
}

}  // namespace testing_support
