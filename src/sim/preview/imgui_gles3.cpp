/*
 * Uploads ImGui's vertices and indices and draws them as clipped, textured triangles. Init builds
 * the program first, then the buffers and the font atlas, and hands the atlas's GL name to ImGui
 * as its texture id. ImGui puts that id into its draw commands, and Draw casts it back to bind the
 * texture. Init has to succeed before Draw, and both need the same ImGui and GL contexts current.
 */
#include "sim/preview/imgui_gles3.h"

#include <GLES3/gl3.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>

namespace sim {
namespace {

const char* kVertex = R"(#version 300 es
uniform mat4 projection;
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 colour;
out vec2 vUv;
out vec4 vColour;
void main() {
  vUv = uv;
  vColour = colour;
  gl_Position = projection * vec4(position, 0.0, 1.0);
})";

const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D atlas;
in vec2 vUv;
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = vColour * texture(atlas, vUv); })";

}  // namespace

// A name still 0 was never generated, so an object whose Init failed or never ran makes no GL
// delete calls here. Otherwise the context must still be current.
ImGuiGles3::~ImGuiGles3() {
  if (font_) glDeleteTextures(1, &font_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool ImGuiGles3::Init(std::string* error) {
  // Built before any other GL object, so a failure returns with the buffer and texture names still
  // 0.
  if (!program_.Build("panel", kVertex, kFragment, error)) return false;
  texture_ = program_.Uniform("atlas");
  projection_ = program_.Uniform("projection");

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The vertex array records this binding, so it must be made while vao_ is bound. The attribute
  // pointers below likewise capture the buffer bound to GL_ARRAY_BUFFER.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  // Normalised: the colour's four bytes, 0 to 255, reach the shader as 0.0 to 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);

  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  glGenTextures(1, &font_);
  glBindTexture(GL_TEXTURE_2D, font_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(font_)));
  io.BackendRendererName = "velkin_gles3";
  // Tells ImGui that commands may carry a vertex offset, so a list with 16-bit indices can pass
  // 65,536 vertices. Draw must then apply VtxOffset.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  return true;
}

void ImGuiGles3::Draw(const ImDrawData* data, int fbWidth, int fbHeight) {
  if (!data || fbWidth <= 0 || fbHeight <= 0) return;
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that an opaque target stays opaque: source alpha 0.5 over 1.0
  // gives 0.5 + 1.0 * 0.5 = 1.0.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, fbWidth, fbHeight);
  const float l = data->DisplayPos.x, r = data->DisplayPos.x + data->DisplaySize.x;
  const float t = data->DisplayPos.y, b = data->DisplayPos.y + data->DisplaySize.y;
  // Column-major orthographic matrix that maps l to -1, r to 1, t to 1 and b to -1, turning
  // ImGui's downward y over. With l = 0 and r = 800, x = 400 lands at 0.
  const float projection[16] = {2.0f / (r - l), 0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0,
                                (r + l) / (l - r), (t + b) / (b - t), 0, 1};
  program_.Use();
  glUniform1i(texture_, 0);
  glUniformMatrix4fv(projection_, 1, GL_FALSE, projection);
  glBindVertexArray(vao_);
  glActiveTexture(GL_TEXTURE0);
  const ImVec2 scale = data->FramebufferScale;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)), list->VtxBuffer.Data,
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size * sizeof(ImDrawIdx)),
                 list->IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        cmd.UserCallback(list, &cmd);
        continue;
      }
      // Clip rectangles are in ImGui's display coordinates; taking off the display origin and
      // scaling gives framebuffer pixels.
      const float x0 = (cmd.ClipRect.x - l) * scale.x, y0 = (cmd.ClipRect.y - t) * scale.y;
      const float x1 = (cmd.ClipRect.z - l) * scale.x, y1 = (cmd.ClipRect.w - t) * scale.y;
      // An empty clip shows nothing, and glScissor rejects a negative width or height.
      if (x1 <= x0 || y1 <= y0) continue;
      // GL measures the scissor box from the bottom: with a height of 600, a clip whose lower edge
      // is y1 = 100 starts at 500.
      glScissor(static_cast<int>(x0), static_cast<int>(fbHeight - y1), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.TextureId)));
      // ES 3.0 has no base-vertex draws: point the attributes at the command's first vertex.
      const size_t base = cmd.VtxOffset * sizeof(ImDrawVert);
      glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(base + offsetof(ImDrawVert, pos)));
      glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(base + offsetof(ImDrawVert, uv)));
      glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                            reinterpret_cast<void*>(base + offsetof(ImDrawVert, col)));
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
    }
  }
  // Scissor and blending end switched off, whatever they were before. The viewport, program,
  // culling, depth and stencil settings stay as Draw left them, so later drawing must set its own.
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

}  // namespace sim
