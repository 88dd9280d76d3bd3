#pragma once
// The system's share sheet: the user picks where a text, a link and a file go.
#include <string>

namespace engine {

struct ShareContent {
  std::string text;
  std::string url;       // empty: no link
  std::string filePath;  // empty: no file; read when the sheet opens
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  // Opens the sheet over the app; the app keeps running behind it.
  virtual void Share(const ShareContent& content) = 0;
};

}  // namespace engine
