// The picture file dialogs' preview pane: where a picture lands inside the
// frame, what is painted with and without a picture, and which pictures the
// pane releases.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

#include "piceditor/window/bitmappreview.h"
#include "piceditor/window/editorskin.h"

namespace {

using dantrel::BitmapPreview;
using dantrel::EditorSkin;

constexpr uint32_t kPreviewBackRef = 0x00102030u;  // COLORREF: red 0x30, green 0x20, blue 0x10
constexpr QRgb kPreviewBackRgb = 0xFF302010u;
constexpr QRgb kPreviewPictureRgb = 0xFFE01010u;

QImage PreviewUniform(int width, int height, QRgb colour) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(colour);
  return picture;
}

QImage PreviewShot(BitmapPreview& pane) {
  return pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A skin whose frame-B tiles darken and whose background is a plain grey,
// written into a temporary folder.
class BitmapPreviewTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // Pieces in order: top edge, corner, left edge, corner, bottom edge,
    // corner, right edge, corner.
    for (size_t i = 0; i < 8; ++i) {
      const QSize size = i % 2 == 1 ? QSize(5, 5) : i % 4 == 0 ? QSize(1, 3) : QSize(3, 1);
      ASSERT_TRUE(PreviewUniform(size.width(), size.height(), qRgb(0, 40, 0))
                      .save(EditorSkin::PicturePath(folder_.path(), EditorSkin::kFrameSetBIds[i])));
    }
    int backId = 0;
    EditorSkin::GetSchemeResources(5, &backId, nullptr);
    ASSERT_TRUE(PreviewUniform(8, 8, qRgb(200, 200, 200))
                    .save(EditorSkin::PicturePath(folder_.path(), backId)));
    skin_ = std::make_unique<EditorSkin>(folder_.path(), 5);
  }

  QTemporaryDir folder_;
  std::unique_ptr<EditorSkin> skin_;
};

TEST_F(BitmapPreviewTest, WithoutPictureOnlyFrameAndBackground) {
  BitmapPreview pane(1, kPreviewBackRef, skin_.get());
  pane.resize(40, 30);
  const QImage shot = PreviewShot(pane);

  QImage frame(40, 30, QImage::Format_RGB32);
  {
    QPainter painter(&frame);
    skin_->PaintFrameB(painter, frame.rect(), pane.mapToGlobal(QPoint(0, 0)), 2);
  }
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 3 && x < 37 && y >= 3 && y < 27;
      const QRgb expected = inside ? kPreviewBackRgb : frame.pixel(x, y);
      ASSERT_EQ(shot.pixel(x, y), expected) << x << "," << y;
    }
  }
  // The frame is the skin's, not the plain background.
  EXPECT_NE(shot.pixel(0, 0), qRgb(200, 200, 200));
}

TEST_F(BitmapPreviewTest, ZeroBackgroundLeavesTheSkinInside) {
  BitmapPreview pane(1, 0, skin_.get());
  pane.resize(20, 20);
  const QImage shot = PreviewShot(pane);
  EXPECT_EQ(shot.pixel(10, 10), qRgb(200, 200, 200));
}

