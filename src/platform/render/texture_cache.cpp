/*
 * Hands out one GL texture for each engine::Texture in use, made on the first request and refilled
 * when the source changes. Get finds or adds the entry, Upload decodes, checks and sends the
 * pixels, and a failed upload leaves the entry answering with the white texture. Entries hold only
 * weak references, so Sweep has to run now and then to free the GL side. The GL context must be
 * current throughout, destructor included.
 */
#include "platform/render/texture_cache.h"

#include <optional>

#include "platform/log/log.h"
#include "platform/render/png_reader.h"

namespace engine {

TextureCache::TextureCache() {
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize_);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  // One level is the full mipmap chain of a 1 x 1 texture, so it is complete under mipmapping
  // samplers too.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
}

TextureCache::~TextureCache() {
  for (auto& [key, entry] : entries_) glDeleteTextures(1, &entry.id);
  glDeleteTextures(1, &white_);
}

GLuint TextureCache::Get(const std::shared_ptr<const Texture>& texture) {
  if (!texture) return white_;
  auto [it, added] = entries_.try_emplace(texture.get());
  Entry& entry = it->second;
  // The same address may now hold a new texture: the old one has gone.
  bool replaced = !added && entry.source.lock() != texture;
  if (added || replaced) {
    entry.source = texture;
    // An entry taken over by a new texture at the same address keeps its GL name; only the
    // contents change.
    if (!entry.id) glGenTextures(1, &entry.id);
    Upload(entry, *texture);
  } else if (entry.revision != texture->revision || entry.width != texture->width ||
             entry.height != texture->height) {
    Upload(entry, *texture);
  }
  return entry.usable ? entry.id : white_;
}

void TextureCache::Upload(Entry& entry, const Texture& t) {
  // Recorded before the checks, so a texture that fails is not tried and logged again until its
  // revision or size changes.
  entry.revision = t.revision;
  entry.width = t.width;
  entry.height = t.height;
  // A picture loaded without its pixels is decoded for the upload, and its pixels dropped after.
  std::optional<Texture> decoded;
  if (t.rgba.empty() && t.png) {
    std::string why;
    decoded = DecodePng(*t.png, &why);
    if (!decoded) {
      Log::Error("texture \"{}\": {}; drawn untextured", t.name, why);
      entry.usable = false;
      return;
    }
  }
  const std::vector<std::uint8_t>& pixels = decoded ? decoded->rgba : t.rgba;
  // Negative sizes count as 0 before the cast, which would otherwise wrap to a huge number. A 2 x
  // 3 texture needs 24 bytes.
  const size_t expected = static_cast<size_t>(t.width > 0 ? t.width : 0) * (t.height > 0 ? t.height : 0) * 4;
  if (t.width <= 0 || t.height <= 0 || pixels.size() != expected) {
    Log::Error("texture \"{}\" is {} x {} but holds {} bytes, not {}; drawn untextured", t.name, t.width,
               t.height, pixels.size(), expected);
    entry.usable = false;
    return;
  }
  if (t.width > maxSize_ || t.height > maxSize_) {
    Log::Error("texture \"{}\" is {} x {}, above the GL limit of {}; drawn untextured", t.name, t.width,
               t.height, maxSize_);
    entry.usable = false;
    return;
  }
  glBindTexture(GL_TEXTURE_2D, entry.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  entry.usable = true;
}

void TextureCache::Sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
