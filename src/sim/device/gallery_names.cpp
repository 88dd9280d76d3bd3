/*
 * Turns a file name pattern into numbered names and finds the next number by reading those names
 * back from a folder. Filling and scanning share one rule for a pattern without a placeholder, so
 * a name that was written is recognised later.
 */
#include "sim/device/gallery_names.h"

#include <charconv>
#include <system_error>

namespace sim {
namespace {
constexpr std::string_view kPlaceholder = "{0}";
constexpr std::string_view kExtension = ".png";

std::string WithPlaceholder(std::string_view pattern) {
  std::string p(pattern);
  if (p.find(kPlaceholder) == std::string::npos) p += "_{0}";
  return p;
}
}  // namespace

std::string FillFileNamePattern(std::string_view pattern, unsigned long long number) {
  const std::string p = WithPlaceholder(pattern);
  const std::string n = std::to_string(number);
  std::string out;
  // Scans the pattern and not the output, so inserted digits are never examined again: "a{0}b{0}"
  // with 7 gives "a7b7".
  for (size_t i = 0; i < p.size();) {
    if (p.compare(i, kPlaceholder.size(), kPlaceholder) == 0) {
      out += n;
      i += kPlaceholder.size();
    } else {
      out += p[i++];
    }
  }
  return out;
}

std::optional<std::string> RefuseEntryName(std::string_view name) {
  if (name.empty()) return "it is empty";
  if (name == "." || name == "..") return "it names a folder itself";
  for (char c : name) {
    if (c == '/' || c == '\\') return "it contains a slash";
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "it contains a control character";
  }
  return std::nullopt;
}

unsigned long long NextGalleryNumber(const std::filesystem::path& folder, std::string_view pattern) {
  const std::string p = WithPlaceholder(pattern);
  const std::string prefix = p.substr(0, p.find(kPlaceholder));
  unsigned long long highest = 0;
  std::error_code ec;
  // A folder that cannot be opened skips the loop, which gives 1; an error midway ends the scan
  // with the highest number so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= kExtension.size() || !name.ends_with(kExtension) || !name.starts_with(prefix))
      continue;
    const char* digits = name.data() + prefix.size();
    unsigned long long n = 0;
    // Reads the digits after the prefix: pattern "shot" becomes "shot_{0}", so "shot_12.png"
    // yields 12 and the next number is at least 13.
    auto [rest, err] = std::from_chars(digits, name.data() + name.size(), n);
    if (err != std::errc() || rest == digits) continue;
    // Ours only if the number reproduces the whole name: "_007" or "_7b" are someone else's.
    if (FillFileNamePattern(p, n) + std::string(kExtension) != name) continue;
    if (n > highest) highest = n;
  }
  return highest + 1;
}

}  // namespace sim
