// The static text, the radio button, the toggle and the eyedropper:
// backgrounds, frames and shortened texts of the static; exclusive radio
// groups and their data exchange; the toggle's clicks, posted commands,
// faces, captions and hover; picking a screen colour.
#include "ui/statics.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "support/fakeapp.h"
#include "ui/bitmap.h"
#include "ui/skinpainter.h"
#include "ui/uimetrics.h"
#include "util/strings.h"

namespace {

// Sends one mouse event straight to the widget, which has handled it when the call returns. The
// global point follows from the widget's place unless the caller gives one. For a plain move the
// caller passes NoButton, which also leaves the held buttons empty.
void Mouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
           std::optional<QPoint> global = std::nullopt) {
  // By Qt's convention a release still names its button but no longer counts it among those held.
  const Qt::MouseButtons buttons =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(pos), QPointF(global ? *global : widget->mapToGlobal(pos)),
                    button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

void Click(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  Mouse(widget, QEvent::MouseButtonPress, pos, button);
  Mouse(widget, QEvent::MouseButtonRelease, pos, button);
}

// Handling a queued event can queue another, such as a repaint after a change; the extra rounds
// give those a turn too.
void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Counts the paint events of one widget through an event filter. The filter returns false, so each
// event still reaches the widget and it paints as usual.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// The darkest red value of the picture: text drawn in a colour blends from
// it to the background, so the darkest pixel is the colour itself.
int DarkestRed(const QImage& picture) {
  // White is the starting point, so a picture without pixels gives 255.
  int darkest = 255;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) darkest = std::min(darkest, qRed(picture.pixel(x, y)));
  return darkest;
}

// ---- Static.

class StaticTest : public testing::Test {
 protected:
  Static* Make(bool transparent, bool framed, const QString& text, QRect rect = {0, 0, 120, 20}) {
    auto* label = new Static(transparent, framed, false);
    EXPECT_TRUE(label->Create(&parent_, rect, 7, text));
    return label;
  }

  FakeApp app_;
  QWidget parent_;
};

// A valid background colour is painted only behind a text and only when the static is opaque. With
// no text, or with an invalid colour, the skin background shows instead; a transparent static
// ignores the colour and lets the window colour through.
TEST_F(StaticTest, TheBackgroundColourNeedsAText) {
  struct Case {
    bool transparent;
    QColor background;
    QString text;
    QRgb corner;  // the top right pixel, away from the text
  };
  const QRgb window = 0xFF10A010u;
  const std::vector<Case> cases = {
      {false, QColor(255, 0, 0), QStringLiteral("abc"), 0xFFFF0000u},
      {false, QColor(255, 0, 0), QString(), kSkinBackground},
      {false, QColor(), QStringLiteral("abc"), kSkinBackground},
      {true, QColor(255, 0, 0), QStringLiteral("abc"), window},
  };
  for (const Case& c : cases) {
    Static* label = Make(c.transparent, false, c.text);
    // Gives the window a green found nowhere else in the cases, so the transparent static can be
    // told from one that painted its own background.
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(window));
    label->setPalette(palette);
    label->SetBkColor(c.background);
    const QImage picture = label->grab().toImage();
    EXPECT_EQ(picture.pixel(118, 1), c.corner) << c.transparent << c.text.toStdString();
    delete label;
  }
}

TEST_F(StaticTest, DisabledTextIsGrey) {
  // Text edges are blended with the background, so thin strokes might never reach the full colour.
  // The dense bars and wide letters give some pixel full ink: red 0 when enabled, red 100 when
  // disabled.
  Static* label = Make(false, false, QStringLiteral("|||WWW|||"));
  EXPECT_EQ(DarkestRed(label->grab().toImage()), 0);
  label->setEnabled(false);
  EXPECT_EQ(DarkestRed(label->grab().toImage()), 100);
}

