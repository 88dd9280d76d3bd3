/*
 * Turns a permission answer into static lowercase text, with "?" for a value outside the enum.
 */
#include "platform/device/gallery.h"

namespace engine {

const char* GalleryPermissionName(GalleryPermission permission) {
  switch (permission) {
    case GalleryPermission::Denied:
      return "denied";
    case GalleryPermission::Granted:
      return "granted";
    case GalleryPermission::ShouldAsk:
      return "should ask";
  }
  return "?";
}

}  // namespace engine
