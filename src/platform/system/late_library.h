#pragma once
// System libraries bound on first use rather than when the program starts. The GL, font and
// sound file libraries and what they need (thirteen libraries) cost every start their mapping and
// relocation, several milliseconds, though most runs draw nothing and read only plain WAV files:
// their entry points open them when first called (render/gl_entry_points.cpp,
// render/font_entry_points.cpp, audio/sndfile_entry_points.cpp).
namespace engine {

// The library with this file name, opened on the first call and never closed; null when it
// cannot be opened (the reason is printed once, to stderr).
void* OpenLateLibrary(const char* soname);

// The library's function `name`, or null.
void* LateSymbol(void* library, const char* name);

// The library's function `name`, which an entry point forwards to once its library is open: a
// library without it is not the one the program was built against, so the program stops, saying
// which (`what` names the library in that message).
void* RequiredLateSymbol(void* library, const char* what, const char* name);

}  // namespace engine
