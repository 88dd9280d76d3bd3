#pragma once
// Comparing a rendered frame with a stored reference PNG, allowing for other machines'
// rasterisation and font hinting: a pixel differs when a colour channel is off by more than
// `channelTolerance`; at most `differingShare` of the pixels may differ and the mean channel
// difference may be at most `meanTolerance`. With VELKIN_UPDATE_REFERENCES=1 the frame is stored
// as the new reference instead, and the test says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/png_reader.h"
#include "platform/render/png_writer.h"
#include "platform/render/texture.h"

namespace testing_support {

struct FrameTolerance {
  int channelTolerance = 24;
  double differingShare = 0.01;
  double meanTolerance = 1.5;
};

struct FrameDifference {
  int differing = 0;
  double mean = 0;
};

inline FrameDifference Compare(const engine::Texture& a, const engine::Texture& b, int channelTolerance) {
  FrameDifference d;
  double total = 0;
  for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
    int worst = 0;
    for (size_t c = 0; c < 3; ++c) {
      const int diff = std::abs(a.rgba[i + c] - b.rgba[i + c]);
      worst = std::max(worst, diff);
      total += diff;
    }
    d.differing += worst > channelTolerance ? 1 : 0;
  }
  d.mean = a.rgba.empty() ? 0 : total / (static_cast<double>(a.rgba.size()) / 4 * 3);
  return d;
}

inline bool UpdatingReferences() {
  const char* v = std::getenv("VELKIN_UPDATE_REFERENCES");
  return v && std::string(v) == "1";
}

inline void ExpectMatchesReference(const engine::Texture& actual, const std::filesystem::path& reference,
                                   const FrameTolerance& tolerance = {}) {
  std::string error;
  if (UpdatingReferences()) {
    ASSERT_TRUE(engine::WritePngFile(actual, reference, &error)) << error;
    std::cout << "VELKIN_UPDATE_REFERENCES=1: stored a new reference " << reference.string() << "\n";
    ::testing::Test::RecordProperty("reference_updated", reference.string());
    return;
  }
  std::ifstream in(reference, std::ios::binary);
  ASSERT_TRUE(in) << reference.string() << " is missing; run with VELKIN_UPDATE_REFERENCES=1 to make it";
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  auto expected = engine::DecodePng(bytes, &error);
  ASSERT_TRUE(expected) << reference.string() << ": " << error;
  ASSERT_EQ(actual.width, expected->width);
  ASSERT_EQ(actual.height, expected->height);
  const FrameDifference d = Compare(actual, *expected, tolerance.channelTolerance);
  const double pixels = static_cast<double>(actual.width) * actual.height;
  const bool ok = d.differing <= tolerance.differingShare * pixels && d.mean <= tolerance.meanTolerance;
  if (!ok) {
    const auto written = std::filesystem::temp_directory_path() / (reference.stem().string() + ".actual.png");
    if (engine::WritePngFile(actual, written, &error))
      std::cout << "the rendered frame is in " << written.string() << "\n";
  }
  EXPECT_TRUE(ok) << d.differing << " pixels differ by more than " << tolerance.channelTolerance
                  << " (allowed " << tolerance.differingShare * pixels << "); mean channel difference "
                  << d.mean << " (allowed " << tolerance.meanTolerance << ")";
}

}  // namespace testing_support
