// The Replace Color dialog over a headless editor: soft matching at the
// tolerance's ends, the selection limit, the key colour's hard transparency,
// the debounced preview against a stepped clock, a stale match after the old
// colour changes, the undo step of OK (none for a change of nothing), the
// values remembered by OK only, Cancel and Esc while an eyedropper picks,
// and a pick over the main window's canvas while the preview shows.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

#include "piceditor/app/editorsettings.h"
#include "piceditor/app/history.h"
#include "piceditor/appfixture.h"
#include "piceditor/dialogs/replacecolordlg.h"
#include "piceditor/pictures.h"
#include "piceditor/window/appstart.h"
#include "piceditor/window/appwin.h"
#include "piceditor/window/canvaswidget.h"
#include "piceditor/window/valuecontrols.h"

namespace {

using dantrel::Image;
using dantrel::ReplaceColorDlg;
using dantreltest::SamePixels;

// Pixels keep red in bits 16 to 23 and blue in the low byte, while COLORREF values keep them the
// other way round. Red is thus 0x00FF0000 in a picture and 0x000000FF in the settings and colour
// fields, and swapping a Ref constant for a Pixel one would silently turn red into blue. Grey,
// magenta and pure green read the same in both orders, so one value serves for them.
constexpr uint32_t kReplaceGrey = 0x00808080;      // pixel order
constexpr uint32_t kReplaceRedRef = 0x000000FF;    // COLORREF
constexpr uint32_t kReplaceRedPixel = 0x00FF0000;
constexpr uint32_t kReplaceBlueRef = 0x00FF0000;
constexpr uint32_t kReplaceBluePixel = 0x000000FF;
constexpr uint32_t kReplaceMagentaRef = 0x00FF00FF;

// The largest difference of one colour channel between two pixels.
int ReplaceChannelGap(uint32_t a, uint32_t b) {
  // 0x0002FE01 against 0x0000FF00 differs by 1 in blue, 1 in green and 2 in red, so the result is
  // 2. The channels are cast to int before subtracting because an unsigned difference would wrap
  // when b's channel is the larger.
  int gap = 0;
  for (int shift : {0, 8, 16})
    gap = std::max(gap, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return gap;
}

class DantrelReplaceColor : public dantreltest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The switch is static and outlasts the test, so TearDown has to put it back for the tests
    // that follow.
    dantrel::GlassDialog::SetFadeSwitch(dantrel::GlassDialog::FadeSwitch::kOff);
    SetPicture(dantreltest::UniformPicture(11, 11, kReplaceGrey));
  }
  void TearDown() override {
    // The dialog was built on app_ and its clock reads now_, so it is destroyed before the base
    // fixture is taken down.
    dialog_.reset();
    dantrel::GlassDialog::SetFadeSwitch(dantrel::GlassDialog::FadeSwitch::kFollowDesktop);
    AppFixture::TearDown();
  }

