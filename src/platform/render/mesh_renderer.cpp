/*
 * Describes the component's fields by handing the whole job to DescribeRendererFields.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/render/renderer_fields.h"

namespace engine {

void MeshRenderer::DescribeFields(Fields<MeshRenderer>& f) {
  DescribeRendererFields(f);
}

}  // namespace engine
