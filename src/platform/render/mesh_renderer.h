/*
 * A renderer type that adds only its own field description to Renderer.
 */
#pragma once
#include "platform/render/renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  static void DescribeFields(Fields<MeshRenderer>& f);
};

}  // namespace engine