  // The document's picture, with no selection (or the one given).
  void SetPicture(std::unique_ptr<Image> picture, std::unique_ptr<Image> mask = nullptr) {
    // An all-zero mask of the picture's size stands for no selection. It is made here, while the
    // picture pointer is still valid, since the picture is moved away below.
    if (!mask) mask = dantreltest::UniformPicture(picture->Width(), picture->Height(), 0);
    // The copy is the baseline that tests compare against. It must be taken before the move, and a
    // later SetPicture replaces it.
    original_ = picture->Clone();
    scene_->SetPicture(std::move(picture));
    scene_->SetMask(std::move(mask));
  }
  // Opens the dialog with the settings' values on a stepped clock at 1000.
  ReplaceColorDlg& Open(uint32_t oldRef, uint32_t newRef, int tolerance, int strength) {
    // The settings are filled in before the dialog is constructed, because it takes its starting
    // values from them.
    auto& settings = app_->Settings();
    settings.replaceOldColor = oldRef;
    settings.replaceNewColor = newRef;
    settings.replaceTolerance = tolerance;
    settings.replaceStrength = strength;
    // On a second Open the new dialog is constructed before the assignment destroys the old one.
    // References returned by an earlier Open dangle from then on.
    dialog_ = std::make_unique<ReplaceColorDlg>(app_.get());
    // Installed before show(), so the change that opening counts as is stamped with this clock.
    // The lambda reads now_ at the time of the call, so tests move time by assigning to it.
    dialog_->SetClock([this] { return now_; });
    dialog_->show();
    return *dialog_;
  }
  // Lets the preview's wait pass and runs a timer beat.
  void Preview() {
    // The extra millisecond matters: a beat at exactly the delay still counts as waiting. The beat
    // is called directly, so no event loop has to run.
    now_ += ReplaceColorDlg::kPreviewDelayMs + 1;
    dialog_->OnPreviewTimer();
  }
  void Key(int key) {
    // sendEvent delivers at once and straight to the dialog, whichever child has the focus, so the
    // result can be checked on the next line.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(dialog_.get(), &press);
  }
  Image& Picture() { return *scene_->Picture(); }
  int HistoryCount() { return app_->History().Count(); }

  // Carries on through the test: after a Preview a second dialog opens at a later time than 1000.
  uint32_t now_ = 1000;
  std::unique_ptr<Image> original_;
  std::unique_ptr<ReplaceColorDlg> dialog_;
};

TEST_F(DantrelReplaceColor, ToleranceZeroTakesOnlyTheExactColourWithASoftEdge) {
  auto picture = dantreltest::UniformPicture(11, 11, kReplaceGrey);
  picture->SetPixel(5, 5, kReplaceRedPixel);
  picture->SetPixel(1, 1, 0x00FE0000);  // one step away from the old colour
  SetPicture(std::move(picture));
  Open(kReplaceRedRef, kReplaceBlueRef, 0, 100);
  Preview();
  struct Case {
    int x, y;
    bool changed;
  };
  // Two smoothing passes spread the weight two pixels out along the axes.
  const Case cases[] = {{5, 5, true},  {4, 5, true},  {3, 5, true}, {5, 3, true},
                        {2, 5, false}, {5, 8, false}, {1, 1, false}, {0, 0, false}};
  // Pixels are compared with their own originals, so (1,1) passes by staying 0x00FE0000. On the
  // row, (3,5) is two steps from the match and changes, while (2,5) is three steps away and does
  // not.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(Picture().Pixel(c.x, c.y) != original_->Pixel(c.x, c.y), c.changed);
  }
  // The matched pixel itself is only partly moved: the edge is soft.
  EXPECT_NE(Picture().Pixel(5, 5), kReplaceBluePixel);
  // The low byte is blue, which is 0 in the original red pixel. A value above 0 shows that the
  // pixel moved, and the check before it that it did not arrive.
  EXPECT_GT(Picture().Pixel(5, 5) & 0xFF, 0u);
}

TEST_F(DantrelReplaceColor, ToleranceMaxTurnsTheWholePictureOrSelection) {
  for (bool selection : {false, true}) {
    SCOPED_TRACE(selection);
    auto picture = dantreltest::UniformPicture(8, 8, 0);
    // The largest factor, 7 * 30 = 210, fits in a byte, so the channels do not run into each
    // other: (7,3) becomes 0x00D25A07. None of these pixels is the old colour, yet no channel can
    // differ by more than 255, so the full tolerance takes them all.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) picture->SetPixel(x, y, uint32_t(x * 30 << 16 | y * 30 << 8 | 7));
    std::unique_ptr<Image> mask;
    if (selection) {
      mask = dantreltest::UniformPicture(8, 8, 0);
      // White mask pixels select the left half, columns 0 to 3.
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) mask->SetPixel(x, y, 0x00FFFFFF);
    }
    SetPicture(std::move(picture), std::move(mask));
    // Makes sure that the two rounds really differ before their results are compared.
    ASSERT_EQ(scene_->HasSelection(), selection);
    Open(kReplaceRedRef, 0x0000FF00, 255, 100);
    Preview();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        // Column 3 borders the unselected half and must still turn fully, so the softening may not
        // weaken the match at the selection's edge. Inside, a gap of 2 per channel is tolerated;
        // outside, the pixels must be identical.
        if (selection && x >= 4)
          EXPECT_EQ(Picture().Pixel(x, y), original_->Pixel(x, y));
        else
          EXPECT_LE(ReplaceChannelGap(Picture().Pixel(x, y), 0x0000FF00), 2);
      }
  }
}

