/*
 * Builds a support mail from device data and hands it to the platform as a mailto link. A click on
 * the contact button runs OpenMailComposer, which feeds the text from BuildMailBody into
 * BuildMailUrl and opens the result. The two builders are static and keep no state, so they can be
 * called without a popup.
 */
#include "ui/contacts_popup.h"

#include <fmt/format.h>

#include "platform/device/device.h"
#include "platform/ui/button.h"
#include "ui/button_utility.h"
#include "ui/uri_escape.h"

namespace Ravo::popup {

void ContactsPopup::DescribeFields(engine::Fields<ContactsPopup>& f) {
  DescribePopupBaseFields(f);
  f.Add("contactButton", &ContactsPopup::contactButton);
}

std::string ContactsPopup::BuildMailBody(std::string_view deviceModel, std::string_view operatingSystem,
                                         std::string_view appVersion) {
  // U+25FC then U+FE0E (text presentation) opens lines 1 and 6.
  const std::string lines[] = {
      "\u25FC\uFE0E以下の項目をお客様にてご記入下さい。",
      "▼ご質問内容",
      "",
      "▼発生した現象の詳細",
      "",
      "\u25FC\uFE0E以下の項目は編集しないよう、お願いいたします。",
      fmt::format("端末情報:{}", deviceModel),
      fmt::format("OS:{}", operatingSystem),
      fmt::format("アプリバージョン{}", appVersion),
  };
  std::string body;
  for (const std::string& line : lines) {
    if (&line != &lines[0]) body += NEWLINE;
    body += line;
  }
  return body;
}

std::string ContactsPopup::BuildMailUrl(std::string_view address, std::string_view body) {
  // The address goes in as it stands, so it must already be fit for a mailto link. The body needs
  // escaping because a raw & in a device name would end the body parameter.
  return fmt::format("mailto:{}?subject={}&body={}", address, utility::EscapeUriData(MAILTITLE),
                     utility::EscapeUriData(body));
}

void ContactsPopup::OnFirstFrame() {
  PopupBase::OnFirstFrame();
  engine::Button* button = contactButton.Get();
  if (!button) return;
  // A double tap at 0.0 s and 0.4 s opens the composer once.
  Own(button->OnClick().ThrottleFirst(1.0).Subscribe([this](engine::Unit) { OpenMailComposer(); }));
  utility::ButtonUtility::SetButtonAnimation(button, 0.04f, 0.1f);
}

void ContactsPopup::OpenMailComposer() {
  engine::Device& device = engine::Device::Require();
  const std::string body = BuildMailBody(device.systemInfo->DeviceModel(),
                                         device.systemInfo->OperatingSystem(), device.application->Version());
  device.application->OpenUrl(BuildMailUrl(MAILADDRESS, body));
}

}  // namespace Ravo::popup