// A frame costs one pixel on each side: 120 by 20 becomes 118 by 18 at (1, 1). The framed flag of
// the constructor also takes one more pixel left and right from the text, giving 116 at x 2, while
// the sunken and border styles leave the text as wide as the client area.
TEST_F(StaticTest, AFrameTakesTheOuterPixelsAndNarrowsTheText) {
  struct Case {
    bool framed;
    uint32_t style;
    QRect client;
    QRect text;
  };
  const std::vector<Case> cases = {
      {false, 0, QRect(0, 0, 120, 20), QRect(0, 0, 120, 20)},
      {true, 0, QRect(1, 1, 118, 18), QRect(2, 1, 116, 18)},
      {false, Static::kStyleSunken, QRect(1, 1, 118, 18), QRect(1, 1, 118, 18)},
      {false, Static::kStyleBorder, QRect(1, 1, 118, 18), QRect(1, 1, 118, 18)},
  };
  for (const Case& c : cases) {
    Static* label = Make(false, c.framed, QString());
    // Style 0 is not set at all, so the framed case is tested with just what its constructor made.
    if (c.style) label->SetStyle(c.style);
    EXPECT_EQ(label->ClientRect(), c.client) << c.framed << c.style;
    EXPECT_EQ(label->TextRect(), c.text) << c.framed << c.style;
    const QImage picture = label->grab().toImage();
    const bool frame = c.client != label->rect();
    // The edge colours differ between the top row and the bottom row. Comparing each result with
    // the flag also makes the unframed case prove that no edge was drawn. The text is empty, so no
    // letter can cover the sampled pixels.
    EXPECT_EQ(picture.pixel(50, 0) == 0xFF493424u, frame) << c.framed << c.style;
    EXPECT_EQ(picture.pixel(50, 19) == 0xFFFFE4BBu, frame) << c.framed << c.style;
    EXPECT_EQ(picture.pixel(50, 10), kSkinBackground);
    delete label;
  }
}

TEST_F(StaticTest, SingleLineTextsAreShortenedByTheirStyle) {
  const QFontMetrics metrics(GetUiMetrics().font);
  const QString path = QStringLiteral("C:\\Program Files\\Hortane\\designs\\backyard.des");
  const QString sentence = QStringLiteral("A long sentence that does not fit the control");
  // Room for the last part of the path with its dots, plus 30 pixels in which some of the
  // beginning can stay. The sentence and the whole path must both be wider than this for the cases
  // to hold.
  const int narrow = metrics.horizontalAdvance(QStringLiteral("...\\backyard.des")) + 30;
  struct Case {
    uint32_t style;
    QString text;
    int width;
    QString kind;  // "whole", "end" or "path"
  };
  const std::vector<Case> cases = {
      {0, sentence, narrow, QStringLiteral("whole")},
      {Static::kStyleEndEllipsis, sentence, narrow, QStringLiteral("end")},
      {Static::kStyleWordEllipsis, sentence, narrow, QStringLiteral("end")},
      {Static::kStyleWordEllipsis, path, narrow, QStringLiteral("end")},
      {Static::kStylePathEllipsis, path, narrow, QStringLiteral("path")},
      {Static::kStylePathEllipsis, sentence, narrow, QStringLiteral("end")},
      {Static::kStyleEndEllipsis, QStringLiteral("fits"), narrow, QStringLiteral("whole")},
      {Static::kStylePathEllipsis, QStringLiteral("a\\fits"), narrow, QStringLiteral("whole")},
  };
  for (const Case& c : cases) {
    // The static is never created as a control: DisplayText needs only the text, the style, and
    // the metrics and width passed in.
    Static label;
    label.SetText(c.text);
    label.SetStyle(c.style);
    const QString shown = label.DisplayText(metrics, c.width);
    const std::string what = c.text.toStdString() + " style " + std::to_string(c.style);
    // A whole text is not held to the width: with style 0 the sentence comes back uncut although
    // it does not fit. The skipped checks below would fail for it.
    if (c.kind == QStringLiteral("whole")) {
      EXPECT_EQ(shown, c.text) << what;
      continue;
    }
    EXPECT_LE(metrics.horizontalAdvance(shown), c.width) << what;
    EXPECT_LT(shown.size(), c.text.size()) << what;
    if (c.kind == QStringLiteral("end")) {
      EXPECT_TRUE(shown.endsWith(QStringLiteral("..."))) << what;
      // Without its three dots the result must be the plain beginning of the text. This also
      // covers a sentence with the path style, which has no backslash to keep and so loses its
      // end.
      EXPECT_TRUE(c.text.startsWith(shown.chopped(3))) << what;
    } else {
      // The path style cuts in the middle: the last part survives whole after the dots, and the
      // beginning of the path stays before them.
      EXPECT_TRUE(shown.endsWith(QStringLiteral("...\\backyard.des"))) << shown.toStdString();
      EXPECT_TRUE(shown.startsWith(QStringLiteral("C:"))) << shown.toStdString();
    }
  }
}

