/*
 * Turns the frame's UI elements into one list of screen-space triangles and draws it in list order
 * with blending. Draw first collects on the CPU: AddImage and AddText place their corners through
 * Placement, and AddQuad appends the vertices and extends or opens a batch. Only then does it
 * upload the glyph atlas and the vertices, and replay the batches. Glyph batches carry a page
 * index instead of a GL name, because laying out text can add pages that have no GL texture until
 * UploadAtlas runs. Init must have succeeded before Draw is called.
 */
#include "platform/render/ui_pass.h"

#include <fmt/format.h>

#include <cmath>
#include <cstddef>

#include "platform/render/font_library.h"
#include "platform/render/rich_text.h"
#include "platform/render/shader_sources.h"
#include "platform/render/texture_cache.h"

namespace engine {
namespace {

// Maps the element's rect (pixels from its top-left corner) to the screen: rotation and scale
// about the pivot.
struct Placement {
  // The screen position of the rect's top-left corner, and the screen step for one local pixel
  // along x and along y.
  glm::vec2 origin, axisX, axisY;

  explicit Placement(const UiDraw& e) {
    const glm::vec2 pivot = e.pivot * e.size;
    const glm::vec2 pivotOnScreen = e.center - e.size * 0.5f + pivot;
    const float a = glm::radians(e.rotationDegrees);
    // Screen y runs down, so counter-clockwise on screen takes x towards -y.
    axisX = glm::vec2(std::cos(a), -std::sin(a)) * e.scale.x;
    axisY = glm::vec2(std::sin(a), std::cos(a)) * e.scale.y;
    // Chosen so that the pivot lands on pivotOnScreen whatever the axes are. With size (100, 40),
    // pivot (0.5, 0.5), center (200, 100) and 90 degrees, the axes are (0, -1) and (1, 0) and the
    // origin is (180, 150); the top-right corner then maps to (180, 50), straight above it.
    origin = pivotOnScreen - axisX * pivot.x - axisY * pivot.y;
  }
  bool Untransformed(const UiDraw& e) const { return e.rotationDegrees == 0 && e.scale == glm::vec2(1.0f); }
  glm::vec2 operator()(glm::vec2 local) const { return origin + axisX * local.x + axisY * local.y; }
};

}  // namespace

UiPass::UiPass(FontLibrary* fonts) {
  if (fonts) atlas_ = std::make_unique<GlyphAtlas>(*fonts);
}

UiPass::~UiPass() {
  if (!pages_.empty()) glDeleteTextures(static_cast<GLsizei>(pages_.size()), pages_.data());
  if (buffer_) glDeleteBuffers(1, &buffer_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (imageSampler_) glDeleteSamplers(1, &imageSampler_);
}

bool UiPass::Init(std::string* error) {
  for (int mode : {kColor, kImage, kGlyphs}) {
    ModeProgram& p = programs_[mode];
    const char* name = mode == kColor ? "ui colour" : mode == kImage ? "ui image" : "ui glyphs";
    // One shader source serves all three modes, so the numeric values of Mode are part of the
    // shader's interface and must change together with it.
    if (!p.program.Build(name, shaders::kUiVertex, shaders::kUiFragment, error, fmt::format("#define MODE {}\n", mode)))
      return false;
    p.screenSize = p.program.Uniform("uScreenSize");
    p.texture = p.program.Uniform("uTexture");
  }
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &buffer_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  // The attribute pointers capture the buffer bound at this moment, so it has to be bound first.
  // Later glBufferData calls keep the same buffer name, and the vertex array stays valid.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  glGenSamplers(1, &imageSampler_);
  glSamplerParameteri(imageSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glSamplerParameteri(imageSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(imageSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(imageSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

// Corners run top-left, top-right, bottom-right, bottom-left, and uv holds the top-left in xy and
// the bottom-right in zw. Only the last batch is compared, since joining an earlier one would
// break the drawing order: images with textures A, A, B, A give three batches, starting at
// vertices 0, 12 and 18.
void UiPass::AddQuad(const glm::vec2 c[4], const glm::vec4& uv, const glm::vec4& color, Mode mode,
                     GLuint texture) {
  if (batches_.empty() || batches_.back().mode != mode || batches_.back().texture != texture) {
    batches_.push_back({mode, texture, static_cast<GLint>(vertices_.size()), 0});
  }
  const Vertex tl{c[0].x, c[0].y, uv.x, uv.y, color}, tr{c[1].x, c[1].y, uv.z, uv.y, color},
      br{c[2].x, c[2].y, uv.z, uv.w, color}, bl{c[3].x, c[3].y, uv.x, uv.w, color};
  vertices_.insert(vertices_.end(), {tl, tr, br, tl, br, bl});
  batches_.back().count += 6;
}

void UiPass::AddImage(const UiDraw& e, TextureCache& textures) {
  const Placement place(e);
  const glm::vec2 corners[4] = {place({0, 0}), place({e.size.x, 0}), place(e.size), place({0, e.size.y})};
  if (e.texture) {
    AddQuad(corners, e.uv, e.color, kImage, textures.Get(e.texture));
  } else {
    // Texture 0 for every plain quad lets neighbouring ones share a batch.
    AddQuad(corners, e.uv, e.color, kColor, 0);
  }
}

// Works without touching GL, with the atlas as the source of glyph metrics. Without fonts or text
// the result is empty, with a line count of 0.
TextLayout UiPass::Layout(const UiDraw& e) {
  if (!atlas_ || e.text.empty()) return {};
  const TextStyle base{e.bold, e.color, e.fontSize};
  const TextBox box{e.size, e.align, e.verticalAlign, e.wrap, e.lineSpacing, TextPixelSize(e.fontSize)};
  return LayoutText(ParseRichText(e.text, base), box, *atlas_);
}

void UiPass::AddText(const UiDraw& e) {
  TextLayout layout = Layout(e);
  Placement place(e);
  if (place.Untransformed(e)) place.origin = glm::round(place.origin);  // crisp glyphs
  const float texel = 1.0f / GlyphAtlas::kPageSize;
  for (const PlacedGlyph& pg : layout.glyphs) {
    const AtlasGlyph& g = atlas_->Glyph(pg.code, pg.bold, pg.sizePixels);
    // A negative page marks a glyph with nothing to draw.
    if (g.page < 0) continue;
    // The pen sits on the baseline and y runs down, while g.top counts upwards. A pen at (10, 30)
    // with left 1 and top 20 puts the bitmap's corner at (11, 10).
    const glm::vec2 topLeft = pg.pen + glm::vec2(g.left, -g.top);
    const glm::vec2 size(g.width, g.height);
    const glm::vec2 corners[4] = {place(topLeft), place(topLeft + glm::vec2(size.x, 0)),
                                  place(topLeft + size), place(topLeft + glm::vec2(0, size.y))};
    const glm::vec4 uv(g.x * texel, g.y * texel, (g.x + g.width) * texel, (g.y + g.height) * texel);
    AddQuad(corners, uv, pg.color, kGlyphs, static_cast<GLuint>(g.page));
  }
}

// Brings the GL pages in step with the atlas, so that a page's index in the atlas is also its
// index in pages_. It must follow all text layout of the frame and precede the glyph draws.
void UiPass::UploadAtlas() {
  if (!atlas_) return;
  // A new generation makes every GL page stale: all are deleted here and created again in full by
  // the loop below.
  if (pagesGeneration_ != atlas_->Generation()) {
    if (!pages_.empty()) glDeleteTextures(static_cast<GLsizei>(pages_.size()), pages_.data());
    pages_.clear();
    pagesGeneration_ = atlas_->Generation();
  }
  // Pages hold one byte per texel with no padding between rows. The default of 4 is put back at
  // the end.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  auto& pages = atlas_->Pages();
  for (size_t i = 0; i < pages.size(); ++i) {
    GlyphAtlas::Page& page = pages[i];
    if (i >= pages_.size()) {
      GLuint id = 0;
      glGenTextures(1, &id);
      glBindTexture(GL_TEXTURE_2D, id);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kPageSize, GlyphAtlas::kPageSize, 0, GL_RED,
                   GL_UNSIGNED_BYTE, page.pixels.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      pages_.push_back(id);
    } else if (page.dirtyEnd > page.dirtyBegin) {
      // Sends only the changed rows, dirtyEnd excluded: 10 to 14 uploads four rows, starting ten
      // rows into the pixels.
      glBindTexture(GL_TEXTURE_2D, pages_[i]);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, page.dirtyBegin, GlyphAtlas::kPageSize,
                      page.dirtyEnd - page.dirtyBegin, GL_RED, GL_UNSIGNED_BYTE,
                      page.pixels.data() + static_cast<size_t>(page.dirtyBegin) * GlyphAtlas::kPageSize);
    }
    // Cleared for new pages too, as their first upload already held every row.
    page.dirtyBegin = page.dirtyEnd = 0;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void UiPass::Draw(const FrameDescription& frame, TextureCache& textures) {
  if (frame.ui.empty()) return;
  vertices_.clear();
  batches_.clear();
  if (atlas_) atlas_->BeginFrame();
  for (const UiDraw& e : frame.ui) {
    if (e.color.w <= 0.0f) continue;
    // An element with text draws only the text; its texture is not looked at.
    if (!e.text.empty()) {
      AddText(e);
    } else {
      AddImage(e, textures);
    }
  }
  if (vertices_.empty()) return;
  UploadAtlas();

  // Uniform values belong to each program, so all three need the screen size, and each must be in
  // use while it is set.
  for (const ModeProgram& p : programs_) {
    p.program.Use();
    glUniform2f(p.screenSize, static_cast<float>(frame.width), static_cast<float>(frame.height));
    glUniform1i(p.texture, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  // Depth test and face culling are not set here. WorldPass::Draw ends with both off, and the
  // quads rely on it: a negative scale on one axis reverses their winding.
  glEnable(GL_BLEND);
  // Destination alpha stays 1: the capture is opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  // The frame before has been read back, so the buffer is free to refill; it only grows.
  const size_t bytes = vertices_.size() * sizeof(Vertex);
  if (bytes > bufferBytes_) {
    // Half as much again leaves room to grow: 1000 bytes reserve 1500, so a later frame of 1400
    // needs no new store.
    bufferBytes_ = bytes + bytes / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferBytes_), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
  // Matches no mode, so the first batch always selects its program; the loop above left the last
  // one in use.
  int current = -1;
  for (const Batch& b : batches_) {
    if (b.mode != current) {
      programs_[b.mode].program.Use();
      current = b.mode;
    }
    if (b.mode == kGlyphs) {
      // A bound sampler object overrides the texture's own filtering. The pages have a single
      // level, which the mipmapping image sampler would treat as incomplete, so they use their own
      // parameters.
      glBindSampler(0, 0);
      glBindTexture(GL_TEXTURE_2D, pages_[b.texture]);
    } else {
      glBindSampler(0, imageSampler_);
      glBindTexture(GL_TEXTURE_2D, b.texture);
    }
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
  }
  glBindSampler(0, 0);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

}  // namespace engine
