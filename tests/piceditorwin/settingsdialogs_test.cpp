// The Resize Picture dialog's clamping and scale-evenly arithmetic, and what
// its answer does to the picture and the undo history; the Program Settings
// dialog's live background and scheme, what Cancel puts back (also in the
// profile), the wheel direction stored on OK only, the colour dialog's black,
// and a scheme switch seen by the main window.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

#include "piceditor/app/editorsettings.h"
#include "piceditor/app/history.h"
#include "piceditor/appfixture.h"
#include "piceditor/dialogs/commanddialogs.h"
#include "piceditor/dialogs/settingsdialogs.h"
#include "piceditor/pictures.h"
#include "piceditor/window/appcommands.h"
#include "piceditor/window/appstart.h"
#include "piceditor/window/appwin.h"
#include "piceditor/window/editorcontrols.h"
#include "piceditor/window/editorskin.h"

namespace {

using dantrel::EditorSettings;
using dantrel::GlassDialog;
using dantrel::ProgramSettings;
using dantrel::ResizeDlg;

// Checks the two dialogs by working their controls as a user would and comparing three places:
// what the dialog shows, what the live settings or scene hold, and what a fresh read of the
// profile returns. Tests that need a running modal dialog queue their action first and then make
// the blocking call; the action must end the dialog, or the call does not come back. The other
// tests create the dialog themselves, show it and call OnOK or OnCancel directly. This guard
// switches fading off for its lifetime and hands the choice back to the desktop afterwards, since
// the switch is static and would outlive the test.
class SettingsFadeOff {
 public:
  SettingsFadeOff() { GlassDialog::SetFadeSwitch(GlassDialog::FadeSwitch::kOff); }
  ~SettingsFadeOff() { GlassDialog::SetFadeSwitch(GlassDialog::FadeSwitch::kFollowDesktop); }
};

// Presses and releases at the widget's centre, sent straight to it, so neither the real cursor nor
// overlapping windows matter.
void SettingsClick(QWidget* widget) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
  // Some controls post their command.
  QCoreApplication::processEvents();
}

// Runs the action on the modal dialog of the type as soon as it is up.
template <typename Dialog>
void SettingsWhenModal(std::function<void(Dialog&)> action) {
  // Queue this before the call that opens the dialog: that call blocks, and the zero timer fires
  // inside the dialog's own event loop. The action is captured by value because this function has
  // returned by then.
  QTimer::singleShot(0, [action] {
    auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    // A cast to the wrong dialog type gives null too. ASSERT leaves the lambda, so the action is
    // not run on a null pointer.
    ASSERT_NE(dialog, nullptr);
    action(*dialog);
  });
}

// ---- Resize Picture ------------------------------------------------------------------------

TEST(DantrelResizeDlg, OpeningClampsEachSideAndScalesEvenly) {
  SettingsFadeOff fade;
  struct Case {
    int width, height;
    unsigned shownWidth, shownHeight;
  };
  // Each side is brought into 8 to 4096 on its own, which can change the proportion: 5000 x 3000
  // opens as 4096 x 3000, and 3 x 9000 as 8 x 4096.
  const Case cases[] = {{5000, 3000, 4096, 3000}, {400, 300, 400, 300}, {3, 9000, 8, 4096}};
  for (const Case& c : cases) {
    ResizeDlg dialog(c.width, c.height, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.WidthEdit().text(), QString::number(c.shownWidth));
    EXPECT_EQ(dialog.HeightEdit().text(), QString::number(c.shownHeight));
    EXPECT_TRUE(dialog.ScaleCheck().Checked());
    // The proportion is width over height of the clamped sizes, not of the picture's own.
    EXPECT_FLOAT_EQ(dialog.Aspect(), float(c.shownWidth) / float(c.shownHeight));
    // Clamping on opening does not count as an edit; the picture tests below rely on this.
    EXPECT_FALSE(dialog.SizeEdited());
  }
}

