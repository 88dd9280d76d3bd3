#pragma once
// Baked lighting for an object made at run time (the AR world is placed, not loaded with a scene):
// when the object is created its light maps are merged into the scene's light-map table and each
// lit renderer is pointed at its entry. A light map the table already holds is reused, so placing
// the world again adds nothing and entries already in the table keep their indices.
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "platform/content/fields.h"
#include "platform/object/component.h"

namespace engine {
class Renderer;
struct Texture;
}  // namespace engine

namespace Ravo::utility {

class VantriLightBaker : public engine::Component {
 public:
  struct RenderInfo {
    engine::Ref<engine::Renderer> ren;
    int lightMapIndex = 0;                      // into the baker's own light maps
    glm::vec4 lightmapOffsetScale{1, 1, 0, 0};  // scale x, scale y, offset x, offset y
  };

  static void ApplyLightMapData(const std::vector<RenderInfo>& renderInfo,
                                const std::vector<std::shared_ptr<engine::Texture>>& lightmaps);
  // Points each record's renderer at table entry lightMapIndex + arrayOffsetIndex.
  static void ApplyRenderInfo(const std::vector<RenderInfo>& infos, int arrayOffsetIndex);

  static void DescribeFields(engine::Fields<VantriLightBaker>& f);

  std::vector<RenderInfo> m_RenderInfo;
  std::vector<std::shared_ptr<engine::Texture>> m_Lightmaps;

 protected:
  void OnCreate() override { ApplyLightMapData(m_RenderInfo, m_Lightmaps); }
};

}  // namespace Ravo::utility
