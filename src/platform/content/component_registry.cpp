/*
 * Keeps component types in a map that owns them by full name, with a second map from the last name
 * part to plain pointers into the first; lookups try the full name before the short one.
 */
#include "platform/content/component_registry.h"

namespace engine {

const FieldSpec* ComponentType::Field(std::string_view field) const {
  for (auto& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

void ComponentRegistry::Add(ComponentType t) {
  const size_t colon = t.name.rfind("::");
  t.shortName = colon == std::string::npos ? t.name : t.name.substr(colon + 2);
  auto owned = std::make_unique<ComponentType>(std::move(t));
  const ComponentType* raw = owned.get();
  // The pointer stays valid, since the move hands over ownership and not the object. A repeated
  // name must not reach the second map, where two entries would make the short name ambiguous.
  auto [it, inserted] = byName_.try_emplace(raw->name, std::move(owned));
  if (!inserted) return;  // registered twice: the first stays
  byShortName_[raw->shortName].push_back(raw);
}

const ComponentType* ComponentRegistry::FindByQualifiedName(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  if (auto* t = FindByQualifiedName(name)) return t;
  auto it = byShortName_.find(name);
  if (it == byShortName_.end() || it->second.size() != 1) return nullptr;
  return it->second.front();
}

std::vector<const ComponentType*> ComponentRegistry::All() const {
  std::vector<const ComponentType*> out;
  for (auto& [name, t] : byName_) out.push_back(t.get());
  return out;
}

}  // namespace engine