TEST(PathEllipsis, ALastPartTooLongLosesItsEnd) {
  const QFontMetrics metrics(GetUiMetrics().font);
  const QString path = QStringLiteral("C:\\designs\\a very long design name.des");
  // Too narrow even for the dots and the whole last part. The folders go completely, and then the
  // last part is cut as well, so the result has dots at both ends.
  const int width = metrics.horizontalAdvance(QStringLiteral("...\\a very"));
  const QString shown = PathEllipsis(path, metrics, width);
  EXPECT_LE(metrics.horizontalAdvance(shown), width);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("...\\a"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("..."))) << shown.toStdString();
  // The dots are the least that is ever returned, so at a width of 1 the result is wider than the
  // space asked for.
  EXPECT_EQ(EndEllipsis(path, metrics, 1), QStringLiteral("..."));
}

TEST(StaticText, AtMost298CharactersAreShown) {
  Static label;
  label.SetText(QString(400, QLatin1Char('x')));
  const QFontMetrics metrics(GetUiMetrics().font);
  // The width allows 250 pixels for each of the 400 characters, so only the length limit can have
  // shortened the text.
  EXPECT_EQ(label.DisplayText(metrics, 100000).size(), Static::kMaxTextLength);
}

// ---- RadioButton.

class RadioTest : public testing::Test {
 protected:
  // Two groups: 0-2 (the first starts it) and 3-4.
  RadioTest() {
    // The ids run from 100 to 104 in the order of radios_, so a reported id minus 100 is the index
    // of the button.
    for (int i = 0; i < 5; ++i) {
      auto* radio = new RadioButton;
      EXPECT_TRUE(radio->Create(&parent_, QRect(0, i * 20, 100, 18), 100 + i,
                                QStringLiteral("Choice %1").arg(i), i == 0 || i == 3));
      radio->SetCommandSink([this](int id) { sent_.push_back(id); });
      radios_.push_back(radio);
    }
    parent_.show();
  }

  std::vector<bool> Checks() const {
    std::vector<bool> checks;
    for (RadioButton* radio : radios_) checks.push_back(radio->IsChecked());
    return checks;
  }

  FakeApp app_;
  QWidget parent_;
  std::vector<RadioButton*> radios_;
  std::vector<int> sent_;
};

