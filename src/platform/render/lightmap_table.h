#pragma once
// The scene's light-map table: ordered entries, each a colour light map and an optional directional
// one. Renderers refer to an entry by index (Renderer::lightmapIndex). Objects made at run time merge
// their baked maps into it; loading a scene starts it empty again, as our scenes bake none.
#include <memory>
#include <vector>

#include "platform/rx/subscription.h"

namespace engine {

class Engine;
struct Texture;

struct LightmapData {
  std::shared_ptr<Texture> color;
  std::shared_ptr<Texture> directional;  // may be null
};

class LightmapTable {
 public:
  explicit LightmapTable(Engine& engine);

  static LightmapTable& Of(Engine& engine);

  const std::vector<LightmapData>& Entries() const { return entries_; }
  void SetEntries(std::vector<LightmapData> entries) { entries_ = std::move(entries); }
  int Count() const { return static_cast<int>(entries_.size()); }
  // The entry at index, or null outside the table.
  const LightmapData* At(int index) const;

 private:
  std::vector<LightmapData> entries_;
  Subscription sceneLoaded_;
};

}  // namespace engine