TEST_F(DantrelReplaceColor, KeyColourMakesMatchesTransparentWithHardEdges) {
  auto picture = dantreltest::UniformPicture(11, 11, kReplaceGrey);
  picture->SetPixel(5, 5, kReplaceRedPixel);
  picture->SetPixel(2, 2, 0x00F00A00);  // each channel within 16
  picture->SetPixel(8, 8, 0x00EE0000);  // red 17 away
  SetPicture(std::move(picture));
  // The tolerance applies to channels singly, not to their sum: 0x00F00A00 is 15 off in red and 10
  // off in green, 25 together, and still matches at 16.
  ReplaceColorDlg& dialog = Open(kReplaceRedRef, kReplaceMagentaRef, 16, 50);
  // With the key colour as the new colour Strength is greyed out, and the 50 it holds has no
  // effect: matched pixels below become the full key colour.
  EXPECT_FALSE(dialog.StrengthField().Edit().isEnabled());
  EXPECT_FALSE(dialog.StrengthField().GetSlider().isEnabled());
  EXPECT_TRUE(dialog.ToleranceField().Edit().isEnabled());
  Preview();
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 11; ++x) {
      // The neighbours of a match must keep their exact value, unlike in the soft case, where
      // (4,5) changes along with (5,5).
      const bool matched = (x == 5 && y == 5) || (x == 2 && y == 2);
      EXPECT_EQ(Picture().Pixel(x, y), matched ? 0x00FF00FFu : original_->Pixel(x, y))
          << x << "," << y;
    }
  // Picture() returns the live picture, so a copy is needed to show that OK keeps just what the
  // preview showed.
  const auto preview = Picture().Clone();
  dialog.OnOK();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(SamePixels(Picture(), *preview));
  ASSERT_EQ(HistoryCount(), 1);
  EXPECT_EQ(app_->GetUndoName(), QStringLiteral("Replace Color"));
  app_->Undo();
  EXPECT_TRUE(SamePixels(Picture(), *original_));

  // Another new colour brings Strength back.
  Open(kReplaceRedRef, kReplaceBlueRef, 16, 50);
  EXPECT_TRUE(dialog_->StrengthField().Edit().isEnabled());
  EXPECT_TRUE(dialog_->StrengthField().GetSlider().isEnabled());
}

TEST_F(DantrelReplaceColor, PreviewWaitsForTheChangeToRest) {
  auto picture = dantreltest::UniformPicture(11, 11, kReplaceGrey);
  picture->SetPixel(5, 5, kReplaceRedPixel);
  SetPicture(std::move(picture));
  ReplaceColorDlg& dialog = Open(kReplaceRedRef, kReplaceBlueRef, 0, 100);
  // Opening counts as a change, so a first preview is already due without any input.
  EXPECT_TRUE(dialog.IsPreviewTimerRunning());
  EXPECT_EQ(dialog.ChangeTime(), 1000u);
  // 250 after the change at 1000 is still too early; the beat at 1251 is the first to preview.
  now_ = 1250;
  dialog.OnPreviewTimer();
  EXPECT_TRUE(SamePixels(Picture(), *original_));
  now_ = 1251;
  dialog.OnPreviewTimer();
  // Zero means that no change is waiting any more.
  EXPECT_EQ(dialog.ChangeTime(), 0u);
  const auto first = Picture().Clone();
  EXPECT_FALSE(SamePixels(*first, *original_));

  // A strength typed in: previewed only after its own wait.
  now_ = 2000;
  dialog.StrengthField().Edit().setText(QStringLiteral("20"));
  dialog.StrengthField().Edit().CommitEntry();
  EXPECT_EQ(dialog.Strength(), 20);
  EXPECT_EQ(dialog.ChangeTime(), 2000u);
  // 200 after the change the earlier preview must still stand; at 2300 the wait is over.
  now_ = 2200;
  dialog.OnPreviewTimer();
  EXPECT_TRUE(SamePixels(Picture(), *first));
  now_ = 2300;
  dialog.OnPreviewTimer();
  EXPECT_FALSE(SamePixels(Picture(), *first));
  // Less strength: the matched pixel moves less than before.
  EXPECT_LT(Picture().Pixel(5, 5) & 0xFF, first->Pixel(5, 5) & 0xFF);
}

