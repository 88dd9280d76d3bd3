// The film module: the video writer on FFmpeg, loaded by VideoWriter::Open when a run writes a film.
#include "sim/video/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <type_traits>

#include "platform/render/texture.h"

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof text);
  return text;
}

// Adds the wall time of a scope to a counter.
class Timed {
 public:
  // The counter is held by reference and must outlive the scope; the time is added on early
  // returns too.
  explicit Timed(double& into) : into_(into), start_(Clock::now()) {}
  ~Timed() { into_ += std::chrono::duration<double>(Clock::now() - start_).count(); }

 private:
  double& into_;
  Clock::time_point start_;
};

// Everything one film owns. Members are filled step by step while opening, so any pointer may
// still be null when the destructor runs. The first error is kept in `error` and stops later
// frames and sound.
struct Impl {
  std::filesystem::path file;
  VideoSettings settings;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVAudioFifo* fifo = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  // Pictures handed to the encoder so far, which is also the next picture's timestamp in units of
  // 1/fps.
  long long frames = 0;
  long long soundSamples = 0;  // sample frames handed to the AAC encoder
  long long soundIn = 0;       // sample frames received
  bool headerWritten = false;
  bool finished = false;
  std::string error;
  VideoTimings timings;

  ~Impl() {
    // A writer dropped without Finish still gets its trailer, because an MP4 is unreadable without
    // the index written there. It needs the output open, so it comes before everything is
    // released.
    if (headerWritten && !finished) av_write_trailer(format);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    sws_freeContext(scaler);
    swr_free(&resampler);
    if (fifo) av_audio_fifo_free(fifo);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
    if (format) {
      // Finish leaves pb null after closing it, so the file is closed once. avformat_free_context
      // would not close it.
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Returns false so that callers can record the message and leave in one statement.
  bool Fail(std::string message) {
    error = fmt::format("{}: {}", file.string(), message);
    return false;
  }

  bool OpenVideo() {
    // Asked for by name because the preset, tune and crf options below belong to libx264.
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) return Fail("this FFmpeg has no libx264 H.264 encoder");
    videoStream = avformat_new_stream(format, nullptr);
    video = avcodec_alloc_context3(codec);
    if (!videoStream || !video) return Fail("out of memory");
    video->width = settings.width;
    video->height = settings.height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    // Timestamps count pictures: at 30 fps, timestamp 45 is 1.5 s.
    video->time_base = AVRational{1, settings.fps};
    video->framerate = AVRational{settings.fps, 1};
    // At most two seconds between key frames, which bounds how far a player must decode after a
    // seek.
    video->gop_size = settings.fps * 2;
    video->max_b_frames = 0;  // pictures leave the encoder in order, so few are held
    // A handful of threads each encode a slice of the same frame: fast, and only one frame in
    // flight, which keeps memory small whatever the picture size.
    video->thread_count = 4;
    video->thread_type = FF_THREAD_SLICE;
    // MP4 keeps the codec's parameters in its header instead of repeating them in the stream. The
    // flag has to be set before the encoder is opened.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(video->priv_data, "preset", "veryfast", 0);
    av_opt_set(video->priv_data, "tune", "zerolatency", 0);
    av_opt_set_int(video->priv_data, "crf", settings.crf, 0);
    int rc = avcodec_open2(video, codec, nullptr);
    if (rc < 0) return Fail("the H.264 encoder cannot be opened: " + AvError(rc));
    // Copied after opening, since only then does the encoder have the header data the muxer needs.
    avcodec_parameters_from_context(videoStream->codecpar, video);
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = video->framerate;

    picture = av_frame_alloc();
    if (!picture) return Fail("out of memory");
    picture->format = video->pix_fmt;
    picture->width = video->width;
    picture->height = video->height;
    // The buffer is sized from the format, width and height set just above.
    rc = av_frame_get_buffer(picture, 0);
    if (rc < 0) return Fail("no picture buffer: " + AvError(rc));
    return true;
  }

  bool OpenAudio() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return Fail("this FFmpeg has no AAC encoder");
    audioStream = avformat_new_stream(format, nullptr);
    audio = avcodec_alloc_context3(codec);
    if (!audioStream || !audio) return Fail("out of memory");
    audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio->sample_rate = settings.sampleRate;
    av_channel_layout_default(&audio->ch_layout, settings.channels);
    audio->bit_rate = 128000;
    // Sound timestamps count samples per channel, which is what soundSamples holds.
    audio->time_base = AVRational{1, settings.sampleRate};
    if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(audio, codec, nullptr);
    if (rc < 0) return Fail("the AAC encoder cannot be opened: " + AvError(rc));
    avcodec_parameters_from_context(audioStream->codecpar, audio);
    audioStream->time_base = audio->time_base;

    // Rate and channels are the same on both sides; only the arrangement changes, from interleaved
    // floats to the one-plane-per-channel floats the AAC encoder takes.
    rc = swr_alloc_set_opts2(&resampler, &audio->ch_layout, AV_SAMPLE_FMT_FLTP, settings.sampleRate,
                             &audio->ch_layout, AV_SAMPLE_FMT_FLT, settings.sampleRate, 0, nullptr);
    if (rc < 0 || swr_init(resampler) < 0) return Fail("no sample converter");
    // A starting size only: the queue grows when more is written to it.
    fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, settings.channels, audio->frame_size * 4);
    sound = av_frame_alloc();
    if (!fifo || !sound) return Fail("out of memory");
    sound->format = AV_SAMPLE_FMT_FLTP;
    // frame_size is known only once the encoder is open.
    sound->nb_samples = audio->frame_size;
    sound->sample_rate = settings.sampleRate;
    av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
    rc = av_frame_get_buffer(sound, 0);
    if (rc < 0) return Fail("no sound buffer: " + AvError(rc));
    return true;
  }

  // Sends one frame (null drains) and writes every packet that comes out.
  bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    int rc;
    {
      Timed t(timings.encode);
      rc = avcodec_send_frame(codec, frame);
    }
    if (rc < 0) return Fail("encoding failed: " + AvError(rc));
    // One frame in may give no packet or several, so packets are read until the encoder has none
    // left.
    for (;;) {
      {
        Timed t(timings.encode);
        rc = avcodec_receive_packet(codec, packet);
      }
      // Both are normal ends: EAGAIN means it wants another frame, EOF that it is empty after a
      // drain.
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) return Fail("encoding failed: " + AvError(rc));
      // The muxer may have chosen another time base for the stream when the header was written.
      // With 1/30 in the codec and 1/15360 in the stream, 45 becomes 23040.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      Timed t(timings.mux);
      // Takes over the packet's data and leaves the packet blank, so the same one can be used for
      // the next round.
      rc = av_interleaved_write_frame(format, packet);
      if (rc < 0) return Fail("writing failed: " + AvError(rc));
    }
  }

  // Encodes whole AAC frames from the queue; with `all`, the rest too (the last one short).
  bool DrainSound(bool all) {
    const int size = audio->frame_size;
    // With a frame size of 1024 and 2500 samples queued, two rounds leave 452 waiting; with `all`,
    // a third round sends those 452. A short frame is accepted only as the last one.
    while (av_audio_fifo_size(fifo) >= size || (all && av_audio_fifo_size(fifo) > 0)) {
      const int n = std::min(size, av_audio_fifo_size(fifo));
      // The encoder may still hold a reference to the previous buffer, which must not be
      // overwritten.
      int rc = av_frame_make_writable(sound);
      if (rc < 0) return Fail("no sound buffer: " + AvError(rc));
      sound->nb_samples = n;
      av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), n);
      sound->pts = soundSamples;
      soundSamples += n;
      if (!Encode(audio, audioStream, sound)) return false;
    }
    return true;
  }
};

