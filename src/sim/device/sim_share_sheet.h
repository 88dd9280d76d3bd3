#pragma once
// The simulated share sheet: records what it was given, and what the file held at that moment
// (its size and a hash), so a run can show which photo was shared.
#include <cstdint>
#include <vector>

#include "platform/device/share_sheet.h"

namespace sim {

class DeviceCallLog;

struct SharedItem {
  long long frame = 0;
  engine::ShareContent content;
  bool fileFound = false;  // a file path was given and could be read
  std::uintmax_t fileSize = 0;
  std::uint64_t fileHash = 0;  // FNV-1a of the file's bytes
};

// FNV-1a (64 bit) of a file's bytes; nothing when it cannot be read.
bool HashFile(const std::string& path, std::uintmax_t* size, std::uint64_t* hash);

class SimShareSheet final : public engine::ShareSheet {
 public:
  explicit SimShareSheet(DeviceCallLog& log) : log_(log) {}

  void Share(const engine::ShareContent& content) override;
  const std::vector<SharedItem>& Shared() const { return shared_; }

 private:
  DeviceCallLog& log_;
  std::vector<SharedItem> shared_;
};

}  // namespace sim
