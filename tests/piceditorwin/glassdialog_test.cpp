// The editor's dialog base and option panel base: the fade-in (off, on, its
// arithmetic against a stepped clock), the panel's snapping to the canvas
// view and its hold on the desktop, the stored dock flags, docking after the
// view changes, and what Enter and Esc do in a panel; then the value and
// colour fields of a small dialog: entries read and clamped, slider moves,
// Enter while typing, the colour dialog's answers and the eyedropper.
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "piceditor/app/editorsettings.h"
#include "piceditor/appfixture.h"
#include "piceditor/dialogs/glassdialog.h"
#include "piceditor/dialogs/valuefields.h"

namespace {

using dantrel::AlignRectToView;
using dantrel::EditorSettings;
using dantrel::GlassDialog;
using dantrel::OptionsDlg;
using dantrel::PanelTrack;
using dantrel::SnapPanelRect;

// The fade switch back to the desktop's after each test.
class GlassFadeGuard {
 public:
  // Declared before the dialog in a test, the guard is destroyed after it, so the switch does not
  // change while that dialog still exists.
  explicit GlassFadeGuard(GlassDialog::FadeSwitch fade) { GlassDialog::SetFadeSwitch(fade); }
  ~GlassFadeGuard() { GlassDialog::SetFadeSwitch(GlassDialog::FadeSwitch::kFollowDesktop); }
};

// Qt keeps the opacity as a fraction from 0 to 1. Rounding matters on the way back: 128 / 255 x
// 255 may come out just below 128, and cutting it off would give 127.
int GlassAlphaOf(const QWidget& widget) {
  return static_cast<int>(std::lround(widget.windowOpacity() * 255.0));
}

TEST(DantrelGlassDialog, FadeOffShowsOpaqueAtOnceAndFadeOnStartsTransparent) {
  struct Case {
    GlassDialog::FadeSwitch fade;
    bool enabled;
    int alpha;
  };
  // With the fade off the dialog is at full alpha 255 right after show(). With it on it starts at
  // 0 and needs its timer to become visible.
  const Case cases[] = {
      {GlassDialog::FadeSwitch::kOff, false, 255},
      {GlassDialog::FadeSwitch::kOn, true, 0},
  };
  for (const Case& c : cases) {
    GlassFadeGuard guard(c.fade);
    GlassDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.IsFadeEnabled(), c.enabled);
    EXPECT_EQ(dialog.IsFadeTimerRunning(), c.enabled);
    EXPECT_EQ(GlassAlphaOf(dialog), c.alpha);
    // Without fading, asking for an alpha changes nothing.
    dialog.SetAlpha(40);
    // With fading on, the alpha of 40 is taken over; with it off, the window must stay at 255.
    EXPECT_EQ(GlassAlphaOf(dialog), c.enabled ? 40 : 255);
  }
}

TEST(DantrelGlassDialog, FadeFollowsTheClockAndStopsWhenOpaque) {
  GlassFadeGuard guard(GlassDialog::FadeSwitch::kOn);
  struct Step {
    // The clock does not move between show() and the first OnFadeTimer call, so a step of 0 is
    // that first tick.
    uint32_t elapsed;  // since the first tick
    int alpha;
    bool timerRuns;
  };
  // 200 ms: 0, half way (127.5 rounds up), nearly there, done, and past.
  const Step steps[] = {{0, 0, true}, {100, 128, true}, {199, 254, true}, {200, 255, false}};
  // A clock near the 32-bit wrap: the arithmetic is unsigned.
  for (uint32_t start : {1000u, 0xFFFFFFA0u}) {
    // Declared before the dialog, whose clock holds a reference to it, so it outlives the dialog.
    uint32_t now = start;
    GlassDialog dialog(nullptr, -1);
    dialog.SetClock([&now] { return now; });
    dialog.show();
    // The dialog was made with a duration argument of -1 and reports 200 ms, the length on which
    // the alphas of the steps rest.
    EXPECT_EQ(dialog.FadeDuration(), 200);
    for (const Step& step : steps) {
      // From 0xFFFFFFA0 the wrap is 96 ms away, so at +100 the clock reads 4. A signed or plain
      // "later than" comparison would go wrong there. The alphas follow elapsed / 200 x 255; at
      // 199 that is 253.7, so 254.
      now = start + step.elapsed;
      dialog.OnFadeTimer();
      EXPECT_EQ(GlassAlphaOf(dialog), step.alpha) << start << " +" << step.elapsed;
      EXPECT_EQ(dialog.IsFadeTimerRunning(), step.timerRuns) << start << " +" << step.elapsed;
    }
    // Both clock fields are cleared once the fade is over.
    EXPECT_EQ(dialog.FadeStart(), 0u);
    EXPECT_EQ(dialog.FadeEnd(), 0u);
  }
}

