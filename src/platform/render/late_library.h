#pragma once
// System libraries bound on first use rather than when the program starts. The GL and font
// libraries and what they need (seven libraries) cost every start their mapping and relocation,
// several milliseconds, though most runs draw nothing: their entry points here open them when
// first called (gl_entry_points.cpp, font_entry_points.cpp).
namespace engine {

// The library with this file name, opened on the first call and never closed; null when it
// cannot be opened (the reason is printed once, to stderr).
void* OpenLateLibrary(const char* soname);

// The library's function `name`, or null.
void* LateSymbol(void* library, const char* name);

}  // namespace engine
