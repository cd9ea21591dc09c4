// The value controls: where a slider click lands and where its thumb is
// drawn, the spin buttons' single steps and their hold-to-repeat beat on a
// clock of the test's own, the toggle's icon and caption placement, and
// the eyedropper taking picture pixels over the canvas and screen pixels
// elsewhere. Pictures come from a temporary skin folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "piceditor/toolbench.h"
#include "piceditor/window/canvaswidget.h"
#include "piceditor/window/commandtarget.h"
#include "piceditor/window/editorskin.h"
#include "piceditor/window/valuecontrols.h"

namespace {

using dantrel::EditorSkin;
using dantrel::PickColor;
using dantrel::Slider;
using dantrel::SpinButton;
using dantrel::Toggle;

constexpr QRgb kValueTestMagenta = 0xFFFF00FFu;
constexpr QRgb kThumbColour = 0xFF2040C0u;
constexpr QRgb kIconColour = 0xFFE01010u;

// A dialog that records what its controls tell it.
class ValueTestDialog : public QWidget, public dantrel::CommandTarget {
 public:
  void OnControlCommand(int id) override { commands.push_back(id); }
  void OnSliderChanged(int id) override { sliderNotices.push_back(id); }
  std::vector<int> commands;
  std::vector<int> sliderNotices;
};

void ValueTestDeliverPosted() { QCoreApplication::processEvents(); }

// Runs the event loop for a while (timers fire).
void ValueTestRunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void ValueTestMouse(QWidget* widget, QEvent::Type type, const QPoint& local,
                    Qt::MouseButton button, const QPoint* global = nullptr) {
  const Qt::MouseButtons buttons =
      type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
  const QPointF globalPoint = global ? QPointF(*global) : widget->mapToGlobal(QPointF(local));
  QMouseEvent event(type, QPointF(local), globalPoint, button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

void ValueTestClick(QWidget* widget, const QPoint& local) {
  ValueTestMouse(widget, QEvent::MouseButtonPress, local, Qt::LeftButton);
  ValueTestMouse(widget, QEvent::MouseButtonRelease, local, Qt::LeftButton);
}

class ValueControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // The thumb: a 16 x 16 square with magenta corners.
    QImage thumb(16, 16, QImage::Format_RGB32);
    thumb.fill(kThumbColour);
    for (QPoint p : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15)})
      thumb.setPixel(p, kValueTestMagenta);
    Save(thumb, Slider::kThumbId);
    for (int id = 2056; id <= 2059; ++id) {
      QImage arrow(11, 11, QImage::Format_RGB32);
      arrow.fill(qRgb(10 * (id - 2050), 50, 50));
      Save(arrow, id);
    }
    // The icon strip: three icons, icon 1 a solid colour.
    QImage strip(60, 20, QImage::Format_ARGB32);
    strip.fill(0xFF808080u);
    for (int y = 0; y < 20; ++y)
      for (int x = 20; x < 40; ++x) strip.setPixel(x, y, kIconColour);
    Save(strip, Toggle::kIconStripId);
    dantrel::SetValueControlPictureFolder(folder_.path());
    skin_ = std::make_unique<EditorSkin>(folder_.path(), 5);
    dialog_.resize(400, 200);
  }
  void TearDown() override {
    dantrel::SetValueControlPictureFolder(QString());
    PickColor::SetScreenSampler({});
  }

  void Save(const QImage& picture, int id) {
    ASSERT_TRUE(picture.save(EditorSkin::PicturePath(folder_.path(), id)));
  }

  // A slider made from a placeholder of the width, range 0 ... 100.
  Slider* MakeSlider(int width, int minimum = 0, int maximum = 100, int id = 7) {
    auto* placeholder = new QWidget(&dialog_);
    placeholder->setGeometry(10, 20, width, 20);
    auto* slider = new Slider(skin_.get());
    EXPECT_TRUE(slider->CreateFromPlaceholder(placeholder, id, minimum, maximum));
    EXPECT_TRUE(placeholder->isHidden());
    EXPECT_FALSE(placeholder->isEnabled());
    return slider;
  }

  QTemporaryDir folder_;
  std::unique_ptr<EditorSkin> skin_;
  ValueTestDialog dialog_;
};

