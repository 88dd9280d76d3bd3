/*
 * Backs the read-only JSON view and the context that field decoders share. At and Member extend
 * the pointer by one token, so an error raised on a node carries its place. Decoders report and
 * defer while values are read; ResolveDeferred later runs the stored resolvers on the built root,
 * and their failures join the same problem list. Nodes borrow their JSON, which must outlive them.
 */
#include "platform/content/field_node.h"

#include <nlohmann/json.hpp>

#include "platform/content/json_lines.h"
#include "platform/object/handle.h"
#include "platform/object/object.h"

namespace engine {
namespace {
using Json = nlohmann::ordered_json;
// Nothing checks this cast: the pointer must come from an ordered_json, not a plain json.
const Json& J(const void* p) { return *static_cast<const Json*>(p); }

}  // namespace

FieldNode::Type FieldNode::GetType() const {
  const Json& j = J(json_);
  if (j.is_boolean()) return Type::Bool;
  // Must precede is_number, which is true for integers too: 3 gives Int, 3.0 gives Float.
  if (j.is_number_integer()) return Type::Int;
  if (j.is_number()) return Type::Float;
  if (j.is_string()) return Type::String;
  if (j.is_array()) return Type::Array;
  if (j.is_object()) return Type::Object;
  return Type::Null;
}

bool FieldNode::AsBool() const { return J(json_).get<bool>(); }
std::int64_t FieldNode::AsInt() const { return J(json_).get<std::int64_t>(); }
double FieldNode::AsDouble() const { return J(json_).get<double>(); }
std::string FieldNode::AsString() const { return J(json_).get<std::string>(); }
size_t FieldNode::Size() const { return J(json_).size(); }
// The index is unchecked, so i must be below Size(); item 0 of "/a" gets the pointer "/a/0".
FieldNode FieldNode::At(size_t i) const { return FieldNode(&J(json_)[i], pointer_ + "/" + std::to_string(i)); }
std::vector<std::string> FieldNode::Keys() const {
  std::vector<std::string> keys;
  for (auto& [k, v] : J(json_).items()) keys.push_back(k);
  return keys;
}
FieldNode FieldNode::Member(const std::string& key) const {
  return FieldNode(&J(json_).at(key), pointer_ + "/" + EscapePointerToken(key));
}
bool FieldNode::Has(const std::string& key) const { return J(json_).is_object() && J(json_).contains(key); }
std::string FieldNode::Dump() const { return J(json_).dump(); }

void DecodeContext::Error(const FieldNode& at, std::string message) { Error(at.Pointer(), std::move(message)); }
void DecodeContext::Error(std::string pointer, std::string message) {
  problems_.push_back({std::move(pointer), std::move(message)});
}

void DecodeContext::ResolveDeferred(Object& root, std::function<ObjectHandle(std::string_view)> findFromRoot) {
  find_ = std::move(findFromRoot);
  // Moved out first, so a resolver that calls Defer does not grow the vector being looped over.
  auto deferred = std::move(deferred_);
  deferred_.clear();
  for (auto& d : deferred) {
    std::string error;
    if (!d.resolver(root, &error)) Error(d.pointer, error);
  }
  // Outside this pass FindPath returns an empty handle.
  find_ = nullptr;
}

ObjectHandle DecodeContext::FindPath(std::string_view path) const { return find_ ? find_(path) : ObjectHandle(); }

}  // namespace engine
