/*
 * Records a walkthrough movie frame by frame. Start changes the settings, fixes the time step,
 * opens the progress dialog and sizes the frame buffer; RecordFrame then updates the progress,
 * renders one picture, turns it into buffer layout and hands it to WriteFrame, until the walk
 * ends, the user cancels or something fails. The program's surroundings are reached through a
 * MovieHost, whose App version looks its objects up on each call. The failure and cancel flags are
 * never cleared here, so a stopped recording stays stopped. The destructor puts back what Start
 * changed.
 */
#include "app/createmovie.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "app/app.h"
#include "app/frameloop.h"
#include "app/moviesource.h"
#include "app/moviewriters.h"
#include "app/progressdlg.h"
#include "app/screensaver.h"
#include "app/settings.h"
#include "app/view.h"
#include "objects/general/livewalkcamera.h"
#include "render/picturefile.h"
#include "platform/cformat.h"
#include "platform/fileio.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/timer.h"
#include "util/units.h"

MovieHost::~MovieHost() = default;

bool MovieHost::GetAmbientSound(MovieSound& out) {
  const Settings* settings = GetSettings();
  return settings != nullptr && LoadAmbientMovieSound(*settings, out);
}

// ---- The program's host.

namespace createmovie_detail {

// The kind is tested before the static_cast, which checks nothing itself. An empty reference and a
// control of another kind both give null.
LivewalkCamera* CameraOf(const ControlRef& ref) {
  Control* control = ref.Get();
  if (control == nullptr || !control->IsKindOf(kClassLivewalkCamera)) return nullptr;
  return static_cast<LivewalkCamera*>(control);
}

class AppMovieHost final : public MovieHost {
 public:
  Settings* GetSettings() override { return ::GetSettings(); }
  // Without an App or a frame loop the step is dropped, and the getter below answers 0.
  void SetFixedFrameStep(float seconds) override {
    if (FrameLoop* loop = Loop()) loop->SetFixedFrameStep(seconds);
  }
  float GetFixedFrameStep() override {
    FrameLoop* loop = Loop();
    return loop ? loop->GetFixedFrameStep() : 0.0f;
  }
  QImage RenderFrame(int width, int height, int quality, bool gamma) override {
    View* view = GetView();
    // A null picture is how a missing view is reported; RecordFrame turns it into a failed movie.
    if (view == nullptr) return QImage();
    return view->RenderHighRes(width, height, quality, nullptr, false, gamma, 0);
  }
  uint32_t NowMs() override { return GetTimeMs(); }
  int CountCameraFrames(const ControlRef& camera, float step) override {
    LivewalkCamera* path = CameraOf(camera);
    return path ? path->CountPathFrames(step) : 0;
  }
  bool IsCameraFinished(const ControlRef& camera) override {
    LivewalkCamera* path = CameraOf(camera);
    // Without a path the walk never counts as finished, so only a cancel, a failure or the caller
    // ends such a recording.
    return path != nullptr && path->IsFinished();
  }
  void AcquireDisplayBlock() override {
    if (ScreenSaverBlocker* blocker = Blocker()) blocker->Acquire();
  }
  void ReleaseDisplayBlock() override {
    if (ScreenSaverBlocker* blocker = Blocker()) blocker->Release();
  }
  QWidget* ProgressOwner() override {
    App* app = App::Get();
    return app ? app->MainWindow() : nullptr;
  }
  void ShowAbortWarning() override {
    if (App* app = App::Get()) {
      app->MessageBoxId(CreateMovie::kIdAborted, QString(), platform::kMbOk | platform::kMbIconWarning,
                        app->MainWindow());
    }
  }
  void ShowError(int stringId, const QString& argument) override {
    App* app = App::Get();
    ShowErrorMessage(stringId, argument, app ? app->MainWindow() : nullptr);
  }

 private:
  static FrameLoop* Loop() {
    App* app = App::Get();
    return app ? app->GetFrameLoop() : nullptr;
  }
  static ScreenSaverBlocker* Blocker() {
    App* app = App::Get();
    return app ? app->GetScreenSaverBlocker() : nullptr;
  }
};

}  // namespace createmovie_detail

MovieHost& GetAppMovieHost() {
  // Built on first use and kept until the program exits, so the reference each recorder holds
  // stays valid.
  static createmovie_detail::AppMovieHost host;
  return host;
}

// ---- The frame capture.

