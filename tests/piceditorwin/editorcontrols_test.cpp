// The editor's skinned controls driven by mouse events: which presses and
// releases make commands (and whether sent at once or after the event),
// the looks each state paints, radio groups across marked siblings, the
// group box's frame band, the help bar's text and the options button's
// states and tooltip texts. Pictures come from a temporary skin folder.
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "piceditor/toolbench.h"
#include "piceditor/window/commandtarget.h"
#include "piceditor/image/image.h"
#include "piceditor/window/editorcontrols.h"
#include "piceditor/window/editorskin.h"
#include "piceditor/window/richtooltip.h"
#include "platform/stringtable.h"

namespace {

using dantrel::Button;
using dantrel::Checkbox;
using dantrel::ColorWindow;
using dantrel::EditorSkin;
using dantrel::Groupbox;
using dantrel::HelpBar;
using dantrel::OptionsButton;
using dantrel::RadioButton;

// The skin's background is one even grey, so any other colour in a grabbed image must come from
// the control itself.
constexpr int kBackGrey = 200;
// The tile pictures carry this value in their green channel. It scales the background by value /
// 128, so 64 halves it: 200 * 64 >> 7 = 100, and the multiplication by 0x010101 copies that into
// all three bytes as 0x00646464.
constexpr int kTileShade = 64;
// The skin's background darkened by the tiles' shade.
constexpr uint32_t kShadedGrey = (kBackGrey * kTileShade >> 7) * 0x010101u;

// A window that records the commands of its controls.
class ControlsRecorder : public QWidget, public dantrel::CommandTarget {
 public:
  // Both ways of commanding end here. A command that was sent is in the list when the mouse event
  // returns, and one that was posted only after SettleEvents; the tests tell the two apart by when
  // they look.
  void OnControlCommand(int id) override { commands.push_back(id); }
  std::vector<int> commands;
};

// Each button-face band its own colour (5 bands of 21 rows).
QRgb ControlsBandColour(int band) { return qRgb(20 + 50 * band, 100, 150); }
// The colour of each state picture.
const std::map<int, QRgb>& ControlsPictureColours() {
  // Each picture has a colour of its own, so one painted pixel names the picture used. The ids
  // must differ as well, because a map built from a list keeps only the first of two equal keys.
  static const std::map<int, QRgb> colours = {
      {Checkbox::kCheckedPicture, qRgb(10, 200, 10)},
      {Checkbox::kUncheckedPicture, qRgb(200, 10, 10)},
      {Checkbox::kIndeterminatePicture, qRgb(10, 10, 200)},
      {Checkbox::kDisabledPicture, qRgb(90, 90, 10)},
      {RadioButton::kCheckedPicture, qRgb(10, 210, 110)},
      {RadioButton::kUncheckedPicture, qRgb(210, 110, 10)},
      {RadioButton::kIndeterminatePicture, qRgb(110, 10, 210)},
      {RadioButton::kDisabledPicture, qRgb(50, 150, 250)}};
  return colours;
}

uint32_t ControlsColourAt(const QImage& picture, int x, int y) {
  return picture.pixel(x, y) & 0x00FFFFFFu;
}

// grab paints the widget into an image even when it was never shown, so most tests here need no
// visible window.
QImage Painted(QWidget& widget) { return widget.grab().toImage(); }

// Mouse events as the window system hands them to a widget: the buttons
// held are tracked across calls, as during a real drag.
Qt::MouseButtons& ControlsHeldButtons() {
  // Static, so the state lasts beyond one call and one test. A press without a matching release
  // leaves the button held for the moves that follow.
  static Qt::MouseButtons held;
  return held;
}

void ControlsMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, const QPoint& p) {
  Qt::MouseButtons& held = ControlsHeldButtons();
  // The set is changed before the event is built, because Qt reports the state after the event: a
  // press includes its own button and a release no longer does.
  if (type == QEvent::MouseButtonPress) held |= button;
  if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(button);
  // The global position is mapped from the local one, so points outside the widget stay consistent
  // in both, as they are while a drag is captured.
  QMouseEvent event(type, QPointF(p), QPointF(widget->mapToGlobal(p)), button, held,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

void MousePress(QWidget* widget, const QPoint& p) {
  ControlsMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, p);
}
void MouseRelease(QWidget* widget, const QPoint& p) {
  ControlsMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, p);
}
void MouseMove(QWidget* widget, const QPoint& p) {
  ControlsMouse(widget, QEvent::MouseMove, Qt::NoButton, p);
}

