#pragma once
// velkin-sim's command line: run, check, demo, --version, --help. Exit codes: 0 the script ran and
// every expectation held, 1 an expectation or a wait failed, 2 bad input (script, profile, room,
// content).
namespace sim {
int RunCommandLine(int argc, char** argv);
}
