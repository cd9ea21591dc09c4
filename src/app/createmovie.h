#pragma once
// Recording a walkthrough movie: the Livewalk walk along a camera path,
// rendered frame by frame at the movie's own size and render quality and
// written to a video file. CreateMovie is the base of the two file writers
// (CreateAvi, CreateWmv in app/moviewriters.h); it owns what does not depend
// on the file format: the recording state, the progress dialog with its time
// estimate, the 24-bit frame buffer and the per-frame step that renders one
// high-resolution picture and captures it into the buffer. A writer only
// opens its file (Start), writes the buffer (WriteFrame), says whether it
// can still write (IsOk) and closes the file (Finish).
//
// The scene owns the running movie (MovieRecorder); everything here runs on
// the user-interface thread inside the frame loop.

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/control.h"
#include "core/scenehooks.h"

class LivewalkCamera;
class ProgressDlg;
class QWidget;
class Settings;
struct MovieOptions;
struct MovieSound;

// What a movie needs of the program: its settings, the frame loop's fixed
// step, the high-resolution render, the clock, the screen-saver block and
// the messages. The program's host reaches the App; tests give their own.
class MovieHost {
 public:
  virtual ~MovieHost();
  // The design settings; null: none (the movie cannot start).
  virtual Settings* GetSettings() = 0;
  // The frame loop's fixed step in seconds (0: wall-clock steps).
  virtual void SetFixedFrameStep(float seconds) = 0;
  virtual float GetFixedFrameStep() = 0;
  // View::RenderHighRes of the current camera: a 32-bit picture, or null.
  virtual QImage RenderFrame(int width, int height, int quality, bool gamma) = 0;
  virtual uint32_t NowMs() = 0;
  // The walkthrough camera path being recorded (none: no path): the frames
  // its whole walk takes at the step, and whether its walk has ended.
  virtual int CountCameraFrames(const ControlRef& camera, float step) = 0;
  virtual bool IsCameraFinished(const ControlRef& camera) = 0;
  // The walkthrough's ambient sound for the movie's sound track: false when
  // the design has none (LoadAmbientMovieSound of the settings).
  virtual bool GetAmbientSound(MovieSound& out);
  // One screen-saver block more / less.
  virtual void AcquireDisplayBlock() = 0;
  virtual void ReleaseDisplayBlock() = 0;
  // The window the progress dialog disables; null: the active one.
  virtual QWidget* ProgressOwner() = 0;
  // The warning "Movie creation aborted." over the main window.
  virtual void ShowAbortWarning() = 0;
  // An error box of the string with the argument (the writer's own
  // messages, such as a missing file).
  virtual void ShowError(int stringId, const QString& argument) = 0;
};

// The program's host (over App); never null.
MovieHost& GetAppMovieHost();

// Bytes per row of a 24-bit frame: 3 per pixel, padded to a multiple of 4.
constexpr int MovieRowStride(int width) { return (3 * width + 3) & ~3; }

// Copies a 32-bit picture into a bottom-up 24-bit frame of the stride:
// frame row r takes picture row height - 1 - r, each pixel as blue, green,
// red; the padding bytes are left as they are. The picture must be
// width x height.
void CaptureMovieFrame(const QImage& picture, int stride, uint8_t* frame);

class CreateMovie : public MovieRecorder {
 public:
  // The string ids of the progress dialog and the abort warning.
  static constexpr int kIdTitle = 6198;     // "Creating Movie"
  static constexpr int kIdProgress = 6159;  // "Rendering frame %d of %d, %s"
  static constexpr int kIdAborted = 6191;   // "Movie creation aborted."

  // Frame rate from "MovieFps"; remembers the full-screen walkthrough option
  // and "LWType"; holds one screen-saver block while the movie exists.
  explicit CreateMovie(MovieHost& host);
  // Puts the fixed frame step back to 0, the full-screen option and
  // "LWType" as they were, and releases the block.
  ~CreateMovie() override;
  CreateMovie(const CreateMovie&) = delete;
  CreateMovie& operator=(const CreateMovie&) = delete;