void SettleEvents() {
  // The first round delivers what is waiting, and the second picks up events that were posted
  // while it ran.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

// Builds a small skin of flat colours on disk, loads it and makes it the skin of all controls. A
// test then drives a control with the mouse helpers and recognises what was painted by its colour.
class EditorControlsTest : public dantreltest::ToolBench {
 protected:
  void SetUp() override {
    ToolBench::SetUp();
    ASSERT_TRUE(folder_.isValid());
    int back = 0;
    // Asks which picture is the background of scheme 5. It has to be the scheme the skin is
    // created with below, or the grey would be written under an id that the skin does not use.
    EditorSkin::GetSchemeResources(5, &back, nullptr);
    WriteUniform(back, QSize(64, 64), qRgb(kBackGrey, kBackGrey, kBackGrey));
    for (int id : {EditorSkin::kCheckBoxId, EditorSkin::kRadioButtonId})
      WriteUniform(id, QSize(16, 16), qRgb(0, kTileShade, 0));
    // Made 86 x 60, the size the swatch test uses, so the frame is neither stretched nor shrunk
    // there.
    WriteUniform(EditorSkin::kSwatchFrameId, QSize(86, 60), qRgb(0, kTileShade, 0));
    for (const auto& [id, colour] : ControlsPictureColours()) {
      // Format_RGB32 has no alpha, so transparency is expressed by the colour magenta (255, 0,
      // 255).
      QImage picture(16, 16, QImage::Format_RGB32);
      picture.fill(colour);
      // A transparent corner.
      picture.setPixel(0, 0, qRgb(255, 0, 255));
      ASSERT_TRUE(picture.save(EditorSkin::PicturePath(folder_.path(), id)));
    }
    // Five bands of 21 rows make 105. The row divided by 21 gives the band, so row 20 is still
    // band 0 and row 21 starts band 1. Column 0 is magenta, which lets a test see what lies behind
    // the face.
    QImage face(7, 105, QImage::Format_RGB32);
    for (int y = 0; y < 105; ++y)
      for (int x = 0; x < 7; ++x)
        face.setPixel(x, y, x == 0 ? qRgb(255, 0, 255) : ControlsBandColour(y / 21));
    ASSERT_TRUE(face.save(EditorSkin::PicturePath(folder_.path(), EditorSkin::kButtonFaceId)));
    // Created only after all pictures are saved, since it reads them from this folder.
    skin_ = std::make_unique<EditorSkin>(folder_.path(), 5);
    dantrel::SetControlSkin(skin_.get(), folder_.path());
    logLines_.clear();
    // The function captures the fixture and is kept beyond this call, so TearDown has to take it
    // out again before the fixture goes.
    dantrel::App::SetLogSink([this](const QString& line) { logLines_.push_back(line); });
    window_.resize(300, 200);
  }
  // The log function, tooltip maker and control skin are set program-wide, while the first and
  // last point into this fixture. All three are put back here so that the next test does not start
  // with objects that no longer exist.
  void TearDown() override {
    dantrel::App::SetLogSink({});
    dantrel::SetOptionsTooltipMaker({});
    dantrel::SetControlSkin(nullptr, QString());
    ToolBench::TearDown();
  }

  void WriteUniform(int id, const QSize& size, QRgb colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    // An ASSERT can stand only in a function that returns nothing, and a failure ends this helper
    // and not its caller.
    ASSERT_TRUE(picture.save(EditorSkin::PicturePath(folder_.path(), id)));
  }

  // The face band a button-like control paints at a point clear of its text.
  int PaintedBand(QWidget& control) {
    // Row 1 in the middle of the width lies above any caption, so the pixel is pure face colour.
    // The bands differ in red (20, 70, 120, 170, 220), and -1 says that the pixel matches none of
    // them.
    const QImage painted = Painted(control);
    const uint32_t colour = ControlsColourAt(painted, control.width() / 2, 1);
    for (int band = 0; band < 5; ++band)
      if ((ControlsBandColour(band) & 0x00FFFFFFu) == colour) return band;
    return -1;
  }

  QTemporaryDir folder_;
  std::unique_ptr<EditorSkin> skin_;
  std::vector<QString> logLines_;
  ControlsRecorder window_;
};

// ---- Push button -----------------------------------------------------------------

TEST_F(EditorControlsTest, ButtonClickCountsOnlyWhenReleasedInside) {
  struct Case {
    const char* name;
    std::vector<QPoint> moves;  // while the button is down
    QPoint release;
    bool commands;
  };
  const std::vector<Case> cases = {
      {"press and release inside", {}, QPoint(10, 10), true},
      {"dragged out, released outside", {QPoint(150, 10)}, QPoint(150, 10), false},
      {"dragged out and back in", {QPoint(150, 10), QPoint(12, 8)}, QPoint(12, 8), true},
      {"released just past the edge", {}, QPoint(60, 10), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Button button(77, QString(), &window_);
    // Columns run from 0 to 59, which makes the release at x = 60 the first point outside.
    button.setGeometry(0, 0, 60, 21);
    window_.commands.clear();
    MousePress(&button, QPoint(10, 10));
    for (const QPoint& p : c.moves) MouseMove(&button, p);
    MouseRelease(&button, c.release);
    // Posted: nothing before the event loop runs.
    EXPECT_TRUE(window_.commands.empty());
    SettleEvents();
    EXPECT_EQ(window_.commands, c.commands ? std::vector<int>{77} : std::vector<int>{});
    // Both states have to be cleared after every release, including those that gave no command, or
    // the button would go on looking held.
    EXPECT_FALSE(button.IsPressed());
    EXPECT_FALSE(button.IsTracking());
  }
}

// Follows one button through hover, press, drag out, drag back and release. Both the pointer's
// place and the held button count: under the pointer it looks hot when free and pressed when held,
// and outside it looks normal either way.
TEST_F(EditorControlsTest, ButtonPaintsTheLookOfItsPointerState) {
  Button button(5, QString(), &window_);
  button.setGeometry(0, 0, 60, 21);
  EXPECT_EQ(PaintedBand(button), EditorSkin::kNormal);
  MouseMove(&button, QPoint(10, 10));
  EXPECT_TRUE(button.IsHot());
  EXPECT_EQ(PaintedBand(button), EditorSkin::kHot);
  MousePress(&button, QPoint(10, 10));
  EXPECT_EQ(PaintedBand(button), EditorSkin::kPressed);
  // Held down outside: the normal look, until it comes back.
  MouseMove(&button, QPoint(100, 10));
  EXPECT_FALSE(button.IsHot());
  EXPECT_EQ(PaintedBand(button), EditorSkin::kNormal);
  MouseMove(&button, QPoint(10, 10));
  EXPECT_EQ(PaintedBand(button), EditorSkin::kPressed);
  // Released before the button is disabled, so the disabled look is not tested on a button that is
  // still held.
  MouseRelease(&button, QPoint(10, 10));
  button.setEnabled(false);
  EXPECT_EQ(PaintedBand(button), EditorSkin::kDisabled);
}

TEST_F(EditorControlsTest, ButtonHoverEndsWhenThePointerLeaves) {
  Button button(5, QString(), &window_);
  button.setGeometry(0, 0, 60, 21);
  MouseMove(&button, QPoint(10, 10));
  ASSERT_TRUE(button.IsHot());
  // No leave event is sent. A move to a point outside has to be enough to end both the hover and
  // the tracking.
  MouseMove(&button, QPoint(100, 10));
  EXPECT_FALSE(button.IsHot());
  EXPECT_FALSE(button.IsTracking());
  EXPECT_EQ(PaintedBand(button), EditorSkin::kNormal);
}

// A parent painted in one colour.
class ControlsPaintedParent : public QWidget {
 protected:
  // Fills the whole parent with (250, 0, 0), which is 0x00FA0000 in the image and unlike any skin
  // colour.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(250, 0, 0)); }
};

TEST_F(EditorControlsTest, ButtonCopiesThePaintedParentBehindItsFaceOnlyWhenAsked) {
  // The same button is made with and without the copy. Its transparent column shows the parent's
  // red in one case and the skin's grey background in the other.
  for (bool copy : {false, true}) {
    SCOPED_TRACE(copy);
    ControlsPaintedParent parent;
    parent.resize(100, 50);
    Button button(5, QString(), &parent, copy);
    button.setGeometry(10, 10, 60, 21);
    // The face's transparent left column shows what lies behind it.
    EXPECT_EQ(ControlsColourAt(Painted(button), 0, 5),
              copy ? 0x00FA0000u : uint32_t(kBackGrey * 0x010101u));
  }
}

// ---- Check box ------------------------------------------------------------------

TEST_F(EditorControlsTest, CheckboxClickTogglesAndIndeterminateBecomesChecked) {
  struct Case {
    int before;
    int after;
  };
  // State 0 is checked, 1 unchecked and 2 indeterminate, so a click maps 0 to 1 and both 1 and 2
  // to 0. No case leads back to indeterminate.
  for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{2, 0}}) {
    SCOPED_TRACE(c.before);
    Checkbox box(31, QStringLiteral("Option"), &window_);
    box.setGeometry(0, 0, 120, 20);
    box.SetState(c.before);
    window_.commands.clear();
    MousePress(&box, QPoint(5, 5));
    // Read right after the press and with no release sent: the state changes on the press itself,
    // while the command is looked for only after the event loop has run.
    EXPECT_EQ(box.State(), c.after);
    SettleEvents();
    EXPECT_EQ(window_.commands, std::vector<int>{31});
  }
}

