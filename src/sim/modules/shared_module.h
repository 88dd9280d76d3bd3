#pragma once
// Optional parts of the simulator that pull large libraries (the film writer's FFmpeg) are built as
// shared modules and loaded only by a run that needs them: a headless run then starts without
// mapping and relocating a hundred libraries it never calls.
#include <string>

namespace sim {

// The address of `symbol` in the module `file` (a name such as "libvelkin-film.so"), looked for
// beside the running program and then in the build's own folder. The module stays loaded for the
// rest of the process. Null with `error` saying which module failed and why.
void* FindModuleSymbol(const char* file, const char* symbol, std::string* error);

}  // namespace sim
