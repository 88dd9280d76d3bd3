#pragma once
// A PNG written a band of rows at a time (zlib's streaming deflate), for pictures too large to
// hold whole: the contact sheet is drawn and written strip by strip. RGB, 8 bits, filter "up".
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {
struct Texture;
}

namespace sim {

class PngStreamWriter {
 public:
  // Null with `error` naming the file when it cannot be made. Writes through a temporary file
  // that Finish renames.
  static std::unique_ptr<PngStreamWriter> Open(const std::filesystem::path& file, int width, int height,
                                               std::string* error);
  ~PngStreamWriter();
  PngStreamWriter(const PngStreamWriter&) = delete;
  PngStreamWriter& operator=(const PngStreamWriter&) = delete;

  // The next rows: `rows` of `band`'s top rows (its width must be the picture's; alpha dropped).
  bool AddRows(const engine::Texture& band, int rows);
  // False (with `error`) unless every row came and the file was written.
  bool Finish(std::string* error);

 private:
  PngStreamWriter();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
