#pragma once
// The report of a run: DIR/index.html, one page that needs nothing but a browser opened on the
// file (no network, nothing to build). It shows the options and summary, a time line with a band
// per kind of event (zoom with the wheel, drag to pan, hover for details), the frames as
// thumbnails at their times opening large, the trace as a table filtered by kind and text, and
// where a failed expectation failed, with its script line.
//
// Everything streams: events go to DIR/trace.jsonl and frames to DIR/frames/ as they come, and
// the page is put together from those files at the end, so the run's length costs disk, not memory.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
struct Texture;
}

namespace sim {

class Trace;
struct TraceEvent;

// What the page says of the run as a whole.
struct ReportSummary {
  std::string title;                                          // the script's name
  std::vector<std::pair<std::string, std::string>> options;   // as given on the command line
  std::vector<std::pair<std::string, std::string>> summary;   // as the summary printed
  bool ok = true;
  std::string failure;                                        // "file:line: ..."
  int failedLine = 0;                                         // the script line, 0 for none
  std::string failedSource;                                   // that line's text
};

class ReportWriter {
 public:
  // Null with `error` when the folder cannot be made or written.
  static std::unique_ptr<ReportWriter> Open(const std::filesystem::path& folder, std::string* error);
  ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // Streams the trace's events into the report: those it keeps, then every later one; one trace
  // at a time.
  void Attach(Trace& trace);
  void Event(const TraceEvent& e);
  // A rendered frame: the full picture's file (linked, or copied, into the folder) and its
  // thumbnail (written there).
  void Frame(const std::filesystem::path& picture, const engine::Texture& thumbnail, long long frame, double seconds,
             const std::string& label);
  // index.html; false with `error` naming the file.
  bool Finish(const ReportSummary& summary, std::string* error);

  const std::filesystem::path& Folder() const;
  long long Events() const;

 private:
  ReportWriter();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The text of line `line` (from 1) of a file; empty when there is none.
std::string SourceLine(const std::filesystem::path& file, int line);

}  // namespace sim
