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

// Implemented in the film module (libvelkin-film.so, the only part of the simulator that links
// FFmpeg), which Open loads on first use.
class VideoWriter {
 public:
  // Null with `error` (naming the file) when the module, the file or an encoder cannot be opened.
  static std::unique_ptr<VideoWriter> Open(const std::filesystem::path& file, const VideoSettings& settings,
                                           std::string* error);
  virtual ~VideoWriter() = default;
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // The next frame; false (see Error) when it has no pixels or encoding failed.
  virtual bool AddFrame(const engine::Texture& frame) = 0;
  // `frames` sample frames of `channels` interleaved floats.
  virtual bool AddSound(const float* samples, int frames) = 0;
  // Drains the encoders and closes the file; the writer takes nothing after it.
  virtual bool Finish() = 0;

  virtual long long FramesWritten() const = 0;
  virtual double SoundSecondsWritten() const = 0;
  virtual const std::string& Error() const = 0;
  virtual const VideoTimings& Timings() const = 0;

 protected:
  VideoWriter() = default;
};

// The module's entry point: a new writer, or null with `error`.
using OpenVideoWriterFunction = VideoWriter* (*)(const std::filesystem::path& file, const VideoSettings& settings,
                                                 std::string* error);
inline constexpr const char* kFilmModule = "libvelkin-film.so";
inline constexpr const char* kOpenVideoWriterSymbol = "velkin_open_video_writer";

}  // namespace sim