// Open prepares everything, AddFrame and AddSound feed the two encoders in any mix, and Finish
// drains them and closes the file. After Finish or an error, both Add methods refuse.
class FfmpegVideoWriter final : public VideoWriter {
 public:
  bool AddFrame(const engine::Texture& frame) override;
  bool AddSound(const float* samples, int frames) override;
  bool Finish() override;
  long long FramesWritten() const override { return impl_.frames; }
  double SoundSecondsWritten() const override {
    // Counts sound received, including samples still queued; the lower bound of 1 avoids dividing
    // by zero.
    return static_cast<double>(impl_.soundIn) / std::max(1, impl_.settings.sampleRate);
  }
  const std::string& Error() const override { return impl_.error; }
  const VideoTimings& Timings() const override { return impl_.timings; }

  static std::unique_ptr<FfmpegVideoWriter> Open(const std::filesystem::path& file, const VideoSettings& settings,
                                                 std::string* error);

 private:
  Impl impl_;
};

// Returns null on any failure; the half-opened writer is then destroyed, and Impl's destructor
// releases whatever was already made.
std::unique_ptr<FfmpegVideoWriter> FfmpegVideoWriter::Open(const std::filesystem::path& file,
                                                           const VideoSettings& settings, std::string* error) {
  auto writer = std::make_unique<FfmpegVideoWriter>();
  Impl& p = writer->impl_;
  p.file = file;
  p.settings = settings;
  auto fail = [&](const std::string& message) -> std::unique_ptr<FfmpegVideoWriter> {
    // A message already recorded by Fail wins, which is why the calls after OpenVideo and
    // OpenAudio pass an empty one.
    if (error) *error = p.error.empty() ? fmt::format("{}: {}", file.string(), message) : p.error;
    return nullptr;
  };
  // The sizes must be even because YUV 4:2:0 stores colour at half the width and half the height.
  if (settings.width < 16 || settings.height < 16 || settings.width % 2 || settings.height % 2)
    return fail(fmt::format("{}x{} is not a video size (even, at least 16 pixels each)", settings.width,
                            settings.height));
  if (settings.fps < 1 || settings.fps > 120) return fail(fmt::format("{} is not a frame rate", settings.fps));
  // AddSound has room for two channel planes, so more channels must not get past here.
  if (settings.sound && (settings.channels < 1 || settings.channels > 2))
    return fail("the sound is mono or stereo");
  // This level applies to FFmpeg in the whole process, not just to this writer.
  av_log_set_level(AV_LOG_ERROR);
  int rc = avformat_alloc_output_context2(&p.format, nullptr, "mp4", file.c_str());
  if (rc < 0 || !p.format) return fail("no MP4 muxer: " + AvError(rc));
  if (!p.OpenVideo()) return fail("");
  if (settings.sound && !p.OpenAudio()) return fail("");
  p.packet = av_packet_alloc();
  if (!p.packet) return fail("out of memory");
  rc = avio_open(&p.format->pb, file.c_str(), AVIO_FLAG_WRITE);
  if (rc < 0) return fail("cannot be written: " + AvError(rc));
  // Comes after both encoders are opened, because the header describes their streams.
  rc = avformat_write_header(p.format, nullptr);
  if (rc < 0) return fail("the MP4 header cannot be written: " + AvError(rc));
  p.headerWritten = true;
  return writer;
}

