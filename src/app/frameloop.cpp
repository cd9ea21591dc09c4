#include "app/frameloop.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "core/resource.h"
#include "render/textmanager.h"
#include "util/appservices.h"
#include "util/framevalues.h"
#include "util/timer.h"

namespace {

bool gApplicationActive = false;
int gSuspendCount = 0;
// The loop whose passes the timer drives now (the application's).
FrameLoop* gRunningLoop = nullptr;

constexpr uint32_t kNoLimit = std::numeric_limits<uint32_t>::max();

}  // namespace

FrameLoopHost::~FrameLoopHost() = default;

bool IsApplicationActive() { return gApplicationActive; }
void SetApplicationActive(bool active) {
  const bool becameActive = active && !gApplicationActive;
  gApplicationActive = active;
  // Frames resume at once rather than after the wait of an inactive pass.
  if (becameActive && gRunningLoop != nullptr) gRunningLoop->Wake();
}

void RequestFrames() {
  if (gRunningLoop != nullptr) gRunningLoop->NoteActivity();
}

FrameSuspender::FrameSuspender() { ++gSuspendCount; }
FrameSuspender::~FrameSuspender() { --gSuspendCount; }
int FrameSuspender::Count() { return gSuspendCount; }

// ---- The loop.

FrameLoop::FrameLoop(FrameLoopHost& host, QObject* parent)
    : QObject(parent), host_(host), clock_([] { return GetTimeMs(); }) {
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

FrameLoop::~FrameLoop() {
  if (gRunningLoop == this) gRunningLoop = nullptr;
}

void FrameLoop::SetClock(Clock clock) {
  if (clock) clock_ = std::move(clock);
}

void FrameLoop::Start() {
  GetAppServices()->Log(QStringLiteral("App::Run"));
  // Passes run from the thread's main event loop (level 1 once it runs);
  // anything deeper is a modal dialog or a menu.
  baseLoopLevel_ = std::max(1, QThread::currentThread()->loopLevel());
  running_ = true;
  gRunningLoop = this;
  lastActivity_ = clock_();
  still_ = false;
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->installEventFilter(this);
  }
  timer_->start(0);
}

void FrameLoop::Stop() {
  running_ = false;
  if (gRunningLoop == this) gRunningLoop = nullptr;
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->removeEventFilter(this);
  }
  timer_->stop();
}

void FrameLoop::NoteActivity() {
  activity_ = true;
  if (still_) {
    still_ = false;
    Wake();
  }
}

bool FrameLoop::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Expose:
      NoteActivity();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void FrameLoop::Wake() {
  if (running_ && !inPass_) timer_->start(0);
}

int FrameLoop::TimeToNextPass() const {
  return running_ && timer_->isActive() ? timer_->remainingTime() : -1;
}

void FrameLoop::OnTimer() {
  RunPass();
  // Scheduled after the pass, so that the event loop always has the whole
  // interval to itself.
  if (running_) timer_->start(nextInterval_);
}

bool FrameLoop::IsSuspended() const {
  if (FrameSuspender::Count() > 0) return true;
  if (QThread::currentThread()->loopLevel() > baseLoopLevel_) return true;
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
      QApplication::activePopupWidget() != nullptr) {
    return true;
  }
  return false;
}

FrameLoop::Pass FrameLoop::RunPass() {
  if (inPass_ || IsSuspended()) {
    nextInterval_ = kIdleIntervalMs;
    return Pass::kSkipped;
  }
  struct InPass {
    bool& flag;
    explicit InPass(bool& f) : flag(f) { flag = true; }
    ~InPass() { flag = false; }
  } inPass(inPass_);
  const Pass result = RunPassInner();
  if (result == Pass::kFrame) {
    nextInterval_ = still_ ? kIdleIntervalMs : kFrameIntervalMs;
  } else {
    nextInterval_ = kIdleIntervalMs;
  }
  return result;
}

FrameLoop::Pass FrameLoop::RunPassInner() {
  const uint32_t passTime = clock_();
  FrameValuesWriter::SetFrameTime(passTime);
  // Resources and fonts stamp their last use with the time of the pass.
  ResMgr::SetCurrentFrameTime(passTime);

  if (!host_.IsStarted()) return Pass::kNotStarted;
  host_.ProcessControlDeletions();
  host_.DeliverPostedEvents();

  // A recording walkthrough runs its frames whatever the activity.
  const bool runFrame =
      (host_.IsFrameUsable() && IsApplicationActive()) || host_.IsRecordingMovie();
  if (!runFrame) return Pass::kInactive;

  // The step: the recording's fixed step, else the time since the last
  // frame, capped so that a stall does not make simulations jump.
  float step = fixedStep_;
  if (step == 0.0f) {
    step = static_cast<float>(passTime - lastFrameTime_) / 1000.0f;
    if (step > kMaxFrameStep) step = kMaxFrameStep;
  }
  FrameValuesWriter::AdvanceFrame(step);

  host_.UpdateControls();
  host_.UpdateCamera();
  lastFrameTime_ = passTime;
  const uint32_t updateMs = clock_() - passTime;

  const uint32_t renderStart = clock_();
  const bool rendered = host_.RenderView(GetFrameCounter());
  const uint32_t renderMs = clock_() - renderStart;

  if (passTime - lastPurgeTime_ > kPurgeIntervalMs) {
    host_.PurgeResources(false, false);
    lastPurgeTime_ = passTime;
  }

  // Still: nothing drawn and no input for a while, and nothing that needs
  // every frame.
  if (rendered || activity_ || host_.NeedsFullRate() || host_.IsRecordingMovie()) {
    lastActivity_ = passTime;
  }
  activity_ = false;
  still_ = passTime - lastActivity_ >= kStillAfterMs;

  host_.UpdateWindow();

  if (rendered && renderMs < kSlowRenderMs) RecordStatistics(passTime, updateMs, renderMs);
  return Pass::kFrame;
}

void FrameLoop::RecordStatistics(uint32_t passTime, uint32_t updateMs, uint32_t renderMs) {
  if (passTime - statistics_.intervalStart > kStatisticsIntervalMs) {
    statistics_.frames = 1;
    statistics_.intervalStart = passTime;
    statistics_.updateMs = static_cast<int32_t>(updateMs);
    statistics_.renderMs = renderMs;
  } else {
    ++statistics_.frames;
    statistics_.updateMs += static_cast<int32_t>(updateMs);
    statistics_.renderMs += renderMs;
  }
}

// ---- Eviction.

void PurgeResourceManagers(const std::vector<ResMgr*>& managers, TextMgr* text, bool all,
                           bool force, uint32_t passTime, uint32_t& lastPurge) {
  // Nothing is evicted during the first second of the program's clock.
  if (passTime <= FrameLoop::kPurgeIntervalMs) {
    lastPurge = passTime;
    return;
  }
  const uint32_t limit = all ? kNoLimit : passTime - 1000;
  for (ResMgr* manager : managers) {
    if (manager != nullptr && manager->IsEvictionEnabled()) manager->PurgeUnused(limit, force);
  }
  if (text != nullptr) {
    // Fonts live ten seconds after their last use. Before the clock has
    // run that long no font is old enough (the difference would wrap).
    uint32_t fontLimit = kNoLimit;
    if (!all && !force) {
      fontLimit = passTime > TextMgr::kUnusedFontMs ? passTime - TextMgr::kUnusedFontMs : 0;
    }
    text->PurgeFonts(fontLimit);
  }
  lastPurge = passTime;
}
