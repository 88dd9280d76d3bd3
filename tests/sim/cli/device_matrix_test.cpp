/*
 * Runs a small grid of scripts against device profiles and checks the outcome of the cells, the
 * exit code and the printed table. The fixture writes the scripts into a temporary folder and
 * fills one options object, which a test may narrow or extend before its single RunMatrix call.
 * Cells come back as one flat list, script by script, so a cell is found by arithmetic on its
 * index. The tests expect exit code 0 when all cells pass, 1 when some do not, and 2 when the
 * inputs are refused before a run.
 */
#include "sim/matrix/device_matrix.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using sim::CellOutcome;

// Scripts that pass, fail and cannot be read, over two of the shipped profiles, each run by the
// real simulator in its own process.
class DeviceMatrix : public ::testing::Test {
 protected:
  DeviceMatrix() {
    // Given just the folder, the first test expects its rows in name order, so the leading letters
    // matter: a is row 0 and d is row 3.
    scripts.Write("a_passes.script", "wait until scene Title\nexpect scene Title\n");
    // Two frames in, the app is still on Title, so the expectation on the script's second line
    // fails.
    scripts.Write("b_fails.script", "wait 2f\nexpect scene AR\n");
    scripts.Write("c_bad.script", "jump 3\n");
    // The flow's own options win over the profile's: this room does not exist.
    scripts.Write("d_args.script", "# args: --room CONTENT/rooms/nowhere.json\nwait 1f\n");
    options.scripts = {scripts.Path()};
    const std::filesystem::path profiles = std::filesystem::path(VELKIN_TEST_CONTENT) / "profiles";
    options.profiles = {profiles / "android_16x9.json", profiles / "iphone_19_5x9.json"};
    options.content = VELKIN_TEST_CONTENT;
    options.data = data.Path();
    options.simulator = VELKIN_SIM_BINARY;
    options.jobs = 3;
  }

  // Run data is kept apart from the scripts because the script folder itself is what the matrix
  // searches.
  testing_support::TempDir scripts, data;
  sim::MatrixOptions options;
};

TEST_F(DeviceMatrix, PlaysEveryScriptOnEveryProfileAndSaysHowEachWent) {
  const sim::MatrixResult result = sim::RunMatrix(options);
  ASSERT_TRUE(result.error.empty()) << result.error;
  ASSERT_EQ(result.cells.size(), 8u);
  EXPECT_EQ(result.profiles, (std::vector<std::string>{"android_16x9", "iphone_19_5x9"}));
  const struct {
    size_t row;
    CellOutcome outcome;
    const char* detail;
  } rows[] = {{0, CellOutcome::Passed, ""},
              {1, CellOutcome::Failed, "b_fails.script:2: expected scene AR; saw scene Title"},
              {2, CellOutcome::BadInput, "c_bad.script:1"},
              {3, CellOutcome::BadInput, "nowhere.json"}};
  for (const auto& row : rows) {
    for (size_t column = 0; column < 2; ++column) {
      // Two profiles make a row two cells wide: row 2, column 1 is cell 5, c_bad.script on
      // iphone_19_5x9.
      const sim::MatrixCell& cell = result.cells[row.row * 2 + column];
      EXPECT_EQ(cell.outcome, row.outcome) << result.scripts[row.row] << " x " << result.profiles[column];
      EXPECT_NE(cell.detail.find(row.detail), std::string::npos) << cell.detail;
    }
  }
  // The code is 1 even though four of the cells are bad input: 2 is kept for a matrix that could
  // not start.
  EXPECT_EQ(sim::MatrixExitCode(result), 1);
  const std::string table = sim::FormatMatrix(result);
  EXPECT_NE(table.find("a_passes.script  pass"), std::string::npos) << table;
  EXPECT_NE(table.find("FAIL b_fails.script x iphone_19_5x9: "), std::string::npos) << table;
  EXPECT_NE(table.find("2 of 8 passed"), std::string::npos) << table;
}

TEST_F(DeviceMatrix, PassesOnlyWhenEveryCellPasses) {
  options.scripts = {scripts.Path() / "a_passes.script"};
  const sim::MatrixResult result = sim::RunMatrix(options);
  EXPECT_EQ(sim::MatrixExitCode(result), 0) << sim::FormatMatrix(result);
}

TEST_F(DeviceMatrix, ARunThatTakesTooLongIsStoppedAndFails) {
  // The frame count is far more than 0.3 seconds of playing can get through, so the timeout ends
  // the run.
  scripts.Write("slow/e_slow.script", "wait 2500000f\n");
  options.scripts = {scripts.Path() / "slow"};
  options.profiles.resize(1);
  options.timeoutSeconds = 0.3;
  const sim::MatrixResult result = sim::RunMatrix(options);
  ASSERT_EQ(result.cells.size(), 1u);
  EXPECT_EQ(result.cells[0].outcome, CellOutcome::Failed);
  EXPECT_NE(result.cells[0].detail.find("stopped"), std::string::npos) << result.cells[0].detail;
}

TEST_F(DeviceMatrix, AMissingScriptOrProfileStopsItBeforeAnyRun) {
  // The missing profile comes after two good ones, so an empty cell list shows that all paths are
  // checked before the first run.
  options.profiles.push_back(scripts.Path() / "none.json");
  const sim::MatrixResult result = sim::RunMatrix(options);
  EXPECT_EQ(sim::MatrixExitCode(result), 2);
  EXPECT_NE(result.error.find("none.json: no such file or folder"), std::string::npos) << result.error;
  EXPECT_TRUE(result.cells.empty());
}

}  // namespace
