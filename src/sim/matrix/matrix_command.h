#pragma once
// The command line of `velkin-sim matrix` (docs/simulator.md, "The device matrix").
#include <memory>

namespace CLI {
class App;
}

namespace sim {

class MatrixCommand {
 public:
  // Adds the subcommand to `app`; Parsed() says whether it was given.
  explicit MatrixCommand(CLI::App& app);
  ~MatrixCommand();
  bool Parsed() const;
  // Plays the matrix, prints the table and returns the exit code.
  int Run() const;

 private:
  struct Flags;
  std::unique_ptr<Flags> flags_;
};

}  // namespace sim
