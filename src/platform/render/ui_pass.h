#pragma once
// The UI over the graded 3D image: quads (coloured or textured) and texts, in list order, batched
// while the texture stays the same. Texts are laid out every frame; their glyphs stay in the atlas.
#include <GLES3/gl3.h>

#include <memory>
#include <vector>

#include "platform/render/frame_description.h"
#include "platform/render/gl_program.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/text_layout.h"

namespace engine {

class FontLibrary;
class TextureCache;

class UiPass {
 public:
  explicit UiPass(FontLibrary* fonts);  // no fonts: texts draw nothing
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  bool Init(std::string* error);
  void Draw(const FrameDescription& frame, TextureCache& textures);  // into the bound output target
  TextLayout Layout(const UiDraw& element);

 private:
  struct Vertex {
    float x, y, u, v;
    glm::vec4 color;
  };
  enum Mode { kColor = 0, kImage = 1, kGlyphs = 2 };
  struct Batch {
    Mode mode;
    GLuint texture;  // for kGlyphs the atlas page index until the pages are uploaded
    GLint first;
    GLsizei count;
  };
  void AddQuad(const glm::vec2 corners[4], const glm::vec4& uv, const glm::vec4& color, Mode mode,
               GLuint texture);
  void AddImage(const UiDraw& element, TextureCache& textures);
  void AddText(const UiDraw& element);
  void UploadAtlas();

  std::unique_ptr<GlyphAtlas> atlas_;
  std::vector<GLuint> pages_;
  std::uint64_t pagesGeneration_ = 0;
  struct ModeProgram {
    GlProgram program;
    GLint screenSize = -1, texture = -1;
  };
  ModeProgram programs_[3];  // by Mode
  GLuint vao_ = 0, buffer_ = 0, imageSampler_ = 0;
  size_t bufferBytes_ = 0;  // the buffer's size: refilled in place while the vertices fit
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
};

}  // namespace engine
