/*
 * Registers mode and size as content fields; customTexture and customTextureId are not registered.
 */
#include "platform/render/reflection_probe.h"

#include "platform/content/fields.h"

namespace engine {

void ReflectionProbe::DescribeFields(Fields<ReflectionProbe>& f) {
  f.Add("mode", &ReflectionProbe::mode).Add("size", &ReflectionProbe::size);
}

}  // namespace engine
