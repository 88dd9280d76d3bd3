/*
 * Records each share with the state of its file at that moment, so a later change to the file does
 * not alter the record.
 */
#include "sim/device/sim_share_sheet.h"

#include <fmt/format.h>

#include <fstream>

#include "platform/loop/engine.h"
#include "sim/device/device_call_log.h"

namespace sim {

bool HashFile(const std::string& path, std::uintmax_t* size, std::uint64_t* hash) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::uint64_t h = 14695981039346656037ull;
  std::uintmax_t n = 0;
  char buffer[65536];
  // The last, short block makes read fail yet still leaves a count, hence the second test: 70000
  // bytes come as 65536, then 4464, then 0, which ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      h ^= static_cast<unsigned char>(buffer[i]);
      h *= 1099511628211ull;
    }
    n += static_cast<std::uintmax_t>(in.gcount());
  }
  // Reaching the end also fails the stream, so only bad() marks a real read error; the outputs
  // then stay untouched.
  if (in.bad()) return false;
  *size = n;
  *hash = h;
  return true;
}

void SimShareSheet::Share(const engine::ShareContent& content) {
  SharedItem item;
  const engine::Engine* e = engine::Engine::Current();
  item.frame = e ? e->GetTime().FrameCount() : 0;
  item.content = content;
  std::string file = "no file";
  if (!content.filePath.empty()) {
    item.fileFound = HashFile(content.filePath, &item.fileSize, &item.fileHash);
    file = item.fileFound ? fmt::format("file of {} bytes, hash {:016x}", item.fileSize, item.fileHash)
                          : "file not found";
  }
  log_.Record(DeviceCallKind::Share, {content.text, content.url, content.filePath}, file);
  shared_.push_back(std::move(item));
}

}  // namespace sim
