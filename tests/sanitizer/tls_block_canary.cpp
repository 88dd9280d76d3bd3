// The leak check at exit must survive a thread-local block that the loader put 16 bytes into a page.
// The sanitizer runtime of GCC 12 takes such a block for one with an old glibc's header and reads the
// two words before it (the allocator's own chunk header) as the block's place and size; at exit the
// leak checker then scans that made-up range and dies: "Tracer caught signal 11", "LeakSanitizer has
// encountered a fatal error". Where the driver's blocks land depends on how its threads' allocations
// interleave, so it struck now and then, mostly on a loaded machine. Here the block is put there on
// purpose; the sanitizer preset's intercept_tls_get_addr=0 is what lets this end cleanly.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  void* module = dlopen(argv[1], RTLD_NOW);
  if (!module) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  auto touch = reinterpret_cast<char* (*)()>(dlsym(module, "TouchTls"));
  if (!touch) return 2;
  // Chunks of the block's size come one after the other: take them until the next one is the one
  // 16 bytes into a page, so that the loader's malloc for the block gets it.
  std::vector<void*> taken;
  taken.reserve(1 << 17);
  taken.push_back(std::malloc(32));
  for (int i = 0; i < (1 << 17) - 1; ++i) {
    void* p = std::malloc(32);
    const std::intptr_t stride = reinterpret_cast<std::intptr_t>(p) - reinterpret_cast<std::intptr_t>(taken.back());
    taken.push_back(p);
    if ((reinterpret_cast<std::uintptr_t>(p) + stride) % 4096 == 16) break;
  }
  const auto offset = reinterpret_cast<std::uintptr_t>(touch()) % 4096;
  for (void* p : taken) std::free(p);
  std::printf("thread-local block %lu bytes into its page\n", static_cast<unsigned long>(offset));
  return offset == 16 ? 0 : 3;
}