TEST(DantrelGlassDialog, AlignRectToViewMovesWithoutResizing) {
  // Edges are meant as x + width and y + height. QRect's own right() and bottom() are one less, so
  // they would put an aligned panel one pixel off.
  const QRect view(100, 50, 600, 400);  // right edge 700, bottom 450
  const QRect panel(300, 200, 150, 90);
  struct Case {
    int flags;
    QPoint topLeft;
  };
  // The flags are bits: 1 left, 2 top, 4 right, 8 bottom. For the right edge x is 700 - 150 = 550,
  // and for the bottom y is 450 - 90 = 360. An axis without a flag keeps the panel's own
  // coordinate.
  const Case cases[] = {
      {0, QPoint(300, 200)},  {1, QPoint(100, 200)},  {4, QPoint(550, 200)},
      {2, QPoint(300, 50)},   {8, QPoint(300, 360)},  {1 | 8, QPoint(100, 360)},
      {4 | 2, QPoint(550, 50)}, {4 | 8, QPoint(550, 360)},
      // Left wins over right, top over bottom.
      {1 | 4 | 2 | 8, QPoint(100, 50)},
  };
  for (const Case& c : cases) {
    const QRect r = AlignRectToView(view, c.flags, panel);
    EXPECT_EQ(r.topLeft(), c.topLeft) << c.flags;
    EXPECT_EQ(r.size(), panel.size()) << c.flags;
  }
}

// The view and desktop of the snapping tests.
const QRect kGlassView(100, 100, 600, 400);  // right 700, bottom 500
// With the 150 x 100 panel this leaves positions from 0 to 850 across and 0 to 700 down.
const QRect kGlassDesktop(0, 0, 1000, 800);
const QSize kGlassPanel(150, 100);

TEST(DantrelGlassDialog, FirstMoveStepSnapsWithinFifteenPixels) {
  struct Case {
    QPoint proposed;
    QPoint result;
    int flags;
  };
  // The distance counts on both sides of an edge: 115 and 85 both go to 100, while 116 and 84 are
  // 16 away and stay. The axes are judged apart, so (116, 100) docks at the top alone and gives 2.
  // At x = 534 the right edge is at 684, again 16 short.
  const Case cases[] = {
      {QPoint(115, 115), QPoint(100, 100), 3},
      {QPoint(85, 86), QPoint(100, 100), 3},
      {QPoint(116, 116), QPoint(116, 116), 0},
      {QPoint(116, 100), QPoint(116, 100), 2},
      {QPoint(84, 300), QPoint(84, 300), 0},
      // Right and bottom: 700 - (535 + 150) = 15, (410 + 100) - 500 = 10.
      {QPoint(535, 410), QPoint(550, 400), 12},
      {QPoint(534, 300), QPoint(534, 300), 0},
      // Near the view's left edge line but not over the view.
      {QPoint(105, 600), QPoint(105, 600), 0},
      // Off the desktop: held on it, then snapped where it lands.
      {QPoint(-50, -30), QPoint(0, 0), 0},
      {QPoint(990, 790), QPoint(850, 700), 0},
  };
  for (const Case& c : cases) {
    // A fresh track for each case, so the proposed place is taken as it is, with no earlier mouse
    // movement to add to it.
    PanelTrack track;
    // No combination of dock bits gives -1, so a call that failed to write the flags would show
    // up.
    int flags = -1;
    const QRect r =
        SnapPanelRect(track, QRect(c.proposed, kGlassPanel), kGlassView, kGlassDesktop, &flags);
    EXPECT_EQ(r.topLeft(), c.result) << c.proposed.x() << "," << c.proposed.y();
    EXPECT_EQ(r.size(), kGlassPanel);
    EXPECT_EQ(flags, c.flags) << c.proposed.x() << "," << c.proposed.y();
    // The track remembers the place after snapping, not the proposed one; the next move step is
    // measured from there.
    EXPECT_EQ(QPoint(track.lastLeft, track.lastTop), c.result);
  }
}

