/*
 * Runs scripts against device profiles, one simulator process for each pair, and tabulates the
 * outcomes. RunMatrix expands the given files and folders, lays out the cells script by script,
 * keeps a limited number of child processes going and ends those over the time limit. Judge turns
 * a child's exit status and log into an outcome. FormatMatrix relies on the cell order RunMatrix
 * made. A setup failure travels in result.error, and then no process is started.
 */
#include "sim/matrix/device_matrix.h"

#include <fmt/format.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;

// Files named directly, and the files with the extension in folders named, each folder sorted.
bool Expand(const std::vector<std::filesystem::path>& given, const char* extension,
            std::vector<std::filesystem::path>& out, std::string& error) {
  // The order of the given paths is kept; only the files of one folder are sorted, because
  // directory iteration promises no order. A file named directly is taken whatever its extension.
  for (const auto& path : given) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      std::vector<std::filesystem::path> found;
      for (const auto& entry : std::filesystem::directory_iterator(path, ec))
        if (entry.path().extension() == extension) found.push_back(entry.path());
      std::sort(found.begin(), found.end());
      if (found.empty()) {
        error = fmt::format("{}: no {} file in this folder", path.string(), extension);
        return false;
      }
      out.insert(out.end(), found.begin(), found.end());
    } else if (std::filesystem::is_regular_file(path, ec)) {
      out.push_back(path);
    } else {
      error = fmt::format("{}: no such file or folder", path.string());
      return false;
    }
  }
  return true;
}

// Words as a shell would split them: spaces apart, double quotes keep spaces.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // any tells an empty word from no word: a pair of quotes with nothing inside gives one empty
  // argument, while a run of spaces gives none. The text --name "a b" x becomes three words:
  // --name, a b and x.
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) words.push_back(std::exchange(word, {}));
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// The flow's own options ("# args: ..." on its first line), CONTENT standing for the content folder.
std::vector<std::string> ScriptArgs(const std::filesystem::path& script, const std::filesystem::path& content) {
  std::ifstream in(script);
  std::string first;
  std::getline(in, first);
  constexpr std::string_view kPrefix = "# args: ";
  if (!first.starts_with(kPrefix)) return {};
  std::vector<std::string> words = Words(first.substr(kPrefix.size()));
  for (std::string& w : words) {
    for (size_t at = w.find("CONTENT"); at != std::string::npos; at = w.find("CONTENT", at + 1)) {
      w.replace(at, 7, content.string());
      // Steps to the last inserted character, so the search goes on just behind the inserted path
      // and never looks inside it. With /data/c (7 characters) put in at 5, at becomes 11 and the
      // search resumes at 12.
      at += content.string().size() - 1;
    }
  }
  return words;
}

std::string Trim(std::string s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  const size_t b = s.find_last_not_of(" \t\r\n");
  // Blank text finds no first character and gives an empty string; otherwise a and b are the first
  // and last characters kept.
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// What a finished run says about itself: the summary's FAILED line, or the first error it wrote.
void Judge(MatrixCell& cell, int status, const std::filesystem::path& log) {
  std::ifstream in(log);
  std::string line, failed, error;
  while (std::getline(in, line)) {
    if (failed.empty() && line.starts_with("FAILED")) failed = Trim(line.substr(6));
    if (error.empty() && line.starts_with("velkin-sim: ")) error = Trim(line.substr(12));
  }
  // Tested first, because an exit code exists only for a child that exited by itself.
  if (WIFSIGNALED(status)) {
    cell.outcome = CellOutcome::Failed;
    cell.detail = fmt::format("crashed (signal {}); output in {}", WTERMSIG(status), log.string());
    return;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 0) {
    cell.outcome = CellOutcome::Passed;
  } else if (code == 1) {
    cell.outcome = CellOutcome::Failed;
    // The summary's line is preferred to the first error, and a plain word stands in when the log
    // has neither.
    cell.detail = !failed.empty() ? failed : !error.empty() ? error : "failed";
  } else {
    cell.outcome = CellOutcome::BadInput;
    cell.detail = !error.empty() ? error : fmt::format("exit code {}; output in {}", code, log.string());
  }
}

std::string CellName(const MatrixCell& cell) {
  // login.script with phone.json gives login.phone, which names both the run's data folder and its
  // log.
  return cell.script.stem().string() + "." + cell.profile.stem().string();
}

}  // namespace

