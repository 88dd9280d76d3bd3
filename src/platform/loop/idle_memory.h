#pragma once
// Gives back memory the process holds but does not use, for runs that must stay small:
// - the resident pages of the loaded program's and libraries' read-only segments (code, constants,
//   symbol and relocation tables). Loading the GL driver touches some 50 MB of its compiler library
//   (its start-up code, and tables read once to relocate it) that are not run again, and the kernel
//   leaves them mapped until memory runs short. The pages are the files' own and unchanged, so what
//   is used again comes back from the page cache on the next touch. Writable segments and the
//   relocated read-only data (RELRO) are left alone, as is any object whose code the loader patched.
// - the free memory inside malloc's arenas, which it returns only from their tops on its own.
// A few milliseconds: for the moments after a burst of work (a renderer made, a picture written),
// not for every frame.
#include <cstddef>

namespace engine {

// The bytes of read-only segments advised (resident or not); 0 where this is not supported.
size_t ReleaseIdleMemory();

// The same when the resident pages of files have grown by more than `bytes` since the previous call
// (a frame that compiled new shaders, say); true when it released. The code that comes back bit by
// bit after a release does not set it off. One read of /proc/self/statm otherwise: cheap enough to
// ask after every frame.
bool ReleaseIdleMemoryAfterJump(size_t bytes);

}  // namespace engine
