// The film of a run, made by the front end's sinks and decoded again with the same libraries: its
// pictures (count, size, rate, length) and its sound, silent until the voice starts and loud
// while it plays.
#include "sim/video/video_sink.h"
#include "sim/video/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_source.h"
#include "platform/render/screen_capture.h"
#include "platform/resources/resources.h"
#include "sim/frames/sample_ar_scene.h"
#include "sim/run/front_end.h"
#include "support/app_fixture.h"

namespace {

// Filled by Decode; the defaults stay wherever the file has no stream of that kind or can't be
// opened.
struct Decoded {
  int width = 0, height = 0;
  AVRational frameRate{0, 1};
  std::string videoCodec, audioCodec;
  long long pictures = 0;
  double videoSeconds = 0;  // the video stream's duration
  int sampleRate = 0, channels = 0;
  std::vector<float> sound;  // the first channel
};

// Every packet of the file through the decoders.
Decoded Decode(const std::filesystem::path& file) {
  Decoded d;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) {
    // A non-fatal failure, so the caller carries on with an empty Decoded and its own expectations
    // report too.
    ADD_FAILURE() << "cannot open " << file;
    return d;
  }
  avformat_find_stream_info(format, nullptr);
  // Indexed by stream number, so a packet's stream_index finds its decoder; an entry stays null
  // when the libraries have none for that stream.
  std::vector<AVCodecContext*> decoders(format->nb_streams, nullptr);
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* s = format->streams[i];
    const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
    if (!codec) continue;
    decoders[i] = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoders[i], s->codecpar);
    avcodec_open2(decoders[i], codec, nullptr);
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      d.videoCodec = codec->name;
      d.width = s->codecpar->width;
      d.height = s->codecpar->height;
      d.frameRate = s->avg_frame_rate;
      // The duration counts time_base units: 180000 units of 1/90000 s would be 2 s.
      d.videoSeconds = static_cast<double>(s->duration) * av_q2d(s->time_base);
    } else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      d.audioCodec = codec->name;
      d.sampleRate = s->codecpar->sample_rate;
      d.channels = s->codecpar->ch_layout.nb_channels;
    }
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Takes the frames a decoder has ready until it asks for more input or reports its end. One
  // packet need not give exactly one frame, hence the loop.
  auto drain = [&](AVCodecContext* c) {
    while (avcodec_receive_frame(c, frame) == 0) {
      if (c->codec_type == AVMEDIA_TYPE_VIDEO) {
        ++d.pictures;
      } else if (frame->format == AV_SAMPLE_FMT_FLTP) {
        const float* left = reinterpret_cast<const float*>(frame->data[0]);
        d.sound.insert(d.sound.end(), left, left + frame->nb_samples);
      }
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    AVCodecContext* c = decoders[packet->stream_index];
    if (c && avcodec_send_packet(c, packet) == 0) drain(c);
    av_packet_unref(packet);
  }
  // A null packet tells a decoder that the input has ended, so it gives up the frames it still
  // holds. Without this the last pictures and sound could be missing from the counts.
  for (AVCodecContext* c : decoders)
    if (c) {
      avcodec_send_packet(c, nullptr);
      drain(c);
    }
  // By reference, because avcodec_free_context also nulls the pointer; null entries are fine.
  for (AVCodecContext*& c : decoders) avcodec_free_context(&c);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&format);
  return d;
}

// Root mean square of the samples from `from` to `to` seconds. The end is clamped to the sound's
// length, and an empty range gives 0 instead of dividing by zero.
double Rms(const std::vector<float>& s, int rate, double from, double to) {
  const size_t a = static_cast<size_t>(std::max(0.0, from * rate));
  const size_t b = std::min(s.size(), static_cast<size_t>(to * rate));
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += static_cast<double>(s[i]) * s[i];
  return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
}

struct FilmCase {
  const char* name;
  int fps;
  long long pictures;  // in 60 frames of the run
};

class Film : public testing_support::AppTest, public ::testing::WithParamInterface<FilmCase> {
 protected:
  // Start() builds the app from these options, so they have to be set before it runs.
  Film() {
    options.screenWidth = 180;
    options.screenHeight = 320;
    options.keepAudioSamples = true;
  }
};