TEST(DantrelResizeDlg, EntriesAreClampedAndTheOtherSideFollows) {
  SettingsFadeOff fade;
  struct Case {
    int width, height;
    bool widthField;
    const char* typed;
    bool scale;
    unsigned newWidth, newHeight;
  };
  // The typed side is clamped first, then the other is derived from it and clamped too. Height
  // 9000 becomes 4096; the width would be 4096 * 400 / 300 = 5461 and is cut to 4096. Width "-20"
  // becomes 4096, and the height 4096 * 300 / 400 = 3072. Text without leading digits ends at the
  // minimum of 8, while "401x" counts as 401.
  const Case cases[] = {
      {5000, 3000, true, "2048", true, 2048, 1500},  // the proportion 4096 : 3000
      {400, 300, true, "100", true, 100, 75},
      {400, 300, true, "5", true, 8, 8},             // 6 rounded, then raised to 8
      {400, 300, true, "-20", true, 4096, 3072},     // negative counts as very large
      {400, 300, true, "abc", true, 8, 8},
      {400, 300, false, "150", true, 200, 150},
      {400, 300, false, "9000", true, 4096, 4096},
      {400, 300, true, "100", false, 100, 300},
      {3, 2, true, "16", true, 16, 16},              // opened as 8 x 8
      {400, 300, true, "401x", true, 401, 301},      // 300.75 rounds up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.typed);
    ResizeDlg dialog(c.width, c.height, nullptr);
    dialog.show();
    if (!c.scale) {
      // The box starts checked, so one click clears it.
      SettingsClick(&dialog.ScaleCheck());
      EXPECT_FALSE(dialog.ScaleEvenly());
    }
    dantrel::DialogEdit& edit = c.widthField ? dialog.WidthEdit() : dialog.HeightEdit();
    edit.setText(QString::fromUtf8(c.typed));
    // Takes the typed text over, as the dialog's numbers are read next without closing it.
    edit.CommitEntry();
    EXPECT_EQ(dialog.NewWidth(), c.newWidth);
    EXPECT_EQ(dialog.NewHeight(), c.newHeight);
    // The fields must show the corrected numbers as well, so "abc" has been replaced by 8.
    EXPECT_EQ(dialog.WidthEdit().text(), QString::number(c.newWidth));
    EXPECT_EQ(dialog.HeightEdit().text(), QString::number(c.newHeight));
  }
}

// The proportion taken on opening survives while the box is off. At 100 x 300, checking it again
// gives 100 * 300 / 400 = 75: the width stays and the height follows. Were the height kept
// instead, the width would go back to 400.
TEST(DantrelResizeDlg, ScaleEvenlySwitchedOnRecomputesTheHeight) {
  SettingsFadeOff fade;
  ResizeDlg dialog(400, 300, nullptr);
  dialog.show();
  SettingsClick(&dialog.ScaleCheck());
  dialog.WidthEdit().setText(QStringLiteral("100"));
  dialog.WidthEdit().CommitEntry();
  EXPECT_EQ(dialog.NewHeight(), 300u);
  SettingsClick(&dialog.ScaleCheck());
  EXPECT_TRUE(dialog.ScaleEvenly());
  EXPECT_EQ(dialog.NewHeight(), 75u);
  EXPECT_EQ(dialog.HeightEdit().text(), QStringLiteral("75"));
}

// The editor whose window side asks the real dialog for a new size.
class SettingsDialogUi : public dantreltest::ScriptedUi {
 public:
  bool PromptResizePicture(int* width, int* height) override {
    return dantrel::RunResizeDialog(width, height, nullptr);
  }
};

class DantrelResizePicture : public dantreltest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The base SetUp has to come first, as it provides app_.
    app_->SetUi(&dialogUi_);
  }
  void TearDown() override {
    // The base's own UI goes back in before the base tears down, so the app no longer refers to
    // dialogUi_ while it closes.
    app_->SetUi(&ui_);
    AppFixture::TearDown();
  }
  SettingsFadeOff fade_;
  SettingsDialogUi dialogUi_;
};