  // Writers call it first and fail when it fails: the fixed frame step,
  // full screen off, the progress dialog, "LWType" 1, the size from
  // "MovieRes" and the frame buffer. A movie already at the name stays
  // until the new one replaces it whole.
  virtual bool Start(const QString& path, const MovieOptions* options, Object* camera);
  // The log line ("Movie creation aborted." for a failed or cancelled
  // movie, else "Movie creation finished. Elapsed time: %d seconds"); true
  // when not failed. The frame count becomes the frames written. Writers
  // close their file first and end with this.
  virtual bool FinishMovie();
  virtual bool IsOk() const { return !failed_; }
  // Writes the frame buffer as the next frame.
  virtual bool WriteFrame() = 0;

  // One frame; false: recording stops (path end, cancel or failure).
  bool RecordFrame();
  // The progress dialog's text and bar; false once the user cancelled.
  bool UpdateProgress();
  // The abort warning, the first time only. The movie counts as aborted
  // from then on (the user-abort and failed flags are set), which is how
  // the scene's abort (Escape, closing the window) reaches it.
  void ShowAbortMessage() override;

  // ---- MovieRecorder.
  bool Begin(const QString& path, const MovieOptions* options, Object* camera) override {
    return Start(path, options, camera);
  }
  bool TakeFrame() override { return RecordFrame(); }
  bool Finish() override { return FinishMovie(); }
  // Finishes as failed: the file is not kept.
  void Abandon() override;
  bool IsCancelled() const override { return userAbort_; }
  bool HasReportedFailure() const override { return failureReported_; }
  int GetFrameCount() const override { return static_cast<int>(totalFrames_); }
  float GetFramesPerSecond() const override { return framesPerSecond_; }
  uint32_t GetStartTimeMs() const override { return startTime_; }
  // Total frames / frame rate, in seconds.
  double GetLength() const override;
  // The written file's size; -1 when it cannot be opened.
  int64_t GetFileSize() const override;

  // ---- State, for the writers and tests.
  const QString& GetFileName() const { return fileName_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetStride() const { return stride_; }
  uint32_t GetFramesWritten() const { return framesWritten_; }
  uint32_t GetTotalFrames() const { return totalFrames_; }
  // Failed, or cancelled by the user.
  bool IsFailed() const { return failed_ || userAbort_; }
  void SetFailed() { failed_ = true; }
  const uint8_t* GetFrameBuffer() const { return frame_.data(); }
  size_t GetImageSize() const { return frame_.size(); }
  ProgressDlg* GetProgressDlg() const { return progress_.get(); }
  // The user-abort flag, as the progress dialog's Cancel sets it.
  bool* GetUserAbortFlag() { return &userAbort_; }

 protected:
  // Tells the user, once, that the file could not be written, with the
  // cause of the system error number (0: not known).
  void ReportWriteFailure(int errorNumber);

  MovieHost& host_;
  float framesPerSecond_ = 30.0f;

 private:
  QString fileName_;
  uint32_t framesWritten_ = 0;
  uint32_t totalFrames_ = 0;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  std::vector<uint8_t> frame_;
  bool failed_ = false;
  bool userAbort_ = false;
  ControlRef camera_;
  bool savedFullScreen_ = false;
  float savedFrameStep_ = 0.0f;
  std::unique_ptr<ProgressDlg> progress_;
  bool abortShown_ = false;
  bool failureReported_ = false;
  int savedWalkthroughType_ = 0;
  uint32_t startTime_ = 0;
  // Start changed the full-screen option and "LWType".
  bool started_ = false;
  // The first frame has been recorded (the total is known).
  bool firstFrameDone_ = false;
};

// Makes the writer of the kind (the scene's MovieRecorderMaker).
std::unique_ptr<MovieRecorder> MakeMovieRecorder(MovieKind kind);