// One move: the window system proposes the panel's current place moved by
// the mouse's step.
struct GlassMove {
  // The mouse's step, then what is expected after it: the panel's place, the dock flags, and the
  // place where the panel would be without snapping.
  QPoint delta;
  QPoint result;
  int flags;
  QPoint free;
};

// The track is passed in and kept over all moves, because the free position is built up from step
// to step. SnapPanelRect gets a rectangle, not the mouse step, so it has to find the step by
// itself.
void GlassRunMoves(PanelTrack& track, QPoint at, const std::vector<GlassMove>& moves) {
  int step = 0;
  for (const GlassMove& m : moves) {
    int flags = -1;
    const QRect r =
        SnapPanelRect(track, QRect(at + m.delta, kGlassPanel), kGlassView, kGlassDesktop, &flags);
    EXPECT_EQ(r.topLeft(), m.result) << "step " << step;
    EXPECT_EQ(flags, m.flags) << "step " << step;
    EXPECT_EQ(QPoint(track.freeLeft, track.freeTop), m.free) << "step " << step;
    // The next proposal starts from where the panel really is, which may be a snapped place. That
    // is why the free position cannot be read from the proposal and has to be carried in the
    // track.
    at = r.topLeft();
    ++step;
  }
}

TEST(DantrelGlassDialog, FreePositionFollowsTheMouseWhileSnapped) {
  PanelTrack track;
  // After the second step the panel is at 100 and the free position at 110. The step of -3
  // proposes 97, yet free goes to 107; +8 brings it to 115, still 15 away, and +1 to 116, which
  // releases the panel there and not at the proposed 101.
  GlassRunMoves(track, QPoint(300, 300),
                {{QPoint(0, 0), QPoint(300, 300), 0, QPoint(300, 300)},
                 {QPoint(-190, 0), QPoint(100, 300), 1, QPoint(110, 300)},
                 // Held at the edge while the mouse goes on.
                 {QPoint(-3, 0), QPoint(100, 300), 1, QPoint(107, 300)},
                 {QPoint(8, 0), QPoint(100, 300), 1, QPoint(115, 300)},
                 // Sixteen pixels off: it lets go where the mouse is.
                 {QPoint(1, 0), QPoint(116, 300), 0, QPoint(116, 300)}});
}

TEST(DantrelGlassDialog, DragPastTheDesktopStaysOnItAndSoDoesTheFreePosition) {
  PanelTrack track;
  // The second step would lead to (-100, 900) and is held at (0, 700). The free position is held
  // as well; otherwise the panel would stay at the edge until the mouse had made up the overshoot
  // of 100.
  GlassRunMoves(track, QPoint(400, 600),
                {{QPoint(0, 0), QPoint(400, 600), 0, QPoint(400, 600)},
                 {QPoint(-500, 300), QPoint(0, 700), 0, QPoint(0, 700)},
                 // Back by 30: from the desktop's edge, not from -100.
                 {QPoint(30, -30), QPoint(30, 670), 0, QPoint(30, 670)},
                 {QPoint(2000, 0), QPoint(850, 670), 0, QPoint(850, 670)},
                 {QPoint(-20, 0), QPoint(830, 670), 0, QPoint(830, 670)}});
}