TEST_F(DantrelReplaceColor, ANewOldColourIsMatchedAfresh) {
  auto picture = dantreltest::UniformPicture(11, 11, kReplaceGrey);
  picture->SetPixel(2, 2, kReplaceRedPixel);
  picture->SetPixel(8, 8, 0x0000FF00);
  SetPicture(std::move(picture));
  ReplaceColorDlg& dialog = Open(kReplaceRedRef, kReplaceBlueRef, 0, 100);
  Preview();
  EXPECT_NE(Picture().Pixel(2, 2), original_->Pixel(2, 2));
  EXPECT_EQ(Picture().Pixel(8, 8), original_->Pixel(8, 8));
  // The green pixel picked as the old colour.
  dialog.OldField().Eyedropper()->SetColor(0x0000FF00);
  // Setting the eyedropper's colour is followed by the command by hand, which is how the dialog
  // learns of the pick.
  dialog.OnControlCommand(ReplaceColorDlg::kOldPicker);
  EXPECT_EQ(dialog.OldColor(), 0x0000FF00u);
  Preview();
  // The red pixel was altered by the first preview and must be back, so a new preview starts from
  // the opened picture and not from the last result.
  EXPECT_EQ(Picture().Pixel(2, 2), original_->Pixel(2, 2));
  EXPECT_NE(Picture().Pixel(8, 8), original_->Pixel(8, 8));
}

TEST_F(DantrelReplaceColor, StrengthZeroAddsNoUndoStep) {
  auto picture = dantreltest::UniformPicture(11, 11, kReplaceGrey);
  picture->SetPixel(5, 5, kReplaceRedPixel);
  SetPicture(std::move(picture));
  // The red pixel does match here; it is the strength of 0 that leaves the picture as it was.
  ReplaceColorDlg& dialog = Open(kReplaceRedRef, kReplaceBlueRef, 40, 0);
  Preview();
  EXPECT_TRUE(SamePixels(Picture(), *original_));
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(SamePixels(Picture(), *original_));
  EXPECT_EQ(HistoryCount(), 0);
  EXPECT_FALSE(scene_->IsModified());
}

