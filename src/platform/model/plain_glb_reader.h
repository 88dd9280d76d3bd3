#pragma once
// The quick way in for the models we ship: a binary glTF whose document holds only what the model
// converter reads is parsed here in one pass, without a JSON tree, into the same structures the
// general reader (tinygltf) fills, and its buffer is left in the file's binary chunk instead of
// being copied.
//
// "Plain" means: one buffer, stored in the binary chunk; no extensions, no images, textures,
// samplers or cameras, no sparse accessors; strings without escapes; every value this reader takes
// of the type the format gives it; no repeated keys. Anything else, and any fault in the container
// or the JSON, is not plain: ReadPlainGlb returns false and the file goes to the general reader,
// which reports faults with its own messages. A plain file gives the model the general reader
// would, so the converter's checks and errors are the same on both ways.
#include <tiny_gltf.h>

#include <cstdint>
#include <span>

namespace engine::gltf {

// On true, `model` is filled except for buffers[0].data, whose bytes are `bin` (a part of `file`).
bool ReadPlainGlb(std::span<const std::uint8_t> file, tinygltf::Model& model, std::span<const std::uint8_t>& bin);

}  // namespace engine::gltf
