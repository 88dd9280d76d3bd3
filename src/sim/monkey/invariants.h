#pragma once
// What must hold after every frame of any run, whatever the user does:
//   - the experience state is one of its values;
//   - at most one timeline and one voice clip are resident;
//   - once nothing has played for a frame, the interface sound pools are back to their size;
//   - no unhandled error reached the trace;
// and, after the run, the store file reopens cleanly with every value the trace reported stored.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace sim {

class AppHost;
class Trace;
struct TraceEvent;

class Invariants {
 public:
  // Follows the trace's store writes and errors as they are traced.
  Invariants(AppHost& host, Trace& trace);
  ~Invariants();
  Invariants(const Invariants&) = delete;
  Invariants& operator=(const Invariants&) = delete;

  // The first broken invariant after this frame, as "invariant <name>: what was seen".
  std::optional<std::string> AfterFrame();
  // After the host is gone: reopens the store and reads back every value reported stored.
  std::optional<std::string> AfterRun();

 private:
  void See(const TraceEvent& e);
  std::optional<std::string> CheckPools();
  std::optional<std::string> CheckResident() const;

  AppHost* host_;
  Trace& trace_;
  int sink_ = 0;
  std::filesystem::path storeFile_;
  std::optional<std::string> error_;  // the first unhandled error since the last frame's check
  int silentFrames_ = 0;
  // The resources' residency generation when the resident timelines and voices were last found fine.
  std::uint64_t residencyChecked_ = UINT64_MAX;
  // The store as the trace tells it: values written since the last flush, and values stored.
  // A value is its kind and text ("set-int", "1"); no value is a delete.
  using Entry = std::optional<std::pair<std::string, std::string>>;
  std::map<std::string, Entry> pending_;
  bool clearedPending_ = false;
  std::map<std::string, std::pair<std::string, std::string>> stored_;
};

// Names of the invariants, for messages and for telling one failure from another.
std::string InvariantName(const std::string& failure);

}  // namespace sim
