// The frame loop with a recording host and a clock the tests set: the step,
// the house-keeping of inactive passes, the statistics, the eviction
// schedule and the suspension of frames; the eviction of the resource
// managers and fonts.

#include "app/frameloop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/view.h"
#include "core/control.h"
#include "core/inputdispatch.h"
#include "core/resource.h"
#include "render/textmanager.h"
#include "support/fakeapp.h"
#include "util/framevalues.h"

namespace {

// Records what the loop asks and advances the test's clock by the costs
// of the update and the render.
class RecordingHost : public FrameLoopHost {
 public:
  explicit RecordingHost(uint32_t& clock) : clock_(&clock) {}

  bool IsStarted() override { return started; }
  void ProcessControlDeletions() override { ++deletions; }
  void DeliverPostedEvents() override { ++deliveries; }
  bool IsFrameUsable() override { return usable; }
  bool IsRecordingMovie() override { return recording; }
  void UpdateControls() override {
    ++updates;
    *clock_ += updateCost;
    if (onUpdate) onUpdate();
  }
  void UpdateCamera() override { ++cameraSteps; }
  bool RenderView(uint32_t frameCounter) override {
    renderedCounters.push_back(frameCounter);
    *clock_ += renderCost;
    return renders;
  }
  void PurgeResources(bool all, bool force) override {
    purgeTimes.push_back(GetFrameTimeMs());
    purgeArguments.push_back({all, force});
  }
  void UpdateWindow() override { ++windowUpdates; }
  bool NeedsFullRate() override { return fullRate; }

  int Calls() const {
    return deletions + deliveries + updates + cameraSteps + windowUpdates +
           static_cast<int>(renderedCounters.size() + purgeTimes.size());
  }

  bool started = true;
  bool usable = true;
  bool recording = false;
  bool renders = true;
  bool fullRate = false;
  uint32_t updateCost = 0;
  uint32_t renderCost = 0;
  std::function<void()> onUpdate;

  int deletions = 0;
  int deliveries = 0;
  int updates = 0;
  int cameraSteps = 0;
  int windowUpdates = 0;
  std::vector<uint32_t> renderedCounters;
  std::vector<uint32_t> purgeTimes;
  std::vector<std::pair<bool, bool>> purgeArguments;

 private:
  uint32_t* clock_;
};

class FrameLoopTest : public testing::Test {
 protected:
  void SetUp() override {
    FrameValuesWriter::Reset();
    SetApplicationActive(true);
    loop.SetClock([this] { return now; });
  }
  void TearDown() override {
    SetApplicationActive(false);
    FrameValuesWriter::Reset();
    ResMgr::SetCurrentFrameTime(0);
  }

  FrameLoop::Pass PassAt(uint32_t time) {
    now = time;
    return loop.RunPass();
  }

