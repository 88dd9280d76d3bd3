/*
 * Finds the Japanese UI font files on disk, opens them with FreeType and turns single characters
 * into coverage bitmaps and line metrics. Paths from the search go into Open, which hands over a
 * library only once each face it was given has loaded. Rasterize and Line both go through
 * Impl::Face, which picks the face and sets its size. That size is state shared between calls, so
 * nothing may read a glyph or metric before calling Face.
 */
#include "platform/render/font_library.h"

#include <fmt/format.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <array>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

constexpr const char* kRegularName = "NotoSansCJK-Regular.ttc";
constexpr const char* kBoldName = "NotoSansCJK-Bold.ttc";
constexpr FT_Long kJapaneseFace = 0;  // the collection's first face is the JP one

constexpr std::array<const char*, 4> kKnownFolders = {
    "/usr/share/fonts/opentype/noto",
    "/usr/share/fonts/noto-cjk",
    "/usr/share/fonts/google-noto-cjk",
    "/usr/share/fonts/truetype/noto",
};

// Returns the first match in directory order, or an empty string when the root is missing or the
// walk fails.
std::string FindUnder(const std::filesystem::path& root, const char* name) {
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return {};
  auto options = std::filesystem::directory_options::skip_permission_denied;
  // Stepped by hand because increment(ec) reports a failure through ec, where ++ would throw.
  for (std::filesystem::recursive_directory_iterator it(root, options, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().filename() == name && it->is_regular_file(ec)) return it->path().string();
  }
  return {};
}

// The known folders are tried first, which usually saves walking the whole font tree.
std::string Find(const char* name) {
  std::error_code ec;
  for (const char* folder : kKnownFolders) {
    auto path = std::filesystem::path(folder) / name;
    if (std::filesystem::is_regular_file(path, ec)) return path.string();
  }
  for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    if (auto found = FindUnder(root, name); !found.empty()) return found;
  }
  return {};
}

// The text is null when the library is missing or was built without error strings; the number is
// then all there is to show.
std::string FtMessage(FT_Error error) {
  const char* text = FT_Error_String(error);
  return text ? fmt::format("{} (FreeType error {})", text, error) : fmt::format("FreeType error {}", error);
}

}  // namespace

FontPaths LocateCjkFonts(std::string* error) {
  FontPaths paths{Find(kRegularName), Find(kBoldName)};
  // Only the regular face is required. A missing bold file leaves its path empty without an error.
  if (paths.regular.empty() && error) {
    *error = fmt::format(
        "no Japanese UI font: {} is in none of /usr/share/fonts/opentype/noto and the other "
        "font folders (install the Debian package fonts-noto-cjk)",
        kRegularName);
  }
  return paths;
}

struct FontLibrary::Impl {
  FT_Library library = nullptr;
  FT_Face regular = nullptr;
  FT_Face bold = nullptr;  // null: embolden the regular face
  // The face and pixel size set last; an alias of regular or bold, not owned.
  FT_Face sized = nullptr;
  int sizedPixels = 0;

  // Faces go before the library, since FT_Done_FreeType frees the faces still open and their
  // handles would dangle. The null checks cover an Open that stopped halfway.
  ~Impl() {
    if (bold) FT_Done_Face(bold);
    if (regular) FT_Done_Face(regular);
    if (library) FT_Done_FreeType(library);
  }

  // One pair is remembered for both faces: regular 32 twice sets the size once, while regular 32
  // then bold 32 sets it twice.
  FT_Face Face(bool wantBold, int sizePixels) {
    FT_Face face = wantBold && bold ? bold : regular;
    if (face != sized || sizePixels != sizedPixels) {
      // A width of 0 means the same as the height.
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(sizePixels));
      sized = face;
      sizedPixels = sizePixels;
    }
    return face;
  }
};

FontLibrary::FontLibrary(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontLibrary::~FontLibrary() = default;

std::unique_ptr<FontLibrary> FontLibrary::Open(const FontPaths& paths, std::string* error) {
  auto impl = std::make_unique<Impl>();
  if (FT_Error e = FT_Init_FreeType(&impl->library)) {
    if (error) *error = "FreeType did not start: " + FtMessage(e);
    return nullptr;
  }
  auto open = [&](const std::string& path, FT_Face* face) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      if (error) *error = fmt::format("font file {} does not exist", path);
      return false;
    }
    if (FT_Error e = FT_New_Face(impl->library, path.c_str(), kJapaneseFace, face)) {
      *face = nullptr;
      if (error) *error = fmt::format("font file {} cannot be read: {}", path, FtMessage(e));
      return false;
    }
    // The face stays set on this failure, so ~Impl closes it.
    if (!FT_IS_SCALABLE(*face)) {
      if (error) *error = fmt::format("font file {} has no scalable outlines", path);
      return false;
    }
    return true;
  };
  if (!open(paths.regular, &impl->regular)) return nullptr;
  // An empty bold path is accepted, but a bold file that is named and fails to open fails the
  // whole call.
  if (!paths.bold.empty() && !open(paths.bold, &impl->bold)) return nullptr;
  return std::unique_ptr<FontLibrary>(new FontLibrary(std::move(impl)));
}

// A glyph that cannot be loaded or rendered comes back all zero, advance included.
GlyphBitmap FontLibrary::Rasterize(char32_t code, bool bold, int sizePixels) {
  GlyphBitmap out;
  FT_Face face = impl_->Face(bold, sizePixels);
  FT_UInt index = FT_Get_Char_Index(face, code);  // 0 draws the font's missing-glyph box
  if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0) return out;
  FT_GlyphSlot slot = face->glyph;
  // Must sit between load and render: it thickens the outline, which the render then turns into
  // pixels.
  if (bold && !impl_->bold) FT_GlyphSlot_Embolden(slot);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
  const FT_Bitmap& bm = slot->bitmap;
  // FreeType counts in 1/64 pixel, so 832 is an advance of 13 pixels.
  out.advance = static_cast<float>(slot->advance.x) / 64.0f;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  // A space ends here with no coverage but with its advance already set, so the pen still moves.
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return out;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.coverage.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    // Rows may be padded: with width 10 and pitch 12, row 2 is read from byte 24 and written to
    // byte 20.
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    std::copy(row, row + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
  }
  return out;
}

// Without a bold face these are the regular face's metrics. The descender is normally negative,
// below the baseline.
LineMetrics FontLibrary::Line(bool bold, int sizePixels) {
  FT_Face face = impl_->Face(bold, sizePixels);
  const FT_Size_Metrics& m = face->size->metrics;
  return {static_cast<float>(m.ascender) / 64.0f, static_cast<float>(m.descender) / 64.0f,
          static_cast<float>(m.height) / 64.0f};
}

}  // namespace engine
