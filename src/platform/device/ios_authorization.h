#pragma once
// iOS's camera and photo-library authorisation. Off iOS nothing is authorised.
#include <functional>

namespace engine {

// iOS's photo-library authorisation states, in the system's order.
enum class PhotoAuthorization { NotDetermined, Restricted, Denied, Authorized, Limited };
const char* PhotoAuthorizationName(PhotoAuthorization status);

class IosAuthorization {
 public:
  virtual ~IosAuthorization() = default;

  virtual bool IsCameraAuthorized() const = 0;
  virtual PhotoAuthorization PhotoLibraryStatus() const = 0;
  // Asks the user when the status is not yet determined; `answer` gets the status afterwards (at
  // once when it was settled already), on the main thread.
  virtual void RequestPhotoLibrary(std::function<void(PhotoAuthorization)> answer) = 0;
};

}  // namespace engine