MatrixResult RunMatrix(const MatrixOptions& options) {
  MatrixResult result;
  const auto start = Clock::now();
  std::vector<std::filesystem::path> scripts, profiles;
  if (options.scripts.empty()) result.error = "no scripts given";
  else if (options.profiles.empty()) result.error = "no profiles given";
  // The chain stops at the first failure, so a message already in result.error is not overwritten
  // by a later one.
  if (!result.error.empty() || !Expand(options.scripts, ".script", scripts, result.error) ||
      !Expand(options.profiles, ".json", profiles, result.error))
    return result;
  std::error_code ec;
  std::filesystem::create_directories(options.data, ec);
  if (ec) {
    result.error = fmt::format("{}: the data folder cannot be made: {}", options.data.string(), ec.message());
    return result;
  }
  for (const auto& s : scripts) result.scripts.push_back(s.filename().string());
  for (const auto& p : profiles) result.profiles.push_back(p.stem().string());
  // Script r with profile c lands at r * profiles + c: with 3 profiles, script 1 and profile 2 are
  // cell 5. Cells start as BadInput, so one that is never judged cannot count as passed.
  for (const auto& s : scripts)
    for (const auto& p : profiles) result.cells.push_back({s, p, CellOutcome::BadInput, {}, 0.0});

  // With no simulator given, the running program starts itself again, found through Linux's /proc.
  const std::filesystem::path simulator =
      options.simulator.empty() ? std::filesystem::read_symlink("/proc/self/exe", ec) : options.simulator;
  // hardware_concurrency may return 0 when the count is unknown; with 0 jobs the loop below would
  // never launch anything.
  const unsigned jobs = options.jobs > 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  std::map<pid_t, std::pair<size_t, Clock::time_point>> running;
  size_t next = 0;
  auto launch = [&](size_t index) {
    MatrixCell& cell = result.cells[index];
    const std::filesystem::path data = options.data / CellName(cell);
    const std::filesystem::path log = options.data / (CellName(cell) + ".log");
    std::vector<std::string> args = {simulator.string(), "run", cell.script.string(), "--profile",
                                     cell.profile.string(), "--fresh", "--quiet", "--data", data.string()};
    // The script's own options come after the fixed ones and before the caller's extra ones.
    for (auto& w : ScriptArgs(cell.script, options.content)) args.push_back(w);
    for (auto& w : options.extra) args.push_back(w);
    // argv points into the strings of args, so args must not change until posix_spawn has
    // returned. The closing null marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard output must already be the log here. Duplicating it, instead of opening the file
    // again, lets both streams share one file offset, so neither writes over the other.
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // posix_spawn returns the error number itself. The cell never enters running, so its outcome
    // is settled here.
    if (failed != 0) {
      cell.outcome = CellOutcome::BadInput;
      cell.detail = fmt::format("{} cannot be started: {}", simulator.string(), std::strerror(failed));
      return;
    }
    running[pid] = {index, Clock::now()};
  };
  const auto limit = std::chrono::duration<double>(options.timeoutSeconds);
  std::map<pid_t, bool> stopped;  // runs ended for taking too long
  // Each turn fills the free slots, then collects at most one ended child.
  while (next < result.cells.size() || !running.empty()) {
    while (next < result.cells.size() && running.size() < jobs) launch(next++);
    // A failed launch takes no slot, so an empty map here means that no cell is left, and the loop
    // condition ends the loop.
    if (running.empty()) continue;
    int status = 0;
    // WNOHANG returns at once with 0 when no child has ended, which leaves room for the time check
    // below.
    const pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid < 0) break;
    if (pid == 0) {
      // None ended yet: stop those over time, then look again shortly.
      for (auto& [child, started] : running) {
        if (Clock::now() - started.second > limit && !stopped[child]) {
          kill(child, SIGKILL);
          // Keeps the signal from being sent again on each pass. The killed child stays in running
          // until waitpid collects it.
          stopped[child] = true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    auto it = running.find(pid);
    if (it == running.end()) continue;
    MatrixCell& cell = result.cells[it->second.first];
    cell.seconds = std::chrono::duration<double>(Clock::now() - it->second.second).count();
    Judge(cell, status, options.data / (CellName(cell) + ".log"));
    // Judge sees a killed run as a crash, so the reason is put in place of its text.
    if (stopped[pid]) cell.detail = fmt::format("still running after {:.0f} s: stopped", options.timeoutSeconds);
    running.erase(it);
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

std::string FormatMatrix(const MatrixResult& result) {
  if (!result.error.empty()) return "velkin-sim matrix: " + result.error + "\n";
  auto mark = [](CellOutcome o) {
    switch (o) {
      case CellOutcome::Passed: return "pass";
      case CellOutcome::Failed: return "FAIL";
      case CellOutcome::BadInput: return "BAD INPUT";
    }
    return "?";
  };
  // 6 is the length of the heading "script", and 9 below is that of "BAD INPUT", the longest mark,
  // so the columns stay aligned.
  size_t first = 6;
  for (const auto& s : result.scripts) first = std::max(first, s.size());
  std::vector<size_t> widths;
  for (const auto& p : result.profiles) widths.push_back(std::max<size_t>(p.size(), 9));
  std::ostringstream out;
  out << fmt::format("{:<{}}", "script", first);
  for (size_t c = 0; c < result.profiles.size(); ++c) out << "  " << fmt::format("{:<{}}", result.profiles[c], widths[c]);
  out << "\n";
  size_t passed = 0;
  for (size_t r = 0; r < result.scripts.size(); ++r) {
    out << fmt::format("{:<{}}", result.scripts[r], first);
    for (size_t c = 0; c < result.profiles.size(); ++c) {
      const MatrixCell& cell = result.cells[r * result.profiles.size() + c];
      passed += cell.outcome == CellOutcome::Passed;
      out << "  " << fmt::format("{:<{}}", mark(cell.outcome), widths[c]);
    }
    out << "\n";
  }
  for (size_t i = 0; i < result.cells.size(); ++i) {
    const MatrixCell& cell = result.cells[i];
    if (cell.outcome == CellOutcome::Passed) continue;
    // Undoes the cell order: with 3 profiles, cell 5 is script 5 / 3 = 1 and profile 5 % 3 = 2.
    out << fmt::format("\n{} {} x {}: {}", mark(cell.outcome), result.scripts[i / result.profiles.size()],
                       result.profiles[i % result.profiles.size()], cell.detail);
  }
  if (passed != result.cells.size()) out << "\n";
  out << fmt::format("\n{} of {} passed ({} scripts x {} profiles) in {:.1f} s\n", passed, result.cells.size(),
                     result.scripts.size(), result.profiles.size(), result.seconds);
  return out.str();
}

// 2 says the matrix could not be set up, 1 that at least one cell did not pass, bad input
// included, and 0 that none fell short.
int MatrixExitCode(const MatrixResult& result) {
  if (!result.error.empty()) return 2;
  for (const MatrixCell& cell : result.cells)
    if (cell.outcome != CellOutcome::Passed) return 1;
  return 0;
}

}  // namespace sim
