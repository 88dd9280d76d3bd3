/*
 * Registers profile as a content field; the codecs header supplies the decoding for its pointer
 * type.
 */
#include "platform/render/post_process_volume.h"

#include "platform/content/fields.h"
#include "platform/render/render_asset_codecs.h"

namespace engine {

void PostProcessVolume::DescribeFields(Fields<PostProcessVolume>& f) {
  f.Add("profile", &PostProcessVolume::profile);
}

}  // namespace engine
