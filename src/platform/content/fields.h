#pragma once
// Each component type declares its fields once:
//
//   static void DescribeFields(engine::Fields<TitleManager>& f) {
//     f.Add("markerModeButton", &TitleManager::markerModeButton)
//      .Add("contactsPopupPrefab", &TitleManager::contactsPopupPrefab);
//   }
//
// That one declaration serves loading from scene and template files, the content check and the
// debug output.
#include <functional>
#include <string>
#include <vector>

#include "platform/content/field_codecs.h"

namespace engine {

struct FieldSpec {
  std::string name;
  std::function<bool(Component&, const FieldNode&, DecodeContext&)> decode;
  std::function<std::string(const Component&)> encode;
};

template <class C>
class Fields {
 public:
  template <class V>
  Fields& Add(std::string name, V C::*member) {
    specs_.push_back({std::move(name),
                      [member](Component& c, const FieldNode& n, DecodeContext& ctx) {
                        return Decode(n, static_cast<C&>(c).*member, ctx);
                      },
                      [member](const Component& c) { return Encode(static_cast<const C&>(c).*member); }});
    return *this;
  }
  std::vector<FieldSpec>& Specs() { return specs_; }

 private:
  std::vector<FieldSpec> specs_;
};

}  // namespace engine