void CaptureMovieFrame(const QImage& source, int stride, uint8_t* frame) {
  // The loop reads whole 32-bit words, so other depths are converted first. A 32-bit picture is
  // only shared, not copied.
  const QImage picture = source.depth() == 32 ? source : source.convertToFormat(QImage::Format_RGB32);
  const int width = picture.width();
  const int height = picture.height();
  for (int row = 0; row < height; ++row) {
    const auto* pixels = reinterpret_cast<const uint32_t*>(picture.constScanLine(height - 1 - row));
    // Each row starts from the stride, which steps over the padding: a width of 5 uses 15 bytes of
    // a 16-byte row. The product is taken in size_t so that a large frame cannot overflow int.
    uint8_t* out = frame + static_cast<size_t>(row) * static_cast<size_t>(stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = pixels[x];
      // The word holds alpha, red, green, blue from the top byte down: 0xFF102030 is written as
      // 30, 20, 10 (hex), and alpha is dropped.
      out[0] = static_cast<uint8_t>(v & 0xFF);
      out[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
      out[2] = static_cast<uint8_t>((v >> 16) & 0xFF);
      out += 3;
    }
  }
}

// ---- CreateMovie.

CreateMovie::CreateMovie(MovieHost& host) : host_(host) {
  if (Settings* settings = host_.GetSettings()) {
    framesPerSecond_ = settings->movieFps;
    savedFullScreen_ = settings->fullScreenLivewalk;
    savedWalkthroughType_ = settings->lwType;
  }
  // Taken here and not in Start, so the destructor can release it whether or not recording ever
  // began.
  host_.AcquireDisplayBlock();
}

CreateMovie::~CreateMovie() {
  progress_.reset();
  frame_.clear();
  // Before a successful entry into Start nothing was changed and savedFrameStep_ holds no real
  // value, so restoring then would overwrite the loop's step with 0.
  if (started_) {
    host_.SetFixedFrameStep(savedFrameStep_);
    if (Settings* settings = host_.GetSettings()) {
      settings->SetFullScreenLivewalk(savedFullScreen_);
      settings->lwType = savedWalkthroughType_;
    }
  }
  host_.ReleaseDisplayBlock();
}

bool CreateMovie::Start(const QString& path, const MovieOptions*, Object* camera) {
  Settings* settings = host_.GetSettings();
  // These refusals come before any change. The negated comparison also turns away a NaN frame
  // rate, which a plain "<= 0" would let through.
  if (settings == nullptr || started_ || !(framesPerSecond_ > 0.0f)) return false;
  // While the movie exists simulated time advances by exactly one frame per
  // pass, however long rendering takes.
  savedFrameStep_ = host_.GetFixedFrameStep();
  host_.SetFixedFrameStep(1.0f / framesPerSecond_);
  settings->SetFullScreenLivewalk(false);
  // Set before the size and memory checks, so that when those fail the destructor still undoes the
  // step and the settings.
  started_ = true;
  fileName_ = path;
  camera_.Set(camera);

  progress_ = std::make_unique<ProgressDlg>(host_.ProgressOwner());
  // The dialog gets the address of userAbort_, so Cancel sets the flag directly.
  progress_->Show(platform::LoadString(kIdTitle), &userAbort_);
  settings->lwType = 1;

  width_ = settings->movieRes.width();
  height_ = settings->movieRes.height();
  if (width_ <= 0 || height_ <= 0 || width_ > kMaxPictureSide || height_ > kMaxPictureSide) {
    AppLog("Movie size %d x %d is not possible", width_, height_);
    return false;
  }
  stride_ = MovieRowStride(width_);
  try {
    // 640 x 480 takes 1920 * 480 = 921600 bytes. The zero fill also settles the padding bytes,
    // which the capture never writes.
    frame_.assign(static_cast<size_t>(stride_) * static_cast<size_t>(height_), 0);
  } catch (const std::bad_alloc&) {
    AppLog("No memory for movie frames of %d x %d", width_, height_);
    return false;
  }
  return true;
}

bool CreateMovie::UpdateProgress() {
  if (!progress_ || userAbort_) return !userAbort_;
  // On the first pass the total is not known yet, as RecordFrame counts the frames after this
  // call, so no message is set.
  if (totalFrames_ > 0) {
    const uint32_t elapsedMs = host_.NowMs() - startTime_;
    const float elapsed = static_cast<float>(elapsedMs) / 1000.0f;
    // With 50 of 200 frames done in 10 s, a frame takes 0.2 s and 200 * 0.2 - 10 = 30 s remain.
    // The lower limit of 1 avoids dividing by zero.
    const float perFrame = elapsed / static_cast<float>(std::max<uint32_t>(framesWritten_, 1));
    const float remaining =
        std::max(0.0f, static_cast<float>(totalFrames_) * perFrame - elapsed);
    const auto seconds = static_cast<unsigned>(std::round(remaining));
    const QByteArray format = platform::LoadString(kIdProgress).toUtf8();
    const QByteArray remainingText = FormatTimeRemaining(seconds).toUtf8();
    progress_->SetMessage(platform::CFormat(format.constData(),
                                            static_cast<int>(framesWritten_ + 1),
                                            static_cast<int>(totalFrames_),
                                            remainingText.constData()));
  }
  progress_->SetPos(static_cast<int>(framesWritten_ + 1));
  // Recording runs on the user-interface thread, so a click on Cancel is only handled here; the
  // flag is therefore read again afterwards.
  progress_->PumpMessages();
  return !userAbort_;
}

bool CreateMovie::RecordFrame() {
  if (!UpdateProgress()) {
    failed_ = true;
    return false;
  }
  // Counting and starting the clock wait for the first frame, so the setup time does not spoil the
  // estimate. A negative count is raised to 0 before it becomes unsigned.
  if (!firstFrameDone_) {
    firstFrameDone_ = true;
    const int frames = host_.CountCameraFrames(camera_, 1.0f / framesPerSecond_);
    totalFrames_ = static_cast<uint32_t>(std::max(frames, 0));
    if (progress_) progress_->SetRange(static_cast<int>(totalFrames_));
    startTime_ = host_.NowMs();
  }
  // Asked before rendering, so no extra frame is taken after the walk's end. This stops the
  // recording without marking it failed.
  if (host_.IsCameraFinished(camera_)) {
    totalFrames_ = framesWritten_;
    return false;
  }
  if (failed_) return false;
  if (!IsOk()) {
    failed_ = true;
    return false;
  }

  // Frames are always in colour.
  Settings* settings = host_.GetSettings();
  const bool printBW = settings != nullptr && settings->printBW;
  // Switched off only around the render and restored before the checks below, so their early
  // returns cannot leave the user's option changed.
  if (settings != nullptr) settings->SetPrintBW(false);
  const QImage picture = host_.RenderFrame(width_, height_,
                                           settings ? settings->movieRenderQuality : 2,
                                           settings ? settings->gamma : true);
  if (settings != nullptr) settings->SetPrintBW(printBW);

  // A device that cannot render the movie's size gives a smaller picture.
  if (picture.isNull() || picture.width() != width_ || picture.height() != height_ ||
      frame_.empty()) {
    AppLog("Movie frame %u could not be rendered at %d x %d", framesWritten_ + 1, width_,
           height_);
    failed_ = true;
    return false;
  }
  // The copy has no bounds check of its own; the size test above guarantees that the picture fits
  // the buffer.
  CaptureMovieFrame(picture, stride_, frame_.data());
  if (!WriteFrame()) failed_ = true;
  ++framesWritten_;
  return !failed_;
}

bool CreateMovie::FinishMovie() {
  // A cancel that arrives after the last frame still makes the movie a failed one.
  if (userAbort_) failed_ = true;
  if (failed_) {
    AppLog("Movie creation aborted.");
  } else {
    // The walk may have ended before its estimate: the movie holds what
    // was written.
    totalFrames_ = framesWritten_;
    AppLog("Movie creation finished. Elapsed time: %d seconds",
           static_cast<int>((host_.NowMs() - startTime_) / 1000));
  }
  return !failed_;
}

void CreateMovie::ReportWriteFailure(int errorNumber) {
  if (failureReported_) return;
  failureReported_ = true;
  // The place (a read-only disk, a missing folder) tells the cause more
  // surely than the error number.
  const platform::FileErrorCause cause = platform::CauseOfFailedWrite(fileName_, errorNumber);
  AppLog("Movie %s could not be written: %s", fileName_.toUtf8().constData(),
         errorNumber != 0 ? std::strerror(errorNumber) : "write failed");
  host_.ShowError(platform::WriteErrorMessageId(cause), fileName_);
}

void CreateMovie::Abandon() {
  // Set first, so that the virtual Finish takes the aborted branch.
  failed_ = true;
  Finish();
}

void CreateMovie::ShowAbortMessage() {
  // Both flags are set before the early return, so a repeated abort still stops the recording
  // without a second box.
  userAbort_ = true;
  failed_ = true;
  if (abortShown_) return;
  abortShown_ = true;
  host_.ShowAbortWarning();
}

double CreateMovie::GetLength() const {
  if (!(framesPerSecond_ > 0.0f)) return 0.0;
  // 450 frames at 30 per second give 15 s. Until the walk ends the total is the estimate,
  // afterwards the frames written.
  return static_cast<double>(totalFrames_) / static_cast<double>(framesPerSecond_);
}

int64_t CreateMovie::GetFileSize() const {
  QFile file(fileName_);
  if (fileName_.isEmpty() || !file.open(QIODevice::ReadOnly)) return -1;
  return file.size();
}

// ---- The scene's maker.

std::unique_ptr<MovieRecorder> MakeMovieRecorder(MovieKind kind) {
  if (kind == MovieKind::kAvi) return std::make_unique<CreateAvi>(GetAppMovieHost());
  return std::make_unique<CreateWmv>(GetAppMovieHost());
}
