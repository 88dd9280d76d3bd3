/*
 * Hands the component registry the rendering component types, one Register call per type, and
 * defines which fields of BlurEffect are described by name. BlurEffect exposes a single one,
 * strength; a new component type of this kind needs its own Register line here.
 */
#include "platform/render/render_components.h"

#include "platform/content/component_registry.h"
#include "platform/render/blur_effect.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/reflection_probe.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace engine {

void BlurEffect::DescribeFields(Fields<BlurEffect>& f) {
  f.Add("strength", &BlurEffect::strength);
}

void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<Camera>();
  registry.Register<MeshRenderer>();
  registry.Register<SkinnedMeshRenderer>();
  registry.Register<ParticleSystem>();
  registry.Register<ReflectionProbe>();
  registry.Register<PostProcessVolume>();
  registry.Register<BlurEffect>();
}

}  // namespace engine
