#pragma once
// The contact form of the title screen: its button opens the phone's mail composer with a fixed
// subject, two headings for the user and the device block support staff need. The app sends
// nothing itself.
#include <string>
#include <string_view>

#include "ui/popup_base.h"

namespace Ravo::popup {

// The support address is a setting of the build; this is its one place.
inline constexpr std::string_view kSupportMailAddress = "support@example.com";

class ContactsPopup : public PopupBase {
 public:
  static constexpr std::string_view MAILADDRESS = kSupportMailAddress;
  static constexpr std::string_view NEWLINE = "\n";
  static constexpr std::string_view MAILTITLE = "【ヴェルキンAR】お問い合わせ";

  static void DescribeFields(engine::Fields<ContactsPopup>& f);

  // Nine lines joined by NEWLINE, without a final line feed.
  static std::string BuildMailBody(std::string_view deviceModel, std::string_view operatingSystem,
                                   std::string_view appVersion);
  // mailto:<address>?subject=<subject>&body=<body>, subject and body percent-encoded.
  static std::string BuildMailUrl(std::string_view address, std::string_view body);

  engine::Ref<engine::Button> contactButton;

 protected:
  void OnFirstFrame() override;

 private:
  void OpenMailComposer();
};

}  // namespace Ravo::popup
