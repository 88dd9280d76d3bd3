#pragma once
// The hint bar of the AR scenes: types one line of guidance, chosen by SUBPOPUP_TEXT. It remembers
// the hint last set across hide and show, so asking for the hint already shown (or being typed)
// only keeps the bar up; the typing keeps running while the bar is hidden.
#include <array>
#include <string>
#include <string_view>

#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"
#include "platform/tween/tween.h"

namespace engine {
class Text;
}

enum class SUBPOPUP_TEXT : int {
  NONE = 0,
  MAGIC = 1,
  NOTPLANEDETECTED = 2,
  PLANEDETECTED = 3,
  ELVARNTAP = 4,
  LOSTTRACKING = 5,
  WHISPER = 6,
  LEAVE = 7,
  PLANESEARCHFAILED = 8,
  MARKERSEARCH = 9,
  ELVARNBODYTAP = 10,
};

template <>
struct engine::EnumNames<SUBPOPUP_TEXT> {
  static constexpr std::array<std::string_view, 11> names{
      "NONE",    "MAGIC", "NOTPLANEDETECTED",  "PLANEDETECTED", "ELVARNTAP",    "LOSTTRACKING",
      "WHISPER", "LEAVE", "PLANESEARCHFAILED", "MARKERSEARCH",  "ELVARNBODYTAP"};
};

class SubPopup : public Ravo::SingletonBehaviour<SubPopup> {
 public:
  // Shown for NONE and any value outside the table, at once and without typing.
  static constexpr std::string_view kFallbackText = "本来表示されないメッセージ";

  void ShowSubPopup(SUBPOPUP_TEXT txtType);
  void HideSubPopup();
  void SetText(SUBPOPUP_TEXT type);

  static void DescribeFields(engine::Fields<SubPopup>& f);

  engine::Ref<engine::Text> subPopupText;
  std::string magicText;
  std::string notPlaneDetectedText;
  std::string planeDetectedText;
  std::string elvarnTapText;
  std::string lostTrackingText;
  std::string leaveText;
  std::string planeSearchFailedText;
  std::string markerSearchText;
  std::string elvarnBodyTapMessageText;
  static constexpr float textDuration = 0.025f;  // typing time per character
  std::string whisperText;
  SUBPOPUP_TEXT showTextType = SUBPOPUP_TEXT::NONE;
  engine::Tween tweener;

  // The text field a value selects; null for NONE and values outside the table.
  const std::string* TextFor(SUBPOPUP_TEXT type) const;

 protected:
  void OnFirstFrame() override;
};
