/*
 * Drives a slider and two kinds of spin button with hand-made Qt events and compares the reports
 * they send with exact expected lists. Each fixture hands its control a clock that reads now_ and
 * a callback that appends to a vector, so a test sets the time, delivers one timer period with
 * Tick and then reads the vector. The order matters: a tick is judged by the time the clock shows
 * at that moment. The vectors keep growing until a test clears them, so loops over several cases
 * clear them between rounds.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "ui/slider.h"

namespace {

struct Report {
  int id;
  float value;
  bool final;
  bool operator==(const Report& other) const {
    return id == other.id && value == other.value && final == other.final;
  }
};

std::ostream& operator<<(std::ostream& out, const Report& r) {
  return out << "{" << r.id << ", " << r.value << ", " << (r.final ? "final" : "tracking") << "}";
}

// The event goes out through sendEvent, so the widget has handled it when this returns. The left
// button counts as held for every type but a release, which makes a plain move part of a drag. A
// move names no button of its own, as in Qt, so the button argument has no effect there.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at,
               Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                    type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// One period of the named timer of the control, as the event loop would
// deliver it; nothing when the control has not started it.
void Tick(QObject* control, const char* name) {
  // The timer is looked up by object name, so renaming it in the control breaks these tests. A
  // failed assertion leaves only this helper; the calling test goes on.
  QTimer* timer = control->findChild<QTimer*>(QString::fromLatin1(name));
  ASSERT_NE(timer, nullptr) << name;
  if (!timer->isActive()) return;
  // QTimer compares the id in the event with its own before it emits timeout, and a stopped timer
  // has no valid id, hence the early return above.
  QTimerEvent event(timer->timerId());
  QCoreApplication::sendEvent(timer, &event);
}

constexpr int kId = 41;
// The last pixel is 132, so 16 pixels stay free on either side (132 - 116 = 16). With the range 0
// to 100 one pixel is one unit, and an expected value is simply x - 16.
constexpr int kWidth = 133;  // a track of 100 pixels: x 16 .. 116
constexpr int kHeight = 24;

// A slider of range 0 to 100 and width 133 on a parent, with a fake
// clock; every report lands in `reports`.
class SliderTest : public testing::Test {
 protected:
  void SetUp() override { Make(true); }

  // Replaces the slider by a fresh one with the default range, value and step. The first call
  // deletes a null pointer, which is harmless; later ones delete a child, which Qt then takes out
  // of the parent. Reports are left alone, so a test that calls this in a loop has to clear them
  // itself.
  void Make(bool clamp) {
    delete slider_;
    slider_ = new Slider;
    ASSERT_TRUE(slider_->Create(&parent_, QRect(10, 10, kWidth, kHeight), kId, clamp));
    slider_->SetClock([this] { return now_; });
    slider_->SetValueSink(
        [this](int id, float value, bool final) { reports.push_back({id, value, final}); });
    parent_.resize(300, 100);
    parent_.show();
  }

  QPoint At(int x) const { return QPoint(x, kHeight / 2); }
  void Press(int x) { SendMouse(slider_, QEvent::MouseButtonPress, At(x)); }
  void Move(int x) { SendMouse(slider_, QEvent::MouseMove, At(x)); }
  void Release(int x) { SendMouse(slider_, QEvent::MouseButtonRelease, At(x)); }

  // Holds a spin button from now until `until`, ticking its 30 ms timer.
  void HoldSpin(SliderSpinButton* spin, uint32_t until) {
    SendMouse(spin, QEvent::MouseButtonPress, QPoint(5, 5));
    RunSpin(spin, until);
  }
  void RunSpin(SliderSpinButton* spin, uint32_t until) {
    // Ticks at whole periods only, then sets the clock to the end without a tick. From 5000 until
    // 5190 it ticks at 5030 to 5180, six times, and leaves the clock at 5190, so a release can
    // fall between two ticks.
    while (now_ + SliderSpinButton::kRepeatPeriodMs <= until) {
      now_ += SliderSpinButton::kRepeatPeriodMs;
      Tick(spin, "repeat");
    }
    now_ = until;
  }
  void ReleaseSpin(SliderSpinButton* spin) {
    SendMouse(spin, QEvent::MouseButtonRelease, QPoint(5, 5));
  }

  QWidget parent_;
  Slider* slider_ = nullptr;  // the parent owns it
  uint32_t now_ = 5000;
  std::vector<Report> reports;
};

TEST_F(SliderTest, AClickOnTheTrackReportsTheValueThereThenClosesTheEdit) {
  struct Case {
    int x;
    float value;
  };
  // Within the track the value is x - 16, so 66 gives 50. Positions before 16 or past 116, even
  // outside the widget, give the nearer end of the range.
  const std::vector<Case> cases = {
      {16, 0.0f}, {116, 100.0f}, {66, 50.0f}, {0, 0.0f}, {200, 100.0f}, {-40, 0.0f},
  };
  for (const Case& c : cases) {
    // 37 is the value of none of the cases, so each press changes the value and has something to
    // report; a press on the current value reports nothing until the release.
    slider_->SetValue(37.0f);
    reports.clear();
    Press(c.x);
    EXPECT_TRUE(slider_->IsDragging()) << c.x;
    Release(c.x);
    EXPECT_FALSE(slider_->IsDragging()) << c.x;
    EXPECT_EQ(slider_->GetValue(), c.value) << c.x;
    const std::vector<Report> expected = {{kId, c.value, false}, {kId, c.value, true}};
    EXPECT_EQ(reports, expected) << c.x;
  }
}

TEST_F(SliderTest, ADragReportsEachNewValueThenExactlyOneFinal) {
  Press(16);  // the value is 0 already: nothing moves, nothing is reported
  EXPECT_EQ(slider_->cursor().shape(), Qt::SizeHorCursor);
  // The second 36 repeats a value, and 300 and 400 both end at 100, so six moves make four
  // tracking reports. The release adds the final one although the value has not changed since.
  for (int x : {26, 36, 36, 46, 300, 400}) Move(x);
  Release(400);
  const std::vector<Report> expected = {
      {kId, 10.0f, false}, {kId, 20.0f, false}, {kId, 30.0f, false},
      {kId, 100.0f, false}, {kId, 100.0f, true},
  };
  EXPECT_EQ(reports, expected);
  EXPECT_NE(slider_->cursor().shape(), Qt::SizeHorCursor);
  // Moves and releases after the drag belong to nobody.
  Move(50);
  Release(50);
  EXPECT_EQ(reports.size(), expected.size());
}

TEST_F(SliderTest, LosingTheMouseClosesTheDragWithOneFinalReport) {
  const std::vector<QEvent::Type> losses = {QEvent::UngrabMouse, QEvent::WindowDeactivate,
                                            QEvent::WindowBlocked, QEvent::Hide,
                                            QEvent::EnabledChange};
  for (QEvent::Type loss : losses) {
    // Hiding and disabling outlast a case, so each one starts with a new, visible and enabled
    // slider.
    Make(true);
    Press(16);
    Move(56);
    // These two are brought about by the real calls, because Qt sends the event itself when the
    // state changes. The other losses are delivered as bare events.
    if (loss == QEvent::Hide) {
      slider_->hide();
    } else if (loss == QEvent::EnabledChange) {
      slider_->setEnabled(false);
    } else {
      QEvent event(loss);
      QCoreApplication::sendEvent(slider_, &event);
    }
    EXPECT_FALSE(slider_->IsDragging()) << loss;
    Release(90);  // a late release changes nothing
    const std::vector<Report> expected = {{kId, 40.0f, false}, {kId, 40.0f, true}};
    EXPECT_EQ(reports, expected) << loss;
    reports.clear();
  }
}

TEST_F(SliderTest, ValuesSetByTheOwnerAreNeverReported) {
  struct Case {
    bool clamp;
    float minimum, maximum, value, stored;
    float loaded;  // the value after loading the int 7
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The stored value is limited from below first and from above last: with the range 50 to 10, 0
  // rises to 50 and then falls to 10. Without clamping, 150 and -5 are kept. In the last case the
  // loaded 7 is lifted to the minimum 10.
  const std::vector<Case> cases = {
      {true, 0, 100, 150, 100, 7},   {true, 0, 100, -5, 0, 7},
      {false, 0, 100, 150, 150, 7},  {false, 0, 100, -5, -5, 7},
      {true, 0, 100, 42.5f, 42.5f, 7},
      {true, 50, 10, 0, 10, 10},  // the maximum wins over a greater minimum
      {true, 50, 10, 90, 10, 10},
      {true, 0, 100, nan, 0, 7},  // not a number: the value stays as it was
      {true, 10, 20, 15, 15, 10},
  };
  for (const Case& c : cases) {
    Make(c.clamp);
    slider_->SetRange(c.minimum, c.maximum);
    slider_->SetValue(c.value);
    EXPECT_EQ(slider_->GetValue(), c.stored) << c.value;
    int exchanged = 7;
    // With false the integer is loaded into the slider, under the same limits as SetValue; with
    // true the slider's value is saved into the integer.
    slider_->DDX(false, exchanged);
    EXPECT_EQ(slider_->GetValue(), c.loaded) << c.value;
    EXPECT_TRUE(reports.empty()) << c.value;
  }
}

TEST_F(SliderTest, TheThumbStaysOnTheTrackWhateverTheValue) {
  Make(false);
  struct Case {
    float value;
    int left;  // the thumb icon's left edge
  };
  // The left edge lies 5 pixels before the point of the value: 50 is at x 66, so the thumb starts
  // at 61. The slider does not clamp here, so 150 is really stored and only the drawing stops at
  // 111.
  const std::vector<Case> cases = {
      {0, 11}, {50, 61}, {100, 111}, {150, 111}, {-20, 11},
  };
  for (const Case& c : cases) {
    slider_->SetValue(c.value);
    EXPECT_EQ(slider_->ThumbRect(), QRect(c.left, kHeight / 2 - 9, 12, 20)) << c.value;
  }
  // An empty range draws the thumb at the start instead of dividing by 0.
  slider_->SetRange(5, 5);
  EXPECT_EQ(slider_->ThumbRect().left(), 11);
  EXPECT_EQ(slider_->ValueAtX(90), 5.0f);
}

TEST_F(SliderTest, TheGrooveIsDarkAboveAndLightBelow) {
  // With kHeight 24 the middle row c is 12. The last colour in the table is that of the face
  // around the groove, expected in row c + 3 and at the left end of row c + 2.
  const QImage face = slider_->grab().toImage();
  const int c = kHeight / 2;
  struct Case {
    QPoint at;
    QRgb colour;
  };
  const std::vector<Case> cases = {
      {{0, c - 1}, qRgb(140, 142, 146)},   {{0, c + 1}, qRgb(140, 142, 146)},
      {{130, c - 1}, qRgb(140, 142, 146)}, {{132, c}, qRgb(255, 255, 255)},
      {{130, c + 2}, qRgb(255, 255, 255)}, {{0, c + 2}, qRgb(220, 222, 229)},
      {{130, c + 3}, qRgb(220, 222, 229)},
  };
  for (const Case& k : cases)
    EXPECT_EQ(face.pixel(k.at) & 0xFFFFFF, k.colour & 0xFFFFFF) << k.at.x() << "," << k.at.y();
}

TEST_F(SliderTest, DDXSavesTheValueRoundedHalfAwayFromZero) {
  Make(false);
  struct Case {
    float value;
    int saved;
  };
  // Clamping is off so that negative and huge values reach the conversion. Halves move away from
  // zero, -2.5 to -3, and values beyond the range of int end at INT_MAX or INT_MIN.
  const std::vector<Case> cases = {
      {2.5f, 3}, {-2.5f, -3}, {2.49f, 2}, {-0.4f, 0}, {1e12f, INT_MAX}, {-1e12f, INT_MIN},
  };
  for (const Case& c : cases) {
    slider_->SetValue(c.value);
    int saved = 0;
    slider_->DDX(true, saved);
    EXPECT_EQ(saved, c.saved) << c.value;
  }
}

TEST_F(SliderTest, ADisabledSliderTakesNoInput) {
  slider_->SetValue(20.0f);
  slider_->setEnabled(false);
  Press(90);
  Move(100);
  Release(100);
  // 400 ms is well past the 200 ms after which a held arrow repeats, so an accepted press would
  // show up in the reports. The button is disabled through its parent, the slider.
  HoldSpin(slider_->RightSpinButton(), now_ + 400);
  ReleaseSpin(slider_->RightSpinButton());
  EXPECT_EQ(slider_->GetValue(), 20.0f);
  EXPECT_FALSE(slider_->IsDragging());
  EXPECT_TRUE(reports.empty());
}

TEST_F(SliderTest, AShortClickOnAnArrowMakesOneFinalStep) {
  struct Case {
    bool right;
    float value;
  };
  const std::vector<Case> cases = {{true, 12.5f}, {false, 7.5f}};
  for (const Case& c : cases) {
    slider_->SetValue(10.0f);
    slider_->SetStep(2.5f);
    reports.clear();
    SliderSpinButton* spin = c.right ? slider_->RightSpinButton() : slider_->LeftSpinButton();
    // 190 ms stays below the repeat delay, so the ticks on the way do nothing and the single step,
    // 10 to 12.5 or 7.5, comes from the release.
    HoldSpin(spin, now_ + 190);
    EXPECT_TRUE(spin->IsPressed());
    EXPECT_TRUE(reports.empty()) << "no step before the release";
    ReleaseSpin(spin);
    EXPECT_FALSE(spin->IsPressed());
    const std::vector<Report> expected = {{kId, c.value, true}};
    EXPECT_EQ(reports, expected) << c.right;
  }
}

TEST_F(SliderTest, AHeldArrowRepeatsEvery30MsAfter200MsThenStepsOnceMoreFinal) {
  slider_->SetValue(10.0f);
  SliderSpinButton* spin = slider_->RightSpinButton();
  const uint32_t start = now_;
  // Ticks at 30 to 180 ms, all within the delay. The tick at exactly 200 ms is then made by hand
  // to test the boundary.
  HoldSpin(spin, start + 180);
  now_ = start + 200;
  Tick(spin, "repeat");
  EXPECT_TRUE(reports.empty()) << "200 ms are not yet more than 200 ms";
  RunSpin(spin, start + 300);  // ticks at 230, 260, 290
  ReleaseSpin(spin);
  const std::vector<Report> expected = {
      {kId, 11, false}, {kId, 12, false}, {kId, 13, false}, {kId, 14, true},
  };
  EXPECT_EQ(reports, expected);
  // The repeat timer is stopped: later ticks do nothing.
  now_ += 1000;
  Tick(spin, "repeat");
  EXPECT_EQ(reports.size(), expected.size());
}

TEST_F(SliderTest, AnArrowRepeatStopsAtTheLimitAndStillCloses) {
  slider_->SetValue(99.0f);
  // The ticks fall at multiples of 30 ms, so those at 210, 240 and 270 repeat. The first takes 99
  // to 100; the others report 100 again, unlike a drag, which skips an unchanged value.
  HoldSpin(slider_->RightSpinButton(), now_ + 290);
  ReleaseSpin(slider_->RightSpinButton());
  const std::vector<Report> expected = {
      {kId, 100, false}, {kId, 100, false}, {kId, 100, false}, {kId, 100, true},
  };
  EXPECT_EQ(reports, expected);
}

TEST_F(SliderTest, AnArrowThatLosesTheMouseOrIsDisabledClosesTheEditOnce) {
  struct Case {
    QEvent::Type loss;
    uint32_t held;
    std::vector<Report> expected;
  };
  // A hold of 260 ms has ticks past the delay at 210 and 240, which give 11 and 12. A lost mouse
  // then steps to 13, while disabling closes with the 12 already reported. After 100 ms nothing
  // has been reported yet, so disabling has nothing to close.
  const std::vector<Case> cases = {
      // Losing the mouse is a release: one more step, final.
      {QEvent::UngrabMouse, 100, {{kId, 11, true}}},
      {QEvent::WindowDeactivate, 260, {{kId, 11, false}, {kId, 12, false}, {kId, 13, true}}},
      // Disabling makes no further step; only a repeat already reported
      // needs closing.
      {QEvent::EnabledChange, 100, {}},
      {QEvent::EnabledChange, 260, {{kId, 11, false}, {kId, 12, false}, {kId, 12, true}}},
  };
  for (const Case& c : cases) {
    Make(true);
    slider_->SetValue(10.0f);
    SliderSpinButton* spin = slider_->RightSpinButton();
    HoldSpin(spin, now_ + c.held);
    if (c.loss == QEvent::EnabledChange) {
      slider_->setEnabled(false);
    } else {
      QEvent event(c.loss);
      QCoreApplication::sendEvent(spin, &event);
    }
    EXPECT_FALSE(spin->IsPressed());
    // A later tick and a late release must add nothing to the edit that is already closed.
    now_ += 100;
    Tick(spin, "repeat");
    ReleaseSpin(spin);
    EXPECT_EQ(reports, c.expected) << c.loss << " " << c.held;
    reports.clear();
  }
}

TEST_F(SliderTest, TheArrowsShowWhileThePointerIsOverAnEnabledSlider) {
  parent_.activateWindow();
  QApplication::setActiveWindow(&parent_);
  QCoreApplication::processEvents();
  if (QGuiApplication::applicationState() != Qt::ApplicationActive)
    GTEST_SKIP() << "the platform does not activate the application";
  // The pointer goes back where it was for the tests that follow.
  struct RestorePointer {
    QPoint at = QCursor::pos();
    // Runs on every way out of the test, including the skip below, which returns early.
    ~RestorePointer() { QCursor::setPos(at); }
  } restore;
  const QPoint inside = slider_->mapToGlobal(QPoint(60, 5));
  const QPoint outside = slider_->mapToGlobal(QPoint(60, 60));
  QCursor::setPos(inside);
  if (QCursor::pos() != inside) GTEST_SKIP() << "the platform does not move the pointer";
  // The hover timer polls the pointer position, so a moved pointer has no effect until the next
  // tick.
  Tick(slider_, "hover");
  EXPECT_TRUE(slider_->SpinButtonsShown());
  EXPECT_TRUE(slider_->RightSpinButton()->isVisible());
  EXPECT_EQ(slider_->RightSpinButton()->geometry(), QRect(kWidth - 11, 0, 11, kHeight));
  EXPECT_EQ(slider_->LeftSpinButton()->geometry(), QRect(0, 0, 11, kHeight));

  slider_->setEnabled(false);
  // Disabling hides the arrows at once, before any tick; showing them again after enabling takes a
  // tick.
  EXPECT_FALSE(slider_->LeftSpinButton()->isVisible());
  Tick(slider_, "hover");
  EXPECT_FALSE(slider_->SpinButtonsShown());

  slider_->setEnabled(true);
  Tick(slider_, "hover");
  EXPECT_TRUE(slider_->SpinButtonsShown());
  QCursor::setPos(outside);
  Tick(slider_, "hover");
  EXPECT_FALSE(slider_->SpinButtonsShown());
}

TEST(SliderCreate, APlaceholderGivesItsPlaceAndRange) {
  QWidget dialog;
  auto* placeholder = new QWidget(&dialog);
  placeholder->setGeometry(20, 30, 150, 22);
  Slider* slider = new Slider;
  ASSERT_TRUE(slider->CreateFromPlaceholder(placeholder, 1017, -10.0f, 10.0f));
  dialog.show();
  EXPECT_EQ(slider->parentWidget(), &dialog);
  EXPECT_EQ(slider->geometry(), QRect(20, 30, 150, 22));
  EXPECT_EQ(slider->GetId(), 1017);
  EXPECT_TRUE(slider->IsClamping());
  EXPECT_TRUE(slider->isVisible());
  EXPECT_FALSE(slider->SpinButtonsShown());
  EXPECT_FALSE(placeholder->isVisible());
  EXPECT_FALSE(placeholder->isEnabled());
  EXPECT_EQ(slider->GetMinimum(), -10.0f);
  EXPECT_EQ(slider->GetMaximum(), 10.0f);

  // Without a parent there is no slider, but the range is set.
  QWidget orphanPlaceholder;
  Slider orphan;
  // The range is stored even when creation fails, so a false return does not mean an untouched
  // slider.
  EXPECT_FALSE(orphan.CreateFromPlaceholder(&orphanPlaceholder, 3, 1.0f, 2.0f));
  EXPECT_EQ(orphan.GetMinimum(), 1.0f);
  EXPECT_EQ(orphan.GetMaximum(), 2.0f);
}

// ---- SpinButton.

class SpinButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    parent_.resize(200, 60);
    ASSERT_TRUE(button_->Create(&parent_, QRect(100, 10, 10, 20), kCommand));
    button_->SetClock([this] { return now_; });
    // The time is stored with the id, so the expected lists check when a command came as well as
    // how many came.
    button_->SetCommandSink([this](int id) { commands.push_back({id, now_}); });
    parent_.show();
  }

  void Press() { SendMouse(button_, QEvent::MouseButtonPress, QPoint(5, 10)); }
  void Release() { SendMouse(button_, QEvent::MouseButtonRelease, QPoint(5, 10)); }
  // The pointer far off the button.
  void MoveAway() { SendMouse(button_, QEvent::MouseMove, QPoint(-80, 40)); }

  struct Command {
    int id;
    uint32_t at;
    bool operator==(const Command& o) const { return id == o.id && at == o.at; }
  };

  static constexpr int kCommand = 101;
  QWidget parent_;
  SpinButton* button_ = new SpinButton(2212);  // the parent owns it
  // The clock reaches 0 after 256 ms, so the first repeat at start + 300 falls at 44. Elapsed time
  // must therefore be an unsigned difference; comparing the two readings directly would fail here.
  uint32_t now_ = 0xFFFFFF00u;  // the repeat runs across the clock's wrap
  std::vector<Command> commands;
};

TEST_F(SpinButtonTest, AHeldButtonReportsAtOnceAfter300MsThenEvery50Ms) {
  const uint32_t start = now_;
  Press();
  EXPECT_TRUE(button_->IsPressed());
  // Timer ticks and moves off the button both repeat once the time is due.
  struct Step {
    uint32_t at;
    bool byTimer;
  };
  // Repeats are due at 300, 350 and 400 ms; 299, 349 and 380 come too early. The step at 460 is
  // late and still gives a single command. Here exactly 300 ms is enough, whereas the slider's
  // arrows need more than their delay.
  const std::vector<Step> steps = {
      {50, true},  {299, false}, {300, true},  {349, true},
      {350, false}, {380, true}, {400, true}, {460, false},
  };
  for (const Step& s : steps) {
    now_ = start + s.at;
    if (s.byTimer) {
      Tick(button_, "repeat");
    } else {
      MoveAway();
    }
  }
  Release();
  EXPECT_FALSE(button_->IsPressed());
  now_ = start + 1000;
  Tick(button_, "repeat");
  MoveAway();
  const std::vector<Command> expected = {
      {kCommand, start}, {kCommand, start + 300}, {kCommand, start + 350},
      {kCommand, start + 400}, {kCommand, start + 460},
  };
  EXPECT_EQ(commands, expected);
}

TEST_F(SpinButtonTest, LosingTheMouseOrBeingDisabledEndsTheRepeat) {
  const std::vector<QEvent::Type> losses = {QEvent::UngrabMouse, QEvent::WindowDeactivate,
                                            QEvent::EnabledChange};
  for (QEvent::Type loss : losses) {
    // The cases share one button, so a case that follows the disabling one needs it enabled again.
    button_->setEnabled(true);
    commands.clear();
    Press();
    if (loss == QEvent::EnabledChange) {
      button_->setEnabled(false);
    } else {
      QEvent event(loss);
      QCoreApplication::sendEvent(button_, &event);
    }
    EXPECT_FALSE(button_->IsPressed()) << loss;
    now_ += 1000;
    Tick(button_, "repeat");
    // The one command is that of the press itself.
    ASSERT_EQ(commands.size(), 1u) << loss;
  }
}

TEST_F(SpinButtonTest, ADoubleClickIsASecondPressAndADisabledButtonIsSilent) {
  Press();
  Release();
  // Qt sends the second press of a double click as this type instead of MouseButtonPress, so a
  // button that handled only presses would lose every other fast click.
  SendMouse(button_, QEvent::MouseButtonDblClick, QPoint(5, 10));
  Release();
  EXPECT_EQ(commands.size(), 2u);

  button_->setEnabled(false);
  Press();
  Release();
  EXPECT_EQ(commands.size(), 2u);
  EXPECT_FALSE(button_->IsPressed());
}

}  // namespace