TEST_F(DantrelResizePicture, OkWithoutAChangeLeavesThePictureAlone) {
  struct Case {
    int width, height;
    const char* typedWidth;  // null: nothing typed
    bool ok;
    int newWidth, newHeight;
  };
  // OK resizes only if the size differs from the one shown on opening. A 5000 x 20 picture is
  // shown as 4096 x 20, and pressing OK, or typing 4096 again, must not shrink it to that.
  const Case cases[] = {
      {5000, 20, nullptr, true, 5000, 20},  // shown as 4096 x 20
      {5, 5, nullptr, true, 5, 5},          // shown as 8 x 8
      {400, 300, nullptr, true, 400, 300},
      {400, 300, "100", true, 100, 75},
      {400, 300, "100", false, 400, 300},
      {5000, 20, "4096", true, 5000, 20},   // the width shown, typed again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " "
                                    << (c.typedWidth ? c.typedWidth : "-") << " " << c.ok);
    // Each round expects exactly 0 or 1 undo steps, so steps left from the round before have to
    // go.
    app_->ClearHistory();
    auto picture = dantreltest::UniformPicture(c.width, c.height, 0x00336699);
    // One odd pixel in a uniform picture lets the comparison below notice content that was moved
    // or rescaled.
    picture->SetPixel(0, 0, 0x00FF0000);
    // The scene takes the picture over in the next step, so the copy for comparing is made now.
    const auto original = picture->Clone();
    scene_->SetPicture(std::move(picture));
    scene_->SetMask(dantreltest::UniformPicture(c.width, c.height, 0));
    const char* typed = c.typedWidth;
    const bool ok = c.ok;
    // Queued ahead of ResizePicture, which returns only after the dialog has been answered.
    SettingsWhenModal<ResizeDlg>([typed, ok](ResizeDlg& dialog) {
      if (typed) {
        dialog.WidthEdit().setText(QString::fromUtf8(typed));
        dialog.WidthEdit().CommitEntry();
      }
      if (ok)
        dialog.OnOK();
      else
        dialog.OnCancel();
    });
    scene_->ResizePicture();
    EXPECT_EQ(scene_->Picture()->Width(), c.newWidth);
    EXPECT_EQ(scene_->Picture()->Height(), c.newHeight);
    const bool resized = c.newWidth != c.width || c.newHeight != c.height;
    // A real resize adds a single undo step; an unchanged size or Cancel adds none.
    EXPECT_EQ(app_->History().Count(), resized ? 1 : 0);
    if (!resized) EXPECT_TRUE(dantreltest::SamePixels(*scene_->Picture(), *original));
  }
}