// ---- Slider ----------------------------------------------------------------------

TEST_F(ValueControlsTest, SliderClickTakesTheValueUnderThePoint) {
  struct Case {
    int width, minimum, maximum, x, value;
  };
  const Case cases[] = {
      {133, 0, 100, 16, 0},  {133, 0, 100, 66, 50}, {133, 0, 100, 116, 100},
      {133, 0, 100, 5, 0},   {133, 0, 100, 130, 100},
      // Halves go away from zero: 0.5 of the track on a range of one.
      {133, 0, 1, 66, 1},    {133, 0, 1, 65, 0},
      // A range starting below zero.
      {133, -50, 50, 66, 0}, {133, -50, 50, 41, -25},
      // Too narrow for a track: only the minimum, never a division by zero.
      {33, 3, 9, 20, 3},     {20, 3, 9, 15, 3},
  };
  for (const Case& c : cases) {
    Slider* slider = MakeSlider(c.width, c.minimum, c.maximum);
    // Start away from the expected value: the press changes it.
    slider->SetValue(c.value == c.minimum ? c.maximum : c.minimum);
    dialog_.sliderNotices.clear();
    ValueTestMouse(slider, QEvent::MouseButtonPress, QPoint(c.x, 10), Qt::LeftButton);
    EXPECT_TRUE(slider->IsDragging());
    ValueTestMouse(slider, QEvent::MouseButtonRelease, QPoint(c.x, 10), Qt::LeftButton);
    ValueTestDeliverPosted();
    EXPECT_EQ(slider->Value(), c.value) << "width " << c.width << " x " << c.x;
    EXPECT_FALSE(slider->IsDragging());
    // The change while pressed and the end of the drag.
    EXPECT_EQ(dialog_.sliderNotices, (std::vector<int>{7, 7})) << "x " << c.x;
    delete slider;
  }
}

TEST_F(ValueControlsTest, SliderDragNoticesOnlyChangesThenTheEnd) {
  Slider* slider = MakeSlider(133);
  ValueTestMouse(slider, QEvent::MouseButtonPress, QPoint(16, 10), Qt::LeftButton);
  // Same value at press (0): no notice. Two moves, one without a change.
  ValueTestMouse(slider, QEvent::MouseMove, QPoint(40, 10), Qt::LeftButton);
  ValueTestMouse(slider, QEvent::MouseMove, QPoint(40, 10), Qt::LeftButton);
  ValueTestMouse(slider, QEvent::MouseButtonRelease, QPoint(40, 10), Qt::LeftButton);
  ValueTestDeliverPosted();
  EXPECT_EQ(slider->Value(), 24);
  EXPECT_EQ(dialog_.sliderNotices.size(), 2u);
  // A move after the drag changes nothing.
  ValueTestMouse(slider, QEvent::MouseMove, QPoint(100, 10), Qt::NoButton);
  EXPECT_EQ(slider->Value(), 24);
}

TEST_F(ValueControlsTest, SliderSetValueAndExchangeClampWithoutNotice) {
  Slider* slider = MakeSlider(133, 10, 20);
  struct Case {
    int given, kept;
  };
  for (const Case& c : {Case{15, 15}, Case{25, 20}, Case{-3, 10}}) {
    slider->SetValue(c.given);
    EXPECT_EQ(slider->Value(), c.kept);
    int field = c.given;
    slider->DDX(false, &field);
    EXPECT_EQ(slider->Value(), c.kept);
    field = -999;
    slider->DDX(true, &field);
    EXPECT_EQ(field, c.kept);
  }
  ValueTestDeliverPosted();
  EXPECT_TRUE(dialog_.sliderNotices.empty());
}