TEST_F(EditorControlsTest, CheckboxExchangesItsValue) {
  Checkbox box(31, QString(), &window_);
  EXPECT_FALSE(box.Checked());  // starts unchecked
  box.SetChecked(true);
  // The numbers run against the usual sense of a flag, checked being 0. Code that stores the state
  // directly must not treat it as a truth value.
  EXPECT_EQ(box.State(), 0);
  EXPECT_TRUE(box.Checked());
  box.SetState(2);
  // Indeterminate reads as not checked, so reading the value and writing it back turns state 2
  // into 1.
  EXPECT_FALSE(box.Checked());
  box.SetChecked(false);
  EXPECT_EQ(box.State(), 1);
}

// Each pixel that is read belongs to one layer: the state picture in the middle, the shaded tile
// through its transparent corner, and the bare background above both. A disabled control shows its
// disabled picture whatever state it holds.
TEST_F(EditorControlsTest, CheckAndRadioPaintTheirStatePictureOverTheTile) {
  struct Case {
    bool radio;
    int state;
    bool enabled;
    int picture;
  };
  const std::vector<Case> cases = {
      {false, 0, true, Checkbox::kCheckedPicture},
      {false, 1, true, Checkbox::kUncheckedPicture},
      {false, 2, true, Checkbox::kIndeterminatePicture},
      {false, 0, false, Checkbox::kDisabledPicture},
      {true, 0, true, RadioButton::kCheckedPicture},
      {true, 1, true, RadioButton::kUncheckedPicture},
      {true, 2, true, RadioButton::kIndeterminatePicture},
      {true, 1, false, RadioButton::kDisabledPicture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    // Made anew for each case. The window is its Qt parent as well, but a widget that is deleted
    // leaves its parent's list, so it is not deleted twice.
    std::unique_ptr<QWidget> control;
    if (c.radio) {
      auto radio = std::make_unique<RadioButton>(1, QString(), &window_);
      radio->SetState(c.state);
      control = std::move(radio);
    } else {
      auto box = std::make_unique<Checkbox>(1, QString(), &window_);
      box->SetState(c.state);
      control = std::move(box);
    }
    // At a height of 24 the 16-pixel picture leaves (24 - 16) / 2 = 4 rows above it.
    control->setGeometry(0, 0, 80, 24);
    control->setEnabled(c.enabled);
    const QImage painted = Painted(*control);
    // The picture centred vertically at the left edge: rows 4 to 19.
    EXPECT_EQ(ControlsColourAt(painted, 8, 12),
              ControlsPictureColours().at(c.picture) & 0x00FFFFFFu);
    // Its magenta corner shows the shaded tile beneath.
    EXPECT_EQ(ControlsColourAt(painted, 0, 4), kShadedGrey);
    // Above the tile the plain background.
    EXPECT_EQ(ControlsColourAt(painted, 8, 1), uint32_t(kBackGrey * 0x010101u));
  }
}

// ---- Radio buttons ---------------------------------------------------------------

// Siblings from a layout: 'R' radio button, 'L' another widget; '*' after
// one marks it as a group start.
std::vector<QWidget*> MakeSiblings(QWidget* parent, const std::string& layout) {
  // The parent owns the widgets through Qt, and the returned pointers hold only as long as it
  // does.
  std::vector<QWidget*> made;
  for (size_t i = 0; i < layout.size(); ++i) {
    const char kind = layout[i];
    // Stars and spaces make no widget and take no index. In "L* R L R" the radio buttons are
    // therefore siblings 1 and 3, with the ids 101 and 103.
    if (kind == '*' || kind == ' ') continue;
    QWidget* widget = kind == 'R' ? new RadioButton(100 + int(made.size()), QString(), parent)
                                  : new QWidget(parent);
    // The mark belongs to the widget just made, so the star has to follow its letter directly with
    // no space between.
    if (i + 1 < layout.size() && layout[i + 1] == '*') dantrel::SetGroupStart(widget, true);
    made.push_back(widget);
  }
  return made;
}

// A group is found from any of its members: it reaches back to the nearest marked sibling and
// forward to just before the next one. Each case asks every radio button in the layout and expects
// the same list, the button itself included, in sibling order.
TEST_F(EditorControlsTest, RadioGroupsRunBetweenMarkedSiblings) {
  struct Case {
    std::string layout;
    // For each sibling that is a radio button, the indexes of its group.
    std::map<int, std::vector<int>> groups;
  };
  const std::vector<Case> cases = {
      {"R R R", {{0, {0, 1, 2}}, {1, {0, 1, 2}}, {2, {0, 1, 2}}}},
      {"R* R R* R", {{0, {0, 1}}, {1, {0, 1}}, {2, {2, 3}}, {3, {2, 3}}}},
      // A marked label opens the group without joining it; other widgets
      // inside the group are passed over.
      {"L* R L R R* R", {{1, {1, 3}}, {3, {1, 3}}, {4, {4, 5}}, {5, {4, 5}}}},
      {"L R R", {{1, {1, 2}}, {2, {1, 2}}}},
      // Any marked sibling ends the group, seen from either side.
      {"R R L* R", {{0, {0, 1}}, {1, {0, 1}}, {3, {3}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    QWidget parent;
    const std::vector<QWidget*> siblings = MakeSiblings(&parent, c.layout);
    for (const auto& [index, expected] : c.groups) {
      auto* radio = dynamic_cast<RadioButton*>(siblings[size_t(index)]);
      // Stops the test if the case table names a sibling that is not a radio button.
      ASSERT_NE(radio, nullptr);
      std::vector<int> group;
      for (RadioButton* member : radio->CollectGroup()) {
        // Turns the pointer back into an index for comparison. A button that is no sibling would
        // give the number of siblings, which is not in any expected list.
        const auto at = std::find(siblings.begin(), siblings.end(), member);
        group.push_back(int(at - siblings.begin()));
      }
      EXPECT_EQ(group, expected) << "for sibling " << index;
    }
  }
}

TEST_F(EditorControlsTest, CheckingARadioUnchecksOnlyItsOwnGroup) {
  // The marks make two groups, 0 to 2 and 3 to 4.
  const std::vector<QWidget*> s = MakeSiblings(&window_, "R* R R R* R");
  auto radio = [&](int i) { return static_cast<RadioButton*>(s[size_t(i)]); };
  radio(0)->SetCheck(RadioButton::kChecked);
  radio(3)->SetCheck(RadioButton::kChecked);
  // Button 0 is in the same group and loses its check. Button 3 is checked too but belongs to the
  // next group and keeps it.
  radio(2)->SetCheck(RadioButton::kChecked);
  EXPECT_EQ(radio(0)->GetCheck(), RadioButton::kUnchecked);
  EXPECT_EQ(radio(2)->GetCheck(), RadioButton::kChecked);
  EXPECT_EQ(radio(3)->GetCheck(), RadioButton::kChecked);
  // Only a check clears the others. Setting button 1 to indeterminate leaves button 2 checked
  // beside it.
  radio(1)->SetCheck(RadioButton::kIndeterminate);
  EXPECT_EQ(radio(1)->State(), 2);
  EXPECT_EQ(radio(2)->GetCheck(), RadioButton::kChecked);
}

TEST_F(EditorControlsTest, RadioClickChecksAndSendsAtOnceEvenWhenChecked) {
  const std::vector<QWidget*> s = MakeSiblings(&window_, "R* R R");
  auto* first = static_cast<RadioButton*>(s[0]);
  auto* second = static_cast<RadioButton*>(s[1]);
  // The second round presses a button that is already checked. The command has to come again
  // although no state changes.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    window_.commands.clear();
    MousePress(second, QPoint(2, 2));
    // Sent, not posted: there before the event loop runs.
    EXPECT_EQ(window_.commands, std::vector<int>{second->Id()});
    EXPECT_EQ(second->GetCheck(), RadioButton::kChecked);
    EXPECT_EQ(first->GetCheck(), RadioButton::kUnchecked);
  }
}

TEST_F(EditorControlsTest, RadioGroupIndexReadsAndSetsTheCheckedButton) {
  const std::vector<QWidget*> s = MakeSiblings(&window_, "R* R R R* R");
  auto* first = static_cast<RadioButton*>(s[0]);
  // With nothing checked the result is 0, the same as when the first button is checked. A caller
  // that must tell these apart has to look at the button itself.
  EXPECT_EQ(first->GroupIndex(), 0);  // none checked
  first->SetGroupIndex(2);
  EXPECT_EQ(static_cast<RadioButton*>(s[2])->GetCheck(), RadioButton::kChecked);
  EXPECT_EQ(first->GroupIndex(), 2);
  // Out of the group's range: ignored (index 3 would be the next group's).
  for (int bad : {-1, 3, 9}) {
    // An index outside the group must neither clear the present check nor reach into the next
    // group, so both are looked at after every bad value.
    first->SetGroupIndex(bad);
    EXPECT_EQ(first->GroupIndex(), 2);
    EXPECT_EQ(static_cast<RadioButton*>(s[3])->GetCheck(), RadioButton::kUnchecked);
  }
}

// ---- Colour swatch --------------------------------------------------------------

TEST_F(EditorControlsTest, SwatchShowsItsColourOnlyWhenEnabled) {
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    ColorWindow swatch;
    // The size equals the frame picture, so the frame keeps its own width of 5 pixels: column 4 is
    // still frame and (5, 5) is the first pixel of the inside.
    ASSERT_TRUE(swatch.Create(&window_, QRect(10, 10, 86, 60), 0x00302010u, 41));
    swatch.setEnabled(enabled);
    const QImage painted = Painted(swatch);
    // The frame tile all round.
    EXPECT_EQ(ControlsColourAt(painted, 2, 2), kShadedGrey);
    EXPECT_EQ(ControlsColourAt(painted, 85, 59), kShadedGrey);
    // The inside: the colour (COLORREF 0x00BBGGRR) or the frame tile.
    const uint32_t inside = enabled ? 0x00102030u : kShadedGrey;
    EXPECT_EQ(ControlsColourAt(painted, 5, 5), inside);
    EXPECT_EQ(ControlsColourAt(painted, 43, 30), inside);
    EXPECT_EQ(ControlsColourAt(painted, 4, 30), kShadedGrey);
  }
}

TEST_F(EditorControlsTest, SwatchTakesThePlaceholdersPlaceAndSendsOnPress) {
  QWidget panel(&window_);
  // The placeholder stands at (5, 6) in a panel that stands at (20, 30), so in the window it is at
  // (25, 36). The swatch becomes a child of the window, not of the panel, and its place has to be
  // converted.
  panel.setGeometry(20, 30, 200, 100);
  QWidget placeholder(&panel);
  // Half the frame picture in each direction, so the frame has to be scaled down to fit.
  placeholder.setGeometry(5, 6, 43, 30);
  ColorWindow swatch;
  ASSERT_TRUE(swatch.CreateOverPlaceholder(&window_, &placeholder, 52, 0x000000FFu));
  EXPECT_TRUE(placeholder.isHidden());
  EXPECT_EQ(swatch.geometry(), QRect(25, 36, 43, 30));
  EXPECT_EQ(swatch.Id(), 52);
  MousePress(&swatch, QPoint(3, 3));
  // There is no SettleEvents before this check, so the command has to be sent during the press and
  // not posted.
  EXPECT_EQ(window_.commands, std::vector<int>{52});
  // Stretched: the colour still fills the middle.
  EXPECT_EQ(ControlsColourAt(Painted(swatch), 21, 15), 0x00FF0000u);
  swatch.SetColor(0x0000FF00u);
  // Pure green has the same value in both byte orders. It is the red in the check above,
  // 0x000000FF painted as 0x00FF0000, that shows the conversion.
  EXPECT_EQ(ControlsColourAt(Painted(swatch), 21, 15), 0x0000FF00u);

  // Without a parent nothing is made, and the placeholder still goes.
  QWidget other(&window_);
  ColorWindow orphan;
  EXPECT_FALSE(orphan.CreateOverPlaceholder(nullptr, &other, 53, 0));
  EXPECT_TRUE(other.isHidden());
}

// ---- Group box ----------------------------------------------------------------------

TEST_F(EditorControlsTest, GroupboxOwnsOnlyItsFrameBand) {
  struct Case {
    int kind;
    int band;
  };
  for (const Case& c : {Case{0, 3}, Case{1, 4}, Case{2, 3}}) {
    SCOPED_TRACE(c.kind);
    QWidget dialog;
    dialog.resize(200, 150);
    // Made before the box: the box still goes beneath it.
    Button under(9, QString(), &dialog);
    // Overlaps the box's top left corner, so the point (11, 11) shows which of the two lies on
    // top.
    under.setGeometry(10, 10, 8, 8);
    Groupbox box(c.kind, QString(), &dialog);
    box.setGeometry(10, 10, 100, 80);
    Button inside(8, QString(), &dialog);
    inside.setGeometry(40, 40, 20, 20);
    // childAt passes over hidden widgets, so the dialog has to be shown before any point is asked.
    dialog.show();
    EXPECT_EQ(c.band, box.Band());
    // The band is tested on both sides of its inner edge. With band 4 the left side owns column 13
    // but not 14, and the bottom owns row 86 but not 85.
    EXPECT_EQ(dialog.childAt(10 + c.band - 1, 50), &box);
    EXPECT_EQ(dialog.childAt(10 + c.band, 50), nullptr);
    EXPECT_EQ(dialog.childAt(50, 10 + 80 - c.band), &box);
    EXPECT_EQ(dialog.childAt(50, 10 + 80 - c.band - 1), nullptr);
    EXPECT_EQ(dialog.childAt(45, 45), &inside);
    EXPECT_EQ(dialog.childAt(11, 11), &under);
  }
}

TEST_F(EditorControlsTest, CaptionedGroupboxFrameStartsHalfAFontLower) {
  QWidget dialog;
  dialog.resize(200, 150);
  Groupbox box(0, QStringLiteral("Brush"), &dialog);
  // Placed at the dialog's corner, so the points below are the same in the box and in the dialog.
  box.setGeometry(0, 0, 150, 100);
  dialog.show();
  const QFontMetrics metrics(box.font());
  // The frame runs through the middle of the caption's line. With a font 16 pixels high it starts
  // at row 8, the band covers rows 8 to 10, and row 11 is free again.
  const int top = metrics.height() / 2;
  // Above the frame, left of the caption: not the box's.
  EXPECT_EQ(dialog.childAt(1, top - 1), nullptr);
  EXPECT_EQ(dialog.childAt(1, top), &box);
  EXPECT_EQ(dialog.childAt(5, top + 2), &box);
  EXPECT_EQ(dialog.childAt(5, top + 3), nullptr);
  // The caption's place belongs to the box.
  EXPECT_EQ(dialog.childAt(metrics.height() + 5, 1), &box);
}

// ---- Help bar --------------------------------------------------------------------------

// Notes each paint of the watched widget.
class ControlsPaintWatch : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    // Returning false lets the event go on to the widget, so watching does not stop the bar from
    // painting.
    return false;
  }
  bool painted = false;
};

