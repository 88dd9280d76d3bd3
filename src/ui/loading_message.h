#pragma once
// The small searching message of the AR scenes. The HUD switches its object on and off; each time it
// comes on it writes the text of its scene's message type.
#include <array>
#include <string_view>

#include "platform/content/fields.h"
#include "platform/object/component.h"

namespace engine {
class Text;
}

namespace Ravo::popup {

enum class LOADINGMESSAGE_TYPE : int { LOAD = 0, PLANE_SEARCH = 1, MARKER_SEARCH = 2 };

// The text of a type; empty for a value outside the enumeration.
std::string_view LoadingMessageText(LOADINGMESSAGE_TYPE type);

}  // namespace Ravo::popup

template <>
struct engine::EnumNames<Ravo::popup::LOADINGMESSAGE_TYPE> {
  static constexpr std::array<std::string_view, 3> names{"LOAD", "PLANE_SEARCH", "MARKER_SEARCH"};
};

namespace Ravo::popup {

class LoadingMessage : public engine::Component {
 public:
  LOADINGMESSAGE_TYPE messageType = LOADINGMESSAGE_TYPE::LOAD;
  engine::Ref<engine::Text> loadingMessageText;

  static void DescribeFields(engine::Fields<LoadingMessage>& f);

 protected:
  void OnEnable() override;
};

}  // namespace Ravo::popup