TEST_P(Film, DecodesToThePicturesOfTheRunAndItsVoice) {
  Start();
  sim::BuildSampleArScene(engine(), host->Ar());
  // The film needs rendered pictures, so a machine that can't capture the screen skips the test
  // instead of failing it.
  if (!engine::ScreenCapture::Of(engine()).Available())
    GTEST_SKIP() << "no OpenGL ES 3 renderer here: " << engine::ScreenCapture::Of(engine()).UnavailableReason();
  auto voice = host->Resources().LoadAudio("VOICE/getup_ohayo");
  ASSERT_TRUE(voice);
  auto& source = engine().CreateObject("Voice")->AddComponent<engine::AudioSource>();
  source.SetClip(voice);

  sim::VideoRequest request;
  request.file = data.Path() / "film.mp4";
  request.fps = GetParam().fps;
  request.scale = 0.5;
  // Declared before frontEnd, which is given its address twice below, so the film is destroyed
  // after it.
  sim::VideoSink film(request, 180, 320);
  sim::FrontEnd frontEnd(*host);
  frontEnd.SetRenderScale(0.5f);
  frontEnd.AddFrameSink(&film);
  frontEnd.AddAudioSink(&film);
  // 2 s of the run; the voice starts in frame 16, 0.5 s after the film's first picture (frame 1).
  for (int frame = 1; frame <= 60; ++frame) {
    Frames(1);
    // Play comes after step 15, so the voice is first heard in step 16: 15 frames after frame 1,
    // at 30 frames a second, is 0.5 s.
    if (frame == 15) source.Play();
    frontEnd.AfterStep();
  }
  // The film must be finished before Decode opens the file.
  ASSERT_TRUE(film.Finish());
  EXPECT_EQ(film.Report().frames, GetParam().pictures);

  const Decoded d = Decode(request.file);
  EXPECT_EQ(d.videoCodec, "h264");
  // Half of the 180x320 screen, from the scale of 0.5.
  EXPECT_EQ(d.width, 90);
  EXPECT_EQ(d.height, 160);
  EXPECT_EQ(d.frameRate.num, GetParam().fps);
  EXPECT_EQ(d.frameRate.den, 1);
  EXPECT_EQ(d.pictures, GetParam().pictures);
  // The length may be off by one picture, which at 7 fps is about 0.14 s.
  EXPECT_NEAR(d.videoSeconds, 2.0, 1.0 / GetParam().fps + 1e-6);

  EXPECT_EQ(d.audioCodec, "aac");
  EXPECT_EQ(d.sampleRate, 44100);
  EXPECT_EQ(d.channels, 2);
  // The sound holds one channel, so its size over the rate is seconds: 2 s is 88200 samples, give
  // or take 2205.
  EXPECT_NEAR(static_cast<double>(d.sound.size()) / d.sampleRate, 2.0, 0.05);
  // Stops at the end of the clip, or just short of the film's end if the clip is longer: a 1 s
  // clip gives 1.5, a 3 s clip 1.95.
  const double voiceEnd = std::min(1.95, 0.5 + voice->LengthSeconds());
  // Both windows stay 0.05 s clear of the voice's start at 0.5 s, since a lossy codec can spread a
  // sudden sound slightly over its neighbours.
  EXPECT_LT(Rms(d.sound, d.sampleRate, 0.0, 0.45), 1e-3) << "silence before the voice";
  EXPECT_GT(Rms(d.sound, d.sampleRate, 0.55, voiceEnd), 0.02) << "the voice, from 0.5 s to " << voiceEnd << " s";
}

// The run lasts 2 s, so 30, 10 and 7 fps give 60, 20 and 14 pictures. Seven doesn't divide 30, so
// its pictures can't fall on evenly spaced frames.
INSTANTIATE_TEST_SUITE_P(Rates, Film,
                         ::testing::Values(FilmCase{"EveryFrame", 30, 60}, FilmCase{"EveryThird", 10, 20},
                                           FilmCase{"Seven", 7, 14}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FilmWriter, RefusesAnOddSizeAndAnUnwritablePlace) {
  sim::VideoSettings odd;
  odd.width = 91;
  odd.height = 160;
  std::string error;
  EXPECT_FALSE(sim::VideoWriter::Open("/tmp/odd.mp4", odd, &error));
  EXPECT_EQ(error, "/tmp/odd.mp4: 91x160 is not a video size (even, at least 16 pixels each)");
  // A valid size, so that only the path can make Open fail.
  sim::VideoSettings fine;
  fine.width = 64;
  fine.height = 64;
  EXPECT_FALSE(sim::VideoWriter::Open("/nonexistent/dir/a.mp4", fine, &error));
  EXPECT_TRUE(error.starts_with("/nonexistent/dir/a.mp4: cannot be written")) << error;
}

}  // namespace
