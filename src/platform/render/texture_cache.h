#pragma once
// GL copies of engine::Texture, keyed by the texture object. A copy is re-uploaded when the
// texture's revision or size changes and dropped once the texture itself is gone. Filtering and
// wrapping come from the sampler objects the passes bind (mipmaps are always built).
#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/texture.h"

namespace engine {

class TextureCache {
 public:
  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The GL texture for `texture`; the white texture for none, or for one that cannot be used
  // (wrong pixel count, too large), which is reported once per revision.
  GLuint Get(const std::shared_ptr<const Texture>& texture);
  GLuint White() const { return white_; }
  // Drops copies of textures that no longer exist.
  void Sweep();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<const Texture> source;
    GLuint id = 0;
    std::uint64_t revision = 0;
    int width = 0, height = 0;
    bool usable = false;
  };
  void Upload(Entry& entry, const Texture& texture);

  std::unordered_map<const Texture*, Entry> entries_;
  GLuint white_ = 0;
  GLint maxSize_ = 0;
};

}  // namespace engine
