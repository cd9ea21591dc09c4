#pragma once
// The frame loop: the one place where time advances, controls update, the
// view renders and unused resources are evicted.
//
// Qt's event loop delivers the window-system events (input reaches the view
// and through it the controls at once); a single-shot timer then runs one
// pass of the loop, and the next pass is scheduled when this one ends:
// 16 ms later while frames run, 100 ms later while the program is starting,
// inactive or suspended. So events are always served between two passes,
// frames run at most about 60 times a second and an idle program does not
// spin. A still program (no frame drawn and no input for a second, no
// walkthrough) also runs its passes 100 ms apart, and waits for events in
// between; input, a request for a new frame or becoming active runs the
// next pass at once and brings back the full rate.
//
// One pass: take the time of the pass; when the application is up, delete
// the controls queued for deletion and deliver the posted events; when the
// frame is usable and the application active (or a walkthrough movie
// records, which runs frames whatever the activity), run a frame: step
// (capped at 0.1 s, or the fixed step of a recording), counter and elapsed
// time, the controls' update, the camera step, the render decision of the
// view, the resource eviction at most once a second, the window update and
// the frame statistics.
//
// Frames are suspended, and a pass then does nothing at all, while a
// FrameSuspender lives, while a nested event loop runs (a modal dialog, a
// menu) or while a popup is open, so that none of them lets the loop
// re-enter a tool or the scene. A pass that starts while another is on the
// stack returns at once.

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

class QTimer;
class ResMgr;
class TextMgr;

// What the loop asks of the application.
class FrameLoopHost {
 public:
  virtual ~FrameLoopHost();

  // The application, the main frame and the scene exist.
  virtual bool IsStarted() = 0;
  // The controls queued for deletion are deleted.
  virtual void ProcessControlDeletions() = 0;
  // The posted events are delivered.
  virtual void DeliverPostedEvents() = 0;
  // The main frame is not minimised and the program has an active window.
  virtual bool IsFrameUsable() = 0;
  // The walkthrough runs and a movie records.
  virtual bool IsRecordingMovie() = 0;
  // Every control of the update list updates, in list order.
  virtual void UpdateControls() = 0;
  // The view's per-frame camera step.
  virtual void UpdateCamera() = 0;
  // The view's render decision for this frame counter; true when it
  // rendered.
  virtual bool RenderView(uint32_t frameCounter) = 0;
  // The resource eviction (App::PurgeResources).
  virtual void PurgeResources(bool all, bool force) = 0;
  // The main frame paints what is pending outside the 3-D view.
  virtual void UpdateWindow() = 0;
  // Frames must run at the full rate even when nothing is drawn (the
  // walkthrough).
  virtual bool NeedsFullRate() { return false; }
};

// The application-active flag: set while the program is the active
// application (the frame's activation handling keeps it). Off at start.
// Becoming active wakes the running loop.
bool IsApplicationActive();
void SetApplicationActive(bool active);

// Something asks for a new frame (the view's redraw request): a still
// running loop runs its next pass at once.
void RequestFrames();

// Suspends frames (and the house-keeping of the pass) while it lives:
// around waiting for another program, progress dialogs and file dialogs.
// Nests.
class FrameSuspender {
 public:
  FrameSuspender();
  ~FrameSuspender();
  FrameSuspender(const FrameSuspender&) = delete;
  FrameSuspender& operator=(const FrameSuspender&) = delete;

  // Suspenders alive now.
  static int Count();
};

// The measures of the current interval of about half a second, read by the
// statistics overlay: average frame time = renderMs / frames + updateMs /
// frames.
struct FrameStatistics {
  int32_t frames = 0;
  uint32_t intervalStart = 0;  // time of the pass that began the interval
  int32_t updateMs = 0;        // summed update times
  uint32_t renderMs = 0;       // summed render times
};