TEST_F(ValueControlsTest, ThumbCentreFollowsTheValue) {
  struct Case {
    int width, value, minimum, maximum, centre;
  };
  const Case cases[] = {
      {133, 0, 0, 100, 16},   {133, 50, 0, 100, 66},  {133, 100, 0, 100, 116},
      {133, 150, 0, 100, 116}, {133, -5, 0, 100, 16},
      // 100 x 0.33333334f truncates to 33.
      {133, 1, 0, 3, 49},
      // The fraction in single precision: 300 x 0.33333334f is exactly 100.
      {333, 1, 0, 3, 116},
      {50, 5, 0, 7, 28},
      // An empty range: the start of the track.
      {133, 5, 5, 5, 16},
      // A very wide range does not overflow.
      {133, 0, -2147483647 - 1, 2147483647, 66},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Slider::ThumbCentreX(c.width, c.value, c.minimum, c.maximum), c.centre)
        << c.width << " " << c.value << " " << c.minimum << ".." << c.maximum;
}

TEST_F(ValueControlsTest, ThumbIsDrawnAtItsCentreOnlyWhenEnabled) {
  dialog_.show();
  Slider* slider = MakeSlider(133);
  struct Case {
    int value, centre;
  };
  for (const Case& c : {Case{0, 16}, Case{50, 66}, Case{100, 116}}) {
    slider->SetValue(c.value);
    const QImage shown = slider->grab().toImage();
    // The thumb's left edge is the centre less half its width; magenta
    // corners let the back show through.
    EXPECT_EQ(shown.pixel(c.centre - 8 + 1, 10) & 0xFFFFFFu, kThumbColour & 0xFFFFFFu)
        << c.value;
    EXPECT_EQ(shown.pixel(c.centre + 7, 10) & 0xFFFFFFu, kThumbColour & 0xFFFFFFu);
    EXPECT_NE(shown.pixel(c.centre - 9, 10) & 0xFFFFFFu, kThumbColour & 0xFFFFFFu);
    EXPECT_NE(shown.pixel(c.centre + 8, 10) & 0xFFFFFFu, kThumbColour & 0xFFFFFFu);
    EXPECT_NE(shown.pixel(c.centre - 8, 2) & 0xFFFFFFu, kValueTestMagenta & 0xFFFFFFu);
  }
  slider->setEnabled(false);
  const QImage shown = slider->grab().toImage();
  EXPECT_NE(shown.pixel(117, 10) & 0xFFFFFFu, kThumbColour & 0xFFFFFFu);
}

// ---- Spin buttons ----------------------------------------------------------------------

