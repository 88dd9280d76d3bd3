/*
 * Types a chosen hint into a text, one tween at a time. ShowSubPopup sets the hint and then
 * activates the bar; SetText finishes the tween in progress, looks the string up with TextFor and
 * starts the next. showTextType links the calls: it makes a repeated request return early and
 * tells the first-frame step whether a hint has already been asked for.
 */
#include "ui/sub_popup.h"

#include "platform/tween/tween.h"
#include "platform/ui/text.h"

void SubPopup::DescribeFields(engine::Fields<SubPopup>& f) {
  f.Add("subPopupText", &SubPopup::subPopupText)
      .Add("magicText", &SubPopup::magicText)
      .Add("notPlaneDetectedText", &SubPopup::notPlaneDetectedText)
      .Add("planeDetectedText", &SubPopup::planeDetectedText)
      .Add("elvarnTapText", &SubPopup::elvarnTapText)
      .Add("lostTrackingText", &SubPopup::lostTrackingText)
      .Add("leaveText", &SubPopup::leaveText)
      .Add("planeSearchFailedText", &SubPopup::planeSearchFailedText)
      .Add("markerSearchText", &SubPopup::markerSearchText)
      .Add("elvarnBodyTapMessageText", &SubPopup::elvarnBodyTapMessageText)
      .Add("whisperText", &SubPopup::whisperText);
}

void SubPopup::OnFirstFrame() {
  // The bar starts hidden unless a manager has already asked for a hint (set-up steps run in no
  // promised order).
  if (showTextType == SUBPOPUP_TEXT::NONE) GetObject().SetActive(false);
}

void SubPopup::ShowSubPopup(SUBPOPUP_TEXT txtType) {
  // The type is recorded before activation, so a first-frame step that runs afterwards sees the
  // requested hint and leaves the bar on.
  SetText(txtType);
  GetObject().SetActive(true);
}

void SubPopup::HideSubPopup() {
  GetObject().SetActive(false);
}

// The pointer refers to a member string, so it must not be kept longer than this object.
const std::string* SubPopup::TextFor(SUBPOPUP_TEXT type) const {
  switch (type) {
    case SUBPOPUP_TEXT::MAGIC:
      return &magicText;
    case SUBPOPUP_TEXT::NOTPLANEDETECTED:
      return &notPlaneDetectedText;
    case SUBPOPUP_TEXT::PLANEDETECTED:
      return &planeDetectedText;
    case SUBPOPUP_TEXT::ELVARNTAP:
      return &elvarnTapText;
    case SUBPOPUP_TEXT::LOSTTRACKING:
      return &lostTrackingText;
    case SUBPOPUP_TEXT::WHISPER:
      return &whisperText;
    case SUBPOPUP_TEXT::LEAVE:
      return &leaveText;
    case SUBPOPUP_TEXT::PLANESEARCHFAILED:
      return &planeSearchFailedText;
    case SUBPOPUP_TEXT::MARKERSEARCH:
      return &markerSearchText;
    case SUBPOPUP_TEXT::ELVARNBODYTAP:
      return &elvarnBodyTapMessageText;
    default:
      return nullptr;
  }
}

void SubPopup::SetText(SUBPOPUP_TEXT type) {
  // The AR flow asks for its hint every frame: the same hint must cost nothing and not retype.
  if (type == showTextType) return;
  // The old hint is finished first (invisibly: the bar is cleared right after).
  if (tweener.IsActive()) tweener.Complete();
  engine::Text& target = Require(subPopupText, "subPopupText");
  target.text.clear();
  const std::string* chosen = TextFor(type);
  if (!chosen) {
    target.text = std::string(kFallbackText);
    tweener.Complete();
    tweener = {};
    showTextType = type;
    return;
  }
  tweener = {};
  // An empty string gets no tween and leaves the text cleared.
  if (!chosen->empty()) {
    // Twenty visible characters take 20 * 0.025 = 0.5 seconds, so long and short hints type at the
    // same speed.
    const double duration = engine::CountVisibleCodePoints(*chosen) * static_cast<double>(textDuration);
    engine::Ref<engine::Text> text = subPopupText;
    tweener = engine::Tweens::Text(
        [text](const std::string& s) {
          if (engine::Text* t = text.Get()) t->text = s;
        },
        *chosen, duration);
    tweener.SetEase(engine::Ease::Linear).SetLink(GetObjectHandle());
  }
  // Recorded for an empty hint as well, so asking for it again also returns early.
  showTextType = type;
}
