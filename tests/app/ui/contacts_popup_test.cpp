// The support mail: the body's exact lines, an address, subject and body that decode back to the
// very text whatever the device calls itself, and one composer per second at most.
#include "ui/contacts_popup.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/popup_fixture.h"
#include "sim/device/device_call_log.h"
#include "sim/device/sim_device.h"
#include "ui/uri_escape.h"

namespace {

using Ravo::popup::ContactsPopup;

// Strict RFC 3986 decoding: none unless every byte is unreserved or a %HH escape.
std::optional<std::string> PercentDecode(std::string_view s) {
  // Yields 0 to 15 for a digit, or -1 for anything else, which the caller turns into a failed
  // decode; lower-case "%2b" is therefore refused.
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // upper case only, as written
  };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // The cast matters because isalnum is undefined for a negative char, which UTF-8 bytes can be.
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
      continue;
    }
    // The bounds check comes before the two reads, so text that ends in "%4" is refused instead of
    // being read past its end.
    if (c != '%' || i + 2 >= s.size() || hex(s[i + 1]) < 0 || hex(s[i + 2]) < 0) return std::nullopt;
    // For "%2B" this is 2 * 16 + 11 = 43, the code of '+'.
    out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
    // Skips the two hex digits; the loop's own increment steps past the '%'.
    i += 2;
  }
  return out;
}

// Spells the body out independently of BuildMailBody, so the two have to agree byte for byte.
// Eight line feeds separate nine lines, and none follows the version.
std::string ExpectedBody(const std::string& model, const std::string& os, const std::string& version) {
  return "\xE2\x97\xBC\xEF\xB8\x8E以下の項目をお客様にてご記入下さい。\n"
         "▼ご質問内容\n"
         "\n"
         "▼発生した現象の詳細\n"
         "\n"
         "\xE2\x97\xBC\xEF\xB8\x8E以下の項目は編集しないよう、お願いいたします。\n"
         "端末情報:" +
         model +
         "\n"
         "OS:" +
         os +
         "\n"
         "アプリバージョン" +
         version;
}

// Starts with one empty line, so "a\n" gives {"a", ""}. A final line feed in the body would
// therefore show up as a tenth line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(c);
  }
  return lines;
}

class Contacts : public app_test::PopupTest {
 protected:
  // The device strings are set before StartPopups, and 0.3 s pass after opening before a test taps
  // the button.
  void StartContacts(const std::string& model = "Velkin Sim Phone",
                     const std::string& os = "Android OS 13 / API-33", const std::string& version = "1.0.3") {
    options.device.deviceModel = model;
    options.device.operatingSystem = os;
    options.device.appVersion = version;
    StartPopups();
    Open(true, nullptr, "ContactsPopup");
    Seconds(0.3);
  }
  // Keeps one entry per recorded call, repeats included, so the size of the result is the number
  // of times the composer was opened.
  std::vector<std::string> OpenedUrls() {
    std::vector<std::string> urls;
    for (auto& call : host->Device().Calls().Of(sim::DeviceCallKind::OpenUrl))
      urls.push_back(call.arguments.at(0));
    return urls;
  }
  void TapContact() { TapOn("Canvas/ContactsPopup/Panel/Contents/ContactButton"); }
};

TEST_F(Contacts, TheBodyHasNineLinesWithTheDeviceBlockAndNoFinalLineFeed) {
  const std::string body = ContactsPopup::BuildMailBody("Pixel 7", "Android OS 14 / API-34", "1.0.3");
  EXPECT_EQ(body, ExpectedBody("Pixel 7", "Android OS 14 / API-34", "1.0.3"));
  const auto lines = Lines(body);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[8], "アプリバージョン1.0.3");
  EXPECT_NE(body.back(), '\n');
}

TEST_F(Contacts, EscapingKeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(Ravo::utility::EscapeUriData("a-Z_0.9~"), "a-Z_0.9~");
  // Eight characters give eight escapes. The space has to become %20, since a '+' in a mailto
  // address stays a literal plus.
  EXPECT_EQ(Ravo::utility::EscapeUriData(" +&?#/\n%"), "%20%2B%26%3F%23%2F%0A%25");
  // One character of three UTF-8 bytes gives three escapes: the escaping works on bytes.
  EXPECT_EQ(Ravo::utility::EscapeUriData("▼"), "%E2%96%BC");
}

struct Device {
  // Becomes the suffix of the test's name, so it may hold no spaces or punctuation, unlike the
  // model and system strings.
  const char* name;
  std::string model;
  std::string os;
};

class MailUrl : public Contacts, public ::testing::WithParamInterface<Device> {};

TEST_P(MailUrl, DecodesBackToTheExactSubjectAndBody) {
  StartContacts(GetParam().model, GetParam().os, "2.10.0-rc1");
  TapContact();
  const auto urls = OpenedUrls();
  ASSERT_EQ(urls.size(), 1u);
  const std::string prefix = "mailto:support@example.com?subject=";
  // Searching backwards from position 0 can match at the very start alone, so a result of 0 means
  // "begins with".
  ASSERT_EQ(urls[0].rfind(prefix, 0), 0u) << urls[0];
  const std::string rest = urls[0].substr(prefix.size());
  // The first "&body=" has to be the separator: an '&' inside the subject is expected as %26, and
  // a raw one would make PercentDecode fail below.
  const size_t split = rest.find("&body=");
  ASSERT_NE(split, std::string::npos);
  EXPECT_EQ(PercentDecode(rest.substr(0, split)), std::optional<std::string>("【ヴェルキンAR】お問い合わせ"));
  // The 6 is the length of "&body=".
  EXPECT_EQ(PercentDecode(rest.substr(split + 6)),
            std::optional<std::string>(ExpectedBody(GetParam().model, GetParam().os, "2.10.0-rc1")));
}

INSTANTIATE_TEST_SUITE_P(Names, MailUrl,
                         ::testing::Values(Device{"Spaces", "Pixel 7 Pro", "Android OS 14 / API-34"},
                                           Device{"Slashes", "SM-G991B/DS",
                                                  "Android OS 13 / API-33 (TP1A.220624.014/G991BXXU5CVLL)"},
                                           Device{"Parentheses", "iPad (10th generation)", "iOS 17.1"},
                                           Device{"QueryCharacters", "A&B?C#D=E+F%G", "OS?x=1&y=2#top"},
                                           Device{"LineBreaks", "Model\nWith\r\nBreaks",
                                                  "line one\nline two"},
                                           Device{"Japanese", "ヴェルキン 端末", "テストOS 1.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The taps fall at about 0, 0, 0.5 and 1.1 s. The fourth comes only about 0.6 s after the dropped
// third, so it also shows that a dropped tap does not extend the window opened by the first.
TEST_F(Contacts, TwoTapsWithinASecondOpenTheComposerOnce) {
  StartContacts();
  TapContact();
  TapContact();
  Seconds(0.5);
  TapContact();
  EXPECT_EQ(OpenedUrls().size(), 1u);
  Seconds(0.6);
  TapContact();
  EXPECT_EQ(OpenedUrls().size(), 2u);
  EXPECT_TRUE(Find("Canvas/ContactsPopup")) << "the popup stays open";
  EXPECT_EQ(Plays("SE/ok") + Plays("SE/cancel"), 0) << "the click plays no sound of its own";
}

}  // namespace
