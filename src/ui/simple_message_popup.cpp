/*
 * Adds one text to the base popup, which supplies the opening, the closing and the close button;
 * SetText replaces the whole message at once.
 */
#include "ui/simple_message_popup.h"

#include "platform/ui/text.h"

namespace Ravo::popup {

void SimpleMessagePopup::DescribeFields(engine::Fields<SimpleMessagePopup>& f) {
  DescribePopupBaseFields(f);
  f.Add("messageText", &SimpleMessagePopup::messageText);
}

void SimpleMessagePopup::SetText(const std::string& text) {
  if (engine::Text* t = messageText.Get()) t->text = text;
}

}  // namespace Ravo::popup