TEST_F(ValueControlsTest, SpinClickStepsOnceOnRelease) {
  struct Case {
    bool right;
    int start, step, end;
  };
  const Case cases[] = {
      {true, 40, 1, 41}, {false, 40, 1, 39}, {true, 40, 5, 45},
      // At the ends the value stays, and the notice still goes out.
      {true, 100, 1, 100}, {false, 0, 1, 0}, {true, 98, 5, 100},
  };
  for (const Case& c : cases) {
    Slider* slider = MakeSlider(133);
    slider->SetStep(c.step);
    slider->SetValue(c.start);
    SpinButton* spin = c.right ? slider->RightSpin() : slider->LeftSpin();
    EXPECT_EQ(spin->Id(), c.right ? Slider::kRightSpinId : Slider::kLeftSpinId);
    dialog_.sliderNotices.clear();
    ValueTestMouse(spin, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    ValueTestDeliverPosted();
    EXPECT_EQ(slider->Value(), c.start) << "nothing before the release";
    EXPECT_TRUE(dialog_.sliderNotices.empty());
    EXPECT_TRUE(spin->IsPressed());
    ValueTestMouse(spin, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton);
    ValueTestDeliverPosted();
    EXPECT_EQ(slider->Value(), c.end) << c.start << (c.right ? " up " : " down ") << c.step;
    EXPECT_EQ(dialog_.sliderNotices, std::vector<int>{7});
    EXPECT_FALSE(spin->IsPressed());
    EXPECT_FALSE(spin->IsRepeatTimerRunning());
    delete slider;
  }
}

TEST_F(ValueControlsTest, SpinHeldRepeatsAfterTheFirstHoldThenOnEveryBeat) {
  Slider* slider = MakeSlider(133);
  slider->SetValue(10);
  SpinButton* spin = slider->RightSpin();
  uint32_t now = 5000;
  spin->SetClock([&now] { return now; });
  ValueTestMouse(spin, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
  EXPECT_TRUE(spin->IsRepeatTimerRunning());
  // (time of a timer beat, value after it)
  struct Beat {
    uint32_t at;
    int value;
  };
  const Beat beats[] = {
      {5030, 10}, {5200, 10},  // not more than 200 ms yet
      {5201, 11},              // the first repeat; the next is due after 30 ms more
      {5231, 11}, {5232, 12}, {5262, 12}, {5263, 13},
      {5400, 14},  // a late beat steps once only
      {5401, 14},
  };
  for (const Beat& b : beats) {
    now = b.at;
    spin->OnRepeatTimer();
    EXPECT_EQ(slider->Value(), b.value) << "at " << b.at;
  }
  ValueTestMouse(spin, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton);
  EXPECT_EQ(slider->Value(), 15) << "one more step on release";
  // The timer has stopped; a stray beat does nothing.
  now = 9000;
  spin->OnRepeatTimer();
  EXPECT_EQ(slider->Value(), 15);
}

TEST_F(ValueControlsTest, SpinRepeatsUnderTheRealTimer) {
  Slider* slider = MakeSlider(133);
  slider->SetValue(0);
  SpinButton* spin = slider->RightSpin();
  uint32_t now = 1000;
  spin->SetClock([&now] { return now; });
  ValueTestMouse(spin, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
  now = 1300;
  // The 30 ms timer fires at least once in this wait and steps once.
  ValueTestRunFor(80);
  EXPECT_EQ(slider->Value(), 1);
  ValueTestMouse(spin, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton);
  EXPECT_EQ(slider->Value(), 2);
}

TEST_F(ValueControlsTest, SpinButtonsShowWhileThePointerIsOverAnEnabledSlider) {
  dialog_.show();
  Slider* slider = MakeSlider(133);
  const QPoint inside = slider->mapToGlobal(QPoint(60, 10));
  const QPoint outside = slider->mapToGlobal(QPoint(60, 60));
  QCursor::setPos(inside);
  if (QCursor::pos() != inside) GTEST_SKIP() << "the platform does not move the pointer";
  slider->OnHoverTimer();
  EXPECT_TRUE(slider->SpinsShown());
  EXPECT_TRUE(slider->LeftSpin()->isVisible());
  EXPECT_TRUE(slider->RightSpin()->isVisible());
  EXPECT_EQ(slider->LeftSpin()->geometry(), QRect(0, 0, 11, 20));
  EXPECT_EQ(slider->RightSpin()->geometry(), QRect(122, 0, 11, 20));
  QCursor::setPos(outside);
  slider->OnHoverTimer();
  EXPECT_FALSE(slider->SpinsShown());
  EXPECT_FALSE(slider->RightSpin()->isVisible());
  // Disabled: the pointer is recorded over it, the buttons stay hidden.
  slider->setEnabled(false);
  QCursor::setPos(inside);
  slider->OnHoverTimer();
  EXPECT_TRUE(slider->SpinsShown());
  EXPECT_FALSE(slider->RightSpin()->isVisible());
}

// ---- Toggle ---------------------------------------------------------------------------------

// The columns of the picture where the icon's colour shows.
std::pair<int, int> ValueTestIconColumns(const QImage& shown, int row) {
  int first = -1, last = -1;
  for (int x = 0; x < shown.width(); ++x) {
    if ((shown.pixel(x, row) & 0xFFFFFFu) != (kIconColour & 0xFFFFFFu)) continue;
    if (first < 0) first = x;
    last = x;
  }
  return {first, last};
}

TEST_F(ValueControlsTest, ToggleIconCentredWithoutCaptionLeftWithOne) {
  dialog_.show();
  struct Case {
    QString caption;
    int firstColumn;
  };
  for (const Case& c : {Case{QString(), 30}, Case{QStringLiteral("Mode"), 0}}) {
    Toggle toggle(skin_.get(), false, &dialog_);
    toggle.setGeometry(10, 10, 80, 30);
    toggle.SetIconIndex(1);
    toggle.SetCaption(c.caption);
    toggle.show();
    const QImage shown = toggle.grab().toImage();
    EXPECT_EQ(ValueTestIconColumns(shown, 15),
              std::make_pair(c.firstColumn, c.firstColumn + 19))
        << c.caption.toStdString();
    // Vertically centred: rows 5 ... 24.
    EXPECT_EQ(shown.pixel(c.firstColumn + 5, 5) & 0xFFFFFFu, kIconColour & 0xFFFFFFu);
    EXPECT_NE(shown.pixel(c.firstColumn + 5, 4) & 0xFFFFFFu, kIconColour & 0xFFFFFFu);
    EXPECT_NE(shown.pixel(c.firstColumn + 5, 25) & 0xFFFFFFu, kIconColour & 0xFFFFFFu);
  }
}

TEST_F(ValueControlsTest, ToggleCaptionBesideTheIconIsDrawn) {
  dialog_.show();
  Toggle plain(skin_.get(), false, &dialog_);
  Toggle captioned(skin_.get(), false, &dialog_);
  for (Toggle* t : {&plain, &captioned}) {
    t->setGeometry(10, 10, 80, 30);
    t->SetIconIndex(1);
    t->show();
  }
  // A blank caption puts the icon at the left as any caption does.
  plain.SetCaption(QStringLiteral(" "));
  captioned.SetCaption(QStringLiteral("WWWW"));
  const QImage a = plain.grab().toImage();
  const QImage b = captioned.grab().toImage();
  bool differsRight = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      EXPECT_GE(x, Toggle::kIconCaptionLeft) << "text left of the caption's place";
      differsRight = true;
    }
  EXPECT_TRUE(differsRight);
}

// A window that paints itself one colour.
class ValueTestPaintedDialog : public ValueTestDialog {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x30, 0x90, 0x60));
  }
};