bool FfmpegVideoWriter::AddFrame(const engine::Texture& frame) {
  Impl& p = impl_;
  if (p.finished || !p.error.empty()) return false;
  // The scaler reads width * 4 bytes for every row, so the buffer has to match exactly: 640x360
  // needs 921600 bytes.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.rgba.size() != static_cast<size_t>(frame.width) * frame.height * 4)
    return p.Fail(fmt::format("a frame of {}x{} without its pixels", frame.width, frame.height));
  {
    Timed t(p.timings.convert);
    // Frames of another size (a scene rendering smaller) are scaled to the film's.
    p.scaler = sws_getCachedContext(p.scaler, frame.width, frame.height, AV_PIX_FMT_RGBA, p.settings.width,
                                    p.settings.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!p.scaler) return p.Fail("no RGBA to YUV converter");
    // The encoder may still refer to the last picture's buffer; this gives a fresh one if so.
    int rc = av_frame_make_writable(p.picture);
    if (rc < 0) return p.Fail("no picture buffer: " + AvError(rc));
    const std::uint8_t* source[1] = {frame.rgba.data()};
    const int stride[1] = {frame.width * 4};
    sws_scale(p.scaler, source, stride, 0, frame.height, p.picture->data, p.picture->linesize);
  }
  p.picture->pts = p.frames++;
  return p.Encode(p.video, p.videoStream, p.picture);
}

