// The tools' option panels in the running editor: which panel serves which
// tool, the help topics, entries clamped to the fields' ranges, check boxes
// and the selection mode written straight into the settings, the selection
// panel kept across selection tools, the eyedropper's colour used by the
// next fill, Apply and Cancel of a paste, defaults after New and Open, and
// how the main window docks, hides and shows the panels.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

#include "piceditor/app/app.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/control.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/app/history.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/toolbase.h"
#include "piceditor/app/view.h"
#include "piceditor/appfixture.h"
#include "piceditor/dialogs/commanddialogs.h"
#include "piceditor/dialogs/optionpanels.h"
#include "piceditor/image/image.h"
#include "piceditor/pictures.h"
#include "piceditor/window/appstart.h"
#include "piceditor/window/appwin.h"
#include "piceditor/window/canvaswidget.h"
#include "platform/messagebox.h"
#include "platform/profile.h"

namespace {

namespace classids = dantrel::classids;
using dantrel::AppWin;
using dantrel::EditorSettings;
using dantrel::GlassDialog;
using dantrel::OptionPanelIds;
using dantrel::OptionsDlg;

// Sends one left-button event to the widget with sendEvent, so the handler has finished by the
// time this returns. Pass global when the screen point matters by itself, as it does for the
// eyedropper's pick on the canvas.
void OptionPanelsTestMouse(QWidget* widget, QEvent::Type type, const QPoint& local,
                           const QPoint* global = nullptr) {
  // A release reports the buttons still held, which is none, while the event's own button argument
  // stays the left one for both kinds.
  const Qt::MouseButtons buttons =
      type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
  const QPointF globalPoint = global ? QPointF(*global) : widget->mapToGlobal(QPointF(local));
  QMouseEvent event(type, QPointF(local), globalPoint, Qt::LeftButton, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// Both events go out before the event loop runs, because a click may close the panel that owns the
// widget. The widget must not be touched after processEvents.
void OptionPanelsTestClick(QWidget* widget) {
  const QPoint centre = widget->rect().center();
  OptionPanelsTestMouse(widget, QEvent::MouseButtonPress, centre);
  OptionPanelsTestMouse(widget, QEvent::MouseButtonRelease, centre);
  QCoreApplication::processEvents();
}

// Delivers a key press with no matching release, whatever widget has the focus. Posted work is
// left pending, so callers that expect a panel to close run processEvents themselves.
void OptionPanelsTestKey(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
}

// Runs a whole EditorProgram for each test on a fresh profile, with the message box and help
// replaced by recorders. Tests drive the scene and the panels, then read the settings, the window
// or the recorded lists.
class DantrelOptionPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The switch is static and so outlives the test, which is why TearDown puts it back. With
    // fading off a panel's state can be checked right after it opens or closes.
    GlassDialog::SetFadeSwitch(GlassDialog::FadeSwitch::kOff);
    profile_ = dantreltest::FreshProfile();
    dantrel::AppWinParts parts;
    // Answers with the default button for the box's type, so a test never waits for a user, and
    // keeps the text so tests can count what was reported.
    parts.message = [this](const QString& text, unsigned type) {
      messages_.push_back(text);
      return platform::DefaultAnswer(type);
    };
    parts.savePicture = [](const QString&) { return QString(); };
    // Requests for other help views are dropped, so topics_ holds just the topics that panels ask
    // for.
    parts.help = [this](int view, int topic) {
      if (view == AppWin::kHelpTopicView) topics_.push_back(topic);
    };
    // The real factory is wired in here, so the panels the window opens are built by the same
    // function the first test calls directly.
    parts.optionsPanel = [](int toolClass, AppWin* owner) {
      return dantrel::CreateOptionsPanel(toolClass, owner);
    };
    // The program gets a plain pointer to the profile, which must therefore live longer than the
    // program.
    program_ = std::make_unique<dantrel::EditorProgram>(profile_.get(), std::move(parts));
    ASSERT_TRUE(program_->InitInstance({QStringLiteral("dantrel")}));
  }
  void TearDown() override {
    // The program goes first, while the registry and the profile still exist. The registry is a
    // single shared instance, so it is emptied to keep entries from reaching the next test.
    program_.reset();
    dantrel::CreatorRegistry::Instance().Clear();
    GlassDialog::SetFadeSwitch(GlassDialog::FadeSwitch::kFollowDesktop);
  }

  // These accessors dereference without a check and hold once InitInstance has succeeded; a failed
  // SetUp keeps the test body from running.
  AppWin& Window() { return *program_->Window(); }
  dantrel::Scene& TheScene() { return *program_->TheApp().CurrentScene(); }
  EditorSettings& Settings() { return program_->TheApp().Settings(); }

  // Makes the tool current and answers its panel as the window shows it.
  template <typename Panel>
  Panel* Use(int toolClass) {
    // The window reacts to the tool change by choosing a panel, so the panel is read from the
    // window afterwards. A pointer from an earlier call may be dead once a tool with another panel
    // has been made current.
    TheScene().SetTool(toolClass);
    QCoreApplication::processEvents();  // panels closed meanwhile go
    auto* panel = dynamic_cast<Panel*>(Window().OptionsPanel());
    // An ASSERT cannot be used in a function that returns a value, so a missing panel or one of
    // another type is recorded here and null is returned. Callers assert on the result before
    // using it.
    EXPECT_NE(panel, nullptr) << toolClass;
    return panel;
  }
  OptionsDlg* Panel() { return dynamic_cast<OptionsDlg*>(Window().OptionsPanel()); }

  QTemporaryDir dir_;
  // Declared before program_, so even without TearDown the members would be destroyed in the right
  // order: program first, profile after it.
  std::unique_ptr<platform::Profile> profile_;
  std::unique_ptr<dantrel::EditorProgram> program_;
  std::vector<QString> messages_;
  std::vector<int> topics_;
};

// ---- Which panel, which tool, which help -----------------------------------------------------

TEST_F(DantrelOptionPanels, EachToolGetsItsPanelWithItsCaptionToolsAndHelp) {
  // Each panel is asked about all thirteen tools, so a panel that wrongly claims a foreign tool
  // fails as surely as one that misses its own.
  const std::vector<int> allTools = {
      classids::DrawTool,          classids::EraseTool,          classids::CloneTool,
      classids::FillTool,          classids::SelectRectTool,     classids::SelectEllipseTool,
      classids::SelectPolyTool,    classids::SelectFreehandTool, classids::MagicWandTool,
      classids::PasteTool,         classids::PanTool,            classids::ZoomTool,
      classids::ZoomRectTool};
  const std::vector<int> selection = {classids::SelectRectTool, classids::SelectEllipseTool,
                                      classids::SelectPolyTool, classids::SelectFreehandTool};
  // One row for each tool. Rows without a caption expect the factory to return null, and their
  // serves and help values are not read.
  struct Case {
    int tool;
    const char* caption;  // null: no panel
    std::vector<int> serves;
    int help;
  };
  const Case cases[] = {
      {classids::DrawTool, "Draw Options", {classids::DrawTool}, 1225},
      {classids::EraseTool, "Erase Options", {classids::EraseTool}, 1227},
      {classids::CloneTool, "Clone Options", {classids::CloneTool}, 1228},
      {classids::FillTool, "Fill Options", {classids::FillTool}, 1226},
      {classids::SelectRectTool, "Selection Options", selection, 1211},
      {classids::SelectEllipseTool, "Selection Options", selection, 1212},
      {classids::SelectPolyTool, "Selection Options", selection, 1213},
      {classids::SelectFreehandTool, "Selection Options", selection, 1214},
      {classids::MagicWandTool, "Magic Wand Options", {classids::MagicWandTool}, 1215},
      {classids::PasteTool, "Paste Picture", {classids::PasteTool}, 1217},
      {classids::PanTool, nullptr, {}, 0},
      {classids::ZoomTool, nullptr, {}, 0},
      {classids::ZoomRectTool, nullptr, {}, 0},
  };
  for (const Case& c : cases) {
    // Built without making the tool current. The unique_ptr deletes the panel at the end of the
    // pass, so none of these pile up under the window.
    std::unique_ptr<QWidget> made(dantrel::CreateOptionsPanel(c.tool, &Window()));
    if (!c.caption) {
      EXPECT_EQ(made, nullptr) << c.tool;
      continue;
    }
    auto* panel = dynamic_cast<OptionsDlg*>(made.get());
    ASSERT_NE(panel, nullptr) << c.caption;
    EXPECT_EQ(panel->windowTitle(), QString::fromUtf8(c.caption));
    for (int tool : allTools) {
      // For the draw panel this is true once and false twelve times; for the selection panel it is
      // true for four tools and false for nine.
      const bool serves = std::find(c.serves.begin(), c.serves.end(), tool) != c.serves.end();
      EXPECT_EQ(panel->IsForTool(tool), serves) << c.caption << " for " << tool;
    }
    EXPECT_FALSE(panel->IsForTool(0)) << c.caption;
  }
  // Help follows the current tool; the selection panel's topic is the
  // current selection tool's. The paste tool needs a paste to be current.
  for (const Case& c : cases) {
    if (!c.caption || c.tool == classids::PasteTool) continue;
    OptionsDlg* panel = Use<OptionsDlg>(c.tool);
    ASSERT_NE(panel, nullptr);
    // Cleared for each tool, so the comparison below sees the two requests of this panel and
    // nothing from the one before.
    topics_.clear();
    // F1 and the help button are separate routes to the same topic. Each must ask exactly once, so
    // the draw panel yields 1225 twice.
    OptionPanelsTestKey(panel, Qt::Key_F1);
    panel->OnControlCommand(GlassDialog::kIdHelp);
    EXPECT_EQ(topics_, (std::vector<int>{c.help, c.help})) << c.caption;
  }
  // A selection panel asked while another tool is current has no topic.
  dantrel::SelectOptionsDlg lone(&Window(), Settings());
  // The draw tool is made current after the lone panel is built, so the topic has to be looked up
  // when help is asked for, not when the panel is created.
  Use<OptionsDlg>(classids::DrawTool);
  topics_.clear();
  lone.OnHelp();
  EXPECT_TRUE(topics_.empty());
}

// ---- Value fields and check boxes ----------------------------------------------------------

TEST_F(DantrelOptionPanels, EntriesAreClampedAndReachTheSettings) {
  using Field = std::function<dantrel::ValueField&(OptionsDlg*)>;
  // Draw, erase and clone panels share this base, so one accessor serves their rows. The cast is
  // not checked, so a row must pair its tool with a field that its panel has.
  const Field size = [](OptionsDlg* p) -> dantrel::ValueField& {
    return dynamic_cast<dantrel::BrushOptionsPanel*>(p)->SizeField();
  };
  const Field softness = [](OptionsDlg* p) -> dantrel::ValueField& {
    // The softness field comes as a pointer because the erase panel has none; that is why no erase
    // row uses this accessor.
    return *dynamic_cast<dantrel::BrushOptionsPanel*>(p)->SoftnessField();
  };
  const Field fillTolerance = [](OptionsDlg* p) -> dantrel::ValueField& {
    return dynamic_cast<dantrel::FillOptionsDlg*>(p)->ToleranceField();
  };
  const Field wandTolerance = [](OptionsDlg* p) -> dantrel::ValueField& {
    return dynamic_cast<dantrel::MagicWandOptionsDlg*>(p)->ToleranceField();
  };
  // The rows below keep pointers into this object, so they read the live settings and not a copy
  // taken before the entry.
  EditorSettings& s = Settings();
  // A row types a text and names the value it must become. Size runs from 1 to 200, softness from
  // 0 to 100 and tolerance from 0 to 255: "500" as a size gives 200. The text "x" gives 0 although
  // the row before left 100, so a bad entry does not keep the old value.
  struct Case {
    int tool;
    Field field;
    const char* typed;
    int value;
    const int* setting;
  };
  const Case cases[] = {
      {classids::DrawTool, size, "0", 1, &s.drawSize},
      {classids::DrawTool, size, "500", 200, &s.drawSize},
      {classids::DrawTool, size, "37", 37, &s.drawSize},
      {classids::DrawTool, softness, "101", 100, &s.drawSoftness},
      {classids::DrawTool, softness, "x", 0, &s.drawSoftness},
      {classids::EraseTool, size, "0", 1, &s.eraseSize},
      {classids::EraseTool, size, "500", 200, &s.eraseSize},
      {classids::CloneTool, size, "0", 1, &s.cloneSize},
      {classids::CloneTool, size, "500", 200, &s.cloneSize},
      {classids::CloneTool, softness, "-4", 0, &s.cloneSoftness},
      {classids::FillTool, fillTolerance, "300", 255, &s.fillTolerance},
      {classids::FillTool, fillTolerance, "-1", 0, &s.fillTolerance},
      {classids::MagicWandTool, wandTolerance, "256", 255, &s.wandTolerance},
      {classids::MagicWandTool, wandTolerance, "12", 12, &s.wandTolerance},
  };
  for (const Case& c : cases) {
    OptionsDlg* panel = Use<OptionsDlg>(c.tool);
    ASSERT_NE(panel, nullptr);
    dantrel::ValueField& field = c.field(panel);
    field.Edit().setText(QString::fromUtf8(c.typed));
    // Setting the text from code is not an entry by itself; the commit is what clamps it and
    // passes it on.
    field.Edit().CommitEntry();
    // The edit, the slider and the setting must agree after a commit. The edit is rewritten too,
    // so a typed "300" in a tolerance field reads "255" afterwards.
    EXPECT_EQ(field.Edit().text(), QString::number(c.value)) << c.tool << " " << c.typed;
    EXPECT_EQ(field.GetSlider().Value(), c.value) << c.tool << " " << c.typed;
    EXPECT_EQ(*c.setting, c.value) << c.tool << " " << c.typed;
  }
  // A slider step reaches the settings and the edit too.
  auto* fill = Use<dantrel::FillOptionsDlg>(classids::FillTool);
  ASSERT_NE(fill, nullptr);
  // The last fill row typed "-1" and left the tolerance at 0, so a single step to the right must
  // give 1. This count depends on the order of the rows above.
  fill->ToleranceField().GetSlider().Step(dantrel::Slider::kRightSpinId, true);
  QCoreApplication::processEvents();
  EXPECT_EQ(s.fillTolerance, 1);
  EXPECT_EQ(fill->ToleranceField().Edit().text(), "1");
}

TEST_F(DantrelOptionPanels, CheckBoxesWriteTheirSettingAtOnce) {
  EditorSettings& s = Settings();
  using Box = std::function<dantrel::Checkbox*(OptionsDlg*)>;
  const Box preserve = [](OptionsDlg* p) {
    return dynamic_cast<dantrel::BrushOptionsPanel*>(p)->PreserveBox();
  };
  const Box fillContiguous = [](OptionsDlg* p) {
    return dynamic_cast<dantrel::FillOptionsDlg*>(p)->ContiguousBox();
  };
  const Box wandContiguous = [](OptionsDlg* p) {
    return dynamic_cast<dantrel::MagicWandOptionsDlg*>(p)->ContiguousBox();
  };
  // The setting is read through a pointer right after each click, with no save or close in
  // between, so a write that waited for the panel to close would fail.
  struct Case {
    int tool;
    Box box;
    int id;
    const bool* setting;
  };
  const Case cases[] = {
      {classids::DrawTool, preserve, OptionPanelIds::kPreserveCheck,
       &s.drawPreserveTransparency},
      {classids::CloneTool, preserve, OptionPanelIds::kPreserveCheck,
       &s.clonePreserveTransparency},
      {classids::FillTool, fillContiguous, OptionPanelIds::kContiguousCheck, &s.fillContiguous},
      {classids::MagicWandTool, wandContiguous, OptionPanelIds::kContiguousCheck,
       &s.wandContiguous},
  };
  for (const Case& c : cases) {
    OptionsDlg* panel = Use<OptionsDlg>(c.tool);
    ASSERT_NE(panel, nullptr);
    dantrel::Checkbox* box = c.box(panel);
    ASSERT_NE(box, nullptr);
    // Draw and clone share one id, and fill and wand share the other. The id alone does not tell
    // which setting is meant; that depends on the panel.
    EXPECT_EQ(box->Id(), c.id);
    EXPECT_TRUE(box->Checked()) << c.tool;  // on by default
    // Two clicks take the setting from true to false and back, which tests both directions and
    // leaves the default in place for the next row.
    OptionPanelsTestClick(box);
    EXPECT_FALSE(*c.setting) << c.tool;
    OptionPanelsTestClick(box);
    EXPECT_TRUE(*c.setting) << c.tool;
  }
  // The erase panel has size only.
  auto* erase = Use<dantrel::EraseOptionsDlg>(classids::EraseTool);
  ASSERT_NE(erase, nullptr);
  EXPECT_EQ(erase->PreserveBox(), nullptr);
  EXPECT_EQ(erase->SoftnessField(), nullptr);
}

// ---- Selection mode ---------------------------------------------------------------------------

TEST_F(DantrelOptionPanels, ModeTogglesSetTheModeAndShowOnlyItPressed) {
  auto* panel = Use<dantrel::SelectOptionsDlg>(classids::SelectRectTool);
  ASSERT_NE(panel, nullptr);
  // The icon numbers run in another order than the stored modes: replace has icon 1 but mode 2,
  // add has icon 2 but mode 0, and subtract has icon 3 but mode 1.
  EXPECT_EQ(panel->ReplaceToggle().IconIndex(), 1);
  EXPECT_EQ(panel->AddToggle().IconIndex(), 2);
  EXPECT_EQ(panel->SubtractToggle().IconIndex(), 3);
  // The clicks run as one sequence on one panel, so each row starts from the mode the previous one
  // left: 2, then 0, 1, 1, 2 and 0.
  struct Case {
    dantrel::Toggle* clicked;
    int mode;
  };
  // Clicking the pressed toggle leaves it pressed.
  const Case cases[] = {{&panel->AddToggle(), 0},     {&panel->SubtractToggle(), 1},
                        {&panel->SubtractToggle(), 1}, {&panel->ReplaceToggle(), 2},
                        {&panel->AddToggle(), 0}};
  EXPECT_TRUE(panel->ReplaceToggle().IsChecked());  // the default mode
  for (const Case& c : cases) {
    OptionPanelsTestClick(c.clicked);
    EXPECT_EQ(Settings().selectMode, c.mode);
    // The three toggles are checked against the mode together, so an old toggle left pressed
    // beside the new one is caught.
    EXPECT_EQ(panel->AddToggle().IsChecked(), c.mode == 0);
    EXPECT_EQ(panel->SubtractToggle().IsChecked(), c.mode == 1);
    EXPECT_EQ(panel->ReplaceToggle().IsChecked(), c.mode == 2);
  }
}

// The mode lives in one setting that the selection panel and the wand's panel both read and write.
// The wand has a panel of its own, but not a mode of its own.
TEST_F(DantrelOptionPanels, SelectionToolsShareThePanelAndItsModeTheWandHasItsOwn) {
  auto* rect = Use<dantrel::SelectOptionsDlg>(classids::SelectRectTool);
  ASSERT_NE(rect, nullptr);
  EXPECT_TRUE(rect->IsForTool(classids::SelectEllipseTool));
  rect->OnControlCommand(OptionPanelIds::kSubtractToggle);
  ASSERT_EQ(Settings().selectMode, 1);

  // The QPointer turns null if the widget is deleted. A plain pointer could compare equal to a new
  // panel that happened to be created at the same address.
  const QPointer<QWidget> first(rect);
  auto* ellipse = Use<dantrel::SelectOptionsDlg>(classids::SelectEllipseTool);
  ASSERT_NE(ellipse, nullptr);
  // The very panel stays open: not a new one in its place.
  EXPECT_EQ(ellipse, first.data());
  EXPECT_EQ(dynamic_cast<dantrel::MagicWandOptionsDlg*>(ellipse), nullptr);
  EXPECT_EQ(ellipse->windowTitle(), "Selection Options");
  EXPECT_EQ(Settings().selectMode, 1);
  EXPECT_TRUE(ellipse->SubtractToggle().IsChecked());
  EXPECT_FALSE(ellipse->ReplaceToggle().IsChecked());

  auto* wand = Use<dantrel::MagicWandOptionsDlg>(classids::MagicWandTool);
  ASSERT_NE(wand, nullptr);
  // The wand's panel is a different widget, so the pressed subtract toggle can only have come from
  // the shared setting.
  EXPECT_TRUE(wand->SubtractToggle().IsChecked());
  EXPECT_EQ(wand->ToleranceField().Edit().text(), "0");
  wand->OnControlCommand(OptionPanelIds::kAddToggle);
  EXPECT_EQ(Settings().selectMode, 0);

  auto* back = Use<dantrel::SelectOptionsDlg>(classids::SelectFreehandTool);
  ASSERT_NE(back, nullptr);
  // The change made in the wand's panel has to travel back the same way: the mode is 0, so add is
  // pressed here.
  EXPECT_TRUE(back->AddToggle().IsChecked());
}

// ---- The eyedropper and the fill -------------------------------------------------------------

TEST_F(DantrelOptionPanels, FillColourPickedFromTheCanvasIsUsedByTheNextFill) {
  ASSERT_TRUE(Settings().SetOptionsDockPos(12));  // the panel away from the picture's left
  Window().resize(900, 700);
  // The window must be on screen at its final size before any points are worked out, since both
  // the view mapping and the lookup of a widget under a point depend on the layout.
  Window().show();
  QCoreApplication::processEvents();
  dantrel::Image* picture = TheScene().Picture();
  ASSERT_NE(picture, nullptr);
  const int w = picture->Width();
  const int h = picture->Height();
  // The left half one colour, the right half white.
  const uint32_t left = 0x00204060;  // pixel order
  // The pixels are written straight into the picture. The points used later lie well inside each
  // half: in a picture 640 wide the seam is at 320, the pick at 160 and the fill at 480.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 2; ++x) picture->SetPixel(x, y, left);
  auto* panel = Use<dantrel::FillOptionsDlg>(classids::FillTool);
  ASSERT_NE(panel, nullptr);
  dantrel::View* view = program_->TheApp().CanvasView();
  ASSERT_NE(view, nullptr);
  QWidget* port = Window().Canvas()->viewport();
  // An image point becomes a viewport point first and a screen point after that. The pick needs
  // the screen point, since the eyedropper is a widget in another window.
  const QPoint pickClient = view->ImageToView(QPoint(w / 4, h / 2));
  const QPoint pickGlobal = port->mapToGlobal(pickClient);
  QWidget* under = QApplication::widgetAt(pickGlobal);
  // The pick makes sense only if the canvas is what lies under that screen point. The found widget
  // is normally the viewport, a child of the canvas, hence the ancestor test.
  if (under == nullptr || !Window().Canvas()->isAncestorOf(under))
    GTEST_SKIP() << "the platform cannot find the canvas under a point";

  dantrel::PickColor* picker = panel->ColorPicker().Eyedropper();
  ASSERT_NE(picker, nullptr);
  EXPECT_FALSE(picker->IsPicking());
  // Picking takes two clicks: this one on the eyedropper starts it, and the next one, on the
  // canvas, takes the colour.
  OptionPanelsTestMouse(picker, QEvent::MouseButtonPress, picker->rect().center());
  OptionPanelsTestMouse(picker, QEvent::MouseButtonRelease, picker->rect().center());
  ASSERT_TRUE(picker->IsPicking());
  // The second click is also sent to the eyedropper, as it would be with the mouse grabbed. Its
  // local point lies outside the widget, so the screen point is passed along explicitly.
  const QPoint local = picker->mapFromGlobal(pickGlobal);
  OptionPanelsTestMouse(picker, QEvent::MouseButtonPress, local, &pickGlobal);
  OptionPanelsTestMouse(picker, QEvent::MouseButtonRelease, local, &pickGlobal);
  QCoreApplication::processEvents();
  // The picture holds pixel values while the settings and the swatch hold converted colours, so
  // the expected value has to go through the same conversion.
  const uint32_t picked = dantrel::PixelToColorRef(left);
  EXPECT_EQ(Settings().fillColor, picked);
  EXPECT_EQ(panel->ColorPicker().Swatch().Color(), picked);

  // The next click fills the white half with it.
  const QPoint fillClient = view->ImageToView(QPoint(3 * w / 4, h / 2));
  dantrel::ToolBase* tool = TheScene().CurrentTool();
  // The tool is called directly with a viewport point, so what is tested here is that the fill
  // tool reads the colour just stored in the settings.
  tool->OnLButtonDown(fillClient);
  tool->OnLButtonUp(fillClient);
  // Fetched again because a fill may leave the scene with another image object than the one held
  // since the start.
  picture = TheScene().Picture();
  EXPECT_EQ(picture->Pixel(3 * w / 4, h / 2) & 0x00FFFFFFu, left);
  // The far corner was not clicked, so its colour shows that the fill spread through the white
  // half. The top byte is masked off in both checks because it is not part of the colour.
  EXPECT_EQ(picture->Pixel(w - 1, 0) & 0x00FFFFFFu, left);
}

// ---- The paste panel -------------------------------------------------------------------------

class DantrelPastePanel : public DantrelOptionPanels {
 protected:
  // A red 20 x 10 picture pasted: the paste tool and its panel.
  dantrel::PasteOptionsDlg* StartPaste() {
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Paste takes its picture from the clipboard, so the picture has to be there before the scene
    // is asked to paste.
    QGuiApplication::clipboard()->setImage(red);
    TheScene().Paste();
    QCoreApplication::processEvents();
    EXPECT_EQ(TheScene().CurrentTool()->GetClassId(), classids::PasteTool);
    return dynamic_cast<dantrel::PasteOptionsDlg*>(Window().OptionsPanel());
  }
  // The centre pixel of the (white) new picture, where the paste lands.
  uint32_t Centre() {
    const dantrel::Image* picture = TheScene().Picture();
    return picture->Pixel(picture->Width() / 2, picture->Height() / 2) & 0x00FFFFFFu;
  }
};

TEST_F(DantrelPastePanel, EnterAppliesEscDiscardsBothSwitchToRectangleSelection) {
  // Each row ends a paste in its own way and says whether the picture should have changed; the
  // close box counts as a cancel.
  struct Case {
    const char* how;
    std::function<void(dantrel::PasteOptionsDlg*)> act;
    bool applied;
  };
  const Case cases[] = {
      {"Enter", [](dantrel::PasteOptionsDlg* p) { OptionPanelsTestKey(p, Qt::Key_Return); },
       true},
      {"Apply", [](dantrel::PasteOptionsDlg* p) { OptionPanelsTestClick(&p->ApplyButton()); },
       true},
      {"Esc", [](dantrel::PasteOptionsDlg* p) { OptionPanelsTestKey(p, Qt::Key_Escape); },
       false},
      {"Cancel", [](dantrel::PasteOptionsDlg* p) { OptionPanelsTestClick(&p->CancelButton()); },
       false},
      {"close box", [](dantrel::PasteOptionsDlg* p) { p->close(); }, false},
  };
  for (const Case& c : cases) {
    // A new document for each row gives a white picture and an empty undo history. Without it the
    // Esc row would still find the red centre and the undo command left by the Apply row.
    ASSERT_TRUE(TheScene().NewDocument());
    ASSERT_EQ(Centre(), 0x00FFFFFFu);
    // Ending the paste destroys the panel, so it is held by a QPointer that can be tested for null
    // afterwards.
    QPointer<dantrel::PasteOptionsDlg> panel = StartPaste();
    ASSERT_NE(panel, nullptr) << c.how;
    // The options button is disabled while the paste is pending, so its panel with Apply and
    // Cancel cannot be hidden that way.
    EXPECT_FALSE(Window().OptionsButton()->Widget()->isEnabled()) << c.how;
    c.act(panel);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel, nullptr) << c.how;  // closed by the tool switch
    EXPECT_EQ(TheScene().CurrentTool()->GetClassId(), classids::SelectRectTool) << c.how;
    // Applied, the red paste shows in the picture (its edges feathered).
    const uint32_t centre = Centre();
    // White must remain exactly when the paste was discarded, so one comparison covers both
    // outcomes.
    EXPECT_EQ(centre == 0x00FFFFFFu, !c.applied) << c.how;
    // White has a blue byte of 0xFF and pure red has 0. The limit of 0x80 accepts some blending
    // but not a centre that is still mostly white.
    if (c.applied) EXPECT_LT(centre & 0xFFu, 0x80u) << c.how;  // little blue
    EXPECT_EQ(program_->TheApp().History().UndoCommand() != nullptr, c.applied) << c.how;
    // Ending a paste does not hide the options: the selection panel shows.
    EXPECT_TRUE(Settings().optionsVisible) << c.how;
    EXPECT_NE(dynamic_cast<dantrel::SelectOptionsDlg*>(Window().OptionsPanel()), nullptr)
        << c.how;
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DantrelPastePanel, APasteThatCannotBeAppliedKeepsFloating) {
  // Room for the pasted picture but not for its feathered copy.
  program_->TheApp().History().SetByteBudget(1000);
  // At four bytes a pixel the 20 x 10 picture takes 800 bytes, which fits a budget of 1000; two
  // pictures of that size would need 1600.
  QPointer<dantrel::PasteOptionsDlg> panel = StartPaste();
  ASSERT_NE(panel, nullptr);
  panel->OnControlCommand(GlassDialog::kIdOk);
  QCoreApplication::processEvents();
  EXPECT_EQ(messages_.size(), 1u);  // the user is told
  // The panel must have survived the failed apply, so the user can still try again or cancel, and
  // the picture below it must be unchanged.
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(TheScene().CurrentTool()->GetClassId(), classids::PasteTool);
  EXPECT_TRUE(TheScene().CurrentTool()->HoldsPastedPicture());
  EXPECT_EQ(Centre(), 0x00FFFFFFu);
  // Cancel still ends it.
  panel->OnControlCommand(GlassDialog::kIdCancel);
  QCoreApplication::processEvents();
  EXPECT_EQ(TheScene().CurrentTool()->GetClassId(), classids::SelectRectTool);
}

// ---- Defaults after New and Open ------------------------------------------------------------

TEST_F(DantrelOptionPanels, NewAndOpenBringEveryOptionBackToItsDefault) {
  const QString file = QDir(dir_.path()).filePath(QStringLiteral("open.png"));
  ASSERT_TRUE(dantreltest::UniformPicture(8, 8, 0x00336699)->SaveFile(file));
  struct Case {
    const char* how;
    std::function<bool(dantrel::Scene&)> run;
  };
  // The Open row captures the path by reference, which holds because file outlives the table. Both
  // rows must lead to the same defaults.
  const Case cases[] = {{"New", [](dantrel::Scene& s) { return s.NewDocument(); }},
                        {"Open", [&file](dantrel::Scene& s) { return s.Open(file); }}};
  for (const Case& c : cases) {
    // Change every option through the panels.
    auto* draw = Use<dantrel::DrawOptionsDlg>(classids::DrawTool);
    ASSERT_NE(draw, nullptr);
    draw->SizeField().Edit().setText("40");
    draw->SizeField().Edit().CommitEntry();
    draw->SoftnessField()->Edit().setText("5");
    draw->SoftnessField()->Edit().CommitEntry();
    // SetColor places a colour in the eyedropper and the command after it reports the pick to the
    // panel, so no real pick on the screen is needed.
    draw->ColorPicker()->Eyedropper()->SetColor(0x00010203);
    draw->OnControlCommand(OptionPanelIds::kEyedropper);
    auto* erase = Use<dantrel::EraseOptionsDlg>(classids::EraseTool);
    erase->SizeField().Edit().setText("60");
    erase->SizeField().Edit().CommitEntry();
    auto* fill = Use<dantrel::FillOptionsDlg>(classids::FillTool);
    fill->ToleranceField().Edit().setText("99");
    fill->ToleranceField().Edit().CommitEntry();
    auto* wand = Use<dantrel::MagicWandOptionsDlg>(classids::MagicWandTool);
    wand->ToleranceField().Edit().setText("77");
    wand->ToleranceField().Edit().CommitEntry();
    wand->OnControlCommand(OptionPanelIds::kAddToggle);
    // Proves that the changes did reach the settings; otherwise the checks for defaults below
    // could pass without any reset.
    ASSERT_EQ(Settings().drawSize, 40);

    ASSERT_TRUE(c.run(TheScene())) << c.how;
    const EditorSettings& s = Settings();
    // Each default differs from what was set above: size 40 goes back to 16, softness 5 to 50, the
    // eraser's 60 to 8, the tolerances 99 and 77 to 10 and 0, and mode 0 to 2.
    EXPECT_EQ(s.drawColor, 0x000000FFu) << c.how;
    EXPECT_EQ(s.drawSize, 16) << c.how;
    EXPECT_EQ(s.drawSoftness, 50) << c.how;
    EXPECT_EQ(s.eraseSize, 8) << c.how;
    EXPECT_EQ(s.fillTolerance, 10) << c.how;
    EXPECT_EQ(s.wandTolerance, 0) << c.how;
    EXPECT_EQ(s.selectMode, 2) << c.how;
    // Panels opened now show the defaults.
    draw = Use<dantrel::DrawOptionsDlg>(classids::DrawTool);
    ASSERT_NE(draw, nullptr);
    // The panels are fetched again because the old pointers may be dead after the tool switches
    // and the reset.
    EXPECT_EQ(draw->SizeField().Edit().text(), "16") << c.how;
    EXPECT_EQ(draw->SizeField().GetSlider().Value(), 16) << c.how;
    EXPECT_EQ(draw->ColorPicker()->Swatch().Color(), 0x000000FFu) << c.how;
    wand = Use<dantrel::MagicWandOptionsDlg>(classids::MagicWandTool);
    EXPECT_EQ(wand->ToleranceField().Edit().text(), "0") << c.how;
    EXPECT_TRUE(wand->ReplaceToggle().IsChecked()) << c.how;
  }
}

TEST_F(DantrelOptionPanels, APanelLeftOpenOverAResetShowsAndKeepsTheDefaultsWhenLoaded) {
  auto* draw = Use<dantrel::DrawOptionsDlg>(classids::DrawTool);
  ASSERT_NE(draw, nullptr);
  draw->SizeField().Edit().setText("40");
  draw->SizeField().Edit().CommitEntry();
  // Reset changes the settings behind the open panel's back. UpdateData(false) then loads them
  // into the controls, and the edit and the slider must both follow.
  Settings().Reset();
  draw->UpdateData(false);
  EXPECT_EQ(draw->SizeField().Edit().text(), "16");
  EXPECT_EQ(draw->SizeField().GetSlider().Value(), 16);
  // A later change elsewhere in the panel keeps the size at its default.
  OptionPanelsTestClick(draw->PreserveBox());
  // A size of 40 left over in the controls could be written back by this click, so the setting is
  // checked again after it.
  EXPECT_EQ(Settings().drawSize, 16);
  EXPECT_FALSE(Settings().drawPreserveTransparency);

  auto* select = Use<dantrel::SelectOptionsDlg>(classids::SelectRectTool);
  ASSERT_NE(select, nullptr);
  select->OnControlCommand(OptionPanelIds::kAddToggle);
  // The same for the toggles: the stored mode goes from add back to replace, and the load must
  // release one toggle as well as press the other.
  Settings().Reset();
  select->UpdateData(false);
  EXPECT_TRUE(select->ReplaceToggle().IsChecked());
  EXPECT_FALSE(select->AddToggle().IsChecked());
}

// ---- The main window's handling --------------------------------------------------------------

TEST_F(DantrelOptionPanels, PanelsDockToTheViewAndSnapToItsEdges) {
  Window().resize(900, 700);
  Window().show();
  QCoreApplication::processEvents();
  ASSERT_EQ(Settings().optionsDockPos, 3);  // the default: left and top
  OptionsDlg* panel = Use<OptionsDlg>(classids::DrawTool);
  ASSERT_NE(panel, nullptr);
  // Both rectangles are in screen coordinates, and the frame includes the window's border, so it
  // is the outer corner of the panel that meets the view.
  QRect view = Window().ViewScreenRect();
  EXPECT_EQ(panel->frameGeometry().topLeft(), view.topLeft());

  // Docked right and bottom, it follows the view when the window grows.
  ASSERT_TRUE(Settings().SetOptionsDockPos(12));
  // Switching the tool opens another panel, which takes up the dock position just stored.
  panel = Use<OptionsDlg>(classids::FillTool);
  ASSERT_NE(panel, nullptr);
  Window().resize(1000, 760);
  QCoreApplication::processEvents();
  view = Window().ViewScreenRect();
  const QRect frame = panel->frameGeometry();
  // The edges are summed because QRect::right() and bottom() give the last pixel inside, one less
  // than x plus width or y plus height.
  EXPECT_EQ(frame.x() + frame.width(), view.x() + view.width());
  EXPECT_EQ(frame.y() + frame.height(), view.y() + view.height());

  // Moved near the view's left and top edges, it snaps there and stores 3.
  panel->OnEnterSizeMove();
  // OnMoving takes the proposed frame and returns the one to use. An offset of 9 and 12 pixels
  // from the corner is near enough to come back as 0 and 0.
  const QRect snapped = panel->OnMoving(QRect(view.topLeft() + QPoint(9, 12), frame.size()));
  EXPECT_EQ(snapped.topLeft(), view.topLeft());
  // Settings built anew from the profile show that the position was written there and not just
  // kept in the running editor's settings.
  EXPECT_EQ(EditorSettings(*profile_).optionsDockPos, 3);
}

TEST_F(DantrelOptionPanels, EscHidesThePanelAndTheOptionsButtonShowsItAgain) {
  auto* draw = Use<dantrel::DrawOptionsDlg>(classids::DrawTool);
  ASSERT_NE(draw, nullptr);
  draw->SizeField().Edit().setText("33");
  draw->SizeField().Edit().CommitEntry();
  OptionPanelsTestKey(draw, Qt::Key_Return);  // Enter keeps the panel
  QCoreApplication::processEvents();
  // Enter ends a paste but must not close an ordinary panel; the pointer comparison also rules out
  // that it was closed and replaced.
  ASSERT_EQ(Window().OptionsPanel(), draw);
  OptionPanelsTestKey(draw, Qt::Key_Escape);
  QCoreApplication::processEvents();
  // A hidden panel is gone from the window altogether, so draw must not be used from here on.
  EXPECT_EQ(Window().OptionsPanel(), nullptr);
  EXPECT_FALSE(Settings().optionsVisible);
  EXPECT_FALSE(Window().OptionsButton()->IsPressed());
  // Hidden, it stays hidden across tool switches ...
  TheScene().SetTool(classids::FillTool);
  EXPECT_EQ(Window().OptionsPanel(), nullptr);
  TheScene().SetTool(classids::DrawTool);
  // ... until the options button brings it back, with its values.
  Window().OnControlCommand(AppWin::kOptionsCommand);
  auto* again = dynamic_cast<dantrel::DrawOptionsDlg*>(Window().OptionsPanel());
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(Settings().optionsVisible);
  EXPECT_TRUE(Window().OptionsButton()->IsPressed());
  // The reopened panel gets its 33 from the settings, where the commit before Esc had put it; Esc
  // on this panel discards nothing.
  EXPECT_EQ(again->SizeField().Edit().text(), "33");
}

}  // namespace
