// The front end's contract with its sinks, which the preview window and file outputs rely on:
// each frame sink gets the frames it asked for (drawn once however many want them), an audio
// sink hears every frame's share of the sound, in order and without gaps.
#include "sim/run/front_end.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/audio/audio_sink.h"
#include "platform/loop/frame_clock.h"
#include "platform/render/frame_sink.h"
#include "support/app_fixture.h"

namespace {

struct EveryNth : engine::FrameSink {
  explicit EveryNth(int n) : n(n) {}
  bool WantsFrame(long long frame, double) override { return frame % n == 0; }
  void TakeFrame(const engine::Texture& screen, long long frame, double seconds) override {
    frames.push_back(frame);
    EXPECT_NEAR(seconds, frame / 30.0, 1e-9);
    width = screen.width;
  }
  int n;
  std::vector<long long> frames;
  int width = 0;
};

struct Speaker : engine::AudioSink {
  void Play(const float* samples, int frames) override {
    blocks.push_back(frames);
    for (int i = 0; i < frames * 2; ++i) loud = loud || samples[i] != 0.0f;
  }
  std::vector<int> blocks;
  bool loud = false;
};

class FrontEndTest : public testing_support::AppTest {};

TEST_F(FrontEndTest, SinksGetTheFramesTheyAskForAndEveryFramesSound) {
  options.startScene = "Title";
  options.keepAudioSamples = true;
  Start();
  sim::FrontEnd front(*host);
  EveryNth all(1), odd(2);
  Speaker speaker;
  front.AddFrameSink(&all);
  front.AddFrameSink(&odd);
  front.AddAudioSink(&speaker);  // 44.1 kHz: 1470 sample frames a frame at 30 fps
  for (int i = 0; i < 6; ++i) {
    host->Step();
    front.AfterStep();
  }
  EXPECT_EQ(speaker.blocks, std::vector<int>(6, 1470));
  EXPECT_TRUE(speaker.loud) << "the title music";
  if (!front.RenderError().empty()) GTEST_SKIP() << "no GL: " << front.RenderError();
  EXPECT_EQ(all.frames, (std::vector<long long>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(odd.frames, (std::vector<long long>{2, 4, 6}));
  EXPECT_EQ(all.width, 1080);
  front.SetRenderScale(0.5f);
  host->Step();
  front.AfterStep();
  EXPECT_EQ(all.width, 540) << "drawn at the size a window shows it";
}

// The wall clock paces frames but never rushes to make up for a late one.
TEST(WallClock, ALateFrameIsNotMadeUpFor) {
  engine::WallClock clock(1000);
  clock.WaitForNextFrame();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  clock.WaitForNextFrame();
  EXPECT_EQ(clock.LateFrames(), 1);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) clock.WaitForNextFrame();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4));
}

}  // namespace
