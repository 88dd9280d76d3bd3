#include "platform/resources/open_beneath.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

namespace engine {

BeneathOpen OpenBeneath(int folderFd, const char* relative) {
#if defined(SYS_openat2) && defined(RESOLVE_BENEATH)
  // Once the kernel (or a sandbox) has said it has no openat2, every later call is Unsure at once.
  static std::atomic<bool> unavailable{false};
  if (unavailable.load(std::memory_order_relaxed)) return {};
  open_how how{};
  how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const long fd = ::syscall(SYS_openat2, folderFd, relative, &how, sizeof how);
    if (fd >= 0) return {Beneath::Opened, static_cast<int>(fd)};
    switch (errno) {
      case EINTR:
      case EAGAIN:  // the kernel asks for another try when a rename raced the lookup
        continue;
      case ENOENT:
      case ENOTDIR:
        return {Beneath::Missing, -1};
      case ENOSYS:
      case EPERM:  // seccomp filters answer EPERM for system calls they do not know
        unavailable.store(true, std::memory_order_relaxed);
        return {};
      default:  // EXDEV, ELOOP, EACCES, ...: the caller's own rules decide what to say
        return {};
    }
  }
  return {};
#else
  (void)folderFd;
  (void)relative;
  return {};
#endif
}

}  // namespace engine
