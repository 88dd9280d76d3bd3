// The glTF model loader (binary .glb, or JSON with embedded data): the plain GLB reader for the
// files it takes (the shipped seeds), tinygltf for everything else.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/model/gltf_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  (void)engine::LoadGltfModel(std::span<const std::uint8_t>(data, size), "fuzz", "fuzz.glb", &error);
  return 0;
}