// The main window's side of a panel, scripted.
class GlassHost : public dantrel::OptionsPanelHost {
 public:
  // Read again at each call, so a test moves the view by assigning to the member.
  QRect ViewScreenRect() const override { return view; }
  QRect DesktopRect() const override { return kGlassDesktop; }
  // Both requests are merely counted. The host does not hide the panel, so the tests check what
  // the panel asks for.
  void ShowOptionsPanel() override { ++shows; }
  void CloseOptionsPanel() override { ++closes; }
  QRect view = kGlassView;
  int shows = 0;
  int closes = 0;
};

class GlassPanel : public OptionsDlg {
 public:
  GlassPanel(GlassHost* host, EditorSettings& settings) : OptionsDlg(host, settings) {
    // The same size as in the snapping tests, so their distances hold for the panel as well.
    resize(kGlassPanel);
  }
  bool IsForTool(int toolClassId) const override { return toolClassId == 7; }
  void OnHelp() override { ++helps; }
  int helps = 0;
};

class DantrelOptionsPanel : public testing::Test {
 protected:
  void SetUp() override {
    GlassDialog::SetFadeSwitch(GlassDialog::FadeSwitch::kOff);
    profile_ = dantreltest::FreshProfile();
    settings_ = std::make_unique<EditorSettings>(*profile_);
    // The panel gets a pointer to the host and a reference to the settings and owns neither, so
    // both have to outlive it.
    panel_ = std::make_unique<GlassPanel>(&host_, *settings_);
  }
  void TearDown() override {
    // The panel goes before the settings and the profile that it works on.
    panel_.reset();
    GlassDialog::SetFadeSwitch(GlassDialog::FadeSwitch::kFollowDesktop);
  }
  // The dock flags as a restarted program reads them.
  int StoredDockPos() const { return EditorSettings(*profile_).optionsDockPos; }
  // sendEvent delivers the key to the panel at once and directly, so the test depends neither on
  // keyboard focus nor on an active window.
  void Key(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(panel_.get(), &press);
  }

  GlassHost host_;
  std::unique_ptr<platform::Profile> profile_;
  std::unique_ptr<EditorSettings> settings_;
  std::unique_ptr<GlassPanel> panel_;
};

TEST_F(DantrelOptionsPanel, MoveStepsStoreTheDockFlagsAtOnce) {
  struct Case {
    QPoint proposed;
    int stored;
  };
  // The defaults say 3: go floating first, then snap, then leave again.
  const Case cases[] = {{QPoint(300, 300), 0}, {QPoint(112, 110), 3}, {QPoint(116, 116), 0},
                        {QPoint(540, 405), 12}};
  for (const Case& c : cases) {
    // Starts a new drag for each case, so the proposed place counts as a first step and not as a
    // continuation of the case before.
    panel_->OnEnterSizeMove();
    panel_->OnMoving(QRect(c.proposed, kGlassPanel));
    // Checks the settings in memory; the line after it reads the profile through a second settings
    // object, which shows that the move itself wrote the flags. At (540, 405) the right edge is 10
    // short of 700 and the bottom 5 past 500, so both dock: 4 + 8 = 12.
    EXPECT_EQ(settings_->optionsDockPos, c.stored);
    EXPECT_EQ(StoredDockPos(), c.stored);
  }
}

TEST_F(DantrelOptionsPanel, AWindowMoveNearTheViewSnapsThePanel) {
  panel_->move(400, 300);
  panel_->show();
  // A plain window move, without OnEnterSizeMove or OnMoving being called by the test. The place
  // is 10 and 8 pixels from the view's corner, so both axes snap.
  panel_->move(110, 108);
  EXPECT_EQ(panel_->frameGeometry().topLeft(), QPoint(100, 100));
  EXPECT_EQ(StoredDockPos(), 3);
}