class FrameLoop : public QObject {
 public:
  // Time between the end of one pass and the start of the next.
  static constexpr int kFrameIntervalMs = 16;
  static constexpr int kIdleIntervalMs = 100;
  // A loop that has drawn no frame and seen no input for this long is
  // still; its passes then run kIdleIntervalMs apart.
  static constexpr uint32_t kStillAfterMs = 1000;
  // The largest step of a frame, in seconds.
  static constexpr float kMaxFrameStep = 0.1f;
  // Eviction runs when more than this has passed since the last one.
  static constexpr uint32_t kPurgeIntervalMs = 1000;
  // Frames whose render took this long or longer are left out of the
  // statistics; an interval restarts after kStatisticsIntervalMs.
  static constexpr uint32_t kSlowRenderMs = 2000;
  static constexpr uint32_t kStatisticsIntervalMs = 500;

  using Clock = std::function<uint32_t()>;

  // What one pass did.
  enum class Pass {
    kSkipped,     // suspended or re-entered: nothing done
    kNotStarted,  // the application is not up yet: nothing but the time
    kInactive,    // house-keeping only, no frame
    kFrame,       // a frame ran
  };

  // The host is not owned and must outlive the loop.
  explicit FrameLoop(FrameLoopHost& host, QObject* parent = nullptr);
  ~FrameLoop() override;
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  // The clock of the passes (default: GetTimeMs of the program's clock).
  void SetClock(Clock clock);

  // Logs "App::Run" and schedules the first pass; passes then run from the
  // event loop until Stop. Call it from the thread's main event loop or
  // just before entering it: deeper event loops count as nested.
  void Start();
  void Stop();
  bool IsRunning() const { return running_; }
  // The delay before the next pass as the last pass chose it.
  int NextInterval() const { return nextInterval_; }
  // Runs the next pass as soon as the event loop is free (the program has
  // just become active: its frames need not wait out the inactive delay).
  // Nothing while the loop is stopped or in a pass.
  void Wake();
  // Milliseconds until the timer runs the next pass; -1 while none is
  // scheduled.
  int TimeToNextPass() const;
  // Input arrived or a new frame was asked for: frames run at the full rate
  // again, the next one at once when the loop was still.
  void NoteActivity();
  // Whether the last frame pass found the program still.
  bool IsStill() const { return still_; }

  // One pass (the timer calls it; tests call it directly).
  Pass RunPass();

  // Whether a pass now would be suspended (explicit suspension, a nested
  // event loop, an open popup).
  bool IsSuspended() const;

  // The fixed frame step in seconds (0 = none): the movie recording sets it
  // to 1 / frames per second for its length.
  void SetFixedFrameStep(float seconds) { fixedStep_ = seconds; }
  float GetFixedFrameStep() const { return fixedStep_; }

  // The time of the pass of the last frame.
  uint32_t LastFrameTime() const { return lastFrameTime_; }
  // The time of the pass of the loop's last eviction.
  uint32_t LastPurgeTime() const { return lastPurgeTime_; }

  const FrameStatistics& Statistics() const { return statistics_; }

 protected:
  // Input anywhere in the application is activity.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnTimer();
  Pass RunPassInner();
  void RecordStatistics(uint32_t passTime, uint32_t updateMs, uint32_t renderMs);

  FrameLoopHost& host_;
  Clock clock_;
  QTimer* timer_ = nullptr;
  bool running_ = false;
  bool inPass_ = false;
  int baseLoopLevel_ = 1;
  int nextInterval_ = kIdleIntervalMs;
  float fixedStep_ = 0.0f;
  uint32_t lastFrameTime_ = 0;
  uint32_t lastPurgeTime_ = 0;
  uint32_t lastActivity_ = 0;  // pass time of the last drawn frame or input
  bool activity_ = false;      // input or a frame request since the last pass
  bool still_ = false;
  FrameStatistics statistics_;
};

// The eviction of App::PurgeResources at the time of the pass. During the
// first second (pass time below 1001) it only notes the time. Otherwise
// every manager (null entries skipped, managers whose eviction is off left
// alone) unloads what only it holds and was not used during the last second
// (with `all`: whatever the last use; with `force`: every resource only it
// holds), and the text manager (may be null) drops fonts unused for ten
// seconds (with `all` or `force`: every font). lastPurge becomes the pass
// time.
void PurgeResourceManagers(const std::vector<ResMgr*>& managers, TextMgr* text, bool all,
                           bool force, uint32_t passTime, uint32_t& lastPurge);