TEST_F(DantrelResizePicture, EnterWhileTypingTakesTheEntryFirst) {
  scene_->SetPicture(dantreltest::UniformPicture(400, 300, 0x00336699));
  scene_->SetMask(dantreltest::UniformPicture(400, 300, 0));
  SettingsWhenModal<ResizeDlg>([](ResizeDlg& dialog) {
    // Focus takes effect only in the active window, so the dialog is activated first.
    dialog.activateWindow();
    dialog.HeightEdit().setFocus();
    dialog.HeightEdit().setText(QStringLiteral("150"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // No CommitEntry here: Enter itself must take the entry before the dialog closes. Height 150
    // then gives width 150 * 400 / 300 = 200; had the entry been lost, the picture would still be
    // 400 x 300.
    QApplication::sendEvent(&dialog.HeightEdit(), &enter);
  });
  scene_->ResizePicture();
  EXPECT_EQ(scene_->Picture()->Width(), 200);
  EXPECT_EQ(scene_->Picture()->Height(), 150);
  EXPECT_EQ(app_->History().Count(), 1);
}

TEST_F(DantrelResizePicture, HelpOpensItsTopic) {
  ResizeDlg dialog(10, 10, app_.get());
  dialog.OnControlCommand(GlassDialog::kIdHelp);
  // The topic lands in dialogUi_ rather than ui_, because SetUp exchanged the two.
  ASSERT_EQ(dialogUi_.helpTopics.size(), 1u);
  EXPECT_EQ(dialogUi_.helpTopics[0], 1234);
}

// ---- Program Settings ----------------------------------------------------------------------

class DantrelProgramSettings : public dantreltest::AppFixture {
 protected:
  // The dialog was built on the app, so it goes before the base takes the app down. The chooser is
  // static and one test's chooser refers to that test's locals, so it is cleared here for whatever
  // runs next.
  void TearDown() override {
    dialog_.reset();
    dantrel::ColorField::SetChooser({});
    AppFixture::TearDown();
  }
  ProgramSettings& Open() {
    // Shown without a modal loop, so tests carry on and answer it themselves. A second call
    // replaces the dialog, and references from an earlier call are dead from then on.
    dialog_ = std::make_unique<ProgramSettings>(
        app_.get(), [this](int scheme) { switches_.push_back(scheme); });
    dialog_->show();
    return *dialog_;
  }
  EditorSettings& Settings() { return app_->Settings(); }
  // The stored values as the next start reads them.
  EditorSettings Stored() const { return EditorSettings(*profile_); }
  void ChooseScheme(int index) {
    dialog_->SchemeCombo().setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it is
    // emitted by hand.
    emit dialog_->SchemeCombo().activated(index);
  }

  SettingsFadeOff fade_;
  std::unique_ptr<ProgramSettings> dialog_;
  std::vector<int> switches_;
};

TEST_F(DantrelProgramSettings, SchemeListInIndexOrder) {
  ProgramSettings& dialog = Open();
  const char* names[] = {"Blue", "Dark gray", "Gold", "Gray",
                         "Green", "Brushed metal", "Tan", "Teak"};
  ASSERT_EQ(dialog.SchemeCombo().count(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dialog.SchemeCombo().itemText(i), names[i]);
  EXPECT_EQ(dialog.SchemeCombo().currentIndex(), 5);
  // Filling and preselecting the list must not count as choosing a scheme.
  EXPECT_TRUE(switches_.empty());
}

// A stored 0 means the checkered background, so solid black cannot be stored as 0. It is kept as
// 0x00010101, and going back to the checkered choice writes 0 again. Both steps reach the profile
// at once, before OK.
TEST_F(DantrelProgramSettings, SolidColourBeforeAnyPickIsStoredBlack) {
  ASSERT_EQ(Settings().backColor, 0u);
  ProgramSettings& dialog = Open();
  EXPECT_EQ(dialog.CheckerRadio().GetCheck(), dantrel::RadioButton::kChecked);
  EXPECT_FALSE(dialog.SolidSwatch().isEnabled());
  SettingsClick(&dialog.SolidRadio());
  EXPECT_EQ(dialog.BackgroundChoice(), 1);
  EXPECT_EQ(Settings().backColor, 0x00010101u);
  EXPECT_EQ(Stored().backColor, 0x00010101u);
  EXPECT_TRUE(dialog.SolidSwatch().isEnabled());
  EXPECT_EQ(dialog.SolidSwatch().Color(), 0x00010101u);
  SettingsClick(&dialog.CheckerRadio());
  EXPECT_EQ(Settings().backColor, 0u);
  EXPECT_EQ(Stored().backColor, 0u);
  EXPECT_FALSE(dialog.SolidSwatch().isEnabled());
}

TEST_F(DantrelProgramSettings, SchemeAppliesAtOnceAndCancelPutsItBack) {
  // Cancel is tried first and OK second; each round sets scheme 5 again, so neither depends on
  // what the other left stored.
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    ASSERT_TRUE(Settings().SetColorScheme(5));
    switches_.clear();
    ProgramSettings& dialog = Open();
    ChooseScheme(2);
    EXPECT_EQ(Settings().colorScheme, 2);
    EXPECT_EQ(Stored().colorScheme, 2);
    EXPECT_EQ(switches_, std::vector<int>{2});
    if (ok)
      dialog.OnOK();
    else
      dialog.OnCancel();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Settings().colorScheme, ok ? 2 : 5);
    EXPECT_EQ(Stored().colorScheme, ok ? 2 : 5);
    // Cancel reports the old scheme through the same callback, so listeners see 2 and then 5. OK
    // adds no further call, as 2 has already been applied.
    EXPECT_EQ(switches_, (ok ? std::vector<int>{2} : std::vector<int>{2, 5}));
  }
}

TEST_F(DantrelProgramSettings, CancelRestoresTheBackgroundAndOkKeepsIt) {
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    ASSERT_TRUE(Settings().SetBackColor(0x00445566));
    ProgramSettings& dialog = Open();
    EXPECT_EQ(dialog.SolidRadio().GetCheck(), dantrel::RadioButton::kChecked);
    SettingsClick(&dialog.CheckerRadio());
    // The change is already in the profile while the dialog is open, so Cancel has to write the
    // old colour back and not merely drop the new one.
    EXPECT_EQ(Stored().backColor, 0u);
    if (ok)
      dialog.OnOK();
    else
      dialog.OnCancel();
    EXPECT_EQ(Settings().backColor, ok ? 0u : 0x00445566u);
    EXPECT_EQ(Stored().backColor, ok ? 0u : 0x00445566u);
  }
}