TEST_F(DantrelOptionsPanel, DockedRightAndBottomFollowsTheView) {
  // 12 is right and bottom, written before the panel is shown, so the first DockToView already
  // works with it.
  settings_->SetOptionsDockPos(12);
  panel_->move(300, 300);
  panel_->show();
  // The window's frame (whatever the platform adds) is what docks.
  const QSize frameSize = panel_->frameGeometry().size();
  // The second view is larger and the third is smaller and shifted, so the panel has to move
  // outwards once and inwards once.
  const QRect views[] = {kGlassView, QRect(100, 100, 800, 600), QRect(50, 80, 300, 200)};
  for (const QRect& view : views) {
    host_.view = view;
    panel_->DockToView();
    const QRect frame = panel_->frameGeometry();
    // x plus width is compared, since QRect's right() is one less than the edge.
    EXPECT_EQ(frame.x() + frame.width(), view.x() + view.width());
    EXPECT_EQ(frame.y() + frame.height(), view.y() + view.height());
    EXPECT_EQ(frame.size(), frameSize);
  }
  // Following the view is not a move by the user and must leave the stored flags as they were.
  EXPECT_EQ(StoredDockPos(), 12);
}

TEST_F(DantrelOptionsPanel, EnterKeepsThePanelAndEscHidesOptions) {
  panel_->show();
  // In a QDialog, Enter would press the default button and could close it. In a panel it has to do
  // nothing.
  Key(Qt::Key_Return);
  EXPECT_TRUE(panel_->isVisible());
  EXPECT_EQ(host_.closes, 0);
  EXPECT_TRUE(settings_->optionsVisible);
  Key(Qt::Key_F1);
  EXPECT_EQ(panel_->helps, 1);
  // Esc goes through the host, which is told once, and also clears the setting.
  Key(Qt::Key_Escape);
  EXPECT_EQ(host_.closes, 1);
  EXPECT_FALSE(settings_->optionsVisible);
}

TEST_F(DantrelOptionsPanel, CloseBoxAndCancelCommandHideOptionsToo) {
  panel_->show();
  // close() takes the path of the window's close box, without any key or command.
  panel_->close();
  EXPECT_EQ(host_.closes, 1);
  EXPECT_FALSE(settings_->optionsVisible);
  // Set again by hand, so the false expected below must come from the cancel command and not from
  // the close before it.
  settings_->optionsVisible = true;
  panel_->OnControlCommand(GlassDialog::kIdCancel);
  // The counter runs on, so 2 means one request for each of the two ways.
  EXPECT_EQ(host_.closes, 2);
  EXPECT_FALSE(settings_->optionsVisible);
  panel_->OnControlCommand(GlassDialog::kIdHelp);
  EXPECT_EQ(panel_->helps, 1);
}

// A dialog with a size field (1..200), a softness field (0..100) and a
// colour field with an eyedropper; its after-exchange work stores the
// values in the settings, as the option panels do.
class GlassFieldsDialog : public GlassDialog {
 public:
  static constexpr int kSizeEdit = 3027;
  static constexpr int kSizeSlider = 3028;
  static constexpr int kSoftEdit = 3030;
  static constexpr int kSoftSlider = 3031;
  static constexpr int kSwatch = 3003;
  static constexpr int kPicker = 3015;

