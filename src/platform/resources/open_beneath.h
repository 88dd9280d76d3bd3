#pragma once
// Opening a file by a path below a folder so that nothing on the way leads out of it: no "..",
// absolute or symbolic link may leave the folder (the kernel's openat2 with RESOLVE_BENEATH), in
// one system call instead of resolving every part of the path by hand.
namespace engine {

enum class Beneath {
  Opened,   // fd is open for reading
  Missing,  // no such file, or a part of the path is not a folder
  Unsure,   // no answer here (no openat2, a link that leaves the folder or is absolute, any other
            // error): the caller judges the path its own way
};

struct BeneathOpen {
  Beneath what = Beneath::Unsure;
  int fd = -1;
};

// Opens `relative` below the folder open as `folderFd`, read-only, close-on-exec, without waiting
// on a FIFO or taking a terminal.
BeneathOpen OpenBeneath(int folderFd, const char* relative);

}  // namespace engine
