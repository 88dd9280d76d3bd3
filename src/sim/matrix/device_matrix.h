#pragma once
// `velkin-sim matrix`: every script over every device profile, each pair played by its own
// `velkin-sim run` process, as many at once as asked (all cores by default), then one table.
// A script's "# args:" first line is passed on as it is to the flows' own test (CONTENT there
// standing for the content folder); those flags win over the profile's.
#include <filesystem>
#include <string>
#include <vector>

namespace sim {

struct MatrixOptions {
  std::vector<std::filesystem::path> scripts;   // files, or folders whose *.script are taken
  std::vector<std::filesystem::path> profiles;  // files, or folders whose *.json are taken
  std::filesystem::path content;                // the content folder (CONTENT in "# args:")
  std::filesystem::path data = "out/matrix";    // one fresh data folder per pair under it
  std::filesystem::path simulator;              // the velkin-sim to run; empty: this one
  unsigned jobs = 0;                            // 0: one per core
  double timeoutSeconds = 600;                  // a run still going after this is stopped and fails
  std::vector<std::string> extra;               // more flags for every run (--seed 3, ...)
};

enum class CellOutcome { Passed, Failed, BadInput };

struct MatrixCell {
  std::filesystem::path script, profile;
  CellOutcome outcome = CellOutcome::BadInput;
  std::string detail;  // the first failing line, or what was wrong with the input
  double seconds = 0;  // wall time of the run
};

struct MatrixResult {
  std::vector<std::string> scripts, profiles;  // names, in the table's order
  std::vector<MatrixCell> cells;               // row by row: script-major
  std::string error;                           // the matrix itself could not run
  double seconds = 0;
};

MatrixResult RunMatrix(const MatrixOptions& options);
// The table, then one line per cell that did not pass, then a summary line.
std::string FormatMatrix(const MatrixResult& result);
// 0 when every cell passed, 1 when any failed or had bad input, 2 when nothing could run.
int MatrixExitCode(const MatrixResult& result);

}  // namespace sim
