/*
 * Holds light-map entries, reached through the engine's services, and empties them whenever the
 * scene-loaded event fires, so pointers from At do not outlast a load.
 */
#include "platform/render/lightmap_table.h"

#include "platform/loop/engine.h"

namespace engine {

LightmapTable::LightmapTable(Engine& engine)
    : sceneLoaded_(engine.SceneLoaded().Subscribe([this](const std::string&) { entries_.clear(); })) {}

LightmapTable& LightmapTable::Of(Engine& engine) {
  return engine.Services().GetOrCreate<LightmapTable>(
      [&] { return std::make_unique<LightmapTable>(engine); });
}

const LightmapData* LightmapTable::At(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &entries_[static_cast<size_t>(index)];
}

}  // namespace engine
