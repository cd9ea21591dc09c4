// The view windows' input dispatch over the update list, and the mouse
// moves that are swallowed while the application shuts down.

#include "core/inputdispatch.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <functional>
#include <string>
#include <vector>

#include "core/control.h"
#include "support/fakeapp.h"

namespace {

// A control that records every input it is offered and handles it when
// told to.
class InputProbe : public Control {
 public:
  InputProbe() : Control(0, 1) {}
  bool OnLButtonDown(const QPoint&) override { return Note("LButtonDown"); }
  bool OnLButtonUp(const QPoint&) override { return Note("LButtonUp"); }
  bool OnMButtonDown(const QPoint&) override { return Note("MButtonDown"); }
  bool OnMButtonUp(const QPoint&) override { return Note("MButtonUp"); }
  bool OnRButtonDown(const QPoint&) override { return Note("RButtonDown"); }
  bool OnRButtonUp(const QPoint&) override { return Note("RButtonUp"); }
  bool OnMouseWheel(int) override { return Note("MouseWheel"); }
  bool OnMouseMove(const QPoint&) override { return Note("MouseMove"); }
  bool OnKeyDown(int) override { return Note("KeyDown"); }
  bool OnKeyUp(int) override { return Note("KeyUp"); }

  bool handles = false;
  std::vector<std::string> seen;

 private:
  // Records the event before it answers, so an event the probe declines still shows in seen.
  bool Note(const char* event) {
    seen.push_back(event);
    return handles;
  }
};

// Pairs a dispatcher call with the name the probe records for it. The tests compare the two, so
// the strings here and in InputProbe have to match.
struct InputCase {
  const char* event;
  std::function<bool(const InputDispatcher&)> dispatch;
};

std::vector<InputCase> AllInputs() {
  // The lambdas copy the point because they run after this function has returned.
  const QPoint point(10, 20);
  return {
      {"LButtonDown", [=](const InputDispatcher& d) { return d.DispatchLButtonDown(point); }},
      {"LButtonUp", [=](const InputDispatcher& d) { return d.DispatchLButtonUp(point); }},
      {"MButtonDown", [=](const InputDispatcher& d) { return d.DispatchMButtonDown(point); }},
      {"MButtonUp", [=](const InputDispatcher& d) { return d.DispatchMButtonUp(point); }},
      {"RButtonDown", [=](const InputDispatcher& d) { return d.DispatchRButtonDown(point); }},
      {"RButtonUp", [=](const InputDispatcher& d) { return d.DispatchRButtonUp(point); }},
      {"MouseWheel", [=](const InputDispatcher& d) { return d.DispatchMouseWheel(-120); }},
      {"MouseMove", [=](const InputDispatcher& d) { return d.DispatchMouseMove(point); }},
      {"KeyDown", [=](const InputDispatcher& d) { return d.DispatchKeyDown(0x41); }},
      {"KeyUp", [=](const InputDispatcher& d) { return d.DispatchKeyUp(0x41); }},
  };
}

class InputDispatchTest : public testing::Test {
 protected:
  InputDispatchTest() {
    // The null entry comes before the probe, so each event has to get past it to be seen at all.
    updateList.Append(nullptr);
    updateList.Append(&scene);
  }
  // The dispatcher is not handed this object, yet setting its shuttingDown flag changes how mouse
  // moves are treated.
  FakeApp app;
  InputProbe scene;
  ControlList updateList;
  InputDispatcher dispatcher{&updateList};
};

TEST_F(InputDispatchTest, EveryEventReachesTheUpdateListAndReportsWhetherItWasHandled) {
  for (const InputCase& c : AllInputs()) {
    SCOPED_TRACE(c.event);
    for (bool handles : {false, true}) {
      scene.handles = handles;
      scene.seen.clear();
      EXPECT_EQ(c.dispatch(dispatcher), handles);
      // Comparing the whole list shows that the event arrived once, under its own name, and
      // brought no other event with it.
      EXPECT_EQ(scene.seen, std::vector<std::string>{c.event});
    }
  }
}

TEST_F(InputDispatchTest, WhileShuttingDownOnlyMouseMovesAreSwallowed) {
  app.shuttingDown = true;
  for (const InputCase& c : AllInputs()) {
    SCOPED_TRACE(c.event);
    scene.seen.clear();
    const bool isMove = std::string(c.event) == "MouseMove";
    // A mouse move reports true although the probe did not see it. The other events still reach
    // the probe and return its false.
    EXPECT_EQ(c.dispatch(dispatcher), isMove);  // the probe handles nothing
    EXPECT_EQ(scene.seen.empty(), isMove);
  }
}

TEST_F(InputDispatchTest, WithoutAnUpdateListNothingIsHandled) {
  InputDispatcher none;
  for (const InputCase& c : AllInputs()) {
    SCOPED_TRACE(c.event);
    EXPECT_FALSE(c.dispatch(none));
  }
  app.shuttingDown = true;
  // The shutdown rule does not depend on a list: the same move that gave false above now counts as
  // handled.
  EXPECT_TRUE(none.DispatchMouseMove(QPoint()));
}

}  // namespace
