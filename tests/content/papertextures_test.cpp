// The papers of the painted picture styles: each is a 256 x 256 grey
// picture that tiles, centred near mid-grey (it is laid over pictures as an
// overlay, where 128 changes nothing) with a visible grain.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "content/contentgen.h"
#include "support/fakeapp.h"

void GeneratePaperTextures(ContentWriter& out);

namespace {

const char* const kPapers[] = {"rendereffect_pencil.jpg", "rendereffect_painting.jpg",
                               "rendereffect_watercolor.jpg"};
// The repeat inside each paper: the canvas has a thread every 8 texels.
const int kPeriods[] = {1, 8, 1};

// The mean difference of grey across the seam against the mean difference
// between neighbouring lines inside the picture at the same place of its
// repeat (line period - 1 against line period, and so on).
double SeamRatio(const QImage& picture, bool rows, int period) {
  const int count = rows ? picture.height() : picture.width();
  const int length = rows ? picture.width() : picture.height();
  auto line = [&](int a, int b) {
    double sum = 0;
    for (int i = 0; i < length; ++i) {
      sum += rows ? std::abs(qGray(picture.pixel(i, a)) - qGray(picture.pixel(i, b)))
                  : std::abs(qGray(picture.pixel(a, i)) - qGray(picture.pixel(b, i)));
    }
    return sum / length;
  };
  double inside = 0;
  int lines = 0;
  for (int i = period - 1; i + 1 < count; i += period, ++lines) inside += line(i, i + 1);
  inside /= std::max(lines, 1);
  return line(count - 1, 0) / std::max(inside, 1.0);
}

TEST(PaperTexturesTest, EveryPaperTilesAroundMidGreyWithAGrain) {
  FakeApp app;
  const QString data = app.programFolder + QStringLiteral("data/");
  ContentWriter out(data);
  GeneratePaperTextures(out);
  EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u',').toStdString();

  for (int i = 0; i < 3; ++i) {
    const char* name = kPapers[i];
    SCOPED_TRACE(name);
    const QImage paper(data + QStringLiteral("effect/") + QLatin1String(name));
    ASSERT_FALSE(paper.isNull());
    EXPECT_EQ(paper.size(), QSize(256, 256));
    double sum = 0, squares = 0;
    for (int y = 0; y < paper.height(); ++y) {
      for (int x = 0; x < paper.width(); ++x) {
        const double v = qGray(paper.pixel(x, y));
        sum += v;
        squares += v * v;
      }
    }
    const double n = 256.0 * 256.0;
    const double mean = sum / n;
    const double spread = std::sqrt(std::max(squares / n - mean * mean, 0.0));
    EXPECT_GT(mean, 115.0);
    EXPECT_LT(mean, 165.0);
    EXPECT_GT(spread, 4.0) << "the paper is flat";
    EXPECT_LT(spread, 40.0) << "the paper would swamp the picture";
    EXPECT_LT(SeamRatio(paper, true, kPeriods[i]), 2.0) << "top and bottom do not meet";
    EXPECT_LT(SeamRatio(paper, false, kPeriods[i]), 2.0) << "left and right do not meet";
  }
}

}  // namespace