TEST_F(RadioTest, AClickChecksTheButtonAndClearsOnlyItsGroup) {
  struct Step {
    int clicked;
    bool byKey;
    std::vector<bool> checks;
  };
  // The steps build on each other. Button 1 stays checked when 4 is clicked in the other group,
  // then goes out when the space key checks 0; clicking 3 at the end clears 4 and leaves 0 alone.
  const std::vector<Step> steps = {
      {1, false, {false, true, false, false, false}},
      {4, false, {false, true, false, false, true}},
      {0, true, {true, false, false, false, true}},
      {0, false, {true, false, false, false, true}},  // clicking a checked one keeps it
      {3, false, {true, false, false, true, false}},
  };
  for (const Step& step : steps) {
    sent_.clear();
    RadioButton* radio = radios_[step.clicked];
    if (step.byKey) {
      radio->setFocus();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
      QCoreApplication::sendEvent(radio, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
      QCoreApplication::sendEvent(radio, &release);
    } else {
      Click(radio, QPoint(40, 9));
    }
    EXPECT_EQ(Checks(), step.checks) << step.clicked;
    // One report comes for every click, even for the click on a button that was already checked.
    EXPECT_EQ(sent_, std::vector<int>{100 + step.clicked});
    EXPECT_EQ(parent_.focusWidget(), radio);
  }
}

TEST_F(RadioTest, ADisabledButtonNeitherChecksNorReports) {
  radios_[1]->setEnabled(false);
  Click(radios_[1], QPoint(40, 9));
  EXPECT_FALSE(radios_[1]->IsChecked());
  EXPECT_TRUE(sent_.empty());
}

// SetChecked acts on one button alone, so a group can end up with two checked. A caller that wants
// the others cleared has to use DDX, which sets the whole group and also reports nothing.
TEST_F(RadioTest, SetCheckedLeavesTheRestOfTheGroup) {
  radios_[0]->SetChecked(true);
  radios_[1]->SetChecked(true);
  EXPECT_EQ(Checks(), (std::vector<bool>{true, true, false, false, false}));
  EXPECT_TRUE(sent_.empty());
}

// With false DDX loads the index into the buttons, with true it saves the checked button's index.
// The index counts from the group's first button: 1 for the group of radios_[3] means radios_[4].
// The cases run on the same buttons, so the other group's state carries over from one to the next.
TEST_F(RadioTest, DataExchangeByIndexWithinTheGroup) {
  struct Case {
    RadioButton* first;
    int load;
    std::vector<bool> checks;
    int saved;
  };
  const std::vector<Case> cases = {
      {radios_[0], 2, {false, false, true, false, false}, 2},
      {radios_[3], 1, {false, false, true, false, true}, 1},
      {radios_[0], 0, {true, false, false, false, true}, 0},
      {radios_[0], 7, {false, false, false, false, true}, -1},  // no button 7: none checked
      {radios_[0], -1, {false, false, false, false, true}, -1},
  };
  for (const Case& c : cases) {
    // DDX takes the index by reference, and the case is const, so it gets a copy.
    int index = c.load;
    RadioButton::DDX(false, c.first, index);
    EXPECT_EQ(Checks(), c.checks) << c.load;
    // A value that no save produces, so a DDX that left the variable alone would be noticed.
    int saved = -9;
    RadioButton::DDX(true, c.first, saved);
    EXPECT_EQ(saved, c.saved) << c.load;
  }
  // Without a first button a save still writes -1 over the old value.
  int saved = 3;
  RadioButton::DDX(true, nullptr, saved);
  EXPECT_EQ(saved, -1);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(RadioTest, GroupsRunFromAStarterToTheNext) {
  // Asked of its last button, the first group is the same: the search goes back to the starter 0
  // and forward until the next starter, 3.
  EXPECT_EQ(radios_[2]->Group(), (std::vector<RadioButton*>{radios_[0], radios_[1], radios_[2]}));
  EXPECT_EQ(radios_[3]->Group(), (std::vector<RadioButton*>{radios_[3], radios_[4]}));
  // A button without a parent has no siblings to look through and forms a group by itself.
  RadioButton alone;
  EXPECT_EQ(alone.Group(), std::vector<RadioButton*>{&alone});
}

// ---- Toggle.

class ToggleTest : public testing::Test {
 protected:
  // Shows the parent as the active window (or makes no window active):
  // hover needs the program to be the active application.
  void Activate(bool active = true) {
    parent_.show();
    QApplication::setActiveWindow(active ? &parent_ : nullptr);
    // Lets the change of the active window take effect before a test sends an enter event.
    QCoreApplication::processEvents();
  }

  Toggle* Make(bool checkedLook = false, bool small = false, int id = 0x1F00A) {
    auto* toggle = new Toggle(checkedLook, small);
    EXPECT_TRUE(toggle->Create(&parent_, QRect(10, 10, 80, 21), id, QStringLiteral("Grid"), true));
    toggle->SetCommandSink([this](int id) { sent_.push_back(id); });
    return toggle;
  }

  FakeApp app_;
  QWidget parent_;
  std::vector<int> sent_;
};

TEST_F(ToggleTest, EachClickFlipsItAndPostsOneCommand) {
  Toggle* toggle = Make();
  Click(toggle, QPoint(5, 5));
  EXPECT_TRUE(toggle->IsChecked());
  EXPECT_TRUE(sent_.empty());  // posted, not sent
  Settle();
  // The toggle was made with id 0x1F00A; only the low 16 bits arrive, which leaves 0xF00A.
  EXPECT_EQ(sent_, std::vector<int>{0xF00A});
  // The second press comes as a double click.
  Mouse(toggle, QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton);
  Settle();
  // No release followed the double click, so the flip belongs to the press.
  EXPECT_FALSE(toggle->IsChecked());
  EXPECT_EQ(sent_, (std::vector<int>{0xF00A, 0xF00A}));
  EXPECT_EQ(parent_.focusWidget(), toggle);

  Click(toggle, QPoint(5, 5), Qt::RightButton);
  toggle->setEnabled(false);
  Click(toggle, QPoint(5, 5));
  Settle();
  EXPECT_FALSE(toggle->IsChecked());
  // Neither the right click nor the click on the disabled toggle added a command to the two from
  // before.
  EXPECT_EQ(sent_.size(), 2u);
}

// The command is still queued when the toggle is deleted. Qt drops events posted to a destroyed
// object, so the command must not depend on the toggle as its receiver or on its members when it
// runs.
TEST_F(ToggleTest, TheCommandStillReachesTheOwnerWhenTheToggleIsGone) {
  Toggle* toggle = Make(false, false, 12);
  Click(toggle, QPoint(5, 5));
  delete toggle;
  Settle();
  EXPECT_EQ(sent_, std::vector<int>{12});
}

TEST_F(ToggleTest, SetCheckedRepaintsOnAChangeAndNeverReports) {
  Toggle* toggle = Make();
  parent_.show();
  // The first painting after the show is finished before the counter is attached, so it is not
  // counted.
  Settle();
  PaintCounter counter(toggle);
  for (bool on : {false, true, true, false}) {
    // Taken before the call, as it compares with the old state. From unchecked, the sequence gives
    // no change, a change, no change, a change.
    const bool change = on != toggle->IsChecked();
    counter.paints = 0;
    toggle->SetChecked(on);
    Settle();
    EXPECT_EQ(toggle->IsChecked(), on);
    EXPECT_EQ(counter.paints > 0, change) << on;
  }
  EXPECT_TRUE(sent_.empty());
}

// Disabled wins over everything else. Next comes the checked state, shown as kChecked or kPressed
// depending on the first constructor argument, and it hides the hover; kHot is left for an enabled
// toggle that is off.
TEST_F(ToggleTest, TheFaceFollowsTheState) {
  using Face = Toggle::Face;
  struct Case {
    bool enabled;
    bool on;
    bool checkedLook;
    bool hover;
    Face face;
  };
  const std::vector<Case> cases = {
      {true, false, false, false, Face::kNormal},  {true, false, false, true, Face::kHot},
      {true, true, false, true, Face::kPressed},   {true, true, true, false, Face::kChecked},
      {false, true, true, true, Face::kDisabled},  {false, false, false, false, Face::kDisabled},
  };
  Activate();
  for (const Case& c : cases) {
    Toggle* toggle = Make(c.checkedLook);
    toggle->SetChecked(c.on);
    if (c.hover) {
      QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(toggle->mapToGlobal(QPoint(5, 5))));
      QCoreApplication::sendEvent(toggle, &enter);
    }
    // Disabled last, so that the check and the hover are already there and the disabled face has
    // to win over them.
    toggle->setEnabled(c.enabled);
    EXPECT_EQ(toggle->CurrentFace(), c.face) << c.enabled << c.on << c.checkedLook << c.hover;
    delete toggle;
  }
}

TEST_F(ToggleTest, HoverNeedsTheActiveProgramAndEndsWhenTheMouseGoes) {
  Toggle* toggle = Make();
  auto enter = [toggle] {
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(toggle->mapToGlobal(QPoint(5, 5))));
    QCoreApplication::sendEvent(toggle, &event);
  };
  struct Case {
    bool active;
    QEvent::Type ending;
  };
  // In the last case no window is active, so the enter must not start a hover at all. The ending
  // events go to the toggle alone; sending WindowDeactivate does not really change the active
  // window, which Activate sets for each case.
  for (const Case& c : std::vector<Case>{{true, QEvent::Leave},
                                         {true, QEvent::UngrabMouse},
                                         {true, QEvent::WindowDeactivate},
                                         {false, QEvent::Leave}}) {
    Activate(c.active);
    enter();
    EXPECT_EQ(toggle->IsHover(), c.active) << c.ending;
    QEvent ending(c.ending);
    QCoreApplication::sendEvent(toggle, &ending);
    EXPECT_FALSE(toggle->IsHover()) << c.ending;
  }
  // A move off the button ends it as well.
  Activate();
  enter();
  Mouse(toggle, QEvent::MouseMove, QPoint(200, 5), Qt::NoButton);
  EXPECT_FALSE(toggle->IsHover());
}

