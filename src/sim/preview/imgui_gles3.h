#pragma once
// Draws Dear ImGui's draw lists with OpenGL ES 3 in the window's context: one program, one vertex
// and index buffer, the font atlas as a texture. Thin on purpose: Debian's ImGui library carries a
// desktop GL back-end only. Includes the GL header (through the program): for the window's files.
#include <string>

#include "platform/render/gl_program.h"

struct ImDrawData;

namespace sim {

class ImGuiGles3 {
 public:
  ImGuiGles3() = default;
  ~ImGuiGles3();
  ImGuiGles3(const ImGuiGles3&) = delete;
  ImGuiGles3& operator=(const ImGuiGles3&) = delete;

  // Needs the window's context current and ImGui's font atlas built (or buildable).
  bool Init(std::string* error);
  void Draw(const ImDrawData* data, int framebufferWidth, int framebufferHeight);

 private:
  engine::GlProgram program_;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, font_ = 0;
  int texture_ = -1, projection_ = -1;
};

}  // namespace sim