// Texts that differ only in case count as the same words: the bar neither repaints nor takes the
// new spelling. Each case starts from the text the previous one left, so their order matters.
TEST_F(EditorControlsTest, HelpBarRepaintsOnlyForOtherWords) {
  HelpBar bar(&window_);
  bar.setGeometry(0, 180, 300, 20);
  // A hidden widget gets no paint events, and then every case would look as if nothing had been
  // repainted.
  window_.show();
  bar.SetText(QStringLiteral("Left-click to fill."));
  ControlsPaintWatch watch;
  bar.installEventFilter(&watch);
  // Lets the first paint after showing pass, so that it is not counted for the first case.
  SettleEvents();
  struct Case {
    const char* text;
    const char* kept;
    bool paints;
  };
  const std::vector<Case> cases = {
      {"LEFT-CLICK TO FILL.", "Left-click to fill.", false},
      {"left-click to fill.", "Left-click to fill.", false},
      {"Left-click to fill", "Left-click to fill", true},
      {"Ready", "Ready", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    watch.painted = false;
    bar.SetText(QString::fromUtf8(c.text));
    SettleEvents();
    EXPECT_EQ(bar.Text(), QString::fromUtf8(c.kept));
    EXPECT_EQ(watch.painted, c.paints);
  }
}

TEST_F(EditorControlsTest, HelpBarShowsTheToolsHelpOrReady) {
  HelpBar bar(&window_);
  // No tool has been chosen yet, which is the case where the bar falls back to its standing text.
  bar.ShowToolHelp();
  EXPECT_EQ(bar.Text(), QStringLiteral("Ready"));
  dantrel::ToolBase* tool = Use(dantrel::classids::SelectRectTool);
  ASSERT_NE(tool, nullptr);
  // An empty help text would make the last comparison pass without showing anything.
  ASSERT_FALSE(tool->GetHelpText().isEmpty());
  bar.ShowToolHelp();
  EXPECT_EQ(bar.Text(), tool->GetHelpText());
}

TEST_F(EditorControlsTest, HelpBarWithoutADocumentKeepsItsText) {
  HelpBar bar(&window_);
  bar.SetText(QStringLiteral("Busy"));
  // Removes the application object that the tools belong to. The bar then keeps its last text and
  // does not fall back to the one it shows when no tool is chosen.
  app_.reset();
  bar.ShowToolHelp();
  EXPECT_EQ(bar.Text(), QStringLiteral("Busy"));
}

// ---- Options button ------------------------------------------------------------------

TEST_F(EditorControlsTest, OptionsButtonFollowsThePointerAndItsPanel) {
  struct Case {
    const char* name;
    int start;
    std::vector<QPoint> moves;
    int state;
  };
  // The button is 80 wide, so x = 120 is outside it. Each case uses a new button and only moves
  // the pointer.
  const QPoint in(10, 5), out(120, 5);
  const std::vector<Case> cases = {
      {"hover turns hot", 0, {in}, OptionsButton::kHot},
      {"leaving turns normal", 0, {in, out}, OptionsButton::kNormal},
      {"down stays down under the pointer", 1, {in, out}, OptionsButton::kDown},
      {"inactive stays inactive", -1, {in}, OptionsButton::kInactive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptionsButton button;
    ASSERT_TRUE(button.Create(&window_, QRect(0, 0, 80, 22), 1020, QString()));
    // Set after creation, since the button's state is what the panel controls: down and inactive
    // have to survive the pointer, while normal and hot give way to each other.
    button.SetState(c.start);
    for (const QPoint& p : c.moves) MouseMove(&button, p);
    EXPECT_EQ(button.State(), c.state);
  }
}

TEST_F(EditorControlsTest, OptionsButtonCommandsOnPressUnlessInactive) {
  // Covers normal, down, hot and inactive. A button that is already down commands as well, and
  // only -1 keeps silent.
  for (int state : {0, 1, 2, -1}) {
    SCOPED_TRACE(state);
    OptionsButton button;
    ASSERT_TRUE(button.Create(&window_, QRect(0, 0, 80, 22), 1022, QString()));
    button.SetState(state);
    window_.commands.clear();
    // No release follows, so the press alone must be enough; the push button, in contrast, waits
    // for its release.
    MousePress(&button, QPoint(10, 5));
    SettleEvents();
    EXPECT_EQ(window_.commands, state == -1 ? std::vector<int>{} : std::vector<int>{1022});
  }
}

TEST_F(EditorControlsTest, OptionsButtonPaintsItsState) {
  struct Case {
    int state;
    bool enabled;
    int band;
  };
  // Inactive has no look of its own and paints as normal. The last case shows that a disabled
  // widget looks disabled even when its state is down.
  const std::vector<Case> cases = {{0, true, EditorSkin::kNormal},
                                   {1, true, EditorSkin::kPressed},
                                   {2, true, EditorSkin::kHot},
                                   {-1, true, EditorSkin::kNormal},
                                   {1, false, EditorSkin::kDisabled}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    OptionsButton button;
    ASSERT_TRUE(button.Create(&window_, QRect(0, 0, 80, 22), 1020, QString()));
    button.SetState(c.state);
    button.setEnabled(c.enabled);
    EXPECT_EQ(PaintedBand(button), c.band);
  }
}

TEST_F(EditorControlsTest, OptionsButtonShowsTheToolPictureWhileEnabled) {
  // A strip of two icons: icon 1 is pure red where its mask covers it.
  dantrel::Image strip, mask;
  ASSERT_TRUE(strip.CreateBlank(4 * 32, 30));
  ASSERT_TRUE(mask.CreateBlank(4 * 32, 30));
  // Interface colours are 0x00BBGGRR, so the low byte is the red one. The whole strip is filled,
  // which makes any icon taken from it red.
  strip.Fill(0x000000FFu);  // red, as an interface colour
  mask.Fill(0x00FFFFFFu);
  const QColor red(255, 0, 0);
  struct Case {
    int picture;
    bool enabled;
    bool shown;
  };
  // Picture -1 stands for no picture. The last case has a valid picture on a disabled button and
  // must not show it.
  const Case cases[] = {{1, true, true}, {-1, true, false}, {1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    OptionsButton button;
    ASSERT_TRUE(button.Create(&window_, QRect(0, 0, 84, 30), 1020, QString()));
    button.SetPicture(c.picture, &strip, &mask);
    button.setEnabled(c.enabled);
    const QImage shot = Painted(button);
    // The point is inside the icon at the left end. It is compared with the expected flag, so the
    // same line also checks that the red is absent in the other two cases.
    EXPECT_EQ(shot.pixelColor(16, 15) == red, c.shown);
    EXPECT_NE(shot.pixelColor(60, 15), red);  // the caption's side
  }
}

// Creating the button is enough to build its tooltip; no hover is needed. The button's id serves
// twice, to find the help texts and as the key under which the tool is registered.
TEST_F(EditorControlsTest, OptionsButtonTooltipCarriesTheHelpTexts) {
  OptionsButton button;
  ASSERT_TRUE(button.Create(&window_, QRect(0, 0, 80, 22), 1019, QString()));
  ASSERT_NE(button.Tooltip(), nullptr);
  // Failures on the way to a tooltip are logged, so an empty log says that both the text lookup
  // and the maker succeeded.
  EXPECT_TRUE(logLines_.empty());
  const dantrel::RichToolTip::Tool* tool = button.Tooltip()->FindTool(1019);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->header, QStringLiteral("Clone"));
  EXPECT_TRUE(tool->body.startsWith(QStringLiteral("The Clone tool makes it easy")));
  EXPECT_TRUE(tool->body.contains(QStringLiteral("<b>Steps:</b>")));
  EXPECT_EQ(tool->footer, QStringLiteral("<a msg=\"F1\">Press F1 for more help.</a>"));
  EXPECT_EQ(tool->width, 212);
  EXPECT_EQ(tool->middle, QColor(242, 242, 246));
  EXPECT_EQ(tool->bottom, QColor(212, 212, 224));
  EXPECT_EQ(tool->helpKey, int(Qt::Key_F1));
  EXPECT_EQ(tool->helpCode, 12345);
}

// Covers two separate ways to end without a tooltip: an id with no text, and a maker that returns
// null. Each has to leave exactly one log line and a button that still commands.
TEST_F(EditorControlsTest, OptionsButtonWithoutTooltipTextsLogsWhy) {
  struct Case {
    int id;
    bool makerFails;
    const char* log;
  };
  // 4999 has no text.
  const std::vector<Case> cases = {
      {4999, false, "ToolTip text is missing for 4999"},
      {1019, true, "Error creating tooltip."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    // Chosen before the button is created, because creation is when the maker is called. The empty
    // function in the other branch brings back the normal maker after a failing one.
    if (c.makerFails)
      dantrel::SetOptionsTooltipMaker([](OptionsButton*) { return nullptr; });
    else
      dantrel::SetOptionsTooltipMaker({});
    // Emptied for each case, so the comparison shows the lines of this button alone.
    logLines_.clear();
    OptionsButton button;
    ASSERT_TRUE(button.Create(&window_, QRect(0, 0, 80, 22), c.id, QString()));
    EXPECT_EQ(logLines_, std::vector<QString>{QString::fromUtf8(c.log)});
    // A tooltip object may still exist when only the text is missing, so it is checked for holding
    // no entry for this id.
    if (button.Tooltip()) EXPECT_EQ(button.Tooltip()->FindTool(c.id), nullptr);
    // The button works without its tooltip.
    window_.commands.clear();
    MousePress(&button, QPoint(10, 5));
    SettleEvents();
    EXPECT_EQ(window_.commands, std::vector<int>{c.id});
  }
}

}  // namespace
