#include "platform/storage/atomic_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace engine {
namespace {

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

std::string ErrnoText(int err) {
  return std::strerror(err);
}

// Writes everything, riding over short writes and signals.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes, int* err) {
  const std::uint8_t* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Writes the bytes to a new temporary file beside `file` and syncs it. On failure sets `error` and
// leaves nothing behind.
bool WriteTemporary(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                    std::filesystem::path* temp, std::string* error) {
  if (!file.has_filename())
    return Fail(error, fmt::format("cannot write '{}': not a file name", file.string()));
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";

  // A name of our own beside the target: same file system, so the rename is atomic.
  static std::atomic<unsigned> counter{0};
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    *temp = folder / fmt::format(".{}.{}-{}.tmp", file.filename().string(), ::getpid(), counter++);
    fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    return Fail(error, fmt::format("cannot write '{}': cannot create a temporary file in '{}': {}",
                                   file.string(), folder.string(), ErrnoText(errno)));
  }

  int err = 0;
  const char* step = nullptr;
  if (!WriteAll(fd, bytes, &err)) {
    step = "write";
  } else if (::fsync(fd) != 0) {
    err = errno;
    step = "sync";
  }
  if (::close(fd) != 0 && !step) {
    err = errno;
    step = "close";
  }
  if (step) {
    ::unlink(temp->c_str());
    return Fail(error, fmt::format("cannot write '{}': {} failed: {}", file.string(), step, ErrnoText(err)));
  }
  return true;
}

// Makes a rename or link in the folder durable; the new name is already in place if this fails.
void SyncFolder(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                         std::string* error) {
  std::filesystem::path temp;
  if (!WriteTemporary(file, bytes, &temp, error)) return false;
  if (std::rename(temp.c_str(), file.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return Fail(error, fmt::format("cannot write '{}': rename failed: {}", file.string(), ErrnoText(err)));
  }
  SyncFolder(file);
  return true;
}

NewFileResult WriteNewFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                                     std::string* error) {
  std::filesystem::path temp;
  if (!WriteTemporary(file, bytes, &temp, error)) return NewFileResult::Failed;
  // A hard link, unlike a rename, refuses to replace an existing name.
  const int linked = ::link(temp.c_str(), file.c_str());
  const int err = errno;
  ::unlink(temp.c_str());
  if (linked != 0) {
    if (err == EEXIST) return NewFileResult::Exists;
    Fail(error, fmt::format("cannot write '{}': link failed: {}", file.string(), ErrnoText(err)));
    return NewFileResult::Failed;
  }
  SyncFolder(file);
  return NewFileResult::Written;
}

}  // namespace engine
