// Movie writing speed: 1280 x 720 frames of a moving picture (made before
// the clock starts, no rendering) recorded through the WMV and AVI writers,
// with the capture of each picture into the frame buffer and a looped
// ambient sound. Prints the frames written per second of work ("fps") for
// each writer; the recording keeps up when it is well above the movie's
// own frame rate.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/movie_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/createmovie.h"
#include "app/moviecodecs.h"
#include "app/movieoptions.h"
#include "app/moviesource.h"
#include "app/moviewriters.h"
#include "app/settings.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kPictures = 25;
constexpr int kFrames = 60;

// A moving gradient: the pictures differ from frame to frame as a walk's do.
std::vector<QImage> MakePictures() {
  std::vector<QImage> pictures;
  for (int frame = 0; frame < kPictures; ++frame) {
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t r = static_cast<uint32_t>((x + 8 * frame) & 0xFF);
        const uint32_t g = static_cast<uint32_t>((y * 2 + 3 * frame) & 0xFF);
        const uint32_t b = static_cast<uint32_t>(((x ^ y) + frame) & 0xFF);
        row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
      }
    }
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

class BenchHost final : public MovieHost {
 public:
  explicit BenchHost(const std::vector<QImage>& pictures) : pictures_(pictures) {
    settings_.movieRes = QSize(kWidth, kHeight);
    settings_.movieFps = 30.0f;
    settings_.movieBitrate = 5000;
  }
  Settings* GetSettings() override { return &settings_; }
  void SetFixedFrameStep(float seconds) override { step_ = seconds; }
  float GetFixedFrameStep() override { return step_; }
  QImage RenderFrame(int, int, int, bool) override {
    return pictures_[static_cast<size_t>(next_++ % kPictures)];
  }
  uint32_t NowMs() override { return 0; }
  int CountCameraFrames(const ControlRef&, float) override { return kFrames; }
  bool IsCameraFinished(const ControlRef&) override { return false; }
  bool GetAmbientSound(MovieSound& out) override {
    // Half a second of 22050 Hz mono noise-like samples.
    out = MovieSound();
    out.bytes.resize(22050);
    for (int i = 0; i < out.bytes.size(); ++i) out.bytes[i] = static_cast<char>((i * 97) & 0xFF);
    return true;
  }
  void AcquireDisplayBlock() override {}
  void ReleaseDisplayBlock() override {}
  QWidget* ProgressOwner() override { return nullptr; }
  void ShowAbortWarning() override {}
  void ShowError(int, const QString&) override {}

 private:
  const std::vector<QImage>& pictures_;
  Settings settings_;
  float step_ = 0.0f;
  int next_ = 0;
};

const std::vector<QImage>& Pictures() {
  static const std::vector<QImage> pictures = MakePictures();
  return pictures;
}

void RecordMovie(benchmark::State& state, bool wmv, uint32_t fourcc) {
  QTemporaryDir dir;
  const QString path = dir.filePath(wmv ? QStringLiteral("bench.wmv") : QStringLiteral("bench.avi"));
  MovieOptions options;
  options.handler = fourcc;
  options.quality = 7500;
  int64_t frames = 0;
  for (auto _ : state) {
    BenchHost host(Pictures());
    std::unique_ptr<CreateMovie> movie;
    if (wmv) {
      movie = std::make_unique<CreateWmv>(host);
    } else {
      movie = std::make_unique<CreateAvi>(host);
    }
    if (!movie->Start(path, &options, nullptr)) {
      state.SkipWithError("the movie could not start");
      return;
    }
    for (int i = 0; i < kFrames; ++i) {
      if (!movie->RecordFrame()) {
        state.SkipWithError("a frame failed");
        return;
      }
    }
    if (!movie->Finish()) {
      state.SkipWithError("the movie could not be finished");
      return;
    }
    frames += kFrames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_WmvWriter(benchmark::State& state) { RecordMovie(state, true, 0); }
BENCHMARK(BM_WmvWriter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AviMotionJpeg(benchmark::State& state) {
  RecordMovie(state, false, MakeFourCC('M', 'J', 'P', 'G'));
}
BENCHMARK(BM_AviMotionJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AviMpeg4(benchmark::State& state) {
  RecordMovie(state, false, MakeFourCC('F', 'M', 'P', '4'));
}
BENCHMARK(BM_AviMpeg4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AviStoredFrames(benchmark::State& state) {
  RecordMovie(state, false, MakeFourCC('D', 'I', 'B', ' '));
}
BENCHMARK(BM_AviStoredFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  // The settings write the profile: into a folder of the run's own.
  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