TEST_F(ValueControlsTest, ToggleCopiesWhatLiesUnderItWhenAsked) {
  // No face picture in the skin folder: the face painter leaves the back
  // as it was, so the back itself shows.
  ValueTestPaintedDialog dialog;
  dialog.resize(200, 100);
  dialog.show();
  struct Case {
    bool copyBackground;
    bool showsWindow;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    Toggle toggle(skin_.get(), c.copyBackground, &dialog);
    toggle.setGeometry(20, 20, 60, 24);
    toggle.show();
    const QImage shown = toggle.grab().toImage();
    EXPECT_EQ((shown.pixel(30, 12) & 0xFFFFFFu) == 0x309060u, c.showsWindow)
        << "copy " << c.copyBackground;
  }
}

TEST_F(ValueControlsTest, ToggleClickInvertsAndTellsTheWindow) {
  Toggle toggle(skin_.get(), false, &dialog_);
  toggle.SetId(31);
  toggle.setGeometry(10, 10, 60, 24);
  dialog_.show();
  struct Case {
    bool checked;
  };
  for (const Case& c : {Case{true}, Case{false}, Case{true}}) {
    ValueTestClick(&toggle, QPoint(5, 5));
    EXPECT_EQ(toggle.IsChecked(), c.checked);
  }
  // A right click does nothing; SetChecked tells nobody.
  ValueTestMouse(&toggle, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton);
  toggle.SetChecked(false);
  ValueTestDeliverPosted();
  EXPECT_EQ(dialog_.commands, (std::vector<int>{31, 31, 31}));
  EXPECT_FALSE(toggle.IsChecked());
}

