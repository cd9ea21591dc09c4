#pragma once
// A movie host for the recorder's tests: its own settings, a clock the test
// sets, a camera path the test scripts (frames of the walk, its end) and
// pictures drawn by code (a moving gradient) in place of the view's render.

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "app/createmovie.h"
#include "app/moviesource.h"
#include "app/settings.h"

class FakeMovieHost : public MovieHost {
 public:
  Settings settings;
  float fixedStep = 0.0f;
  uint32_t now = 1000;
  int cameraFrames = 0;
  bool cameraFinished = false;
  int displayBlocks = 0;
  int abortWarnings = 0;
  std::vector<int> errors;
  // The render's picture size; 0: the size asked for.
  int renderWidth = 0;
  int renderHeight = 0;
  int renders = 0;
  bool printBWDuringRender = false;
  bool hasSound = false;
  MovieSound sound;

  Settings* GetSettings() override { return &settings; }
  void SetFixedFrameStep(float seconds) override { fixedStep = seconds; }
  float GetFixedFrameStep() override { return fixedStep; }
  QImage RenderFrame(int width, int height, int, bool) override {
    ++renders;
    printBWDuringRender = settings.printBW;
    return MovingPicture(renderWidth > 0 ? renderWidth : width,
                         renderHeight > 0 ? renderHeight : height, renders);
  }
  uint32_t NowMs() override { return now; }
  int CountCameraFrames(const ControlRef&, float) override { return cameraFrames; }
  bool IsCameraFinished(const ControlRef&) override { return cameraFinished; }
  bool GetAmbientSound(MovieSound& out) override {
    if (hasSound) out = sound;
    return hasSound;
  }
  void AcquireDisplayBlock() override { ++displayBlocks; }
  void ReleaseDisplayBlock() override { --displayBlocks; }
  QWidget* ProgressOwner() override { return nullptr; }
  void ShowAbortWarning() override { ++abortWarnings; }
  void ShowError(int stringId, const QString&) override { errors.push_back(stringId); }

  // A picture that moves from frame to frame: a diagonal gradient shifted
  // by the frame number.
  static QImage MovingPicture(int width, int height, int frame) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
      for (int x = 0; x < width; ++x) {
        const uint32_t r = static_cast<uint32_t>((x + 4 * frame) & 0xFF);
        const uint32_t g = static_cast<uint32_t>((y + 2 * frame) & 0xFF);
        const uint32_t b = static_cast<uint32_t>((x + y) & 0xFF);
        row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
      }
    }
    return picture;
  }

  // A 16-bit PCM sound of the samples a second and channels, `samples`
  // sample frames long, each value its own index (so loops can be seen).
  static MovieSound CountingSound(uint32_t rate, uint16_t channels, uint32_t samples) {
    MovieSound sound;
    sound.channels = channels;
    sound.samplesPerSec = rate;
    sound.blockAlign = static_cast<uint16_t>(2 * channels);
    sound.avgBytesPerSec = rate * sound.blockAlign;
    sound.bitsPerSample = 16;
    sound.bytes.resize(static_cast<qsizetype>(samples) * sound.blockAlign);
    auto* values = reinterpret_cast<int16_t*>(sound.bytes.data());
    for (uint32_t i = 0; i < samples * channels; ++i) values[i] = static_cast<int16_t>(i * 37);
    return sound;
  }
};
