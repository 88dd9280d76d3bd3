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

// A place in the document ("/animations/2/samplers/5/output") put together only when an error
// names it, so that a good file formats none. A place refers to its parent and to the text it is
// made from: it lives no longer than they do.
class Place {
 public:
  Place(const std::string& text) : text_(&text) {}  // NOLINT: a place already written out
  Place(const char* key, size_t index) : key_(key), index_(static_cast<long long>(index)) {}
  Place(const Place& parent, const char* key, long long index = -1) : parent_(&parent), key_(key), index_(index) {}
  std::string Text() const;

 private:
  const std::string* text_ = nullptr;
  const Place* parent_ = nullptr;
  const char* key_ = nullptr;
  long long index_ = -1;  // none below 0
};

// A problem in the file: what is wrong, and where (a JSON pointer into the glTF document).
struct FileError : std::runtime_error {
  FileError(std::string where, const std::string& what) : std::runtime_error(what), where(std::move(where)) {}
  FileError(const Place& where, const std::string& what) : FileError(where.Text(), what) {}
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
std::vector<float> ReadFloats(const Source& source, int accessor, int components, const Place& where);
// Unsigned integer elements (indices, joint numbers), `components` per element.
std::vector<std::uint32_t> ReadUints(const Source& source, int accessor, int components,
                                     const Place& where);
size_t ElementCount(const Source& source, int accessor, const Place& where);

}  // namespace engine::gltf
