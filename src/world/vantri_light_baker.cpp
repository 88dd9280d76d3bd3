/*
 * Reads and writes the baked render records, and connects them to the scene's light-map table.
 * ApplyLightMapData first works out a table index for each of the baker's light maps, then points
 * the renderers at those indices, and finally stores the extended table. ApplyRenderInfo is the
 * plain variant, which only adds a fixed offset and leaves the table alone.
 */
#include "world/vantri_light_baker.h"

#include <fmt/format.h>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/render/lightmap_table.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

namespace Ravo::utility {

// A record in a content file: {"ren": "path/to/renderer", "lightMapIndex": 0,
// "lightmapOffsetScale": [sx, sy, ox, oy]}.
bool Decode(const engine::FieldNode& n, VantriLightBaker::RenderInfo& out, engine::DecodeContext& ctx) {
  if (n.GetType() != engine::FieldNode::Type::Object) {
    ctx.Error(n, "expected a record with ren, lightMapIndex and lightmapOffsetScale");
    return false;
  }
  // A bad field clears ok but does not end the loop, so one pass reports the errors of the whole
  // record. A key that is absent is no error: its member keeps the value it had in out.
  bool ok = true;
  for (const std::string& key : n.Keys()) {
    const engine::FieldNode v = n.Member(key);
    if (key == "ren")
      ok &= engine::Decode(v, out.ren, ctx);
    else if (key == "lightMapIndex")
      ok &= engine::Decode(v, out.lightMapIndex, ctx);
    else if (key == "lightmapOffsetScale")
      ok &= engine::Decode(v, out.lightmapOffsetScale, ctx);
    else {
      ctx.Error(v, fmt::format("RenderInfo has no field \"{}\"", key));
      ok = false;
    }
  }
  return ok;
}

std::string Encode(const VantriLightBaker::RenderInfo& r) {
  // Doubled braces are fmt's escape for literal ones. The keys must stay the same as those Decode
  // accepts, since it rejects unknown names.
  return fmt::format(R"({{"ren":{},"lightMapIndex":{},"lightmapOffsetScale":{}}})", engine::Encode(r.ren),
                     r.lightMapIndex, engine::Encode(r.lightmapOffsetScale));
}

void VantriLightBaker::DescribeFields(engine::Fields<VantriLightBaker>& f) {
  f.Add("m_RenderInfo", &VantriLightBaker::m_RenderInfo).Add("m_Lightmaps", &VantriLightBaker::m_Lightmaps);
}

void VantriLightBaker::ApplyLightMapData(const std::vector<RenderInfo>& renderInfo,
                                         const std::vector<std::shared_ptr<engine::Texture>>& lightmaps) {
  engine::Engine* e = engine::Engine::Current();
  // Without render records the table is left untouched, even if light maps were given.
  if (renderInfo.empty() || !e) return;
  engine::LightmapTable& table = engine::LightmapTable::Of(*e);
  const std::vector<engine::LightmapData>& existing = table.Entries();
  const int n = static_cast<int>(existing.size());

  // map turns an index into the baker's light maps into a table index. With a table of A, B and
  // light maps B, C, B is found at 1 and C is new, at 2 + 0 = 2, so map is {1, 2} and a record
  // naming light map 1 ends up at entry 2.
  std::vector<int> map(lightmaps.size());
  std::vector<engine::LightmapData> additions;
  for (size_t j = 0; j < lightmaps.size(); ++j) {
    int found = -1;
    for (int k = 0; k < n; ++k)  // every entry is compared: the last match wins
      if (existing[k].color == lightmaps[j]) found = k;
    if (found < 0) {
      found = n + static_cast<int>(additions.size());
      additions.push_back({lightmaps[j], nullptr});
    }
    map[j] = found;
  }

  // The old entries go first and the additions follow in the order they were found; the indices
  // computed as n plus position depend on this.
  std::vector<engine::LightmapData> merged = existing;
  merged.insert(merged.end(), additions.begin(), additions.end());

  for (size_t i = 0; i < renderInfo.size(); ++i) {
    const RenderInfo& info = renderInfo[i];
    engine::Renderer* ren = info.ren.Get();
    if (!ren) {
      engine::Log::Error("VantriLightBaker: render info {} has no renderer", i);
      continue;
    }
    // The negative test has to precede the cast, which would turn -1 into a huge unsigned value. A
    // record that fails is logged and skipped, leaving its renderer as it was.
    if (info.lightMapIndex < 0 || static_cast<size_t>(info.lightMapIndex) >= map.size()) {
      engine::Log::Error("VantriLightBaker: render info {} ({}) names light map {}, but {} are baked", i,
                         ren->GetObject().Path(), info.lightMapIndex, map.size());
      continue;
    }
    ren->lightmapIndex = map[info.lightMapIndex];
    ren->lightmapScaleOffset = info.lightmapOffsetScale;
  }

  table.SetEntries(std::move(merged));
  engine::Log::Debug("LightMap: {} light maps, {} added, {} entries", lightmaps.size(), additions.size(),
                     table.Count());
}

void VantriLightBaker::ApplyRenderInfo(const std::vector<RenderInfo>& infos, int arrayOffsetIndex) {
  // No table lookup or range check here: the caller answers for the offset. Index 1 with offset 4
  // gives entry 5. Records without a renderer are passed over silently.
  for (const RenderInfo& info : infos) {
    if (engine::Renderer* ren = info.ren.Get()) {
      ren->lightmapIndex = info.lightMapIndex + arrayOffsetIndex;
      ren->lightmapScaleOffset = info.lightmapOffsetScale;
    }
  }
}

}  // namespace Ravo::utility
