/*
 * Turns a glTF accessor into a flat array of floats or unsigned integers. A read starts in Locate,
 * which follows accessor, view and buffer, throws FileError at the first inconsistency and
 * otherwise hands back a Span over the raw bytes. ReadFloats and ReadUints then copy or convert
 * from that Span without bounds tests of their own, so a new reader has to go through Locate too.
 * Packed data takes a bulk path, interleaved data goes element by element, and an accessor without
 * a view yields zeros.
 */
#include "platform/model/gltf_accessors.h"

#include <fmt/format.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace engine::gltf {
namespace {

// Far above any model we ship; refuses a count that would only exhaust memory.
constexpr size_t kMaxElements = size_t{1} << 22;

// Zero marks a type this reader does not know; Locate turns it into an error before the size is
// used in any arithmetic.
int ComponentBytes(int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// Zero for the remaining types (MAT2 and MAT3 among them) equals no positive component count, so
// the comparison in Locate refuses them.
int ComponentsOf(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR:
      return 1;
    case TINYGLTF_TYPE_VEC2:
      return 2;
    case TINYGLTF_TYPE_VEC3:
      return 3;
    case TINYGLTF_TYPE_VEC4:
      return 4;
    case TINYGLTF_TYPE_MAT4:
      return 16;
    default:
      return 0;
  }
}

// The element bytes of an accessor, or null for an accessor without a buffer view (all zeros).
struct Span {
  const std::uint8_t* data = nullptr;
  // Bytes from the start of one element to the start of the next; stays 0 when there is no data.
  size_t stride = 0;
  size_t count = 0;
  int componentType = 0;
  int componentBytes = 0;
  bool normalized = false;
};

// `where` names the place that refers to the accessor and is used only when the index itself is
// bad; later errors point at the accessor or its view. The order of the tests matters: each makes
// the lookup or the subtraction after it valid.
Span Locate(const Source& source, int index, int components, const Place& where) {
  const tinygltf::Model& model = source.model;
  if (index < 0 || index >= static_cast<int>(model.accessors.size()))
    throw FileError(where, fmt::format("accessor {} does not exist", index));
  const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(index)];
  struct At {  // the places, made only for an error
    int index;
    operator std::string() const { return fmt::format("/accessors/{}", index); }
  } const at{index};
  struct ViewAt {
    int index;
    operator std::string() const { return fmt::format("/bufferViews/{}", index); }
  } const viewAt{a.bufferView};
  if (a.sparse.isSparse) throw FileError(at, "sparse accessors are not supported");
  if (ComponentsOf(a.type) != components)
    throw FileError(at, fmt::format("expected {} component(s) an element, the accessor has another type", components));
  Span s;
  s.componentType = a.componentType;
  s.componentBytes = ComponentBytes(a.componentType);
  if (s.componentBytes == 0) throw FileError(at, fmt::format("unsupported component type {}", a.componentType));
  s.normalized = a.normalized;
  s.count = a.count;
  // Tested before the return for a missing view: such an accessor has no bytes to back its count,
  // yet the readers allocate that many zeros.
  if (s.count > kMaxElements) throw FileError(at, fmt::format("{} elements is more than this loader accepts", a.count));
  if (a.bufferView < 0) return s;
  if (a.bufferView >= static_cast<int>(model.bufferViews.size()))
    throw FileError(at, fmt::format("buffer view {} does not exist", a.bufferView));
  const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(a.bufferView)];
  // Measured against source.buffers, the spans that are really read, and not against the model's
  // own buffer list.
  if (view.buffer < 0 || view.buffer >= static_cast<int>(source.buffers.size()))
    throw FileError(viewAt, fmt::format("buffer {} does not exist", view.buffer));
  const std::span<const std::uint8_t> bytes = source.buffers[static_cast<size_t>(view.buffer)];
  // Written as a subtraction because byteOffset + byteLength could wrap; the first test keeps the
  // subtraction from going below zero.
  if (view.byteOffset > bytes.size() || view.byteLength > bytes.size() - view.byteOffset)
    throw FileError(viewAt, "the view lies outside its buffer");
  const size_t element = static_cast<size_t>(s.componentBytes) * static_cast<size_t>(components);
  s.stride = view.byteStride ? view.byteStride : element;
  if (s.stride < element) throw FileError(viewAt, "the byte stride is smaller than an element");
  if (a.byteOffset > view.byteLength) throw FileError(at, "the accessor starts outside its buffer view");
  // The last element needs its own bytes but no gap after it: 3 elements of 12 bytes at stride 16
  // take 2 * 16 + 12 = 44 bytes, not 48. With a count of 0, count - 1 would wrap, hence the guard.
  if (s.count > 0 && (s.count - 1) * s.stride + element > view.byteLength - a.byteOffset)
    throw FileError(at, "the accessor runs past the end of its buffer view");
  s.data = bytes.data() + view.byteOffset + a.byteOffset;
  return s;
}