  FakeApp app;
  uint32_t now = 0;
  RecordingHost host{now};
  FrameLoop loop{host};
};

// ---- The step, the counter and the elapsed time.

TEST_F(FrameLoopTest, StepIsTheTimeSinceTheLastFrameCappedAtATenthOfASecond) {
  struct Case {
    const char* name;
    uint32_t first;   // time of the pass of the previous frame
    uint32_t second;  // time of the pass of this frame
    float fixed;
    float step;
  };
  const Case cases[] = {
      {"one pump interval", 2000, 2016, 0.0f, 0.016f},
      {"just at the cap", 2000, 2100, 0.0f, 0.1f},
      {"five seconds later", 2000, 7000, 0.0f, 0.1f},
      {"same millisecond", 2000, 2000, 0.0f, 0.0f},
      {"across the clock's wrap", 4294967290u, 10, 0.0f, 0.016f},
      {"fixed step, long stall", 2000, 7000, 1.0f / 30.0f, 1.0f / 30.0f},
      {"fixed step, no time", 2000, 2000, 1.0f / 30.0f, 1.0f / 30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameValuesWriter::Reset();
    loop.SetFixedFrameStep(c.fixed);
    ASSERT_EQ(PassAt(c.first), FrameLoop::Pass::kFrame);
    const float elapsedBefore = GetElapsedTime();
    const uint32_t counterBefore = GetFrameCounter();
    ASSERT_EQ(PassAt(c.second), FrameLoop::Pass::kFrame);
    EXPECT_EQ(GetFrameStep(), c.step);
    EXPECT_EQ(GetElapsedTime(), elapsedBefore + c.step);
    EXPECT_EQ(GetFrameCounter(), counterBefore + 1);
    EXPECT_EQ(GetFrameTimeMs(), c.second);
    EXPECT_EQ(ResMgr::CurrentFrameTime(), c.second);
    EXPECT_EQ(loop.LastFrameTime(), c.second);
  }
}

TEST_F(FrameLoopTest, FixedStepAdvancesElapsedTimeByExactlyTheStepWhateverTheClock) {
  const float step = 1.0f / 30.0f;
  loop.SetFixedFrameStep(step);
  float expected = kInitialElapsedTime;
  for (uint32_t time : {100u, 101u, 5000u, 5003u, 90000u}) {
    ASSERT_EQ(PassAt(time), FrameLoop::Pass::kFrame);
    expected += step;
    EXPECT_EQ(GetFrameStep(), step);
    EXPECT_EQ(GetElapsedTime(), expected);
  }
  EXPECT_EQ(GetFrameCounter(), 5u);
  // The view is asked with the counter of the frame.
  EXPECT_EQ(host.renderedCounters, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

// ---- Which passes run frames.

TEST_F(FrameLoopTest, PassesWithoutAFrameKeepHouseButNeitherUpdateNorRender) {
  struct Case {
    const char* name;
    bool started, usable, active, recording;
    FrameLoop::Pass pass;
    int houseKeeping;  // deletions and deliveries each
  };
  const Case cases[] = {
      {"starting", false, true, true, false, FrameLoop::Pass::kNotStarted, 0},
      {"minimised", true, false, true, false, FrameLoop::Pass::kInactive, 1},
      {"another program active", true, true, false, false, FrameLoop::Pass::kInactive, 1},
      {"recording while minimised", true, false, true, true, FrameLoop::Pass::kFrame, 1},
      {"recording while inactive", true, true, false, true, FrameLoop::Pass::kFrame, 1},
      {"active", true, true, true, false, FrameLoop::Pass::kFrame, 1},
  };
  uint32_t time = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = RecordingHost(now);
    host.started = c.started;
    host.usable = c.usable;
    host.recording = c.recording;
    SetApplicationActive(c.active);
    const uint32_t counter = GetFrameCounter();
    time += 5000;  // long enough for an eviction to be due
    EXPECT_EQ(PassAt(time), c.pass);
    EXPECT_EQ(GetFrameTimeMs(), time);
    EXPECT_EQ(host.deletions, c.houseKeeping);
    EXPECT_EQ(host.deliveries, c.houseKeeping);
    const bool frame = c.pass == FrameLoop::Pass::kFrame;
    EXPECT_EQ(host.updates, frame ? 1 : 0);
    EXPECT_EQ(host.cameraSteps, frame ? 1 : 0);
    EXPECT_EQ(host.renderedCounters.size(), frame ? 1u : 0u);
    EXPECT_EQ(host.purgeTimes.size(), frame ? 1u : 0u);
    EXPECT_EQ(host.windowUpdates, frame ? 1 : 0);
    EXPECT_EQ(GetFrameCounter(), counter + (frame ? 1 : 0));
    EXPECT_EQ(loop.NextInterval(),
              frame ? FrameLoop::kFrameIntervalMs : FrameLoop::kIdleIntervalMs);
  }
}

// ---- Statistics.

TEST_F(FrameLoopTest, StatisticsSumHalfSecondIntervalsAndLeaveOutSlowRenders) {
  struct Step {
    uint32_t time;
    uint32_t updateCost, renderCost;
    bool renders;
    FrameStatistics expected;
  };
  const Step steps[] = {
      // The first frame starts an interval.
      {1000, 2, 5, true, {1, 1000, 2, 5}},
      {1100, 3, 7, true, {2, 1000, 5, 12}},
      // Two seconds of rendering or more: not counted.
      {1200, 1, 2000, true, {2, 1000, 5, 12}},
      {1300, 1, 1999, true, {3, 1000, 6, 2011}},
      // Nothing rendered: not counted.
      {1400, 4, 0, false, {3, 1000, 6, 2011}},
      // 500 ms after the start still belongs to the interval ...
      {1500, 1, 1, true, {4, 1000, 7, 2012}},
      // ... later starts a new one with this frame alone.
      {1501, 6, 8, true, {1, 1501, 6, 8}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.time);
    host.updateCost = s.updateCost;
    host.renderCost = s.renderCost;
    host.renders = s.renders;
    ASSERT_EQ(PassAt(s.time), FrameLoop::Pass::kFrame);
    const FrameStatistics& stats = loop.Statistics();
    EXPECT_EQ(stats.frames, s.expected.frames);
    EXPECT_EQ(stats.intervalStart, s.expected.intervalStart);
    EXPECT_EQ(stats.updateMs, s.expected.updateMs);
    EXPECT_EQ(stats.renderMs, s.expected.renderMs);
  }
}

// ---- Eviction schedule.

TEST_F(FrameLoopTest, EvictionWaitsForTheFirstSecondAndRunsAtMostOncePerSecond) {
  for (uint32_t time = 0; time <= 3500; time += 100) PassAt(time);
  EXPECT_EQ(host.purgeTimes, (std::vector<uint32_t>{1100, 2200, 3300}));
  for (const auto& arguments : host.purgeArguments) {
    EXPECT_FALSE(arguments.first);
    EXPECT_FALSE(arguments.second);
  }
  EXPECT_EQ(loop.LastPurgeTime(), 3300u);

  // Inactive passes evict nothing, however long they last.
  SetApplicationActive(false);
  PassAt(10000);
  EXPECT_EQ(host.purgeTimes.size(), 3u);
}

// ---- Suspension.

TEST_F(FrameLoopTest, SuspendedPassesDoNothingAtAll) {
  PassAt(1000);
  const int calls = host.Calls();
  {
    FrameSuspender outer;
    {
      FrameSuspender inner;
      EXPECT_EQ(PassAt(2000), FrameLoop::Pass::kSkipped);
    }
    EXPECT_EQ(FrameSuspender::Count(), 1);
    EXPECT_EQ(PassAt(3000), FrameLoop::Pass::kSkipped);
  }
  EXPECT_EQ(host.Calls(), calls);
  EXPECT_EQ(GetFrameTimeMs(), 1000u);
  EXPECT_EQ(GetFrameCounter(), 1u);
  EXPECT_EQ(loop.NextInterval(), FrameLoop::kIdleIntervalMs);

  EXPECT_EQ(FrameSuspender::Count(), 0);
  EXPECT_EQ(PassAt(4000), FrameLoop::Pass::kFrame);
}

TEST_F(FrameLoopTest, AnOpenPopupSuspendsFrames) {
  QMenu menu;
  menu.addAction(QStringLiteral("Item"));
  menu.popup(QPoint(10, 10));
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(PassAt(1000), FrameLoop::Pass::kSkipped);
  EXPECT_EQ(host.Calls(), 0);
  menu.close();
  EXPECT_EQ(PassAt(2000), FrameLoop::Pass::kFrame);
}

TEST_F(FrameLoopTest, APassAskedForDuringAPassReturnsAtOnce) {
  std::vector<FrameLoop::Pass> inner;
  host.onUpdate = [&] { inner.push_back(loop.RunPass()); };
  EXPECT_EQ(PassAt(1000), FrameLoop::Pass::kFrame);
  EXPECT_EQ(inner, (std::vector<FrameLoop::Pass>{FrameLoop::Pass::kSkipped}));
  EXPECT_EQ(host.updates, 1);
  EXPECT_EQ(host.deletions, 1);
  EXPECT_EQ(GetFrameCounter(), 1u);
}

// Runs an event loop for the given time (the loop's timer drives passes).
void RunEventLoopFor(int milliseconds) {
  QEventLoop events;
  QTimer::singleShot(milliseconds, &events, &QEventLoop::quit);
  events.exec();
}

TEST_F(FrameLoopTest, TimerPassesStopWhileAModalLoopRunsAndResumeAfter) {
  int updatesBeforeModal = -1;
  int updatesAfterModal = -1;
  // A dialog opened from an event between two passes.
  QTimer::singleShot(100, [&] {
    updatesBeforeModal = host.updates;
    RunEventLoopFor(300);
    updatesAfterModal = host.updates;
  });
  loop.Start();
  RunEventLoopFor(700);
  loop.Stop();

  EXPECT_TRUE(app.logLines.contains(QStringLiteral("App::Run")));
  EXPECT_GT(updatesBeforeModal, 0);
  EXPECT_EQ(updatesAfterModal, updatesBeforeModal);
  EXPECT_GT(host.updates, updatesAfterModal);
}

TEST_F(FrameLoopTest, BecomingActiveRunsTheNextPassAtOnce) {
  SetApplicationActive(false);
  loop.Start();
  // The first pass finds the program inactive and waits before the next.
  for (int i = 0; i < 100 && host.deliveries == 0; ++i) RunEventLoopFor(5);
  ASSERT_GT(host.deliveries, 0);
  EXPECT_EQ(host.updates, 0);
  EXPECT_EQ(loop.NextInterval(), FrameLoop::kIdleIntervalMs);
  EXPECT_GT(loop.TimeToNextPass(), 0);

  SetApplicationActive(true);
  EXPECT_EQ(loop.TimeToNextPass(), 0);
  // Becoming active again while active changes nothing.
  SetApplicationActive(true);
  for (int i = 0; i < 100 && host.updates == 0; ++i) RunEventLoopFor(1);
  EXPECT_GT(host.updates, 0);
  loop.Stop();
  EXPECT_EQ(loop.TimeToNextPass(), -1);
  // A stopped loop is not woken.
  SetApplicationActive(false);
  SetApplicationActive(true);
  EXPECT_EQ(loop.TimeToNextPass(), -1);
}

TEST_F(FrameLoopTest, AStillProgramSlowsItsPassesUntilSomethingHappens) {
  struct Case {
    const char* name;
    bool renders, fullRate, recording, activity;
    bool still;  // after a second and more of such passes
  };
  const Case cases[] = {
      {"nothing drawn, no input", false, false, false, false, true},
      {"frames drawn", true, false, false, false, false},
      {"input between the passes", false, false, false, true, false},
      {"a walkthrough", false, true, false, false, false},
      {"a recording", false, false, true, false, false},
  };
  uint32_t time = 10000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A drawn frame starts each case.
    host.renders = true;
    PassAt(time);
    ASSERT_FALSE(loop.IsStill());
    host.renders = c.renders;
    host.fullRate = c.fullRate;
    host.recording = c.recording;
    // Passes 20 ms apart for just under the still time are not still yet.
    const uint32_t start = time;
    while (time + 20 - start < FrameLoop::kStillAfterMs) {
      time += 20;
      if (c.activity) loop.NoteActivity();
      EXPECT_EQ(PassAt(time), FrameLoop::Pass::kFrame);
      ASSERT_FALSE(loop.IsStill());
      EXPECT_EQ(loop.NextInterval(), FrameLoop::kFrameIntervalMs);
    }
    time += 20;
    if (c.activity) loop.NoteActivity();
    EXPECT_EQ(PassAt(time), FrameLoop::Pass::kFrame);
    EXPECT_EQ(loop.IsStill(), c.still);
    EXPECT_EQ(loop.NextInterval(),
              c.still ? FrameLoop::kIdleIntervalMs : FrameLoop::kFrameIntervalMs);
    // Every control is still updated each pass.
    EXPECT_EQ(host.updates, host.cameraSteps);
    // Input ends stillness at the next pass.
    loop.NoteActivity();
    time += 100;
    PassAt(time);
    EXPECT_FALSE(loop.IsStill());
    time += 5000;
    host = RecordingHost(now);
  }
}

TEST_F(FrameLoopTest, InputOrAFrameRequestWakesAStillLoopAtOnce) {
  host.renders = false;
  now = 1000;
  loop.Start();
  for (int i = 0; i < 100 && host.updates == 0; ++i) RunEventLoopFor(5);
  ASSERT_GT(host.updates, 0);
  EXPECT_FALSE(loop.IsStill());

  struct Case {
    const char* name;
    std::function<void()> wake;
  };
  QObject target;
  const Case cases[] = {
      {"a key", [&] {
         QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
         QCoreApplication::sendEvent(&target, &key);
       }},
      {"a mouse move", [&] {
         QMouseEvent move(QEvent::MouseMove, QPointF(3, 4), QPointF(3, 4), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
         QCoreApplication::sendEvent(&target, &move);
       }},
      {"a frame request", [] { RequestFrames(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Time moves on without a drawn frame: the loop becomes still.
    now += FrameLoop::kStillAfterMs + 500;
    const int updates = host.updates;
    for (int i = 0; i < 100 && host.updates == updates; ++i) RunEventLoopFor(5);
    ASSERT_TRUE(loop.IsStill());
    EXPECT_GT(loop.TimeToNextPass(), 0);
    c.wake();
    EXPECT_FALSE(loop.IsStill());
    EXPECT_EQ(loop.TimeToNextPass(), 0);
    const int woken = host.updates;
    for (int i = 0; i < 100 && host.updates == woken; ++i) RunEventLoopFor(1);
    EXPECT_FALSE(loop.IsStill());
    EXPECT_EQ(loop.NextInterval(), FrameLoop::kFrameIntervalMs);
  }
  loop.Stop();
}

TEST_F(FrameLoopTest, AModalLoopInsideAPassNeverReentersTheLoop) {
  int depth = 0;
  int deepest = 0;
  std::vector<FrameLoop::Pass> nestedPasses;
  host.onUpdate = [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    if (host.updates == 1) {
      // A control opens a dialog during its update; the dialog's loop
      // serves timers, and something even asks for a pass directly.
      QTimer::singleShot(50, [&] { nestedPasses.push_back(loop.RunPass()); });
      RunEventLoopFor(250);
    }
    --depth;
  };
  loop.Start();
  RunEventLoopFor(600);
  loop.Stop();

  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(nestedPasses, (std::vector<FrameLoop::Pass>{FrameLoop::Pass::kSkipped}));
  EXPECT_GT(host.updates, 1);  // the loop went on after the dialog
}

// ---- Eviction of the managers and fonts.

class PurgeTest : public testing::Test {
 protected:
  // A resource whose unloading lets the manager delete it.
  class Probe : public Resource {
   public:
    using Resource::Resource;
    void Load() override {}
    bool Unload() override {
      MarkUsed(false);
      return true;
    }
  };

  void TearDown() override { ResMgr::SetCurrentFrameTime(0); }

  // Four resources in a manager that evicts, one in a manager that does
  // not, two fonts.
  void Fill() {
    auto add = [](ResMgr& manager, const char* name, uint32_t lastUse) {
      auto* resource = new Probe(QString::fromLatin1(name));
      manager.Add(resource);
      if (lastUse != 0) {
        ResMgr::SetCurrentFrameTime(lastUse);
        resource->Use();
      }
      return resource;
    };
    add(managed, "old", 3000);
    add(managed, "recent", 4900);
    held = add(managed, "held", 3000);
    add(managed, "never", 0);
    add(evictionOff, "offOld", 3000);
    evictionOff.SetEvictionEnabled(false);
    ResMgr::SetCurrentFrameTime(3000);
    text.AddFont(0, 0, 12);
    ResMgr::SetCurrentFrameTime(9000);
    text.AddFont(0, 0, 14);
    ResMgr::SetCurrentFrameTime(0);
  }

  static QStringList Names(const ResMgr& manager) {
    QStringList names;
    for (int slot = 0; slot < manager.SlotCount(); ++slot) {
      if (Resource* resource = manager.ResourceAt(slot)) names.append(resource->GetName());
    }
    return names;
  }

  FakeApp app;
  ResMgr managed;
  ResMgr evictionOff;
  TextMgr text;
  Probe* held = nullptr;
};

TEST_F(PurgeTest, EvictsWhatOnlyTheManagersHoldByLastUse) {
  struct Case {
    const char* name;
    uint32_t passTime;
    bool all, force;
    QStringList left;
    int fontsLeft;
  };
  const Case cases[] = {
      {"first second", 1000, false, false, {"old", "recent", "held", "never"}, 2},
      {"first second, all and force", 1000, true, true, {"old", "recent", "held", "never"}, 2},
      // Fonts last ten seconds; before the clock reached ten seconds none
      // is old enough.
      {"idle a second", 5000, false, false, {"recent", "held", "never"}, 2},
      {"later", 13500, false, false, {"held", "never"}, 1},
      {"all", 5000, true, false, {"held", "never"}, 0},
      {"force", 5000, false, true, {"held"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill();
    ResRef<Probe> holder(held);
    uint32_t lastPurge = 7;
    PurgeResourceManagers({&managed, nullptr, &evictionOff}, &text, c.all, c.force, c.passTime,
                          lastPurge);
    EXPECT_EQ(Names(managed), c.left);
    EXPECT_EQ(Names(evictionOff), QStringList{"offOld"});
    EXPECT_EQ(text.FontCount(), c.fontsLeft);
    EXPECT_EQ(lastPurge, c.passTime);
    // Empty for the next case.
    holder.Release();
    managed.PurgeUnused(std::numeric_limits<uint32_t>::max(), true);
    evictionOff.PurgeUnused(std::numeric_limits<uint32_t>::max(), true);
    text.PurgeFonts(std::numeric_limits<uint32_t>::max());
  }
}

}  // namespace
