/*
 * Loads the walkthrough's ambient sound and runs the worker thread that pairs each captured frame
 * with a slice of that sound. WriteFrame stores a frame and raises two flags; Work lowers them one
 * after the other and passes the samples to the sink. One mutex guards this shared state, and one
 * condition variable serves both directions, so each change is announced with notify_all. Run must
 * come before the first WriteFrame, and Stop joins the worker before it reports the result.
 */
#include "app/moviesource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "app/settings.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "render/environment/sound.h"
#include "render/environment/wavfile.h"
#include "util/appservices.h"

MovieSampleSink::~MovieSampleSink() = default;

MovieSound SilentMovieSound() {
  MovieSound sound;
  // Two zero bytes make one whole sample frame at the default blockAlign of 2.
  sound.bytes = QByteArray(2, '\0');
  return sound;
}

bool LoadAmbientMovieSound(const Settings& settings, MovieSound& out) {
  const QString name = settings.GetAmbientSound(true);
  if (settings.soundVolume <= 0 || name.isEmpty()) return false;
  // A name of the ambient list lies in the ambient folder; a preset's sound
  // is a full data path. Either is read through the data folders.
  const QString path = AmbientSoundPath(name);
  std::unique_ptr<MemStream> stream;
  if (SuperFileMgr* files = GetSuperFileMgr()) {
    stream = files->Open(path, kTextBinary, kMaxMovieSoundFileBytes);
  } else {
    // Without a file manager the path must pass NormalizeConfinedPath; an empty result leaves the
    // stream null and ends in the failure below.
    const QString real = NormalizeConfinedPath(path);
    if (!real.isEmpty()) stream = StdFileMgr().Open(real, kTextBinary, kMaxMovieSoundFileBytes);
  }
  if (!stream || !stream->IsOpen() || !stream->Data()) {
    AppLog("Movie sound %s could not be read", path.toUtf8().constData());
    return false;
  }
  // This constructor copies the data, so the stream can be closed before the WAV is parsed.
  const QByteArray bytes(reinterpret_cast<const char*>(stream->Data()),
                         static_cast<qsizetype>(stream->GetSize()));
  stream->Close();
  WavSound wav;
  const WavError error = ReadWav(bytes, wav);
  if (error != WavError::kNone) {
    AppLog("Movie sound %s: %s", path.toUtf8().constData(),
           WavErrorText(error).toUtf8().constData());
    return false;
  }
  out.formatTag = wav.format.formatTag;
  out.channels = wav.format.channels;
  out.samplesPerSec = wav.format.samplesPerSec;
  out.avgBytesPerSec = wav.format.avgBytesPerSec;
  out.blockAlign = wav.format.blockAlign;
  out.bitsPerSample = wav.format.bitsPerSample;
  out.extraSize = 0;
  out.bytes = wav.samples;
  return true;
}

MovieTimeSpan MovieFrameSpan(uint32_t frameNumber, float framesPerSecond) {
  MovieTimeSpan span;
  // The negated test also catches NaN, which would pass a plain "<= 0" check.
  if (!(framesPerSecond > 0.0f)) return span;
  const double n = static_cast<double>(frameNumber);
  const double fps = static_cast<double>(framesPerSecond);
  // Frame 2 at 30 fps runs from 333333 to 666666. A start uses the same quotient as the previous
  // frame's stop, so truncation leaves no gap or overlap.
  span.start = static_cast<int64_t>((n - 1.0) / fps * 10000000.0);
  span.stop = static_cast<int64_t>(n / fps * 10000000.0);
  return span;
}

uint32_t SoundSamplesPerFrame(uint32_t samplesPerSec, float framesPerSecond) {
  if (!(framesPerSecond > 0.0f)) return 1;
  // 22050 Hz at 25 fps gives 882 samples; 44100 Hz at 24 fps gives 1837.5, rounded to 1838. The
  // clamp keeps the cast within range.
  const double samples = std::round(static_cast<double>(samplesPerSec) / framesPerSecond);
  return static_cast<uint32_t>(std::clamp(samples, 1.0, 4294967295.0));
}

size_t FillLoopedSound(const QByteArray& sound, size_t position, uint8_t* out, size_t size) {
  const size_t length = static_cast<size_t>(sound.size());
  if (length == 0) {
    std::memset(out, 0, size);
    return 0;
  }
  if (position >= length) position %= length;
  const auto* bytes = reinterpret_cast<const uint8_t*>(sound.constData());
  size_t done = 0;
  while (done < size) {
    // With 5 sound bytes, position 3 and size 8, the runs are 2, 5 and 1 bytes, and 1 is returned.
    const size_t run = std::min(size - done, length - position);
    std::memcpy(out + done, bytes + position, run);
    done += run;
    position += run;
    // Without this reset the next run would be 0 bytes long and the loop would not end.
    if (position == length) position = 0;
  }
  return position;
}

// ---- The filter.

