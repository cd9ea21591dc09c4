#pragma once
// The source that feeds a movie file's encoder: the user-interface thread
// hands over one captured frame at a time, and a worker thread takes it,
// stamps it with the frame's time span and passes it, together with one
// frame's worth of the walkthrough's ambient sound, to the file's encoder
// (a MovieSampleSink). The sound is the whole ambient sound kept in memory
// and looped end to end, so the sound track runs exactly as long as the
// picture.
//
// The hand-over: the frame buffer, the frame count and two ready flags
// (video, sound) are guarded by one lock. WriteFrame first waits until both
// flags are clear (the previous frame has been taken), then copies the frame
// in, counts it and raises both flags; the worker copies the frame into its
// own sample and clears the video flag before it encodes, then takes the
// frame's sound and clears the sound flag. So the user-interface thread
// renders the next frame while the worker encodes the last one.

#include <QByteArray>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class Settings;

// The sound of a movie: PCM sample bytes (whole sample frames) and their
// format, as the 18-byte wave format header holds it.
struct MovieSound {
  uint16_t formatTag = 1;  // PCM
  uint16_t channels = 1;
  uint32_t samplesPerSec = 22050;
  uint32_t avgBytesPerSec = 44100;
  uint16_t blockAlign = 2;
  uint16_t bitsPerSample = 16;
  uint16_t extraSize = 2;
  QByteArray bytes;
};

// Silence: PCM mono, 22050 samples a second, 16 bits, two zero bytes.
MovieSound SilentMovieSound();

// The largest ambient sound file a movie takes (bytes).
inline constexpr uint32_t kMaxMovieSoundFileBytes = 64u << 20;

// The walkthrough's ambient sound as the design settings choose it: false
// (and `out` untouched) when the sound volume is 0, the ambient sound is
// "None", or its file cannot be read as a PCM WAV file.
bool LoadAmbientMovieSound(const Settings& settings, MovieSound& out);

// A frame's time span in 100-nanosecond units: frame n (counted from 1)
// runs from (n - 1) / fps to n / fps seconds, both truncated.
struct MovieTimeSpan {
  int64_t start = 0;
  int64_t stop = 0;
};
MovieTimeSpan MovieFrameSpan(uint32_t frameNumber, float framesPerSecond);

// One frame's worth of sound: samples a second / frames a second, rounded
// to the nearest whole sample (halves away from zero); at least 1.
uint32_t SoundSamplesPerFrame(uint32_t samplesPerSec, float framesPerSecond);

// Fills `size` bytes from the sound bytes starting at `position`, wrapping
// to the start at their end, so the sound repeats seamlessly; returns the
// position after the last byte taken. Empty sound bytes give zeros.
size_t FillLoopedSound(const QByteArray& sound, size_t position, uint8_t* out, size_t size);

// What the worker hands the samples to (called on the worker thread only).
class MovieSampleSink {
 public:
  virtual ~MovieSampleSink();
  // One frame: stride x height bytes, 24-bit rows bottom-up. False: the
  // file cannot take it; the streams end.
  virtual bool TakeVideoSample(const uint8_t* frame, size_t size, const MovieTimeSpan& span) = 0;
  // One frame's sound.
  virtual bool TakeSoundSample(const uint8_t* bytes, size_t size, const MovieTimeSpan& span) = 0;
  // Both streams have ended after their last sample; the file is completed.
  virtual bool EndOfStreams() = 0;
};

class MovieSourceFilter {
 public:
  // The frame buffer (stride x height bytes) starts zeroed. The sink must
  // outlive the filter.
  MovieSourceFilter(int width, int height, int stride, float framesPerSecond, MovieSound sound,
                    MovieSampleSink& sink);
  // Ends the streams (without completing the file) and joins the worker.
  ~MovieSourceFilter();
  MovieSourceFilter(const MovieSourceFilter&) = delete;
  MovieSourceFilter& operator=(const MovieSourceFilter&) = delete;

  // Sets the running flag and starts the worker.
  void Run();
  // Waits until the previous frame and its sound have been taken: true;
  // false (logging "Unexpected stream stop") when the worker has stopped
  // while frames were still expected. True at once when not running.
  bool WaitForConsumers();
  // WaitForConsumers, then hands the frame (stride x height bytes) over and
  // raises both ready flags; false when the frame could not be handed over.
  bool WriteFrame(const uint8_t* frame);
  // Clears the running flag, the count and both ready flags; the streams
  // end, and with `complete` the sink completes the file. Joins the worker.
  // True when every sample was taken and (with `complete`) the file was
  // completed.
  bool Stop(bool complete);

  uint32_t GetFrameCount() const;
  bool IsRunning() const;
  const MovieSound& GetSound() const { return sound_; }
  // Bytes of sound delivered with every frame.
  size_t GetSoundBytesPerFrame() const { return soundSample_.size(); }

 private:
  void Work();

  const int width_;
  const int height_;
  const int stride_;
  const float framesPerSecond_;
  MovieSampleSink& sink_;
  MovieSound sound_;

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<uint8_t> frame_;
  uint32_t frameCount_ = 0;
  bool running_ = false;
  bool videoReady_ = false;
  bool soundReady_ = false;
  // The worker has left its loop (a failed sample, or the end).
  bool stopped_ = false;
  bool failed_ = false;
  bool complete_ = false;
  bool completed_ = false;
  size_t soundPosition_ = 0;

  // The worker's own copies (touched only by the worker while it runs).
  std::vector<uint8_t> videoSample_;
  std::vector<uint8_t> soundSample_;
  std::thread worker_;
};
