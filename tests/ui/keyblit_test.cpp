/*
 * Draws small in-memory bitmaps with a colour key and compares the canvas pixel by pixel, then
 * asks the running application about popups and the mouse button. Each drawing test closes its
 * painter's block before it reads the canvas. The popup tests start and end with no popup on show,
 * because that state belongs to the whole application and would leak into the next test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include "ui/keyblit.h"

namespace {

// The first test compares this with pixel() including alpha. An RGB32 image reads back as opaque,
// so the constant must be opaque too.
constexpr QRgb kKey = kControlKeyColor;
constexpr QRgb kBack = 0xFF204060;

// A 4 x 2 bitmap without alpha: key pixels in the left column and at (2, 1).
QImage KeyedBitmap() {
  QImage bitmap(4, 2, QImage::Format_RGB32);
  bitmap.fill(QColor(10, 20, 30));
  bitmap.setPixel(0, 0, kKey);
  bitmap.setPixel(0, 1, kKey);
  bitmap.setPixel(2, 1, kKey);
  // The one pixel of another colour tells column 3 from column 2 when only part of the bitmap is
  // drawn.
  bitmap.setPixel(3, 0, qRgb(200, 100, 50));
  return bitmap;
}

QImage Canvas() {
  QImage canvas(8, 6, QImage::Format_ARGB32);
  canvas.fill(kBack);
  return canvas;
}

TEST(DrawBitmapWithKey, KeyPixelsLeaveTheDestinationVisible) {
  const QImage bitmap = KeyedBitmap();
  const QImage original = bitmap.copy();
  QImage canvas = Canvas();
  {
    QPainter painter(&canvas);
    DrawBitmapWithKey(painter, bitmap, 2, 3, QRect(0, 0, 4, 2), kKey);
  }
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      QRgb expected = kBack;
      // Maps a canvas pixel back to the bitmap drawn at (2, 3): canvas (5, 3) is bitmap (3, 0) and
      // is painted, while canvas (4, 4) is bitmap (2, 1), a key pixel, and keeps the background.
      const int bx = x - 2, by = y - 3;
      if (bitmap.rect().contains(bx, by) && bitmap.pixel(bx, by) != kKey)
        expected = bitmap.pixel(bx, by);
      EXPECT_EQ(canvas.pixel(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(bitmap, original);
}

TEST(DrawBitmapWithKey, DrawsOnlyTheSourceRectangle) {
  QImage canvas = Canvas();
  {
    QPainter painter(&canvas);
    // Columns 2 and 3 of the bitmap; the part beyond the bitmap is not drawn.
    DrawBitmapWithKey(painter, KeyedBitmap(), 0, 0, QRect(2, 0, 5, 2), kKey);
  }
  EXPECT_EQ(canvas.pixel(0, 0), qRgb(10, 20, 30));
  EXPECT_EQ(canvas.pixel(1, 0), qRgb(200, 100, 50));
  EXPECT_EQ(canvas.pixel(0, 1), kBack);  // key
  EXPECT_EQ(canvas.pixel(1, 1), qRgb(10, 20, 30));
  // This would be bitmap column 4, which the source rectangle covers but the bitmap lacks.
  EXPECT_EQ(canvas.pixel(2, 0), kBack);
  EXPECT_EQ(canvas.pixel(0, 2), kBack);
}

TEST(DrawBitmapWithKey, ComparesColourOnlyAndDrawsOpaque) {
  QImage bitmap(2, 1, QImage::Format_ARGB32);
  bitmap.setPixel(0, 0, 0x80FF00FF);  // the key colour with another alpha
  bitmap.setPixel(1, 0, 0x40112233);  // drawn opaque
  QImage canvas = Canvas();
  {
    QPainter painter(&canvas);
    DrawBitmapWithKey(painter, bitmap, 0, 0, bitmap.rect(), kKey);
  }
  EXPECT_EQ(canvas.pixel(0, 0), kBack);
  // Blending by the alpha of 0x40 would have mixed in the background; instead the colour arrives
  // unchanged with full alpha.
  EXPECT_EQ(canvas.pixel(1, 0), 0xFF112233);
}

// The window-state queries need a widget application.
class WindowStateTest : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running at all.
  void SetUp() override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
      GTEST_SKIP() << "needs a QApplication";
  }
};

TEST_F(WindowStateTest, HasVisiblePopupWhileADialogIsShown) {
  EXPECT_FALSE(HasVisiblePopup());
  QWidget main;
  main.show();
  EXPECT_FALSE(HasVisiblePopup());
  {
    QDialog dialog(&main);
    dialog.show();
    EXPECT_TRUE(HasVisiblePopup());
    // The dialog still exists here, so it is visibility that counts and not existence.
    dialog.hide();
    EXPECT_FALSE(HasVisiblePopup());
  }
}

TEST_F(WindowStateTest, HasVisiblePopupWhileAMenuIsOpen) {
  EXPECT_FALSE(HasVisiblePopup());
  QMenu menu;
  menu.addAction("Item");
  // Unlike exec(), popup() returns at once, so the test can go on while the menu is open.
  menu.popup(QPoint(0, 0));
  QCoreApplication::processEvents();
  EXPECT_TRUE(HasVisiblePopup());
  menu.close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(HasVisiblePopup());
}

TEST_F(WindowStateTest, NoSecondaryButtonWithoutInput) { EXPECT_FALSE(IsSecondaryButtonDown()); }

}  // namespace
