// The FreeType functions the font library calls, defined here to open the system's FreeType on
// the first call and forward to it (late_library.h). Without FreeType, FT_Init_FreeType fails
// and no other function is reached.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include "platform/system/late_library.h"

namespace {

// The static is set on the first call and kept, so a failed open is remembered as null too: the
// library is tried once per process.
void* FreeType() {
  static void* const library = engine::OpenLateLibrary("libfreetype.so.6");
  return library;
}

// Callers use the result unchecked, so a function that can run without the library must test
// FreeType() first, as the two written out below do.
void* FtFunction(const char* name) { return engine::RequiredLateSymbol(FreeType(), "the FreeType library", name); }

}  // namespace

// Defines a C function under FreeType's own name. decltype(&name) takes the pointer type from
// FreeType's header, and the static looks the symbol up once per function. args carries its own
// parentheses, so "real args" becomes a call such as real(face).
#define VELKIN_FT(ret, name, params, args)                                          \
  extern "C" ret name params {                                                      \
    static const auto real = reinterpret_cast<decltype(&name)>(FtFunction(#name));  \
    return real args;                                                               \
  }

// Written out because a missing library must come back as an error code here, leaving *alibrary
// untouched.
extern "C" FT_Error FT_Init_FreeType(FT_Library* alibrary) {
  if (!FreeType()) return FT_Err_Cannot_Open_Resource;
  static const auto real = reinterpret_cast<decltype(&FT_Init_FreeType)>(FtFunction("FT_Init_FreeType"));
  return real(alibrary);
}

// Callers use this to word a failed FT_Init_FreeType, so it must work without the library; null
// tells them there is no text.
extern "C" const char* FT_Error_String(FT_Error error_code) {
  if (!FreeType()) return nullptr;
  static const auto real = reinterpret_cast<decltype(&FT_Error_String)>(FtFunction("FT_Error_String"));
  return real(error_code);
}

// clang-format off
VELKIN_FT(FT_Error, FT_Done_FreeType, (FT_Library library), (library))
VELKIN_FT(FT_Error, FT_New_Face, (FT_Library library, const char* filepathname, FT_Long face_index, FT_Face* aface), (library, filepathname, face_index, aface))
VELKIN_FT(FT_Error, FT_Done_Face, (FT_Face face), (face))
VELKIN_FT(FT_Error, FT_Set_Pixel_Sizes, (FT_Face face, FT_UInt pixel_width, FT_UInt pixel_height), (face, pixel_width, pixel_height))
VELKIN_FT(FT_Error, FT_Load_Glyph, (FT_Face face, FT_UInt glyph_index, FT_Int32 load_flags), (face, glyph_index, load_flags))
VELKIN_FT(FT_UInt, FT_Get_Char_Index, (FT_Face face, FT_ULong charcode), (face, charcode))
VELKIN_FT(FT_Error, FT_Render_Glyph, (FT_GlyphSlot slot, FT_Render_Mode render_mode), (slot, render_mode))
VELKIN_FT(void, FT_GlyphSlot_Embolden, (FT_GlyphSlot slot), (slot))
// clang-format on
