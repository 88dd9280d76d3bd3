/*
 * Chooses a fixed caption from the message type and writes it to the linked text whenever the
 * component is enabled, so the type has to be set before its object is switched on.
 */
#include "ui/loading_message.h"

#include "platform/ui/text.h"

namespace Ravo::popup {

std::string_view LoadingMessageText(LOADINGMESSAGE_TYPE type) {
  switch (type) {
    case LOADINGMESSAGE_TYPE::LOAD:
      return "Loading...";
    case LOADINGMESSAGE_TYPE::PLANE_SEARCH:
      return "平面を検知中...";
    case LOADINGMESSAGE_TYPE::MARKER_SEARCH:
      return "マーカーを探しています...";
  }
  // Reached when the stored integer matches no enumerator, for example 3; the empty view makes
  // OnEnable leave the text alone.
  return {};
}

void LoadingMessage::DescribeFields(engine::Fields<LoadingMessage>& f) {
  f.Add("messageType", &LoadingMessage::messageType)
      .Add("loadingMessageText", &LoadingMessage::loadingMessageText);
}

void LoadingMessage::OnEnable() {
  const std::string_view text = LoadingMessageText(messageType);
  if (text.empty()) return;  // an unknown type keeps whatever is shown
  if (engine::Text* t = loadingMessageText.Get()) t->text = std::string(text);
}

}  // namespace Ravo::popup
