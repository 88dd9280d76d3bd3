#pragma once
// A popup with one message text. The HUD offers it; nothing in the app opens one yet.
#include <string>

#include "ui/popup_base.h"

namespace engine {
class Text;
}

namespace Ravo::popup {

class SimpleMessagePopup : public PopupBase {
 public:
  // A popup without a message text ignores it.
  void SetText(const std::string& text);

  static void DescribeFields(engine::Fields<SimpleMessagePopup>& f);

  engine::Ref<engine::Text> messageText;
};

}  // namespace Ravo::popup
