// The report page of a failing run, opened in headless Chromium: the page's own self-check
// ("#selftest") finds no script error, a mark on the time line for every trace event, working
// filters and zoom, every frame as a thumbnail and the failure marked; a screenshot is kept in
// the build folder (report_page.png) to look at.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunChild;

std::vector<std::string> Chromium(const fs::path& profile) {
  std::vector<std::string> args = {"chromium", "--headless", "--disable-gpu", "--no-first-run",
                                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                   "--user-data-dir=" + profile.string()};
  if (geteuid() == 0) args.push_back("--no-sandbox");  // Chromium's sandbox refuses to run as root
  return args;
}

long long Lines(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  long long n = 0;
  while (std::getline(in, line)) n += !line.empty();
  return n;
}

class ReportPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing_support::TempDir();
    const fs::path script = dir_->Write("short.script",
                                        "wait until scene Title\n"
                                        "wait 1.2s\n"
                                        "tap \"TitleCanvas/TitleImage\"\n"
                                        "wait until scene AR timeout 10s\n"
                                        "wait 1s\n"
                                        "expect state VELKIN_SUMMON\n");
    run_ = RunChild({VELKIN_SIM_BINARY, "run", script.string(), "--fresh", "--quiet", "--data",
                     (dir_->Path() / "data").string(), "--screen", "270x480", "--frame-interval", "0.5", "--report",
                     (dir_->Path() / "report").string(), "--video", (dir_->Path() / "run.mp4").string(), "--audio",
                     (dir_->Path() / "run.wav").string(), "--trace", (dir_->Path() / "trace.jsonl").string()},
                    dir_->Path() / "sim.log");
  }
  static void TearDownTestSuite() { delete dir_; }
  static fs::path Report() { return dir_->Path() / "report"; }

  static testing_support::TempDir* dir_;
  static testing_support::ChildResult run_;
};
testing_support::TempDir* ReportPage::dir_ = nullptr;
testing_support::ChildResult ReportPage::run_;

TEST_F(ReportPage, IsWrittenForAFailedRunWithTheTraceTheFramesTheFilmAndTheSound) {
  EXPECT_EQ(run_.exitCode, 1) << run_.output;
  // 2.57 s of the run: 77 pictures at 136 x 240; the title's music, until the AR scene stops it
  // (2.27 s), as 16-bit stereo at 44.1 kHz.
  EXPECT_NE(run_.output.find("(136x240, 77 frames at 30 fps, 2.57 s;"), std::string::npos) << run_.output;
  EXPECT_GT(fs::exists(dir_->Path() / "run.wav") ? fs::file_size(dir_->Path() / "run.wav") : 0, 2 * 44100 * 4u);
  ASSERT_TRUE(fs::exists(Report() / "index.html")) << run_.output;
  EXPECT_NE(run_.output.find("report        " + (Report() / "index.html").string()), std::string::npos) << run_.output;
  // Every event of the run, the start-up's included: the same as --trace wrote.
  EXPECT_GT(Lines(Report() / "trace.jsonl"), 10);
  EXPECT_EQ(Lines(Report() / "trace.jsonl"), Lines(dir_->Path() / "trace.jsonl"));
  EXPECT_FALSE(fs::is_empty(Report() / "frames" / "thumbs"));
}

TEST_F(ReportPage, ChecksItselfInChromiumAndIsPhotographed) {
  ASSERT_TRUE(fs::exists(Report() / "index.html")) << run_.output;
  const std::string url = "file://" + (Report() / "index.html").string();
  auto args = Chromium(dir_->Path() / "profile-dom");
  args.insert(args.end(), {"--dump-dom", url + "#selftest"});
  const auto dom = RunChild(args, dir_->Path() / "dom.html");
  ASSERT_EQ(dom.exitCode, 0) << dom.output;
  std::smatch m;
  const std::regex selftest("<pre id=\"selftest\"[^>]*>([^<]*)</pre>");
  std::string html;
  {
    std::ifstream in(dir_->Path() / "dom.html");
    html.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_TRUE(std::regex_search(html, m, selftest)) << "no self-check result in the page";
  std::string text = m[1].str();
  for (auto [from, to] : {std::pair{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, std::string(from).size(), to);
  const auto r = nlohmann::json::parse(text);
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  EXPECT_EQ(r["events"].get<long long>(), Lines(Report() / "trace.jsonl"));
  EXPECT_EQ(r["marks"], r["events"]);
  EXPECT_EQ(r["missing"], 0);
  EXPECT_GT(r["frames"].get<int>(), 2);
  EXPECT_EQ(r["thumbs"], r["frames"]);
  EXPECT_EQ(r["failureMarked"], true);
  for (const auto& f : r["filters"]) EXPECT_EQ(f["shown"], f["want"]) << f;
  EXPECT_EQ(r["ok"], true) << r.dump();

  const fs::path shot = fs::path(VELKIN_TEST_OUTPUT) / "report_page.png";
  auto photo = Chromium(dir_->Path() / "profile-shot");
  photo.insert(photo.end(), {"--window-size=1280,1400", "--hide-scrollbars", "--screenshot=" + shot.string(), url});
  const auto taken = RunChild(photo, dir_->Path() / "shot.log");
  EXPECT_EQ(taken.exitCode, 0) << taken.output;
  EXPECT_GT(fs::exists(shot) ? fs::file_size(shot) : 0, 20000u);
}

}  // namespace
