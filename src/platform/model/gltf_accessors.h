#pragma once
// Reading glTF accessors into plain arrays with every offset, stride and count checked against
// the buffers, so that a malformed file is an error and never a read outside them. Private to the
// model loader (it pulls in tinygltf).
#include <tiny_gltf.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine::gltf {

// A problem in the file: what is wrong, and where (a JSON pointer into the glTF document).
struct FileError : std::runtime_error {
  FileError(std::string where, const std::string& what) : std::runtime_error(what), where(std::move(where)) {}
  std::string where;
};

// The document and the bytes of each of its buffers: the model's own, or the file's binary chunk
// when the plain reader left them there.
struct Source {
  const tinygltf::Model& model;
  std::vector<std::span<const std::uint8_t>> buffers;
};

// The accessor's elements as floats (normalised integers mapped to 0..1 or -1..1), `components`
// per element; the accessor must have that many components.
std::vector<float> ReadFloats(const Source& source, int accessor, int components, const std::string& where);
// Unsigned integer elements (indices, joint numbers), `components` per element.
std::vector<std::uint32_t> ReadUints(const Source& source, int accessor, int components,
                                     const std::string& where);
size_t ElementCount(const Source& source, int accessor, const std::string& where);

}  // namespace engine::gltf