  explicit GlassFieldsDialog(EditorSettings* settings) : settings_(settings) {
    resize(320, 200);
    // The placeholder widgets have the dialog as their parent, which deletes them. They hand
    // Create a position for the slider or the swatch.
    auto* sizePlace = new QWidget(this);
    sizePlace->setGeometry(60, 10, 133, 20);
    auto* softPlace = new QWidget(this);
    softPlace->setGeometry(60, 40, 133, 20);
    auto* colourPlace = new QWidget(this);
    colourPlace->setGeometry(10, 80, 86, 60);
    // The field gets a pointer to the member and writes through it, so the member has to live as
    // long as the field. The result is kept in a flag because a constructor cannot use gtest's
    // ASSERT macros; the fixture checks it.
    sizeOk = size.Create(this, &sizeValue, QRect(10, 10, 40, 20), kSizeEdit, sizePlace,
                         kSizeSlider, 1, 200);
    softOk = soft.Create(this, &softValue, QRect(10, 40, 40, 20), kSoftEdit, softPlace,
                         kSoftSlider, 0, 100);
    colourOk = colour.Create(this, &colourValue, settings, colourPlace, kSwatch);
    colour.CreateEyedropper(QRect(100, 80, 24, 24), kPicker);
  }

  // The start values lie within their ranges, so opening the dialog loads them unclamped.
  int sizeValue = 16;
  int softValue = 50;
  uint32_t colourValue = 0x000000FF;
  dantrel::ValueField size;
  dantrel::ValueField soft;
  dantrel::ColorField colour;
  bool sizeOk = false;
  bool softOk = false;
  bool colourOk = false;

 protected:
  void DoDataExchange(bool save) override {
    // The order matters. Exchange first brings the typed values into the members, already clamped;
    // ShowValue then writes the members back to the controls, and last the settings get the final
    // numbers. Done earlier, they would store the old ones.
    size.Exchange(save);
    soft.Exchange(save);
    size.ShowValue();
    soft.ShowValue();
    colour.ShowValue();
    settings_->drawSize = sizeValue;
    settings_->drawSoftness = softValue;
    settings_->drawColor = colourValue;
  }
  // The colour field handles both of its own controls, the swatch and the eyedropper, so it gets
  // the command id as it is.
  void OnCommand(int id) override { colour.OnCommand(id); }

 private:
  // Not owned; the settings have to outlive the dialog.
  EditorSettings* settings_;
};

class DantrelValueFields : public testing::Test {
 protected:
  void SetUp() override {
    GlassDialog::SetFadeSwitch(GlassDialog::FadeSwitch::kOff);
    profile_ = dantreltest::FreshProfile();
    settings_ = std::make_unique<EditorSettings>(*profile_);
    dialog_ = std::make_unique<GlassFieldsDialog>(settings_.get());
    // ASSERT is used because the tests would otherwise go on with fields that have no controls.
    ASSERT_TRUE(dialog_->sizeOk);
    ASSERT_TRUE(dialog_->softOk);
    ASSERT_TRUE(dialog_->colourOk);
  }
  void TearDown() override {
    dialog_.reset();
    // The chooser is static and the colour test's lambda refers to local variables of that test,
    // so it must not stay set after the test ends.
    dantrel::ColorField::SetChooser({});
    GlassDialog::SetFadeSwitch(GlassDialog::FadeSwitch::kFollowDesktop);
  }

  std::unique_ptr<platform::Profile> profile_;
  std::unique_ptr<EditorSettings> settings_;
  std::unique_ptr<GlassFieldsDialog> dialog_;
};

TEST_F(DantrelValueFields, OpeningLoadsSlidersAndEdits) {
  dialog_->show();
  EXPECT_EQ(dialog_->size.GetSlider().Value(), 16);
  EXPECT_EQ(dialog_->size.Edit().text(), "16");
  EXPECT_EQ(dialog_->soft.GetSlider().Value(), 50);
  EXPECT_EQ(dialog_->soft.Edit().text(), "50");
  EXPECT_EQ(dialog_->colour.Swatch().Color(), 0x000000FFu);
}

