/*
 * Turns a run's trace events and rendered frames into a report folder. Open makes the folder and
 * two files with one JSON record per line; Attach and Frame append to them during the run; Finish
 * closes both, reads them back and sets them between the fixed parts of the page. The file handles
 * in Impl are shared by these steps: once Finish has made them null, Event and Frame do nothing.
 * An attached trace holds a callback into the writer, so it must stay alive until Finish or the
 * destructor has removed that callback.
 */
#include "sim/report/report_writer.h"

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/render/png_writer.h"
#include "platform/render/texture.h"
#include "sim/report/report_page.h"
#include "sim/trace/trace.h"

namespace sim {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFramesList = ".frames.jsonl";

// JSON put inside a <script> element: no '<' at all, so neither "</script>" nor "<!--" can end or
// bend it. '<' only occurs inside JSON strings, where \u003c means the same.
std::string ScriptSafe(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '<') out += "\\u003c";
    else out += c;
  }
  return out;
}

// Works character by character on the input, so an ampersand it writes itself is not escaped
// again: "a<b & c" becomes "a&lt;b &amp; c".
std::string Html(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Copies the lines of a JSON Lines file into `out` as the elements of a JSON array.
bool CopyAsArray(const fs::path& file, std::FILE* out) {
  // The brackets are written whatever the file holds, so an empty or missing file still gives a
  // valid empty array.
  std::fputs("[", out);
  std::ifstream in(file);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // The separator goes before an element, so the last one has no trailing comma. `first` changes
    // only after a written line, so skipped blank lines leave no stray commas.
    std::fputs(first ? "\n" : ",\n", out);
    std::fputs(ScriptSafe(line).c_str(), out);
    first = false;
  }
  std::fputs("\n]", out);
  return true;
}

// A pair becomes a two-element array, not an object member, which keeps the order and any repeated
// key: a=1, a=2 gives [["a","1"],["a","2"]].
nlohmann::json Pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
  nlohmann::json a = nlohmann::json::array();
  for (auto& [k, v] : pairs) a.push_back({k, v});
  return a;
}

// The picture inside the folder: a hard link where the file system allows it (no second copy on
// disk), a copy otherwise.
bool Place(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // Has to come before the removal: if both paths already name one file, removing `to` could
  // delete the picture itself. The removal is needed because a hard link cannot be made over an
  // existing name.
  if (fs::equivalent(from, to, ec)) return true;
  fs::remove(to, ec);
  fs::create_hard_link(from, to, ec);
  if (!ec) return true;
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

}  // namespace

struct ReportWriter::Impl {
  fs::path folder;
  std::FILE* events = nullptr;
  std::FILE* frames = nullptr;
  Trace* trace = nullptr;
  int sink = 0;
  long long count = 0;
  bool framesFolder = false;

  // The sink goes first, so that no event arrives for a closed file. After Finish all three
  // pointers are null and nothing is released twice.
  ~Impl() {
    if (trace) trace->RemoveSink(sink);
    if (events) std::fclose(events);
    if (frames) std::fclose(frames);
  }
};

ReportWriter::ReportWriter() : impl_(std::make_unique<Impl>()) {}
ReportWriter::~ReportWriter() = default;

std::unique_ptr<ReportWriter> ReportWriter::Open(const fs::path& folder, std::string* error) {
  std::unique_ptr<ReportWriter> w(new ReportWriter());
  Impl& p = *w->impl_;
  p.folder = folder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    if (error) *error = fmt::format("{}: the report folder cannot be made: {}", folder.string(), ec.message());
    return nullptr;
  }
  p.events = std::fopen((folder / "trace.jsonl").c_str(), "w");
  p.frames = std::fopen((folder / kFramesList).c_str(), "w");
  // One of the two may have opened; on the early return `w` is destroyed and its Impl closes that
  // one.
  if (!p.events || !p.frames) {
    if (error) *error = fmt::format("{}: the report cannot be written there", folder.string());
    return nullptr;
  }
  return w;
}

void ReportWriter::Attach(Trace& trace) {
  Impl& p = *impl_;
  if (p.trace) p.trace->RemoveSink(p.sink);
  p.trace = &trace;
  for (const TraceEvent& e : trace.Events()) Event(e);  // the start-up's, where the trace keeps them
  // Added after the replay, so the kept events stand in the file before the later ones. The
  // callback captures `this`, which is why Finish and ~Impl both remove it.
  p.sink = trace.AddSink([this](const TraceEvent& e) { Event(e); });
}

