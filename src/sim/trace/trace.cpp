/*
 * Turns run events into text and passes them on as they happen. Add stamps an event from the clock
 * callbacks, writes it to the echo stream and the JSON file if those are set, then calls the sinks
 * and keeps it last. Sinks therefore see an event that is counted but not yet in the kept list.
 * Has searches only that list.
 */
#include "sim/trace/trace.h"

#include <fmt/format.h>

namespace sim {
namespace {

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  // Read as unsigned so that UTF-8 bytes from 0x80 up pass through; as signed values they could
  // fall below 0x20 and be escaped.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) out += fmt::format("\\u{:04x}", c);
        else out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string TraceEvent::Readable() const {
  std::string line = fmt::format("[{:9.3f}s f{:<6}] {:<11} {}", time, frame, kind, text);
  for (auto& [k, v] : fields) line += fmt::format("  {}={}", k, v);
  return line;
}

std::string TraceEvent::JsonLine() const {
  std::string line = fmt::format("{{\"t\":{:.4f},\"frame\":{},\"kind\":{},\"text\":{}", time, frame, JsonString(kind),
                                 JsonString(text));
  for (auto& [k, v] : fields) line += fmt::format(",{}:{}", JsonString(k), JsonString(v));
  return line + "}";
}

bool Trace::OpenJsonLines(const std::string& path, std::string* error) {
  json_ = std::fopen(path.c_str(), "w");
  if (!json_ && error) *error = fmt::format("{}: cannot be written", path);
  return json_ != nullptr;
}

void Trace::Add(std::string kind, std::string text, std::vector<std::pair<std::string, std::string>> fields) {
  // Time and frame are 0 until SetClock has been called.
  TraceEvent e{time_ ? time_() : 0, frame_ ? frame_() : 0, std::move(kind), std::move(text), std::move(fields)};
  if (echo_) std::fprintf(echo_, "%s\n", e.Readable().c_str());
  if (json_) std::fprintf(json_, "%s\n", e.JsonLine().c_str());
  ++count_;
  for (auto& [id, sink] : sinks_) sink(e);
  // Moved only here, since the outputs and sinks above still read it.
  if (keep_) events_.push_back(std::move(e));
}

int Trace::AddSink(std::function<void(const TraceEvent&)> sink) {
  sinks_.emplace_back(nextSink_, std::move(sink));
  return nextSink_++;
}

void Trace::RemoveSink(int id) {
  std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

void Trace::Flush() {
  if (echo_) std::fflush(echo_);
  if (json_) std::fflush(json_);
}

// Finds nothing while events are not kept, or when `from` is past the end.
bool Trace::Has(const std::string& kind, const std::string& text, size_t from) const {
  for (size_t i = from; i < events_.size(); ++i)
    if (events_[i].kind == kind && events_[i].text == text) return true;
  return false;
}

void Trace::Close() {
  if (json_) std::fclose(json_);
  // Cleared so that the destructor's Close does not close the file twice.
  json_ = nullptr;
}

}  // namespace sim