TEST_F(ValueControlsTest, ToggleHoverHoldsTheMouseUntilThePointerLeaves) {
  Toggle toggle(skin_.get(), false, &dialog_);
  toggle.setGeometry(10, 10, 60, 24);
  dialog_.show();
  ValueTestMouse(&toggle, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
  EXPECT_TRUE(toggle.IsHover());
  EXPECT_EQ(QWidget::mouseGrabber(), &toggle);
  ValueTestMouse(&toggle, QEvent::MouseMove, QPoint(20, 6), Qt::NoButton);
  EXPECT_TRUE(toggle.IsHover());
  ValueTestMouse(&toggle, QEvent::MouseMove, QPoint(70, 6), Qt::NoButton);
  EXPECT_FALSE(toggle.IsHover());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  // Another window taking the mouse ends the hover at the next move.
  ValueTestMouse(&toggle, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
  QWidget other(&dialog_);
  other.show();
  other.grabMouse();
  ValueTestMouse(&toggle, QEvent::MouseMove, QPoint(70, 5), Qt::NoButton);
  EXPECT_FALSE(toggle.IsHover());
  EXPECT_EQ(QWidget::mouseGrabber(), &other);
  other.releaseMouse();
}

// ---- Eyedropper --------------------------------------------------------------------------------

uint32_t ValueTestPictureColour(int x, int y) {
  return 0x00103050u + (static_cast<uint32_t>(x) << 16) + (static_cast<uint32_t>(y) << 8);
}

class ValueControlsPickTest : public dantreltest::ToolBench {
 protected:
  void SetUp() override {
    ToolBench::SetUp();
    auto picture = dantreltest::UniformPicture(kPictureSide, kPictureSide, 0);
    for (int y = 0; y < kPictureSide; ++y)
      for (int x = 0; x < kPictureSide; ++x) picture->SetPixel(x, y, ValueTestPictureColour(x, y));
    scene_->SetPicture(std::move(picture));
    canvas_ = std::make_unique<dantrel::CanvasWidget>(view_);
    canvas_->setFixedSize(kClientSide, kClientSide);
    canvas_->move(400, 300);
    canvas_->show();
    dialog_.setGeometry(0, 0, 200, 100);
    pick_ = new PickColor(nullptr, &dialog_);
    pick_->SetId(44);
    pick_->setGeometry(10, 10, 40, 24);
    dialog_.show();
    PickColor::SetScreenSampler([this](const QPoint& p) -> std::optional<uint32_t> {
      sampled_.push_back(p);
      return 0x00ABCDEFu;
    });
  }
  void TearDown() override {
    PickColor::SetScreenSampler({});
    delete pick_;
    canvas_.reset();
    ToolBench::TearDown();
  }

  // The global point of a picture pixel on the canvas (zoom 1: client =
  // picture + (4, 4)).
  QPoint OnPicture(int x, int y) const {
    return canvas_->viewport()->mapToGlobal(view_->ImageToView(QPoint(x, y)));
  }
  void StartPick() {
    ValueTestClick(pick_, QPoint(5, 5));
    ASSERT_TRUE(pick_->IsChecked());
    ASSERT_TRUE(pick_->IsPicking());
  }
  // A press while picking: the mouse is held, so the press reaches the
  // eyedropper wherever the pointer is.
  void PressAt(const QPoint& global, Qt::MouseButton button = Qt::LeftButton) {
    ValueTestMouse(pick_, QEvent::MouseButtonPress, pick_->mapFromGlobal(global), button,
                   &global);
    ValueTestMouse(pick_, QEvent::MouseButtonRelease, pick_->mapFromGlobal(global), button,
                   &global);
    ValueTestDeliverPosted();
  }

  std::unique_ptr<dantrel::CanvasWidget> canvas_;
  ValueTestDialog dialog_;
  PickColor* pick_ = nullptr;
  std::vector<QPoint> sampled_;
};

TEST_F(ValueControlsPickTest, WhereTheClickLandsDecidesTheColour) {
  if (QApplication::widgetAt(OnPicture(10, 10)) == nullptr)
    GTEST_SKIP() << "the platform cannot find windows under a point";
  auto source = dantreltest::UniformPicture(kPictureSide, kPictureSide, 0x00665544u);
  struct Case {
    const char* name;
    QPoint global;
    bool useSource;
    uint32_t colour;
    bool sampled;
  };
  const Case cases[] = {
      // Inside the picture: its pixel as an interface colour (0x00BBGGRR).
      // Pixel 0x001A4450 at (10, 20).
      {"picture", OnPicture(10, 20), false, 0x0050441Au, false},
      {"source picture", OnPicture(10, 20), true, 0x00445566u, false},
      // On the canvas beside the picture: the screen.
      {"canvas margin", canvas_->viewport()->mapToGlobal(QPoint(1, 1)), false, 0x00ABCDEFu,
       true},
      // Anywhere else: the screen.
      {"elsewhere", dialog_.mapToGlobal(QPoint(150, 80)), false, 0x00ABCDEFu, true},
  };
  for (const Case& c : cases) {
    pick_->SetChecked(false);
    pick_->SetColor(0);
    pick_->SetSourcePicture(c.useSource ? source.get() : nullptr);
    dialog_.commands.clear();
    sampled_.clear();
    StartPick();
    PressAt(c.global);
    EXPECT_FALSE(pick_->IsPicking()) << c.name;
    EXPECT_EQ(pick_->Color(), c.colour) << c.name;
    EXPECT_EQ(sampled_.empty(), !c.sampled) << c.name;
    if (c.sampled) {
      ASSERT_EQ(sampled_.size(), 1u);
      EXPECT_EQ(sampled_[0], c.global) << c.name;
    }
    EXPECT_EQ(dialog_.commands, std::vector<int>{44}) << c.name;
  }
}

TEST_F(ValueControlsPickTest, MainWindowStandsForItsCanvasButOnlyOverTheCanvas) {
  // The canvas in a main window below a 30-pixel bar, the picture zoomed
  // so that it runs past the canvas's edges.
  QWidget main;
  main.setGeometry(400, 300, kClientSide + 20, kClientSide + 40);
  canvas_->setParent(&main);
  canvas_->move(0, 30);
  main.show();
  canvas_->show();
  view_->SetZoom(3.0f);
  const QPoint overCanvas = canvas_->viewport()->mapToGlobal(QPoint(36, 36));
  const QPoint overBar = canvas_->viewport()->mapToGlobal(QPoint(36, -10));
  if (QApplication::widgetAt(overBar) != &main)
    GTEST_SKIP() << "the platform cannot find windows under a point";
  const QPoint atCanvas = view_->ViewToImage(QPoint(36, 36));
  ASSERT_TRUE(QRect(0, 0, kPictureSide, kPictureSide).contains(atCanvas));
  // The bar's point maps into the picture too, to a pixel not on show.
  const QPoint atBar = view_->ViewToImage(QPoint(36, -10));
  ASSERT_TRUE(QRect(0, 0, kPictureSide, kPictureSide).contains(atBar));
  const uint32_t p = ValueTestPictureColour(atCanvas.x(), atCanvas.y());
  const uint32_t shown = (p >> 16 & 0xFFu) | (p & 0xFF00u) | (p & 0xFFu) << 16;
  struct Case {
    QPoint global;
    uint32_t colour;
  };
  for (const Case& c : {Case{overCanvas, shown}, Case{overBar, 0x00ABCDEFu}}) {
    pick_->SetChecked(false);
    StartPick();
    PressAt(c.global);
    EXPECT_EQ(pick_->Color(), c.colour) << c.global.x() << "," << c.global.y();
  }
  canvas_->setParent(nullptr);
}

TEST_F(ValueControlsPickTest, RightClickOrAClickOnItselfTakesNothing) {
  if (QApplication::widgetAt(pick_->mapToGlobal(QPoint(5, 5))) != pick_)
    GTEST_SKIP() << "the platform cannot find windows under a point";
  pick_->SetColor(0x00123456u);
  StartPick();
  PressAt(OnPicture(10, 20), Qt::RightButton);
  EXPECT_FALSE(pick_->IsPicking());
  pick_->SetChecked(false);
  StartPick();
  PressAt(pick_->mapToGlobal(QPoint(5, 5)));
  EXPECT_FALSE(pick_->IsPicking());
  EXPECT_EQ(pick_->Color(), 0x00123456u);
  EXPECT_TRUE(sampled_.empty());
  EXPECT_TRUE(dialog_.commands.empty());
}

TEST_F(ValueControlsPickTest, PickingEndsWhenAnotherWindowTakesTheMouse) {
  StartPick();
  EXPECT_EQ(QWidget::mouseGrabber(), pick_);
  QWidget other(&dialog_);
  other.show();
  other.grabMouse();
  ValueTestMouse(pick_, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
  EXPECT_FALSE(pick_->IsPicking());
  other.releaseMouse();
  // Without any capture the pick is over too.
  pick_->SetChecked(false);
  StartPick();
  pick_->releaseMouse();
  EXPECT_FALSE(pick_->IsPicking());
}

}  // namespace
