#pragma once
// An MP4 file of H.264 video and AAC sound, written as the frames and samples come (nothing of the
// run is held beyond the encoders' own few frames). Frames are RGBA, rows top to bottom, scaled to
// the size given at Open when they have another; frame n is shown at n / fps. Sound is interleaved float samples from the
// file's time 0 on; it may run ahead of or behind the pictures, the muxer interleaves both.
//
// Encoders: libx264 (H.264, yuv420p) and FFmpeg's own AAC encoder, through libavcodec and
// libavformat; libswscale converts the pixels and libswresample the sample layout.
#include <filesystem>
#include <memory>
#include <string>

namespace engine {
struct Texture;
}

namespace sim {

struct VideoSettings {
  int width = 0;   // even, the encoder's 4:2:0 sampling wants it
  int height = 0;
  int fps = 30;
  bool sound = true;
  int sampleRate = 44100;
  int channels = 2;
  int crf = 23;  // x264's constant-quality factor
};

// Wall time spent on each part, for the benchmark and the summary.
struct VideoTimings {
  double convert = 0;  // RGBA -> YUV, float -> planar
  double encode = 0;   // the two encoders
  double mux = 0;      // packets into the file
};

class VideoWriter {
 public:
  // Null with `error` (naming the file) when the file or an encoder cannot be opened.
  static std::unique_ptr<VideoWriter> Open(const std::filesystem::path& file, const VideoSettings& settings,
                                           std::string* error);
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // The next frame; false (see Error) when it has no pixels or encoding failed.
  bool AddFrame(const engine::Texture& frame);
  // `frames` sample frames of `channels` interleaved floats.
  bool AddSound(const float* samples, int frames);
  // Drains the encoders and closes the file; the writer takes nothing after it.
  bool Finish();

  long long FramesWritten() const;
  double SoundSecondsWritten() const;
  const std::string& Error() const;
  const VideoTimings& Timings() const;

 private:
  VideoWriter();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
