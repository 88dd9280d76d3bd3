// STUB: owned by X2; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"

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

class SubPopup : public Ravo::SingletonBehaviour<SubPopup> {
 public:
  void ShowSubPopup(SUBPOPUP_TEXT txtType) {}
  void HideSubPopup() {}
};