bool FfmpegVideoWriter::AddSound(const float* samples, int frames) {
  Impl& p = impl_;
  if (p.finished || !p.error.empty()) return false;
  // A film without sound accepts samples and drops them, so callers need not check.
  if (!p.audio || frames <= 0) return true;
  {
    Timed t(p.timings.convert);
    std::uint8_t* planes[2] = {nullptr, nullptr};
    // Both planes lie in one allocation, so freeing the first pointer below releases them all.
    int rc = av_samples_alloc(planes, nullptr, p.settings.channels, frames, AV_SAMPLE_FMT_FLTP, 0);
    if (rc < 0) return p.Fail("no sound buffer: " + AvError(rc));
    const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(samples)};
    const int converted = swr_convert(p.resampler, planes, frames, in, frames);
    if (converted > 0) av_audio_fifo_write(p.fifo, reinterpret_cast<void**>(planes), converted);
    av_freep(&planes[0]);
    // Checked after the buffer is freed, so that a failure does not leak it.
    if (converted < 0) return p.Fail("converting the sound failed: " + AvError(converted));
  }
  p.soundIn += frames;
  // Less than a full AAC frame stays queued for the next call or for Finish.
  return p.DrainSound(false);
}

bool FfmpegVideoWriter::Finish() {
  Impl& p = impl_;
  // A repeated call writes nothing and reports the first call's outcome.
  if (p.finished) return p.error.empty();
  bool ok = p.error.empty();
  // The queued remainder has to reach the encoder before the null frame, after which it takes no
  // more input.
  if (ok && p.audio) ok = p.DrainSound(true) && p.Encode(p.audio, p.audioStream, nullptr);
  if (ok) ok = p.Encode(p.video, p.videoStream, nullptr);
  // Set before the trailer is written, so that the destructor does not write a second one.
  p.finished = true;
  // Done even after an encoding error, so that what was already written gets its index.
  if (p.headerWritten) {
    Timed t(p.timings.mux);
    const int rc = av_write_trailer(p.format);
    // An earlier error is the cause worth reporting, so a later one does not replace it.
    if (rc < 0 && ok) ok = p.Fail("the MP4 index cannot be written: " + AvError(rc));
  }
  if (p.format && p.format->pb) {
    // Closing flushes buffered output, so a write error may show up only here.
    const int rc = avio_closep(&p.format->pb);
    if (rc < 0 && ok) ok = p.Fail("closing failed: " + AvError(rc));
  }
  return ok;
}

}  // namespace

}  // namespace sim

// C linkage gives the function a plain name that can be looked up in the loaded module. The caller
// owns the returned writer; null means failure, with the reason in `error` if given.
extern "C" __attribute__((visibility("default"))) sim::VideoWriter* velkin_open_video_writer(
    const std::filesystem::path& file, const sim::VideoSettings& settings, std::string* error) {
  return sim::FfmpegVideoWriter::Open(file, settings, error).release();
}
// A lookup by name carries no type, so a signature that differs from the one the loader expects is
// stopped at compile time.
static_assert(std::is_same_v<decltype(&velkin_open_video_writer), sim::OpenVideoWriterFunction>);