TEST_F(DantrelProgramSettings, WheelDirectionChangesOnlyOnOk) {
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    ASSERT_TRUE(Settings().SetReverseZoom(false));
    ProgramSettings& dialog = Open();
    SettingsClick(&dialog.ReverseCheck());
    EXPECT_TRUE(dialog.ReverseZoom());
    // Unlike scheme and background, the check box changes only the dialog's own value until OK.
    EXPECT_FALSE(Settings().reverseZoom);
    if (ok)
      dialog.OnOK();
    else
      dialog.OnCancel();
    EXPECT_EQ(Settings().reverseZoom, ok);
    EXPECT_EQ(Stored().reverseZoom, ok);
  }
}

TEST_F(DantrelProgramSettings, ColourDialogOffersAndKeepsBlackAsOneOneOne) {
  struct Case {
    uint32_t start;
    bool ok;
    uint32_t chosen;
    uint32_t offered;
    uint32_t result;
  };
  // Start and chosen 0x00010101 and 0 are two forms of black: the stored form is offered to the
  // chooser as 0, and a chosen 0 is stored as 0x00010101. In the last row the chooser writes a
  // colour but returns false, so that colour must be ignored.
  const Case cases[] = {
      {0x00010101, true, 0x00000000, 0x00000000, 0x00010101},
      {0x00336699, true, 0x00000000, 0x00336699, 0x00010101},
      {0x00010101, true, 0x00ABCDEF, 0x00000000, 0x00ABCDEF},
      {0x00336699, false, 0x00ABCDEF, 0x00336699, 0x00336699},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.start << " " << c.chosen << " " << c.ok);
    // A start other than 0 opens the dialog on the solid choice, where the swatch is enabled and
    // can be clicked.
    ASSERT_TRUE(Settings().SetBackColor(c.start));
    ProgramSettings& dialog = Open();
    // No case offers this value, so a chooser that was not called makes the check fail.
    uint32_t offered = 0xFFFFFFFF;
    dantrel::ColorField::SetChooser([&](QWidget*, uint32_t* colour, std::array<uint32_t, 16>*) {
      offered = *colour;
      *colour = c.chosen;
      return c.ok;
    });
    SettingsClick(&dialog.SolidSwatch());
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(dialog.SolidColor(), c.result);
    EXPECT_EQ(dialog.SolidSwatch().Color(), c.result);
    EXPECT_EQ(Stored().backColor, c.result);
    dialog.OnOK();
  }
}

