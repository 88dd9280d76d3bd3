/*
 * Turns a photo-library status into static lowercase text. The switch has no default: a number
 * cast from outside the enum ends at "?".
 */
#include "platform/device/ios_authorization.h"

namespace engine {

const char* PhotoAuthorizationName(PhotoAuthorization status) {
  switch (status) {
    case PhotoAuthorization::NotDetermined:
      return "not determined";
    case PhotoAuthorization::Restricted:
      return "restricted";
    case PhotoAuthorization::Denied:
      return "denied";
    case PhotoAuthorization::Authorized:
      return "authorized";
    case PhotoAuthorization::Limited:
      return "limited";
  }
  return "?";
}

}  // namespace engine