TEST_F(DantrelReplaceColor, OkRemembersTheValuesAndCancelRestoresThePicture) {
  struct Case {
    bool ok;
    int tolerance;
    int strength;
    uint32_t newRef;
  };
  // The Cancel row expects the values the dialog was opened with, not the 30, 70 and blue entered
  // in both rounds.
  const Case cases[] = {{true, 30, 70, kReplaceBlueRef}, {false, 16, 50, 0x0000FFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ok);
    app_->Settings().Reset();
    auto picture = dantreltest::UniformPicture(11, 11, kReplaceGrey);
    picture->SetPixel(5, 5, kReplaceRedPixel);
    SetPicture(std::move(picture));
    ReplaceColorDlg& dialog = Open(kReplaceRedRef, 0x0000FFFF, 16, 50);
    dialog.ToleranceField().Edit().setText(QStringLiteral("30"));
    dialog.ToleranceField().Edit().CommitEntry();
    dialog.StrengthField().Edit().setText(QStringLiteral("70"));
    dialog.StrengthField().Edit().CommitEntry();
    dialog.NewField().Eyedropper()->SetColor(kReplaceBlueRef);
    dialog.OnControlCommand(ReplaceColorDlg::kNewPicker);
    // The picture is changed before either key, so Cancel has something to restore.
    Preview();
    EXPECT_FALSE(SamePixels(Picture(), *original_));
    if (c.ok)
      Key(Qt::Key_Return);
    else
      Key(Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    const auto& settings = app_->Settings();
    EXPECT_EQ(settings.replaceTolerance, c.tolerance);
    EXPECT_EQ(settings.replaceStrength, c.strength);
    EXPECT_EQ(settings.replaceOldColor, kReplaceRedRef);
    EXPECT_EQ(settings.replaceNewColor, c.newRef);
    EXPECT_EQ(SamePixels(Picture(), *original_), !c.ok);
    EXPECT_EQ(HistoryCount(), c.ok ? 1 : 0);
    // New and Open forget them.
    app_->Settings().Reset();
    EXPECT_EQ(app_->Settings().replaceTolerance, 16);
    // Without this the Cancel round would still count the undo step of the OK round.
    app_->ClearHistory();
  }
}

TEST_F(DantrelReplaceColor, EyedroppersSampleTheOpenedPicture) {
  auto picture = dantreltest::UniformPicture(11, 11, kReplaceGrey);
  picture->SetPixel(5, 5, kReplaceRedPixel);
  SetPicture(std::move(picture));
  ReplaceColorDlg& dialog = Open(kReplaceRedRef, kReplaceBlueRef, 0, 100);
  Preview();
  ASSERT_FALSE(SamePixels(Picture(), *original_));
  for (dantrel::ColorField* field : {&dialog.OldField(), &dialog.NewField()}) {
    const Image* sampled = field->Eyedropper()->SourcePicture();
    ASSERT_NE(sampled, nullptr);
    // The eyedroppers hold a separate image, since sampling the live picture would return
    // previewed colours.
    EXPECT_NE(sampled, scene_->Picture());
    EXPECT_TRUE(SamePixels(*sampled, *original_));
  }
}

TEST_F(DantrelReplaceColor, EscWhilePickingOnlyEndsThePick) {
  auto picture = dantreltest::UniformPicture(11, 11, kReplaceGrey);
  picture->SetPixel(5, 5, kReplaceRedPixel);
  SetPicture(std::move(picture));
  struct Case {
    int key;
    QDialog::DialogCode result;
  };
  const Case cases[] = {{Qt::Key_Escape, QDialog::Rejected}, {Qt::Key_Return, QDialog::Accepted}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ReplaceColorDlg& dialog = Open(kReplaceRedRef, kReplaceBlueRef, 0, 100);
    Preview();
    dantrel::PickColor* picker = dialog.NewField().Eyedropper();
    picker->SetChecked(true);
    picker->StartPicking();
    ASSERT_TRUE(picker->IsPicking());
    // The first press goes to the pick alone. With Return too, the dialog stays open and no undo
    // step appears; the second press closes it.
    Key(c.key);
    EXPECT_FALSE(picker->IsPicking());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(HistoryCount(), 0);
    Key(c.key);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), c.result);
    EXPECT_EQ(SamePixels(Picture(), *original_), c.result == QDialog::Rejected);
    app_->ClearHistory();
    // The old dialog goes before the picture is replaced for the next round. The Return round has
    // changed the picture, so it is rebuilt from the baseline.
    dialog_.reset();
    SetPicture(original_->Clone());
  }
}

TEST_F(DantrelReplaceColor, HelpOpensItsTopic) {
  ReplaceColorDlg& dialog = Open(kReplaceRedRef, kReplaceBlueRef, 0, 100);
  dialog.OnControlCommand(dantrel::GlassDialog::kIdHelp);
  ASSERT_EQ(ui_.helpTopics.size(), 1u);
  EXPECT_EQ(ui_.helpTopics[0], 1233);
}

