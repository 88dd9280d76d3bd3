#include "platform/loop/idle_memory.h"

#if defined(__linux__)
#include <elf.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace engine {

#if defined(__linux__)
namespace {

// Code patched in place by the loader (text relocations) differs from the file: such an object is
// skipped whole.
bool HasTextRelocations(const dl_phdr_info& info) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info.dlpi_phdr[i];
    if (ph.p_type != PT_DYNAMIC) continue;
    const auto* dyn = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + ph.p_vaddr);
    for (; dyn->d_tag != DT_NULL; ++dyn) {
      if (dyn->d_tag == DT_TEXTREL) return true;
      if (dyn->d_tag == DT_FLAGS && (dyn->d_un.d_val & DF_TEXTREL)) return true;
    }
  }
  return false;
}

int ReleaseObject(dl_phdr_info* info, size_t, void* data) {
  auto& advised = *static_cast<size_t*>(data);
  // The kernel's own page of entry points is no file.
  if (info->dlpi_name && std::strstr(info->dlpi_name, "linux-vdso")) return 0;
  if (HasTextRelocations(*info)) return 0;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    // Read-only loadable segments only: RELRO lies in the writable one, whose pages the loader
    // wrote to.
    if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) || ph.p_memsz == 0) continue;
    // Whole pages inside the segment; a page it shares with a neighbour is left.
    const std::uintptr_t start = (info->dlpi_addr + ph.p_vaddr + page - 1) & ~(page - 1);
    const std::uintptr_t end = (info->dlpi_addr + ph.p_vaddr + ph.p_filesz) & ~(page - 1);
    if (end <= start) continue;
    if (madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) == 0) advised += end - start;
  }
  return 0;
}

// Resident pages backed by files (and shared memory), from /proc/self/statm; 0 when unknown.
size_t ResidentFileBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0, shared = 0;
  const bool read = std::fscanf(f, "%lu %lu %lu", &size, &resident, &shared) == 3;
  std::fclose(f);
  return read ? shared * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// The level at the previous call; 0 after a release, when the next call only takes the level (in the
// frame after a release what runs all the time comes back at once).
std::atomic<size_t> previous{0};

}  // namespace

size_t ReleaseIdleMemory() {
  size_t advised = 0;
  dl_iterate_phdr(ReleaseObject, &advised);
  malloc_trim(0);
  previous = 0;
  return advised;
}

bool ReleaseIdleMemoryAfterJump(size_t bytes) {
  const size_t now = ResidentFileBytes();
  const size_t before = previous.exchange(now);
  if (now == 0 || before == 0 || now <= before + bytes) return false;
  ReleaseIdleMemory();
  return true;
}
#else
size_t ReleaseIdleMemory() { return 0; }
bool ReleaseIdleMemoryAfterJump(size_t) { return false; }
#endif

}  // namespace engine