// Copies the bytes because an address in the file need not be aligned for T; a cast and
// dereference would be undefined behaviour.
template <class T>
T Load(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Tightly packed values read in place, so that a vector is filled from them without first being
// zeroed (std::vector::assign sizes it once from the distance).
template <class T>
struct PackedValues {
  using iterator_category = std::random_access_iterator_tag;
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using pointer = const T*;
  using reference = T;
  const std::uint8_t* p;

  T operator*() const { return Load<T>(p); }
  PackedValues& operator++() { return p += sizeof(T), *this; }
  PackedValues operator++(int) { PackedValues old = *this; ++*this; return old; }
  PackedValues& operator--() { return p -= sizeof(T), *this; }
  PackedValues& operator+=(difference_type n) { return p += n * static_cast<difference_type>(sizeof(T)), *this; }
  // Distance in elements, not bytes, since assign sizes the vector from it: 48 bytes of floats are
  // 12 values. Both ends must lie a whole number of T apart.
  difference_type operator-(const PackedValues& o) const { return (p - o.p) / static_cast<difference_type>(sizeof(T)); }
  bool operator==(const PackedValues& o) const { return p == o.p; }
};

// One component as a double, which holds every integer type here exactly. Signed normalised types
// have one value too many below zero: the byte -128 gives -128 / 127 = -1.008, clamped to -1. The
// default branch can assume a float because Locate has refused other types.
double Component(const Span& s, const std::uint8_t* p) {
  switch (s.componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      const double v = Load<std::int8_t>(p);
      return s.normalized ? std::max(v / 127.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
      const double v = Load<std::uint8_t>(p);
      return s.normalized ? v / 255.0 : v;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      const double v = Load<std::int16_t>(p);
      return s.normalized ? std::max(v / 32767.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      const double v = Load<std::uint16_t>(p);
      return s.normalized ? v / 65535.0 : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
      return Load<std::uint32_t>(p);
    default:
      return Load<float>(p);
  }
}

// On the bits (an infinity or a NaN has every exponent bit set), so that the loop vectorises.
bool AllFinite(const std::vector<float>& values) {
  std::uint32_t bad = 0;
  for (const float v : values) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Collects with OR and has no early exit, which would stop vectorising. 1.0f has the bits
    // 0x3f800000, so its masked exponent differs and adds 0.
    bad |= static_cast<std::uint32_t>((bits & 0x7f800000u) == 0x7f800000u);
  }
  return bad == 0;
}

}  // namespace

// Builds from the root outwards: the parent's text first, then the key, then the index.
// "/animations" with 2, a child "/samplers" with 5 and a child "/output" without an index join
// into "/animations/2/samplers/5/output".
std::string Place::Text() const {
  std::string text = parent_ ? parent_->Text() : text_ ? *text_ : std::string();
  if (key_) text += key_;
  if (index_ >= 0) text += fmt::format("/{}", index_);
  return text;
}

// The count as the document states it; only the index is checked here, not the size limit or the
// bytes.
size_t ElementCount(const Source& source, int accessor, const Place& where) {
  if (accessor < 0 || accessor >= static_cast<int>(source.model.accessors.size()))
    throw FileError(where, fmt::format("accessor {} does not exist", accessor));
  return source.model.accessors[static_cast<size_t>(accessor)].count;
}

// Returns count * components values, all finite. Floats are copied and then tested as a whole;
// other types go through Component one at a time.
std::vector<float> ReadFloats(const Source& source, int accessor, int components, const Place& where) {
  const Span s = Locate(source, accessor, components, where);
  const size_t n = s.count * static_cast<size_t>(components);
  std::vector<float> out;
  const size_t bytes = static_cast<size_t>(components) * sizeof(float);
  if (s.data && s.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
    // The usual case, copied as it is; a mesh's floats are most of a model's loading.
    if (s.stride == bytes) {
      out.assign(PackedValues<float>{s.data}, PackedValues<float>{s.data + n * sizeof(float)});
    } else {
      out.resize(n);
      // Interleaved data: the source advances by the stride and the target by one packed element,
      // so the other attributes in between are skipped.
      for (size_t i = 0; i < s.count; ++i) std::memcpy(out.data() + i * components, s.data + i * s.stride, bytes);
    }
    if (!AllFinite(out)) throw FileError(fmt::format("/accessors/{}", accessor), "holds a value that is not finite");
    return out;
  }
  out.assign(n, 0.0f);
  if (!s.data) return out;
  for (size_t i = 0; i < s.count; ++i) {
    const std::uint8_t* e = s.data + i * s.stride;
    for (int c = 0; c < components; ++c) {
      const double v = Component(s, e + static_cast<size_t>(c) * static_cast<size_t>(s.componentBytes));
      if (!std::isfinite(v)) throw FileError(fmt::format("/accessors/{}", accessor), "holds a value that is not finite");
      out[i * static_cast<size_t>(components) + static_cast<size_t>(c)] = static_cast<float>(v);
    }
  }
  return out;
}

std::vector<std::uint32_t> ReadUints(const Source& source, int accessor, int components,
                                     const Place& where) {
  // The type test below comes before the test for data, so an accessor of zeros must be declared
  // unsigned as well. Signed and float types are refused, not converted.
  const Span s = Locate(source, accessor, components, where);
  if (s.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
      s.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
      s.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
    throw FileError(fmt::format("/accessors/{}", accessor), "expected unsigned integers");
  std::vector<std::uint32_t> out;
  if (!s.data) {
    out.assign(s.count * static_cast<size_t>(components), 0);
    return out;
  }
  // One loop per width: indices and joints are a good part of a model's bytes.
  auto widen = [&]<class T>(T) {
    const size_t n = static_cast<size_t>(components);
    if (s.stride == n * sizeof(T))
      return out.assign(PackedValues<T>{s.data}, PackedValues<T>{s.data + s.count * n * sizeof(T)});
    out.resize(s.count * n);
    for (size_t i = 0; i < s.count; ++i) {
      const std::uint8_t* e = s.data + i * s.stride;
      for (size_t c = 0; c < n; ++c) out[i * n + c] = Load<T>(e + c * sizeof(T));
    }
  };
  // The argument's value is unused; its type alone picks the width to read. Locate has set the
  // stride in bytes, so each instance compares it with its own element size.
  if (s.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE)
    widen(std::uint8_t{});
  else if (s.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)
    widen(std::uint16_t{});
  else
    widen(std::uint32_t{});
  return out;
}

}  // namespace engine::gltf
