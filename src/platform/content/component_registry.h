#pragma once
// Component types that content files may name, each with its field declaration.
//   registry.Register<TitleManager>();   // uses TitleManager::DescribeFields when it has one
// A type is named in files by its qualified C++ name ("Ravo::manager::TitleManager") or, when that
// is unambiguous, by its last part ("TitleManager").
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/fields.h"
#include "platform/object/component.h"

namespace engine {

struct ComponentType {
  std::string name;       // qualified
  std::string shortName;  // last part
  std::function<Component&(Object&)> add;
  std::vector<FieldSpec> fields;

  const FieldSpec* Field(std::string_view field) const;
};

class ComponentRegistry {
 public:
  template <class C>
  void Register() {
    ComponentType t;
    t.name = std::string(TypeNameOf<C>());
    t.add = [](Object& o) -> Component& { return o.AddComponent<C>(); };
    if constexpr (requires(Fields<C>& f) { C::DescribeFields(f); }) {
      Fields<C> f;
      C::DescribeFields(f);
      t.fields = std::move(f.Specs());
    }
    Add(std::move(t));
  }

  // By qualified or short name; null when unknown or ambiguous.
  const ComponentType* Find(std::string_view name) const;
  const ComponentType* FindByQualifiedName(std::string_view name) const;
  std::vector<const ComponentType*> All() const;

 private:
  void Add(ComponentType t);
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
  std::map<std::string, std::vector<const ComponentType*>, std::less<>> byShortName_;
};

}  // namespace engine
