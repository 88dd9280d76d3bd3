/*
 * Makes SQLite's file operations fail on command. Open places a File in front of the system's own
 * file object and gives SQLite kMethods, whose functions forward to that real file; Write and Sync
 * first ask Due whether to fail. Read-only mode acts in Open, Delete and Access instead. The armed
 * fault, its countdown and the tally sit in one unlocked `state` for the whole process, so only
 * one FaultVfs can be in use at a time, and it must exist before the database is opened.
 */
#include "platform/storage/fault_vfs.h"

#include <sqlite3.h>

namespace engine::store_test {
namespace {

struct State {
  // The VFS that was the default before ours was registered; everything is forwarded to it.
  sqlite3_vfs* real = nullptr;
  Fault fault = Fault::None;
  int countdown = 0;  // writes or syncs left before the first failure
  // Failures handed out by Due since construction. Arm does not reset it, and refusals in
  // read-only mode are not counted.
  int given = 0;
};
State state;
// Has static storage because SQLite keeps the pointer it is given at registration instead of a
// copy.
sqlite3_vfs vfs;

// `base` must stay the first member: SQLite knows only a sqlite3_file*, and Real casts that same
// address back to a File.
struct File {
  sqlite3_file base;
  sqlite3_file* real;  // allocated right after this struct
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

bool IsWriteFault(Fault f) { return f == Fault::WriteIoError || f == Fault::WriteDiskFull || f == Fault::ShortWrite; }

// Whether this write or sync is the one to fail (and every one after it).
bool Due(bool isWrite) {
  if (state.fault == Fault::None || state.fault == Fault::ReadOnly) return false;
  // Only operations of the armed kind count, so writes do not use up the countdown of a sync
  // fault, nor syncs that of a write fault.
  if (IsWriteFault(state.fault) != isWrite) return false;
  // With n = 3 the count goes 3, 2, 1 while two operations pass, and the third fails. The count
  // then stays at 0, so later ones fail as well until Arm is called again.
  if (state.countdown > 1) {
    --state.countdown;
    return false;
  }
  state.countdown = 0;
  ++state.given;
  return true;
}

int Close(sqlite3_file* f) {
  sqlite3_file* real = Real(f);
  // A real file without methods was never opened, so there is nothing to close.
  const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
  return rc;
}
int Read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), out, n, at); }
int Write(sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
  if (Due(true)) {
    switch (state.fault) {
      case Fault::WriteDiskFull:
        return SQLITE_FULL;
      case Fault::ShortWrite:
        // Of 4096 bytes, the first 2048 are written. The result of this write is ignored, since an
        // error is reported either way.
        Real(f)->pMethods->xWrite(Real(f), data, n / 2, at);  // half the bytes reach the file
        return SQLITE_IOERR_WRITE;
      // Due(true) lets only the three write faults through, so what is left here is WriteIoError.
      default:
        return SQLITE_IOERR_WRITE;
    }
  }
  return Real(f)->pMethods->xWrite(Real(f), data, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) {
  if (Due(false)) return SQLITE_IOERR_FSYNC;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return Real(f)->pMethods->xFetch(Real(f), at, n, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), at, p); }

// Version 3 tells SQLite that the shared-memory methods and Fetch and Unfetch are present, so the
// real file's methods must have them too. The entries are positional and must keep the order of
// sqlite3_io_methods.
const sqlite3_io_methods kMethods = {3,         Close,    Read,        Write,       Truncate,   Sync,
                                     FileSize,  Lock,     Unlock,      CheckReservedLock, FileControl,
                                     SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier,
                                     ShmUnmap,  Fetch,    Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  // The real file object lives in the same allocation, just behind the File; szOsFile, set in the
  // constructor, makes room for both.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  // Stays null unless the real open succeeds, which tells SQLite that there is no open file to
  // call methods on.
  file->base.pMethods = nullptr;
  if (state.fault == Fault::ReadOnly && (flags & SQLITE_OPEN_READWRITE)) {
    // As in a read-only folder: files that exist open for reading only, new ones cannot be made.
    if (flags & SQLITE_OPEN_CREATE) {
      // SQLite passes the create flag for existing files too, so only a file that is truly absent
      // is refused.
      int exists = 0;
      state.real->xAccess(state.real, name, SQLITE_ACCESS_EXISTS, &exists);
      if (!exists) return SQLITE_CANTOPEN;
    }
    // Both flags go, as SQLite does not allow creating a file in a read-only open.
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  const int rc = state.real->xOpen(state.real, name, file->real, flags, outFlags);
  if (rc == SQLITE_OK) file->base.pMethods = &kMethods;
  return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  if (state.fault == Fault::ReadOnly) return SQLITE_IOERR_DELETE;
  return state.real->xDelete(state.real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  const int rc = state.real->xAccess(state.real, name, flags, out);
  // Only the question about write access is answered with no; whether a file exists is still told
  // truly.
  if (state.fault == Fault::ReadOnly && flags == SQLITE_ACCESS_READWRITE) *out = 0;
  return rc;
}
}  // namespace

std::string FaultName(Fault fault) {
  switch (fault) {
    case Fault::None: return "none";
    case Fault::WriteIoError: return "write-io-error";
    case Fault::WriteDiskFull: return "write-disk-full";
    case Fault::ShortWrite: return "short-write";
    case Fault::SyncIoError: return "sync-io-error";
    case Fault::ReadOnly: return "read-only";
  }
  // Reached only by a value outside the enumerators; each of those returns above.
  return "?";
}

FaultVfs::FaultVfs() {
  sqlite3_initialize();
  state = State{};
  // Must run before our own registration. Afterwards the default would be this VFS itself, and
  // every forwarded call would come back here without end.
  state.real = sqlite3_vfs_find(nullptr);
  // The system's VFS but for opening, deleting and access checks; its other methods (paths, time,
  // randomness, sleep, libraries, system calls) do not look at the VFS they are given.
  vfs = *state.real;
  vfs.pNext = nullptr;
  // SQLite allocates this many bytes for each file it opens: our File, then what the system's VFS
  // asks for.
  vfs.szOsFile = static_cast<int>(sizeof(File)) + state.real->szOsFile;
  vfs.zName = "velkin-fault";
  vfs.xOpen = Open;
  vfs.xDelete = Delete;
  vfs.xAccess = Access;
  // As the default it serves every connection that names no VFS of its own.
  sqlite3_vfs_register(&vfs, /*makeDflt=*/1);
}

FaultVfs::~FaultVfs() {
  sqlite3_vfs_unregister(&vfs);
  // Registering the system's VFS again makes it the default once more.
  sqlite3_vfs_register(state.real, 1);
}

// Starts the countdown afresh but leaves the tally, so FaultsGiven adds up over several calls.
void FaultVfs::Arm(Fault fault, int n) {
  state.fault = fault;
  state.countdown = n;
}

int FaultVfs::FaultsGiven() const { return state.given; }

}  // namespace engine::store_test