// A real pick over the main window's canvas while the preview shows: the
// colour comes from the picture as it was opened.
TEST(DantrelReplaceColorWindow, APickOverTheCanvasReadsTheOpenedPicture) {
  // There is no fixture here, so the static switch, the handlers and the registry are set and put
  // back by hand.
  dantrel::GlassDialog::SetFadeSwitch(dantrel::GlassDialog::FadeSwitch::kOff);
  auto profile = dantreltest::FreshProfile();
  dantrel::App::SetFatalHandler([](const QString&) {});
  dantrel::App::SetLogSink([](const QString&) {});
  {
    // The inner block destroys the dialog and then the program before the handlers are removed and
    // the registry is cleared.
    dantrel::EditorProgram program(profile.get());
    ASSERT_TRUE(program.InitInstance({QStringLiteral("dantrel")}));
    dantrel::AppWin& window = *program.Window();
    dantrel::Scene& scene = *program.TheApp().CurrentScene();
    scene.SetPicture(dantreltest::UniformPicture(40, 30, kReplaceGrey));
    scene.SetMask(dantreltest::UniformPicture(40, 30, 0));
    window.show();
    // Lets the window be laid out, since the mapping from image to screen further down depends on
    // its geometry.
    QCoreApplication::processEvents();

    auto& settings = program.TheApp().Settings();
    settings.replaceOldColor = kReplaceRedRef;
    settings.replaceNewColor = kReplaceBlueRef;
    // The full tolerance recolours the whole picture, so a pick from the live canvas could not
    // return grey by chance.
    settings.replaceTolerance = 255;
    settings.replaceStrength = 100;
    uint32_t now = 1000;
    // Declared after the clock variable and the program, so it is destroyed before both; its clock
    // holds a reference to now.
    ReplaceColorDlg dialog(&program.TheApp(), &window);
    dialog.SetClock([&now] { return now; });
    dialog.show();
    now += 1000;
    dialog.OnPreviewTimer();
    const QPoint at = window.Canvas()->CanvasView()->ImageToView(QPoint(36, 27));
    // Proves that the preview shows at the chosen point; otherwise grey would be the answer either
    // way.
    ASSERT_NE(scene.Picture()->Pixel(36, 27), kReplaceGrey);
    const QPoint global = window.Canvas()->viewport()->mapToGlobal(at);
    // The dialog out of the way, above and left of the point.
    dialog.move(global - QPoint(dialog.frameGeometry().width(), dialog.frameGeometry().height()) -
                QPoint(8, 8));
    QCoreApplication::processEvents();
    // A dialog covering the point would be hit in place of the canvas. A 300 by 400 dialog and a
    // point at (900,700) give a corner at (592,292), which leaves 8 pixels between them, but the
    // window system may place it otherwise.
    ASSERT_FALSE(dialog.frameGeometry().contains(global))
        << global.x() << "," << global.y() << " window " << window.geometry().width() << "x"
        << window.geometry().height();

    dantrel::PickColor* picker = dialog.OldField().Eyedropper();
    picker->SetChecked(true);
    picker->StartPicking();
    ASSERT_TRUE(picker->IsPicking());
    // The press is sent to the picker although the point lies over the canvas, so the local
    // position is worked out from the global one and falls outside the picker.
    const QPointF local = picker->mapFromGlobal(QPointF(global));
    QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(global), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picker, &press);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.OldColor(), dantrel::PixelToColorRef(kReplaceGrey));
    EXPECT_FALSE(picker->IsPicking());
    dialog.OnCancel();
    EXPECT_TRUE(SamePixels(*scene.Picture(), *dantreltest::UniformPicture(40, 30, kReplaceGrey)));
  }
  dantrel::App::SetFatalHandler({});
  dantrel::App::SetLogSink({});
  dantrel::CreatorRegistry::Instance().Clear();
  dantrel::GlassDialog::SetFadeSwitch(dantrel::GlassDialog::FadeSwitch::kFollowDesktop);
}

}  // namespace
