// A run's peak memory does not grow with its length: the same scripted play, once short and once
// four times as long, with frames, a film and a report, peaks within a few megabytes, and stays
// under a bound.
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using testing_support::RunChild;

long PeakOf(const testing_support::TempDir& dir, const std::string& name, double seconds) {
  // The title screen runs on with its music; a picture every 0.1 s and every frame in the film.
  const auto script = dir.Write(name + ".script", "wait until scene Title\nwait " + std::to_string(seconds) +
                                                      "s\nexpect scene Title\n");
  const auto out = dir.Path() / name;
  std::filesystem::create_directories(out);
  const auto r = RunChild({VELKIN_SIM_BINARY, "run", script.string(), "--fresh", "--quiet", "--data",
                           (out / "data").string(), "--screen", "180x320", "--frames", (out / "frames").string(),
                           "--frame-interval", "0.1", "--video", (out / "film.mp4").string(), "--report",
                           (out / "report").string(), "--trace", (out / "trace.jsonl").string()},
                          dir.Path() / (name + ".log"));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return r.peakKb;
}

TEST(PeakMemory, DoesNotGrowWithTheLengthOfTheRun) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer holds freed memory back on purpose (its quarantine)";
#endif
  testing_support::TempDir dir;
  const long shortRun = PeakOf(dir, "short", 4);
  const long longRun = PeakOf(dir, "long", 16);
  ASSERT_GT(shortRun, 0);
  // 120 more pictures and 360 more film frames would be some 25 MB if they were kept.
  EXPECT_LT(longRun - shortRun, 6 * 1024) << "short " << shortRun << " KB, long " << longRun << " KB";
  // Some 110 MB, of which the GL driver's code and heap are most: the driver's loading and compiling
  // pages kept resident, or a full-size buffer kept between pictures, would show here.
  EXPECT_LT(longRun, 135 * 1024) << "peak " << longRun << " KB";
}

}  // namespace