TEST_F(BitmapPreviewTest, PictureFitsTheImageRectangle) {
  struct Case {
    QSize pane, picture;
    QRect drawn;
  };
  const Case cases[] = {
      // Wide: full width, 100 * 100 / 400 = 25 rows from y 41 to 66.
      {QSize(106, 106), QSize(400, 100), QRect(3, 41, 100, 25)},
      // Tall: full height, centred across.
      {QSize(106, 106), QSize(100, 400), QRect(41, 3, 25, 100)},
      // Square fills the image rectangle.
      {QSize(106, 106), QSize(50, 50), QRect(3, 3, 100, 100)},
      // A wide pane: the height follows the image rectangle's own height.
      {QSize(120, 60), QSize(300, 100), QRect(3, 21, 114, 18)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
    BitmapPreview pane(1, kPreviewBackRef, skin_.get());
    pane.resize(c.pane);
    const QImage picture = PreviewUniform(c.picture.width(), c.picture.height(),
                                          kPreviewPictureRgb);
    pane.SetBitmap(&picture);
    EXPECT_EQ(BitmapPreview::FittedRect(pane.GetImageRect(), c.picture.width(),
                                        c.picture.height()),
              c.drawn);

    const QImage shot = PreviewShot(pane);
    const QRect image = pane.GetImageRect();
    for (int y = image.top() + 1; y < image.bottom(); ++y) {
      for (int x = image.left() + 1; x < image.right(); ++x) {
        const QRgb expected = c.drawn.contains(x, y) ? kPreviewPictureRgb : kPreviewBackRgb;
        ASSERT_EQ(shot.pixel(x, y), expected) << x << "," << y;
      }
    }
    // The outline runs round the image rectangle, over the picture.
    for (int x = image.left(); x <= image.right(); ++x) {
      ASSERT_EQ(shot.pixel(x, image.top()), BitmapPreview::kOutlineColor) << x;
      ASSERT_EQ(shot.pixel(x, image.bottom()), BitmapPreview::kOutlineColor) << x;
    }
    for (int y = image.top(); y <= image.bottom(); ++y) {
      ASSERT_EQ(shot.pixel(image.left(), y), BitmapPreview::kOutlineColor) << y;
      ASSERT_EQ(shot.pixel(image.right(), y), BitmapPreview::kOutlineColor) << y;
    }
  }
}

TEST_F(BitmapPreviewTest, ImageRectangleKeepsOnePixelOnTinyPanes) {
  BitmapPreview pane(1, kPreviewBackRef, skin_.get());
  pane.resize(5, 7);
  EXPECT_EQ(pane.GetImageRect(), QRect(3, 3, 1, 1));
  pane.resize(50, 40);
  EXPECT_EQ(pane.GetImageRect(), QRect(3, 3, 44, 34));
  // A picture of no rows still paints (each side counts as at least one).
  EXPECT_EQ(BitmapPreview::FittedRect(QRect(3, 3, 100, 100), 0, 0), QRect(3, 3, 100, 100));
}

TEST_F(BitmapPreviewTest, PlacedOverPlaceholder) {
  QWidget dialog;
  dialog.resize(300, 200);
  QWidget group(&dialog);
  group.setGeometry(20, 10, 200, 150);
  QWidget placeholder(&group);
  placeholder.setGeometry(5, 6, 90, 80);
  BitmapPreview pane(1, kPreviewBackRef, skin_.get());
  ASSERT_TRUE(pane.CreateFromPlaceholder(&dialog, &placeholder, 2092));
  EXPECT_EQ(pane.geometry(), QRect(25, 16, 90, 80));
  EXPECT_EQ(pane.parentWidget(), &dialog);
  EXPECT_EQ(pane.Id(), 2092);
  EXPECT_TRUE(placeholder.isHidden());
  EXPECT_FALSE(placeholder.isEnabled());

  QWidget stranger;
  BitmapPreview other(1, kPreviewBackRef, skin_.get());
  EXPECT_FALSE(other.CreateFromPlaceholder(&dialog, &stranger, 2092));
  EXPECT_TRUE(stranger.isEnabled());
}

// A picture whose pixels report when the last copy of it goes.
struct PreviewTrackedPixels {
  int* releases;
  uchar* data;
};

void PreviewTrackRelease(void* info) {
  auto* tracked = static_cast<PreviewTrackedPixels*>(info);
  ++*tracked->releases;
  delete[] tracked->data;
  delete tracked;
}

QImage PreviewTrackedImage(int* releases) {
  auto* tracked = new PreviewTrackedPixels{releases, new uchar[8 * 8 * 4]()};
  return QImage(tracked->data, 8, 8, 32, QImage::Format_RGB32, PreviewTrackRelease, tracked);
}

TEST_F(BitmapPreviewTest, ReleasesOnlyThePicturesItOwns) {
  int firstReleases = 0, secondReleases = 0, keptReleases = 0;
  {
    QImage kept = PreviewTrackedImage(&keptReleases);
    {
      BitmapPreview pane(1, kPreviewBackRef, skin_.get());
      pane.resize(30, 30);
      pane.SetBitmap(std::make_unique<QImage>(PreviewTrackedImage(&firstReleases)));
      EXPECT_TRUE(pane.OwnsBitmap());
      PreviewShot(pane);

      pane.SetBitmap(std::make_unique<QImage>(PreviewTrackedImage(&secondReleases)));
      EXPECT_EQ(firstReleases, 1);  // the owned picture it replaced
      EXPECT_EQ(secondReleases, 0);

      pane.SetBitmap(&kept);
      EXPECT_EQ(secondReleases, 1);
      EXPECT_FALSE(pane.OwnsBitmap());
      EXPECT_EQ(pane.Bitmap(), &kept);
      PreviewShot(pane);

      pane.SetBitmap(static_cast<const QImage*>(nullptr));
      pane.SetBitmap(&kept);
    }
    // The pane is gone; the caller's picture is still the caller's.
    EXPECT_EQ(keptReleases, 0);
    EXPECT_FALSE(kept.isNull());
  }
  EXPECT_EQ(keptReleases, 1);

  int lastReleases = 0;
  {
    BitmapPreview pane(1, kPreviewBackRef, skin_.get());
    pane.SetBitmap(std::make_unique<QImage>(PreviewTrackedImage(&lastReleases)));
  }
  EXPECT_EQ(lastReleases, 1);  // the last owned picture goes with the pane
}

}  // namespace
