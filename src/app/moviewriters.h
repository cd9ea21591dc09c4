#pragma once
// The two movie file writers over FFmpeg's libraries:
// - CreateAvi: an AVI file at 25 frames a second, the video compressed with
//   the compressor the create-movie dialog chose (app/moviecodecs.h), and,
//   after the last frame, the ambient sound as an uncompressed PCM track of
//   exactly the movie's length (repeated as often as needed).
// - CreateWmv: a Windows Media file (ASF), video "wmv2" at "MovieBitrate"
//   kilobits a second and "MovieFps" frames a second, sound "wmav2" from the
//   ambient sound looped end to end (silence without one); the frames go
//   through a MovieSourceFilter whose worker thread encodes and writes, so
//   the user-interface thread only renders and copies.
// Both write under a temporary name beside the movie and rename it over the
// movie's name once the file is whole: a cancelled or failed movie leaves
// no half-written file.

#include <QString>
#include <cstdint>
#include <memory>

#include "app/createmovie.h"
#include "app/moviesource.h"

namespace moviewriters_detail {
class MovieFile;
}

// The FFmpeg encoder of an AVI compressor's code (defined with the list of
// compressors, app/moviecodecs.cpp); null for frames stored as they are and
// for codes the list does not have.
const char* VideoCompressorEncoder(uint32_t fourcc);

// The frames of an AVI movie are stored uncompressed under this code.
inline constexpr uint32_t kStoredFramesFourCC = 0x20424944u;  // 'DIB '

// The values a WMV movie's profile takes from the design: the size, the
// time per frame in 100-nanosecond units (10,000,000 / frames a second,
// truncated) and the video bit rate in bits a second ("MovieBitrate" x
// 1000).
struct WmvProfile {
  int width = 0;
  int height = 0;
  int64_t timePerFrame = 0;
  int64_t bitsPerSecond = 0;
};
WmvProfile MakeWmvProfile(int width, int height, float framesPerSecond, int kilobitsPerSecond);

// The sound track of an AVI movie of `frames` frames: milliseconds =
// frames x 1000 / frames a second, samples (one per channel) = samples a
// second x milliseconds x channels / 1000, bytes = samples x bytes per
// sample, each step truncated; the bytes written are the whole sample
// frames of that.
struct AviSoundLength {
  uint64_t milliseconds = 0;
  uint64_t samples = 0;
  uint64_t bytes = 0;
};
AviSoundLength GetAviSoundLength(uint32_t frames, float framesPerSecond, const MovieSound& sound);

class CreateAvi : public CreateMovie {
 public:
  static constexpr float kFramesPerSecond = 25.0f;

  explicit CreateAvi(MovieHost& host);
  ~CreateAvi() override;

  // 25 frames a second whatever "MovieFps" says; the file under its
  // temporary name, the compressed video stream and, when the ambient sound
  // can be read, the sound stream.
  bool Start(const QString& path, const MovieOptions* options, Object* camera) override;
  // The sound track (unless failed), the file completed and renamed.
  bool FinishMovie() override;
  bool IsOk() const override;
  bool WriteFrame() override;
  // The ambient sound, repeated for exactly the movie's length.
  bool WriteSoundTrack();
  bool HasSoundTrack() const { return hasSound_; }

 private:
  std::unique_ptr<moviewriters_detail::MovieFile> file_;
  MovieSound sound_;
  bool hasSound_ = false;
};

class CreateWmv : public CreateMovie, public MovieSampleSink {
 public:
  explicit CreateWmv(MovieHost& host);
  ~CreateWmv() override;

  bool Start(const QString& path, const MovieOptions* options, Object* camera) override;
  // Waits for the last frame to be taken, ends the streams and completes
  // the file (unless failed).
  bool FinishMovie() override;
  bool IsOk() const override;
  bool WriteFrame() override;

  int GetBitrate() const { return bitrate_; }
  MovieSourceFilter* GetSource() const { return source_.get(); }

 private:
  bool TakeVideoSample(const uint8_t* frame, size_t size, const MovieTimeSpan& span) override;
  bool TakeSoundSample(const uint8_t* bytes, size_t size, const MovieTimeSpan& span) override;
  bool EndOfStreams() override;

  std::unique_ptr<moviewriters_detail::MovieFile> file_;
  std::unique_ptr<MovieSourceFilter> source_;
  int bitrate_ = 0;
};
