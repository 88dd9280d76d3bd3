/*
 * Turns the command line of the matrix subcommand into MatrixOptions, has RunMatrix play them and
 * prints what FormatMatrix makes of the result. The constructor binds the options to fields of
 * Flags, the parser fills these in later, and Run reads them, so Run is for after parsing, once
 * Parsed() is true.
 */
#include "sim/matrix/matrix_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "sim/matrix/device_matrix.h"

namespace sim {

struct MatrixCommand::Flags {
  CLI::App* command = nullptr;
  std::vector<std::string> scripts, profiles;
  std::string content, data = "out/matrix", seed;
  unsigned jobs = 0;
  double timeout = 600;
};

// CLI11 keeps references to the bound fields and writes them while parsing, so Flags sits on the
// heap, where its address outlasts this constructor.
MatrixCommand::MatrixCommand(CLI::App& app) : flags_(std::make_unique<Flags>()) {
  Flags& f = *flags_;
  f.command = app.add_subcommand("matrix", "play scripts over device profiles, in parallel, and print one table");
  f.command->add_option("scripts", f.scripts, "scripts, or folders of *.script")->required();
  f.command->add_option("--profiles", f.profiles,
                        "profile files, or folders of *.json (default: the content folder's profiles/)");
  f.command->add_option("--jobs", f.jobs, "runs at once (default: one per core)");
  f.command->add_option("--timeout", f.timeout, "seconds a run may take before it is stopped and fails (default 600)");
  f.command->add_option("--content", f.content, "content folder (default: the built-in one)");
  f.command->add_option("--data", f.data, "folder for each run's data and output (default out/matrix)");
  f.command->add_option("--seed", f.seed, "seed for every run (default: each script's own, else 1)");
}

// Defined here because unique_ptr needs the complete Flags to delete it, and the header just
// declares that type.
MatrixCommand::~MatrixCommand() = default;

bool MatrixCommand::Parsed() const { return flags_->command->parsed(); }

int MatrixCommand::Run() const {
  const Flags& f = *flags_;
  MatrixOptions options;
  options.content = f.content.empty() ? std::filesystem::path(VELKIN_DEFAULT_CONTENT) : std::filesystem::path(f.content);
  for (const auto& s : f.scripts) options.scripts.emplace_back(s);
  for (const auto& p : f.profiles) options.profiles.emplace_back(p);
  // Needs options.content, so the content folder is settled first.
  if (options.profiles.empty()) options.profiles.push_back(options.content / "profiles");
  options.data = f.data;
  options.jobs = f.jobs;
  options.timeoutSeconds = f.timeout;
  // This assignment replaces the whole list, so it has to come before the seed is appended.
  if (!f.content.empty()) options.extra = {"--content", f.content};
  if (!f.seed.empty()) {
    options.extra.push_back("--seed");
    options.extra.push_back(f.seed);
  }
  const MatrixResult result = RunMatrix(options);
  const std::string table = FormatMatrix(result);
  // A matrix that could not run reports on stderr, which keeps stdout for real tables.
  std::fputs(table.c_str(), result.error.empty() ? stdout : stderr);
  return MatrixExitCode(result);
}

}  // namespace sim