void ReportWriter::Event(const TraceEvent& e) {
  if (!impl_->events) return;
  std::fprintf(impl_->events, "%s\n", e.JsonLine().c_str());
  ++impl_->count;
}

void ReportWriter::Frame(const fs::path& picture, const engine::Texture& thumbnail, long long frame, double seconds,
                         const std::string& label) {
  Impl& p = *impl_;
  if (!p.frames) return;
  std::error_code ec;
  // Made at the first frame, so a run without frames leaves no empty folder; creating "thumbs"
  // creates "frames" on the way.
  if (!p.framesFolder) {
    fs::create_directories(p.folder / "frames" / "thumbs", ec);
    p.framesFolder = true;
  }
  const std::string name = picture.filename().string();
  const bool large = Place(picture, p.folder / "frames" / name);
  const bool small = engine::WritePngFile(thumbnail, p.folder / "frames" / "thumbs" / name);
  nlohmann::json j = {{"t", seconds}, {"frame", frame}, {"label", label}};
  // An empty string tells the page that there is no large picture. A thumbnail that could not be
  // written falls back to the large file, and to empty if that failed too.
  const std::string largeFile = large ? "frames/" + name : "";
  j["large"] = largeFile;
  j["thumb"] = small ? "frames/thumbs/" + name : largeFile;
  std::fprintf(p.frames, "%s\n", j.dump().c_str());
}

bool ReportWriter::Finish(const ReportSummary& s, std::string* error) {
  Impl& p = *impl_;
  // Closing flushes the buffered lines, which CopyAsArray reads back from disk further down.
  if (p.events) std::fclose(p.events);
  if (p.frames) std::fclose(p.frames);
  p.events = p.frames = nullptr;
  if (p.trace) p.trace->RemoveSink(p.sink);
  p.trace = nullptr;

  const fs::path file = p.folder / "index.html";
  // The page is built under a temporary name and renamed when complete, so an index.html from an
  // earlier run stays whole until then.
  const fs::path temp = p.folder / ".index.html.tmp";
  std::FILE* out = std::fopen(temp.c_str(), "w");
  if (!out) {
    if (error) *error = fmt::format("{}: cannot be written", file.string());
    return false;
  }
  nlohmann::json run = {{"title", s.title},     {"options", Pairs(s.options)}, {"summary", Pairs(s.summary)},
                        {"ok", s.ok},           {"failure", s.failure},        {"failedLine", s.failedLine},
                        {"failedSource", s.failedSource}};
  std::fprintf(out, "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
  std::fprintf(out, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
  std::fprintf(out, "<title>velkin-sim: %s</title>\n", Html(s.title).c_str());
  // Errors of the page's own script are counted from the first line on, for its self-check.
  std::fputs("<script>window.reportErrors=[];window.addEventListener('error',function(e){"
             "window.reportErrors.push(String(e.message));});</script>\n",
             out);
  std::fprintf(out, "<style>\n%s</style>\n</head>\n<body>\n", ReportCss());
  std::fputs(ReportBody(), out);
  std::fprintf(out, "<script id=\"run-data\" type=\"application/json\">%s</script>\n",
               ScriptSafe(run.dump()).c_str());
  std::fputs("<script id=\"trace-data\" type=\"application/json\">", out);
  CopyAsArray(p.folder / "trace.jsonl", out);
  std::fputs("</script>\n<script id=\"frame-data\" type=\"application/json\">", out);
  CopyAsArray(p.folder / kFramesList, out);
  // The script comes last, so the body and the three data blocks are already in the document when
  // it runs.
  std::fprintf(out, "</script>\n<script>\n%s</script>\n</body>\n</html>\n", ReportScript());
  // Asked before closing, as the stream is gone afterwards. The close counts as well, since the
  // last buffered bytes are written only then and can still fail.
  const bool written = std::ferror(out) == 0;
  const bool closed = std::fclose(out) == 0;
  std::error_code ec;
  fs::remove(p.folder / kFramesList, ec);
  if (!written || !closed) {
    fs::remove(temp, ec);
    if (error) *error = fmt::format("{}: cannot be written", file.string());
    return false;
  }
  fs::rename(temp, file, ec);
  if (ec) {
    if (error) *error = fmt::format("{}: cannot be written: {}", file.string(), ec.message());
    return false;
  }
  return true;
}

const fs::path& ReportWriter::Folder() const { return impl_->folder; }
long long ReportWriter::Events() const { return impl_->count; }

std::string SourceLine(const fs::path& file, int line) {
  std::ifstream in(file);
  std::string text;
  for (int i = 1; i <= line && std::getline(in, text); ++i)
    if (i == line) return text;
  return {};
}

}  // namespace sim
