// The start-up dialogs' pictures: each at the size its dialog is drawn at,
// the close box's two states told apart, and the tick keyed on pure
// magenta so that only the tick itself is drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "content/contentgen.h"

namespace {

QImage Picture(const QTemporaryDir& folder, int id) {
  return QImage(folder.path() + u'/' + BitmapResourcePath(id));
}

}  // namespace

TEST(DialogPicturesTest, EveryPictureFitsItsDialog) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ContentWriter out(folder.path());
  GenerateSkin(out);
  ASSERT_TRUE(out.Failures().isEmpty());

  const struct {
    int id;
    QSize size;
  } sizes[] = {{2238, {580, 480}}, {2000, {530, 348}}, {2225, {14, 14}}, {2224, {14, 14}},
               {8354, {12, 12}}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.id);
    EXPECT_EQ(Picture(folder, s.id).size(), s.size);
  }
  EXPECT_NE(Picture(folder, 2224), Picture(folder, 2225));

  // No blended pixel: each is the key or the tick's one colour, so that
  // no magenta fringe shows once the key is made transparent.
  const QImage tick = Picture(folder, 8354);
  const QRgb key = 0xFF00FF;
  QRgb ink = 0;
  for (int y = 0; y < tick.height(); ++y) {
    for (int x = 0; x < tick.width(); ++x) {
      const QRgb pixel = tick.pixel(x, y) & 0xFFFFFF;
      if (pixel == key) continue;
      if (ink == 0) ink = pixel;
      EXPECT_EQ(pixel, ink) << x << "," << y;
    }
  }
  EXPECT_NE(ink, 0u);
  EXPECT_EQ(tick.pixel(0, 0) & 0xFFFFFF, key);
}