MovieSourceFilter::MovieSourceFilter(int width, int height, int stride, float framesPerSecond,
                                     MovieSound sound, MovieSampleSink& sink)
    : width_(width),
      height_(height),
      stride_(stride),
      framesPerSecond_(framesPerSecond),
      sink_(sink),
      sound_(std::move(sound)) {
  // A negative stride or height counts as 0. WriteFrame later copies exactly this many bytes, so
  // its caller must supply them.
  const size_t frameBytes =
      static_cast<size_t>(std::max(stride_, 0)) * static_cast<size_t>(std::max(height_, 0));
  frame_.assign(frameBytes, 0);
  videoSample_.assign(frameBytes, 0);
  if (sound_.blockAlign == 0 || sound_.bytes.isEmpty()) sound_ = SilentMovieSound();
  const size_t soundBytes =
      static_cast<size_t>(SoundSamplesPerFrame(sound_.samplesPerSec, framesPerSecond_)) *
      sound_.blockAlign;
  soundSample_.assign(soundBytes, 0);
}

// A std::thread destroyed while joinable terminates the program, so the worker is joined here.
MovieSourceFilter::~MovieSourceFilter() { Stop(false); }

void MovieSourceFilter::Run() {
  std::lock_guard<std::mutex> guard(lock_);
  if (running_ || worker_.joinable()) return;
  running_ = true;
  stopped_ = false;
  worker_ = std::thread([this] { Work(); });
}

bool MovieSourceFilter::WaitForConsumers() {
  std::unique_lock<std::mutex> guard(lock_);
  while (running_) {
    // Stopped while still running means that the sink refused a sample.
    if (stopped_) {
      guard.unlock();
      AppLog("Unexpected stream stop");
      return false;
    }
    if (!videoReady_ && !soundReady_) return true;
    changed_.wait(guard);
  }
  return true;
}

bool MovieSourceFilter::WriteFrame(const uint8_t* frame) {
  if (!WaitForConsumers()) return false;
  std::lock_guard<std::mutex> guard(lock_);
  // WaitForConsumers released the lock and also returns true when not running, so the state is
  // tested again.
  if (!running_ || stopped_) return false;
  std::memcpy(frame_.data(), frame, frame_.size());
  ++frameCount_;
  videoReady_ = true;
  soundReady_ = true;
  changed_.notify_all();
  return true;
}

bool MovieSourceFilter::Stop(bool complete) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Never started or already joined: only the stored result is reported.
    if (!worker_.joinable()) return !failed_ && (!complete || completed_);
    running_ = false;
    complete_ = complete;
    frameCount_ = 0;
    // Clearing the flags drops a frame not yet taken; CreateWmv::FinishMovie therefore calls
    // WaitForConsumers first.
    videoReady_ = false;
    soundReady_ = false;
    changed_.notify_all();
  }
  // Joined outside the lock, which the worker needs in order to finish.
  worker_.join();
  std::lock_guard<std::mutex> guard(lock_);
  return !failed_ && (!complete || completed_);
}

uint32_t MovieSourceFilter::GetFrameCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return frameCount_;
}

bool MovieSourceFilter::IsRunning() const {
  std::lock_guard<std::mutex> guard(lock_);
  return running_;
}

void MovieSourceFilter::Work() {
  std::unique_lock<std::mutex> guard(lock_);
  bool ok = true;
  while (ok) {
    changed_.wait(guard, [this] { return !running_ || videoReady_ || soundReady_; });
    if (videoReady_) {
      // The sample takes the frame; the frame buffer is free again before
      // the encoder works on it.
      std::memcpy(videoSample_.data(), frame_.data(), frame_.size());
      const MovieTimeSpan span = MovieFrameSpan(frameCount_, framesPerSecond_);
      // The sound flag is still up, so WriteFrame keeps waiting and frameCount_ still names this
      // frame when its sound is stamped.
      videoReady_ = false;
      changed_.notify_all();
      guard.unlock();
      ok = sink_.TakeVideoSample(videoSample_.data(), videoSample_.size(), span);
      guard.lock();
      continue;
    }
    if (soundReady_) {
      // The position carries over from frame to frame, so the loop continues where the last slice
      // ended.
      soundPosition_ =
          FillLoopedSound(sound_.bytes, soundPosition_, soundSample_.data(), soundSample_.size());
      const MovieTimeSpan span = MovieFrameSpan(frameCount_, framesPerSecond_);
      soundReady_ = false;
      changed_.notify_all();
      guard.unlock();
      ok = sink_.TakeSoundSample(soundSample_.data(), soundSample_.size(), span);
      guard.lock();
      continue;
    }
    if (!running_) break;
  }
  if (!ok) failed_ = true;
  stopped_ = true;
  changed_.notify_all();
  // Once the running flag is cleared no more data comes: the file is
  // completed (or left, when the movie is dropped).
  if (ok) {
    changed_.wait(guard, [this] { return !running_; });
    if (complete_) {
      // The sink completes the file without the lock held; after a failed sample this step is
      // skipped.
      guard.unlock();
      const bool completed = sink_.EndOfStreams();
      guard.lock();
      completed_ = completed;
    }
  }
}
