// The walkthrough's screen-shot dialog: the render-to-file dialog with a
// style list (always the eight styles, the stored one selected), a preview
// that renders the chosen style without storing it, and OK storing the
// style with the size and quality while Cancel stores nothing. The preview
// dialog: without a picture it shows only the frame's outline.

#include "app/screenshotdlg.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QImage>
#include <QLayout>
#include <QPushButton>

#include "renderfilefixture.h"
#include "support/qtprint.h"
#include "ui/combobox.h"

namespace {

using RenderScreenShotDlgTest = RenderFileDialogTest;

// The list is compared whole, so the number, spelling and order of the names all matter. The
// position of a name is the style number kept in the settings: 0 is "Normal" and 7 is
// "Watercolor".
const QStringList kStyles = {"Normal",           "Increased contrast", "High contrast",
                             "Soft highlights",  "Strong highlights",  "Colored pencil",
                             "Painting",         "Watercolor"};

QStringList Items(const ComboBox& box) {
  QStringList items;
  for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
  return items;
}

TEST_F(RenderScreenShotDlgTest, TheStyleListAlwaysHoldsTheEightStylesWithTheStoredOneSelected) {
  // Each pair is the stored style and the entry expected to be selected. A stored value is clamped
  // to 0..7: 8 and 1000 select 7, and -1 selects 0.
  const std::pair<int, int> cases[] = {{0, 0}, {3, 3}, {7, 7}, {8, 7}, {-1, 0}, {1000, 7}};
  for (const auto& [stored, selected] : cases) {
    SCOPED_TRACE(stored);
    settings.renderToFileStyle = stored;
    RenderScreenShotDlg dialog(nullptr, 1.0f, PathOf(QStringLiteral("shot.png")));
    EXPECT_EQ(Items(*dialog.GetStyleBox()), kStyles);
    EXPECT_EQ(dialog.GetStyleBox()->currentIndex(), selected);
    EXPECT_EQ(dialog.GetStyle(), selected);
  }
}

TEST_F(RenderScreenShotDlgTest, OkStoresTheStyleSizeAndQualityAndCancelStoresNothing) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    // The settings are written afresh in each pass, because the OK pass leaves 7, 1 and 512 x 256
    // behind and the Cancel pass has to start from known values.
    settings.renderToFileRes = QSize(1024, 1024);
    settings.renderToFileQuality = 2;
    settings.renderToFileStyle = 0;
    RenderScreenShotDlg dialog(nullptr, 2.0f, PathOf(QStringLiteral("shot.png")));
    dialog.GetStyleBox()->setCurrentIndex(7);
    dialog.GetQualityBox()->setCurrentIndex(1);
    dialog.UpdateData(true);
    dialog.GetResolutionBox()->setCurrentIndex(0);
    // The handler is called by hand with the index just set, so the test does not rely on the box
    // reporting a change made by code.
    dialog.OnResolutionChosen(0);
    if (ok) {
      dialog.accept();
      EXPECT_EQ(settings.renderToFileStyle, 7);
      EXPECT_EQ(settings.renderToFileQuality, 1);
      // The dialog was made with the ratio 2.0, so a width of 512 gives a height of 512 / 2.0 =
      // 256, not the square that was stored before.
      EXPECT_EQ(settings.renderToFileRes, QSize(512, 256));
    } else {
      dialog.reject();
      EXPECT_EQ(settings.renderToFileStyle, 0);
      EXPECT_EQ(settings.renderToFileQuality, 2);
      EXPECT_EQ(settings.renderToFileRes, QSize(1024, 1024));
    }
  }
}

TEST_F(RenderScreenShotDlgTest, PreviewShowsTheChosenStyleWithoutStoringIt) {
  settings.renderToFileStyle = 2;
  RenderScreenShotDlg dialog(nullptr, 1.0f, PathOf(QStringLiteral("shot.png")));
  dialog.GetStyleBox()->setCurrentIndex(7);
  // No style has this number, so the check below fails if the preview never opens.
  int previewed = -1;
  QString title;
  // The answer must be in place before the click, as the modal preview holds up the click until it
  // is closed. Inside the lambda `opened` is the dialog; after the click the same name is the
  // fixture's record of which dialog opened.
  AnswerNextModal([&](QDialog& opened) {
    previewed = static_cast<ScreenShotPreviewDlg&>(opened).GetStyle();
    title = opened.windowTitle();
    opened.reject();
  });
  dialog.GetPreviewButton()->click();
  EXPECT_EQ(opened, QStringLiteral("ScreenShotPreviewDlg"));
  EXPECT_EQ(title, QStringLiteral("Screen Shot Preview"));
  EXPECT_EQ(previewed, 7);
  EXPECT_EQ(settings.renderToFileStyle, 2) << "only OK stores the style";
}

TEST_F(RenderScreenShotDlgTest, WithoutAFileNameACancelledPromptEndsTheDialog) {
  settings.renderToFileStyle = 4;
  // Set up before the dialog is made, so that the prompt finds its answer whenever it comes.
  CancelFileDialog();
  RenderScreenShotDlg dialog(nullptr, 1.0f, QString());
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_EQ(settings.renderToFileStyle, 4);
}

TEST_F(RenderScreenShotDlgTest, InTheWalkthroughHelpIsHidden) {
  app.walkthrough = true;
  RenderScreenShotDlg dialog(nullptr, 1.0f, PathOf(QStringLiteral("shot.png")));
  QPushButton* help = dialog.GetButtonBox()->button(QDialogButtonBox::Help);
  // The dialog is never shown, so isVisible() would be false for any button; isHidden() tells
  // whether this one was hidden explicitly.
  EXPECT_TRUE(help == nullptr || (help->isHidden() && !help->isEnabled()));
  EXPECT_TRUE(dialog.GetButtonBox()->centerButtons());
  app.walkthrough = false;
}

TEST_F(RenderScreenShotDlgTest, APreviewWithoutAPictureShowsOnlyTheOutline) {
  // No view: nothing renders, and the dialog still paints its frame.
  ScreenShotPreviewDlg dialog(nullptr, 6, nullptr);
  EXPECT_TRUE(dialog.GetPicture().isNull());
  // A dialog that was never shown has not been laid out yet; without this the frame's geometry
  // read below could be stale.
  dialog.layout()->activate();
  const QImage shown = dialog.grab().toImage();
  const QRect frame = dialog.GetFrame()->geometry();
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(QColor(shown.pixel(frame.topLeft())), QColor(64, 64, 64));
  // QRect::bottomRight() is the last pixel inside the rectangle, so both corners lie on the
  // outline, while the centre must differ from its colour.
  EXPECT_EQ(QColor(shown.pixel(frame.bottomRight())), QColor(64, 64, 64));
  EXPECT_NE(QColor(shown.pixel(frame.center())), QColor(64, 64, 64));
}

}  // namespace
