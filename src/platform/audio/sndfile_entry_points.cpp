// The libsndfile functions in use, defined here to open the system's libsndfile on the first call
// and forward to it (platform/system/late_library.h). Without it, opening a file fails with a
// message saying so, and no other function is reached.
#include <sndfile.h>

#include "platform/system/late_library.h"

namespace {

void* Sndfile() {
  static void* const library = engine::OpenLateLibrary("libsndfile.so.1");
  return library;
}

void* SfFunction(const char* name) { return engine::RequiredLateSymbol(Sndfile(), "libsndfile", name); }

}  // namespace

#define VELKIN_SF(ret, name, params, args)                                          \
  extern "C" ret name params {                                                      \
    static const auto real = reinterpret_cast<decltype(&name)>(SfFunction(#name));  \
    return real args;                                                               \
  }

extern "C" SNDFILE* sf_open(const char* path, int mode, SF_INFO* sfinfo) {
  if (!Sndfile()) return nullptr;
  static const auto real = reinterpret_cast<decltype(&sf_open)>(SfFunction("sf_open"));
  return real(path, mode, sfinfo);
}

extern "C" SNDFILE* sf_open_virtual(SF_VIRTUAL_IO* sfvirtual, int mode, SF_INFO* sfinfo, void* user_data) {
  if (!Sndfile()) return nullptr;
  static const auto real = reinterpret_cast<decltype(&sf_open_virtual)>(SfFunction("sf_open_virtual"));
  return real(sfvirtual, mode, sfinfo, user_data);
}

extern "C" const char* sf_strerror(SNDFILE* sndfile) {
  if (!Sndfile()) return "libsndfile.so.1 cannot be loaded";
  static const auto real = reinterpret_cast<decltype(&sf_strerror)>(SfFunction("sf_strerror"));
  return real(sndfile);
}

// clang-format off
VELKIN_SF(int, sf_error, (SNDFILE* sndfile), (sndfile))
VELKIN_SF(int, sf_close, (SNDFILE* sndfile), (sndfile))
VELKIN_SF(sf_count_t, sf_readf_float, (SNDFILE* sndfile, float* ptr, sf_count_t frames), (sndfile, ptr, frames))
VELKIN_SF(sf_count_t, sf_writef_float, (SNDFILE* sndfile, const float* ptr, sf_count_t frames), (sndfile, ptr, frames))
// clang-format on