// The icon marker in the text is replaced by one icon character, and the words around it stay. The
// disabled caption has that character too but differs as a whole. A text without a marker comes
// back as it is, with its ampersand.
TEST_F(ToggleTest, TheCaptionCarriesTheIconOfAKnownCommand) {
  Toggle* toggle = Make();
  toggle->SetText(QStringLiteral("Edit Coping<#2>"));
  const QString enabled = toggle->Caption();
  EXPECT_TRUE(enabled.contains(QStringLiteral("Edit Coping")));
  EXPECT_FALSE(enabled.contains(QStringLiteral("<#")));
  EXPECT_TRUE(enabled.contains(QChar(kInlineIconCode)));
  toggle->setEnabled(false);
  const QString disabled = toggle->Caption();
  EXPECT_TRUE(disabled.contains(QChar(kInlineIconCode)));
  EXPECT_NE(disabled, enabled);

  toggle->setEnabled(true);
  toggle->SetText(QStringLiteral("Plain & simple"));
  EXPECT_EQ(toggle->Caption(), QStringLiteral("Plain & simple"));
  // An icon or a picture replaces the caption.
  toggle->SetIcon(4);
  EXPECT_TRUE(toggle->Caption().isEmpty());
  // An icon of -1 means none, and two null pictures mean no picture. The text is kept underneath
  // meanwhile, so the caption returns once both are gone.
  toggle->SetIcon(-1);
  toggle->SetPicture(std::make_unique<Bitmap>(8, 8), std::make_unique<Bitmap>(8, 8));
  EXPECT_TRUE(toggle->Caption().isEmpty());
  toggle->SetPicture(nullptr, nullptr);
  EXPECT_FALSE(toggle->Caption().isEmpty());
}