TEST_F(DantrelProgramSettings, UnknownStoredSchemeStaysUntilAnotherIsChosen) {
  // Scheme 9 is outside the list's 0 to 7. The list shows 5 instead, but that is display only and
  // must not overwrite the stored 9.
  ASSERT_TRUE(Settings().SetColorScheme(9));
  ProgramSettings& dialog = Open();
  EXPECT_EQ(dialog.SchemeCombo().currentIndex(), 5);
  SettingsClick(&dialog.ReverseCheck());
  SettingsClick(&dialog.SolidRadio());
  EXPECT_EQ(Settings().colorScheme, 9);
  EXPECT_TRUE(switches_.empty());
  // Choosing 5, the entry already shown, is no change, so 9 stays even now.
  ChooseScheme(5);
  EXPECT_EQ(Settings().colorScheme, 9);
  ChooseScheme(1);
  EXPECT_EQ(Stored().colorScheme, 1);
  dialog.OnCancel();
  // Cancel goes back to the stored 9, not to the 5 that the list had displayed.
  EXPECT_EQ(Stored().colorScheme, 9);
  EXPECT_EQ(switches_, (std::vector<int>{1, 9}));
}

TEST_F(DantrelProgramSettings, HelpOpensItsTopic) {
  Open().OnControlCommand(GlassDialog::kIdHelp);
  // This fixture keeps the base's UI, so the topic is recorded in ui_.
  ASSERT_EQ(ui_.helpTopics.size(), 1u);
  EXPECT_EQ(ui_.helpTopics[0], 1236);
}

// ---- Through the main window ---------------------------------------------------------------

TEST(DantrelProgramSettingsWindow, SchemeRecoloursTheWindowAndCancelRestoresIt) {
  SettingsFadeOff fade;
  auto profile = dantreltest::FreshProfile();
  // Both handlers are static: they are replaced before the program starts and reset only after the
  // inner block has destroyed it.
  dantrel::App::SetFatalHandler([](const QString&) {});
  dantrel::App::SetLogSink([](const QString&) {});
  {
    dantrel::EditorProgram program(profile.get());
    ASSERT_TRUE(program.InitInstance({QStringLiteral("dantrel")}));
    dantrel::AppWin& window = *program.Window();
    ASSERT_EQ(program.TheApp().Settings().colorScheme, 5);
    const int startBackground = window.Skin()->BackgroundId();
    int whileOpen = 0;
    SettingsWhenModal<ProgramSettings>([&whileOpen, &window](ProgramSettings& dialog) {
      dialog.SchemeCombo().setCurrentIndex(2);
      emit dialog.SchemeCombo().activated(2);
      // Read while the dialog is still up; after OnCancel the window is back on its first
      // background.
      whileOpen = window.Skin()->BackgroundId();
      dialog.OnCancel();
    });
    // Blocks until the queued action has cancelled the dialog.
    EXPECT_TRUE(dantrel::RunPictureDialog(dantrel::commands::kProgramSettings, &window));
    int gold = 0;
    // The expected id comes from the skin's own scheme table, so the test does not depend on a
    // fixed resource number.
    dantrel::EditorSkin::GetSchemeResources(2, &gold, nullptr);
    EXPECT_EQ(whileOpen, gold);
    EXPECT_EQ(window.Skin()->BackgroundId(), startBackground);
    EXPECT_EQ(program.TheApp().Settings().colorScheme, 5);
    EXPECT_EQ(EditorSettings(*profile).colorScheme, 5);
  }
  dantrel::App::SetFatalHandler({});
  dantrel::App::SetLogSink({});
  dantrel::CreatorRegistry::Instance().Clear();
}

}  // namespace