TEST_F(DantrelValueFields, LeavingAnEditReadsTheLeadingNumberAndClamps) {
  struct Case {
    bool sizeField;
    const char* typed;
    int value;
  };
  // Reading comes first, then clamping to the field's own range: "abc" reads as 0, which is 1 for
  // the size and 0 for the softness. Eleven digits do not wrap around but end at the nearer limit,
  // and "4 2" stops at the space.
  const Case cases[] = {
      {true, "abc", 1},   {false, "abc", 0},   {true, "0", 1},     {true, "500", 200},
      {true, "12px", 12}, {false, " -7", 0},   {false, "+15", 15}, {false, "", 0},
      {true, "99999999999", 200}, {true, "-99999999999", 1}, {false, "4 2", 4},
  };
  dialog_->show();
  for (const Case& c : cases) {
    dantrel::ValueField& field = c.sizeField ? dialog_->size : dialog_->soft;
    field.Edit().setText(QString::fromUtf8(c.typed));
    field.Edit().CommitEntry();
    // The edit shows the clamped number afterwards, not the typed text, and the slider must agree
    // with it.
    EXPECT_EQ(field.Edit().text(), QString::number(c.value)) << c.typed;
    EXPECT_EQ(field.GetSlider().Value(), c.value) << c.typed;
    EXPECT_EQ(c.sizeField ? dialog_->sizeValue : dialog_->softValue, c.value) << c.typed;
    // The dialog was saved: its after-exchange work saw the value.
    EXPECT_EQ(c.sizeField ? settings_->drawSize : settings_->drawSoftness, c.value) << c.typed;
  }
}

