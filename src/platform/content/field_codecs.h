#pragma once
// Decoders from content-file values to field types, and encoders to JSON text for debug output.
// Supported: integers, floats, bool, text, glm vectors and quaternions (Euler degrees in files),
// colours, enumerations by name or value (see EnumNames), lists, text-keyed maps, object and
// component references by path, templates by name, and assets by resource path.
#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/content/field_node.h"
#include "platform/object/component.h"
#include "platform/object/handle.h"

namespace engine {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
  glm::vec4 Vec() const { return {r, g, b, a}; }
  static Color From(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
};

// A template (an object tree in content/templates) named by a field.
struct TemplateRef {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
};

// Names of an enumeration's members, index = value. Specialise for every enumeration a field uses:
//   template <> struct EnumNames<MY_ENUM> { static constexpr std::array<std::string_view, 2> names{"A", "B"}; };
template <class E>
struct EnumNames;

bool Decode(const FieldNode& n, bool& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, int& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, unsigned& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, long long& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, long& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, float& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, double& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, std::string& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, glm::vec2& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, glm::vec3& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, glm::vec4& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, glm::quat& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, Color& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, TemplateRef& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, ObjectHandle& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, std::shared_ptr<Texture>& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, std::shared_ptr<Sprite>& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, std::shared_ptr<AudioClip>& out, DecodeContext& ctx);
// Enumerations: a member name or its number.
bool DecodeEnum(const FieldNode& n, int& out, const std::string_view* names, size_t count, DecodeContext& ctx);
// Component references: the object path now, the component once the tree exists.
void DecodeComponentRef(const FieldNode& n, std::function<bool(Object&)> bind, DecodeContext& ctx);

template <class E>
  requires std::is_enum_v<E>
bool Decode(const FieldNode& n, E& out, DecodeContext& ctx) {
  int v = 0;
  const auto& names = EnumNames<E>::names;
  if (!DecodeEnum(n, v, names.data(), names.size(), ctx)) return false;
  out = static_cast<E>(v);
  return true;
}

template <class T>
bool Decode(const FieldNode& n, Ref<T>& out, DecodeContext& ctx) {
  Ref<T>* target = &out;
  DecodeComponentRef(n, [target](Object& o) {
    T* c = o.GetComponent<T>();
    if (!c) return false;
    *target = Ref<T>(c);
    return true;
  }, ctx);
  return true;
}

template <class T>
bool Decode(const FieldNode& n, std::vector<T>& out, DecodeContext& ctx) {
  if (n.GetType() != FieldNode::Type::Array) {
    ctx.Error(n, "expected a list");
    return false;
  }
  out.clear();
  out.resize(n.Size());  // decoders may keep pointers into the elements: no reallocation after this
  bool ok = true;
  for (size_t i = 0; i < out.size(); ++i) ok &= Decode(n.At(i), out[i], ctx);
  return ok;
}

template <class T>
bool Decode(const FieldNode& n, std::map<std::string, T>& out, DecodeContext& ctx) {
  if (n.GetType() != FieldNode::Type::Object) {
    ctx.Error(n, "expected a map");
    return false;
  }
  out.clear();
  bool ok = true;
  for (auto& key : n.Keys()) ok &= Decode(n.Member(key), out[key], ctx);
  return ok;
}

// Debug output: the value as JSON text.
std::string Encode(bool v);
std::string Encode(int v);
std::string Encode(unsigned v);
std::string Encode(long long v);
std::string Encode(long v);
std::string Encode(float v);
std::string Encode(double v);
std::string Encode(const std::string& v);
std::string Encode(const glm::vec2& v);
std::string Encode(const glm::vec3& v);
std::string Encode(const glm::vec4& v);
std::string Encode(const glm::quat& v);
std::string Encode(const Color& v);
std::string Encode(const TemplateRef& v);
std::string Encode(const ObjectHandle& v);
std::string Encode(const std::shared_ptr<Texture>& v);
std::string Encode(const std::shared_ptr<Sprite>& v);
std::string Encode(const std::shared_ptr<AudioClip>& v);
std::string EncodeComponent(const Component* c);

template <class E>
  requires std::is_enum_v<E>
std::string Encode(const E& v) {
  const auto& names = EnumNames<E>::names;
  const auto i = static_cast<size_t>(v);
  return i < names.size() ? "\"" + std::string(names[i]) + "\"" : std::to_string(static_cast<long long>(v));
}
template <class T>
std::string Encode(const Ref<T>& v) {
  return EncodeComponent(v.Get());
}
template <class T>
std::string Encode(const std::vector<T>& v) {
  std::string s = "[";
  for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + Encode(v[i]);
  return s + "]";
}
template <class T>
std::string Encode(const std::map<std::string, T>& v) {
  std::string s = "{";
  bool first = true;
  for (auto& [k, x] : v) {
    s += (first ? "" : ",") + Encode(k) + ":" + Encode(x);
    first = false;
  }
  return s + "}";
}

}  // namespace engine
