/*
 * Wraps dlopen and dlsym so that a failed load can pass on as null: looking up a symbol in a null
 * library gives null, and a required lookup turns that null into a message and an abort.
 */
#include "platform/system/late_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace engine {

void* OpenLateLibrary(const char* soname) {
  void* library = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    std::fprintf(stderr, "velkin: %s cannot be loaded: %s\n", soname, why ? why : "unknown reason");
  }
  return library;
}

void* LateSymbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

void* RequiredLateSymbol(void* library, const char* what, const char* name) {
  void* f = LateSymbol(library, name);
  if (!f) {
    std::fprintf(stderr, "velkin: %s has no %s\n", what, name);
    std::abort();
  }
  return f;
}

}  // namespace engine