TEST(DantrelValueFieldParse, LeadingNumberRules) {
  struct Case {
    const char* text;
    int value;
  };
  // The parser itself knows no field range, only that of int, and numbers beyond it stop at its
  // ends. Leading white space and one sign are accepted; a second sign ends the number before any
  // digit, which gives 0. The minimum is written as -2147483647 - 1 because 2147483648 does not
  // fit an int literal.
  const Case cases[] = {{"", 0},         {"x1", 0},    {"-", 0},       {"007", 7},
                        {"\t 31a", 31},  {"-0", 0},    {"--3", 0},     {"+-3", 0},
                        {"2147483647", 2147483647},    {"2147483648", 2147483647},
                        {"-2147483648", -2147483647 - 1}, {"-2147483649", -2147483647 - 1}};
  for (const Case& c : cases)
    EXPECT_EQ(dantrel::ParseLeadingInt(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(DantrelValueFields, SliderMoveUpdatesTheMemberAndTheEdit) {
  dialog_->show();
  // One step to the right from the opening value of 16 gives 17.
  dialog_->size.GetSlider().Step(dantrel::Slider::kRightSpinId, true);
  // Lets pending events run, so that a slider notice still in the queue reaches the dialog before
  // the checks.
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog_->sizeValue, 17);
  EXPECT_EQ(dialog_->size.Edit().text(), "17");
  EXPECT_EQ(settings_->drawSize, 17);
  // From 50 this point leads to the lower end of the range, so the 0 below shows a real move and
  // not an untouched value.
  dialog_->soft.GetSlider().TrackToPoint(16);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog_->softValue, 0);
  EXPECT_EQ(dialog_->soft.Edit().text(), "0");
}

TEST_F(DantrelValueFields, EnterWhileTypingCommitsBeforeTheDialogCloses) {
  struct Case {
    const char* typed;
    int value;
  };
  const Case cases[] = {{"150", 150}, {"abc", 1}, {"900", 200}};
  for (const Case& c : cases) {
    // Accepting ends a dialog, so each case has its own instead of the fixture's.
    auto dialog = std::make_unique<GlassFieldsDialog>(settings_.get());
    dialog->setModal(true);
    dialog->show();
    dialog->activateWindow();
    dantrel::DialogEdit& edit = dialog->size.Edit();
    edit.setFocus();
    // No CommitEntry follows here: the text is still uncommitted when Enter arrives, and the key
    // alone has to bring it into the member.
    edit.setText(QString::fromUtf8(c.typed));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes to the edit, where a user would be typing, and not to the dialog.
    QApplication::sendEvent(&edit, &enter);
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.typed;
    EXPECT_FALSE(dialog->isVisible()) << c.typed;
    EXPECT_EQ(dialog->sizeValue, c.value) << c.typed;
    // The settings are shared by the cases, but 150, 1 and 200 all differ, so a value left from
    // the case before would be noticed.
    EXPECT_EQ(settings_->drawSize, c.value) << c.typed;
  }
}

TEST_F(DantrelValueFields, ColourDialogAnswers) {
  std::array<uint32_t, 16> before{};
  // One colour known beforehand, to see that the stored custom colours are offered and that the
  // later saving keeps the entries the user did not change.
  before[0] = 0x00112233;
  ASSERT_TRUE(settings_->SetCustomColors(before));
  struct Case {
    bool ok;
    uint32_t colour;
    uint32_t custom;
  };
  const Case cases[] = {{true, 0x00A0B0C0, 0x00445566}, {false, 0x00010203, 0x00778899}};
  for (const Case& c : cases) {
    dialog_->colourValue = 0x000000FF;
    dialog_->show();
    // In the second case the dialog is already visible, so show() does not load again; this puts
    // the reset colour on the swatch.
    dialog_->colour.ShowValue();
    uint32_t offered = 0;
    std::array<uint32_t, 16> offeredCustom{};
    dantrel::ColorField::SetChooser(
        [&](QWidget*, uint32_t* colour, std::array<uint32_t, 16>* custom) {
          // Notes what the field offers, then overwrites both values even when the answer is no.
          // So the test shows that the field drops them after Cancel and does not rely on the
          // chooser leaving them alone.
          offered = *colour;
          offeredCustom = *custom;
          *colour = c.colour;
          (*custom)[1] = c.custom;
          return c.ok;
        });
    // 0 is neither of the expected colours, so a match below proves that the dialog was saved
    // again.
    settings_->drawColor = 0;
    dialog_->OnControlCommand(GlassFieldsDialog::kSwatch);
    EXPECT_EQ(offered, 0x000000FFu);
    EXPECT_EQ(offeredCustom[0], 0x00112233u);
    const uint32_t expected = c.ok ? c.colour : 0x000000FFu;
    EXPECT_EQ(dialog_->colourValue, expected) << c.ok;
    EXPECT_EQ(dialog_->colour.Swatch().Color(), expected) << c.ok;
    // The dialog is saved whatever the answer.
    EXPECT_EQ(settings_->drawColor, expected) << c.ok;
    // The custom colours reach the profile only with OK.
    const EditorSettings reread(*profile_);
    // The same value is expected in both cases: the first stores 0x00445566 with OK, and the
    // second must not replace it with its 0x00778899.
    EXPECT_EQ(reread.customColors[1], 0x00445566u) << c.ok;
    EXPECT_EQ(reread.customColors[0], 0x00112233u) << c.ok;
  }
}

TEST_F(DantrelValueFields, EyedropperGivesTheMemberItsColour) {
  dialog_->show();
  ASSERT_NE(dialog_->colour.Eyedropper(), nullptr);
  EXPECT_FALSE(dialog_->colour.Eyedropper()->IsPicking());
  // Hands the eyedropper a colour directly, without picking on the screen. The dialog has not
  // taken it yet; that happens with the command on the next line.
  dialog_->colour.Eyedropper()->SetColor(0x00345678);
  dialog_->OnControlCommand(GlassFieldsDialog::kPicker);
  EXPECT_EQ(dialog_->colourValue, 0x00345678u);
  EXPECT_EQ(dialog_->colour.Swatch().Color(), 0x00345678u);
  // The command also saves the dialog, so the colour goes on to the settings just as one from the
  // colour dialog does.
  EXPECT_EQ(settings_->drawColor, 0x00345678u);
}

}  // namespace
