// The key-value store over a file of any bytes: it opens (or sets the file aside), reads its values
// with both types, writes and flushes, and a second open reads the result.
#include <filesystem>

#include "fuzz_files.h"
#include "platform/log/log.h"
#include "platform/storage/key_value_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (engine::Log::ClearSinks(), true);
  (void)quiet;
  const std::filesystem::path folder = fuzz::Scratch() / "store";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  fuzz::WriteInput("store/save.db", data, size);
  for (int pass = 0; pass < 2; ++pass) {
    auto store = engine::KeyValueStore::Open(folder / "save.db");
    for (const char* key : {"tutorial_comp", "firstplay_comp", "seVolume", ""}) {
      (void)store->GetInt(key, -1);
      (void)store->GetFloat(key, -1);
      (void)store->HasKey(key);
    }
    store->SetInt("tutorial_comp", pass);
    store->SetFloat("seVolume", 0.5f);
    store->Flush();
  }
  return 0;
}