// Showing a parent also shows its children, except those hidden explicitly, so Create has to hide
// the toggle itself.
TEST_F(ToggleTest, AHiddenToggleIsMadeHidden) {
  auto* toggle = new Toggle;
  ASSERT_TRUE(toggle->Create(&parent_, QRect(0, 0, 40, 21), 3, QString(), false));
  parent_.show();
  EXPECT_FALSE(toggle->isVisible());
  Toggle orphan;
  EXPECT_FALSE(orphan.Create(nullptr, QRect(0, 0, 40, 21), 3, QString(), true));
}

// ---- PickColor.

class PickColorTest : public testing::Test {
 protected:
  PickColorTest() {
    parent_.resize(200, 100);
    picker_ = new PickColor;
    EXPECT_TRUE(picker_->Create(&parent_, QRect(10, 10, 40, 21), 3052, QString(), true));
    picker_->SetCommandSink([this](int id) { sent_.push_back(id); });
    // Stands in for the real screen: it notes each point it is asked about and returns whatever
    // screen_ holds, where an empty value means that the screen could not be read.
    picker_->SetScreenReader([this](const QPoint& global) -> std::optional<QRgb> {
      readAt_.push_back(global);
      return screen_;
    });
    parent_.show();
  }

  // Switches the button on: it picks from now on.
  void StartPicking() {
    Click(picker_, QPoint(5, 5));
    Settle();
    ASSERT_TRUE(picker_->IsChecked());
    ASSERT_TRUE(picker_->IsPicking());
  }

