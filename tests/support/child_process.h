#pragma once
// Runs a program as a child process and waits for it: its exit code, its peak resident memory
// (wait4's rusage of that one child) and what it wrote to stdout and stderr (into a file).
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct ChildResult {
  int exitCode = -1;  // -1 when it did not exit normally
  long peakKb = 0;
  std::string output;
};

inline ChildResult RunChild(const std::vector<std::string>& argv, const std::filesystem::path& outputFile) {
  ChildResult r;
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.peakKb = usage.ru_maxrss;
  }
  std::ifstream in(outputFile);
  std::stringstream ss;
  ss << in.rdbuf();
  r.output = ss.str();
  return r;
}

}  // namespace testing_support
