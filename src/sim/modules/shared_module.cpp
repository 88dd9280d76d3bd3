#include "sim/modules/shared_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace sim {
namespace {

std::vector<std::filesystem::path> Candidates(const char* file) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) out.push_back(self.parent_path() / file);
#ifdef VELKIN_MODULE_DIR
  // Test and benchmark programs live in folders of their own under the build.
  out.push_back(std::filesystem::path(VELKIN_MODULE_DIR) / file);
#endif
  return out;
}

}  // namespace

void* FindModuleSymbol(const char* file, const char* symbol, std::string* error) {
  // dlerror's text is per thread but dlopen's search is not worth racing: one loader at a time.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::string why;
  for (const auto& path : Candidates(file)) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* text = dlerror();
      why = text ? text : "dlopen failed";
      continue;
    }
    dlerror();
    void* address = dlsym(handle, symbol);
    if (address) return address;
    why = path.string() + " has no " + symbol;
  }
  if (error) {
    *error = "the module " + std::string(file) + " cannot be loaded: " +
             (why.empty() ? "it is neither beside the program nor in the build folder" : why);
  }
  return nullptr;
}

}  // namespace sim
