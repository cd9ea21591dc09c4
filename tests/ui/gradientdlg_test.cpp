// The gradient dialog: the colours it starts from (a key that is not a
// gradient starts transparent black to white), the colour dialog and the
// eyedropper setting opaque colours, the key handed back with the name
// unchanged, and the preview running from the start colour in its left
// column to the end colour in its right one.

#include "ui/gradientdlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "fakepickerdialogs.h"
#include "render/texture.h"
#include "support/fakeapp.h"
#include "ui/brightnessdlg.h"
#include "ui/statics.h"

namespace {

// Goes through FormatTextureKey so that the tests depend on the key's fields and not on its
// written form. The colours carry alpha in the top byte: 0xFF102030 is opaque, 0 is fully
// transparent.
QString Gradient(const QString& name, uint32_t start, uint32_t end) {
  TextureKey key;
  key.kind = TextureKey::kGradient;
  key.name = name;
  key.gradientStart = start;
  key.gradientEnd = end;
  return FormatTextureKey(key);
}

class GradientDlgTest : public testing::Test {
 protected:
  // Declared before the pickers, so it is constructed first and destroyed last.
  FakeApp app;
  FakePickerDialogs pickers;
};

TEST_F(GradientDlgTest, StartsFromTheKeyAndHandsBackAGradientOfTheSameName) {
  struct Case {
    QString key;
    uint32_t start;
    uint32_t end;
    QString name;
  };
  const QString bark = QStringLiteral("data\\pics\\bark.jpg");
  // The third key shows that only the name survives: the numbers after "bark.jpg" are dropped and
  // the result is named plain bark. A colour key has no name to keep, so its gradient comes back
  // unnamed. None of the last three keys is a gradient, so each expects 0 and 0xFFFFFFFF.
  const Case cases[] = {
      {Gradient(QString(), 0xFF102030u, 0xFFA0B0C0u), 0xFF102030u, 0xFFA0B0C0u, QString()},
      {bark, 0u, 0xFFFFFFFFu, bark},
      {bark + QStringLiteral("*2*10*0*0*0"), 0u, 0xFFFFFFFFu, bark},
      {FormatColorTextureKey(0xFF00FF00u), 0u, 0xFFFFFFFFu, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.toStdString());
    GradientDlg dialog(nullptr, c.key);
    dialog.show();
    EXPECT_EQ(dialog.GetStartColor(), c.start);
    EXPECT_EQ(dialog.GetEndColor(), c.end);
    dialog.accept();
    // Parsed again instead of compared as text, so a failure names the field that differs.
    const TextureKey back = ParseTextureKey(dialog.GetTextureKey());
    EXPECT_EQ(back.kind, TextureKey::kGradient);
    EXPECT_EQ(back.name, c.name);
    EXPECT_EQ(back.gradientStart, c.start);
    EXPECT_EQ(back.gradientEnd, c.end);
  }
}

TEST_F(GradientDlgTest, ColourDialogSetsAnOpaqueColourAndCancelKeepsIt) {
  GradientDlg dialog(nullptr, Gradient(QString(), 0x00000000u, 0xFF808080u));
  dialog.show();
  // Cancelled: nothing changes.
  dialog.ChooseColour(0);
  // Has to stop the test on failure, because the next line reads the first request.
  ASSERT_EQ(pickers.colourRequests.size(), 1u);
  // Alpha is masked out: only the red, green and blue offered to the colour dialog matter here.
  EXPECT_EQ(pickers.colourRequests[0] & 0x00FFFFFFu, 0u);
  EXPECT_EQ(dialog.GetStartColor(), 0u);
  // From here the fake dialog answers with a colour. Its alpha is 0, so the 0xFF expected in
  // 0xFF112233 can only have been added by the gradient dialog.
  pickers.colour = 0x00112233u;
  dialog.ChooseColour(1);
  EXPECT_EQ(pickers.colourRequests[1] & 0x00FFFFFFu, 0x00808080u);
  EXPECT_EQ(dialog.GetEndColor(), 0xFF112233u);
  EXPECT_EQ(dialog.GetSwatch(1)->GetColor() & 0x00FFFFFFu, 0x00112233u);
  // The start colour is still transparent: making the end opaque must not touch the other side.
  EXPECT_EQ(dialog.GetStartColor(), 0u);
}

TEST_F(GradientDlgTest, EyedropperSetsTheScreenColourOpaque) {
  GradientDlg dialog(nullptr, Gradient(QString(), 0xFF000000u, 0xFFFFFFFFu));
  dialog.resize(400, 200);
  dialog.show();
  PickColor* picker = dialog.GetPicker(0);
  // Replaces the real screen, so the result does not depend on what is displayed. The colour has
  // alpha 0, so the opaque result below proves that the dialog sets the alpha.
  picker->SetScreenReader([](const QPoint&) { return std::optional<QRgb>(0x00ABCDEFu); });
  // A click on the button starts picking; the next click away from it picks.
  const QPointF inside(picker->width() / 2.0, picker->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, inside, picker->mapToGlobal(inside),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(picker, &press);
  // Qt leaves the released button out of the buttons still held, hence NoButton as the second
  // button argument.
  QMouseEvent release(QEvent::MouseButtonRelease, inside, picker->mapToGlobal(inside),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(picker, &release);
  ASSERT_TRUE(picker->IsPicking());
  // Relative to the picker, so negative coordinates lie outside it. The event is still sent to the
  // picker itself, which has to handle clicks elsewhere while it is picking.
  const QPointF away(-300, -300);
  QMouseEvent pick(QEvent::MouseButtonPress, away, picker->mapToGlobal(away), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(picker, &pick);
  EXPECT_FALSE(picker->IsPicking());
  // The button reports its pick once the click is handled.
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.GetStartColor(), 0xFFABCDEFu);
  EXPECT_EQ(dialog.GetEndColor(), 0xFFFFFFFFu);
}

TEST_F(GradientDlgTest, PreviewRunsFromStartToEndAndEveryRowIsEqual) {
  GradientDlg dialog(nullptr, Gradient(QString(), 0xFF0000FFu, 0xFFFF0000u));
  dialog.show();
  const QImage& picture = dialog.GetPreviewPicture();
  // The pixel checks below address the corners by width, so a wrong size ends the test here.
  ASSERT_EQ(picture.size(), QSize(GradientDlg::kPreviewSide, GradientDlg::kPreviewSide));
  EXPECT_EQ(picture.pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(picture.pixel(picture.width() - 1, 0), 0xFFFF0000u);
  for (int y = 1; y < picture.height(); ++y) {
    // Compares each one-pixel-high strip with row 0, which makes the gradient purely horizontal.
    // The first row that differs ends the test and its number is printed.
    ASSERT_EQ(QImage(picture.copy(0, y, picture.width(), 1)),
              QImage(picture.copy(0, 0, picture.width(), 1)))
        << y;
  }
  EXPECT_EQ(dialog.GetPreview()->GetPicture(), picture);
  // A new colour redraws the preview.
  dialog.SetPickedColour(1, 0x0000FF00u);
  // Row 5 is as good as row 0, since all rows are equal. Picture and widget are both checked,
  // because a redraw that reached only one of them would leave the user looking at the old
  // colours.
  EXPECT_EQ(dialog.GetPreviewPicture().pixel(picture.width() - 1, 5), 0xFF00FF00u);
  EXPECT_EQ(dialog.GetPreview()->GetPicture().pixel(GradientDlg::kPreviewSide - 1, 5),
            0xFF00FF00u);
}

TEST_F(GradientDlgTest, KeyWithBothColoursZeroShowsTheBlankPreviewUntilAColourChanges) {
  GradientDlg dialog(nullptr, Gradient(QString(), 0u, 0u));
  dialog.show();
  EXPECT_EQ(dialog.GetPreviewPicture().pixel(0, 0), 0u);
  EXPECT_EQ(dialog.GetPreviewPicture().pixel(GradientDlg::kPreviewSide - 1, 0), 0u);
  dialog.SetPickedColour(0, 0x00FFFFFFu);
  // Only the start was changed and the end is still 0, so one new colour is enough to replace the
  // blank picture.
  EXPECT_EQ(dialog.GetPreviewPicture().pixel(0, 0), 0xFFFFFFFFu);
}

}  // namespace
