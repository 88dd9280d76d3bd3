/*
 * Checks that writing a new file gives one of three results: written, already there, or failed. An
 * existing file must keep its content, and the caller's error text is set only on failure.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/storage/atomic_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::NewFileResult;
using engine::WriteNewFileAtomically;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

TEST(WriteNewFile, CreatesAFileButNeverReplacesOne) {
  testing_support::TempDir dir;
  const fs::path file = dir.Path() / "photo_1.png";
  EXPECT_EQ(WriteNewFileAtomically(file, Bytes("first")), NewFileResult::Written);
  EXPECT_EQ(Read(file), "first");

  // Preset so that a write to it would show: Exists is an expected result, not an error.
  std::string error = "untouched";
  EXPECT_EQ(WriteNewFileAtomically(file, Bytes("second"), &error), NewFileResult::Exists);
  EXPECT_EQ(Read(file), "first");
  EXPECT_EQ(error, "untouched");
  // Neither result leaves a temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
}

TEST(WriteNewFile, FailureNamesTheFile) {
  testing_support::TempDir dir;
  // The parent folder is never made, so the write must fail and name the full path.
  const fs::path file = dir.Path() / "missing" / "photo_1.png";
  std::string error;
  EXPECT_EQ(WriteNewFileAtomically(file, Bytes("x"), &error), NewFileResult::Failed);
  EXPECT_NE(error.find("cannot write '" + file.string() + "'"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