  FakeApp app_;
  QWidget parent_;
  PickColor* picker_ = nullptr;
  std::optional<QRgb> screen_ = 0xFFFF0000u;
  std::vector<QPoint> readAt_;
  std::vector<int> sent_;
};

// A left click outside the button reads the screen at the global point and reports the picked
// colour. A click on the button, a right click or a failed read ends the picking without a report.
// The cases share one picker, so the last three still show 0xFF123456 from the second, where the
// missing alpha was filled in.
TEST_F(PickColorTest, TheNextClickPicksOrCancels) {
  const QPoint outside = picker_->mapToGlobal(QPoint(2000, 2000));
  struct Case {
    const char* what;
    QPoint pos;  // in the button's coordinates
    Qt::MouseButton button;
    std::optional<QRgb> screen;
    uint32_t picked;
    bool reported;
  };
  const std::vector<Case> cases = {
      {"a red pixel", QPoint(2000, 2000), Qt::LeftButton, 0xFFFF0000u, 0xFFFF0000u, true},
      {"a pixel keeps no alpha of its own", QPoint(2000, 2000), Qt::LeftButton, 0x00123456u,
       0xFF123456u, true},
      {"the button itself", QPoint(5, 5), Qt::LeftButton, 0xFF00FF00u, 0xFF123456u, false},
      {"a right click", QPoint(2000, 2000), Qt::RightButton, 0xFF00FF00u, 0xFF123456u, false},
      {"an unreadable screen", QPoint(2000, 2000), Qt::LeftButton, std::nullopt, 0xFF123456u,
       false},
  };
  for (const Case& c : cases) {
    StartPicking();
    EXPECT_TRUE(sent_.empty()) << c.what;  // switching on tells nobody
    screen_ = c.screen;
    readAt_.clear();
    Mouse(picker_, QEvent::MouseButtonPress, c.pos, c.button, picker_->mapToGlobal(c.pos));
    Mouse(picker_, QEvent::MouseButtonRelease, c.pos, c.button, picker_->mapToGlobal(c.pos));
    Settle();
    EXPECT_FALSE(picker_->IsPicking()) << c.what;
    EXPECT_FALSE(picker_->IsChecked()) << c.what;
    // Picking must give the mouse back, or later clicks anywhere would still go to the picker.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << c.what;
    EXPECT_EQ(picker_->GetPickedColor(), c.picked) << c.what;
    EXPECT_EQ(sent_, c.reported ? std::vector<int>{3052} : std::vector<int>{}) << c.what;
    // These are the left clicks off the button, including the one whose read fails: exactly one
    // read, at the pointer's place. In the other cases the screen must not be read at all.
    if (c.button == Qt::LeftButton && c.pos.x() > 100) {
      ASSERT_EQ(readAt_.size(), 1u) << c.what;
      EXPECT_EQ(readAt_[0], outside) << c.what;
    } else {
      EXPECT_TRUE(readAt_.empty()) << c.what;
    }
    // The next round begins by expecting that switching on has sent nothing.
    sent_.clear();
  }
}

TEST_F(PickColorTest, LosingTheMouseEndsPickingButKeepsTheButtonOn) {
  // Losing the mouse ends the picking without a colour but does not flip the button back, so
  // checked and picking are separate states from here on.
  StartPicking();
  QEvent lost(QEvent::UngrabMouse);
  QCoreApplication::sendEvent(picker_, &lost);
  EXPECT_FALSE(picker_->IsPicking());
  EXPECT_TRUE(picker_->IsChecked());
  // The next click is an ordinary toggle click that switches it off.
  Click(picker_, QPoint(5, 5));
  Settle();
  EXPECT_FALSE(picker_->IsChecked());
  EXPECT_FALSE(picker_->IsPicking());
  // Switching off by hand sends no command either; only a picked colour does.
  EXPECT_EQ(sent_, std::vector<int>{});
  EXPECT_TRUE(readAt_.empty());
}

}  // namespace
