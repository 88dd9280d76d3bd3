#pragma once
// A test VFS under SQLite that passes everything to the system's VFS, but fails the n-th write or
// sync from the moment it is armed (an I/O error, a full disk, or a short write that leaves half
// the bytes written), or makes every file read-only as a read-only folder would. Registered as the
// default VFS while it lives, so the store under test uses it without knowing.
#include <string>

namespace engine::store_test {

enum class Fault { None, WriteIoError, WriteDiskFull, ShortWrite, SyncIoError, ReadOnly };

std::string FaultName(Fault fault);

class FaultVfs {
 public:
  FaultVfs();
  ~FaultVfs();
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  // The n-th write or sync (1: the next one) from now fails, and every one after it until Disarm.
  void Arm(Fault fault, int n);
  void Disarm() { Arm(Fault::None, 0); }
  int FaultsGiven() const;
};

}  // namespace engine::store_test
