// Run-encoded pixel differences (the undo records of the picture and of the
// selection mask) and the brush stamps of the painting tools.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "piceditor/image/image.h"
#include "piceditor/image/pixeldiff.h"
#include "piceditor/pictures.h"

namespace {

using dantrel::Image;
using dantrel::PixelDiff;

struct DecodedRun {
  int length;
  int offset;
  bool operator==(const DecodedRun&) const = default;
};

// The runs of a record (length and offset of each), read from its words.
std::vector<DecodedRun> RunsOf(const PixelDiff& diff) {
  std::vector<DecodedRun> runs;
  const int32_t* word = diff.Words();
  int i = 0;
  while (i < diff.Count() && word[i] != -1) {
    runs.push_back({word[i], word[i + 1]});
    i += 2 + word[i];
  }
  return runs;
}

// A picture whose pixels (alpha included) follow a small generator, so that
// every pixel is likely to differ from its neighbours.
std::unique_ptr<Image> ScrambledPicture(int w, int h, uint32_t seed) {
  auto picture = dantreltest::UniformPicture(w, h, 0);
  uint32_t state = seed;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      picture->SetPixel(x, y, state);
    }
  return picture;
}

TEST(DantrelPixelDiff, EqualPicturesGiveOnlyTheEnd) {
  auto a = ScrambledPicture(7, 5, 1);
  auto b = a->Clone();
  PixelDiff diff;
  EXPECT_TRUE(diff.Build(a.get(), b.get()));
  EXPECT_EQ(diff.Count(), 1);
  EXPECT_EQ(diff.Words()[0], -1);
  EXPECT_TRUE(diff.IsEmpty());
  EXPECT_EQ(diff.ByteSize(), sizeof(int32_t));
}

TEST(DantrelPixelDiff, RefusedPicturesGiveNoWords) {
  auto a = ScrambledPicture(7, 5, 1);
  auto wider = ScrambledPicture(8, 5, 1);
  auto taller = ScrambledPicture(7, 6, 1);
  Image empty;
  const std::pair<const Image*, const Image*> cases[] = {
      {a.get(), wider.get()}, {a.get(), taller.get()}, {a.get(), nullptr},
      {nullptr, a.get()},     {a.get(), &empty},
  };
  for (const auto& [from, to] : cases) {
    PixelDiff diff;
    diff.Build(a.get(), a.get());  // a previous record must go
    diff.Build(from, to);
    EXPECT_EQ(diff.Count(), 0);
    EXPECT_TRUE(diff.IsEmpty());
    EXPECT_EQ(diff.ByteSize(), 0u);
  }
}

// Where runs open and close in one row: a run closes only in front of eight
// or more unchanged pixels, and a shorter tail of unchanged pixels up to the
// row's end belongs to the run.
TEST(DantrelPixelDiff, RunsCloseInFrontOfEightUnchangedPixels) {
  struct Case {
    int width;
    std::vector<int> changed;
    std::vector<DecodedRun> runs;  // offsets within the row
  };
  const Case cases[] = {
      {30, {3, 9}, {{7, 3}}},            // five unchanged between: one run
      {30, {3, 12}, {{1, 3}, {1, 12}}},  // eight unchanged between: two runs
      {30, {3, 11}, {{9, 3}}},           // seven unchanged between: one run
      {20, {19}, {{1, 19}}},             // the last column
      {20, {15}, {{5, 15}}},             // four unchanged to the row's end
      {20, {12}, {{8, 12}}},             // seven unchanged to the row's end
      {20, {11}, {{1, 11}}},             // eight unchanged to the row's end
      {20, {3, 12}, {{1, 3}, {8, 12}}},
      {30, {0, 1, 2}, {{3, 0}}},
      {30, {0, 2, 4, 6, 8, 10}, {{11, 0}}},
      {1, {0}, {{1, 0}}},
  };
  for (const Case& c : cases) {
    auto from = dantreltest::UniformPicture(c.width, 1, 0x00102030u);
    auto to = from->Clone();
    for (int column : c.changed) to->SetPixel(column, 0, 0x00405060u);
    PixelDiff diff;
    ASSERT_TRUE(diff.Build(from.get(), to.get()));
    EXPECT_EQ(RunsOf(diff), c.runs) << "width " << c.width << ", first change at "
                                    << c.changed.front();
  }
}

TEST(DantrelPixelDiff, RunsHoldTheNewPixelsAtTheirOffsets) {
  auto from = dantreltest::UniformPicture(20, 4, 0);
  auto to = from->Clone();
  to->SetPixel(5, 2, 0x01020304u);
  to->SetPixel(6, 2, 0xFF000000u);  // alpha alone counts as a change
  to->SetPixel(0, 3, 0x00FF00FFu);
  PixelDiff diff;
  ASSERT_TRUE(diff.Build(from.get(), to.get()));
  const int step = from->RowStepPixels();
  const std::vector<int32_t> expected = {
      2, 2 * step + 5, 0x01020304, static_cast<int32_t>(0xFF000000u),
      1, 3 * step,     0x00FF00FF, -1};
  ASSERT_EQ(diff.Count(), static_cast<int>(expected.size()));
  EXPECT_EQ(std::vector<int32_t>(diff.Words(), diff.Words() + diff.Count()), expected);
  EXPECT_EQ(diff.ByteSize(), expected.size() * sizeof(int32_t));
  EXPECT_EQ(diff.Width(), 20);
  EXPECT_EQ(diff.Height(), 4);
  EXPECT_EQ(diff.RowStep(), step);
}

// The two records of an undo step: the forward one turns the old picture
// into the new one and the backward one turns it back, to the last alpha
// byte, for scattered changes, whole changed rows and a full change.
TEST(DantrelPixelDiff, BothDirectionsRestoreEveryPixel) {
  struct Case {
    const char* name;
    int every;  // one pixel in `every` changes; 1 changes all
  };
  const Case cases[] = {{"scattered", 13}, {"dense", 3}, {"full", 1}};
  for (const Case& c : cases) {
    auto before = ScrambledPicture(37, 23, 7);
    auto after = before->Clone();
    int index = 0;
    for (int y = 0; y < after->Height(); ++y)
      for (int x = 0; x < after->Width(); ++x, ++index)
        if (index % c.every == 0 || y == 11) after->SetPixel(x, y, ~after->Pixel(x, y));
    PixelDiff forward, backward;
    ASSERT_TRUE(forward.Build(before.get(), after.get()));
    ASSERT_TRUE(backward.Build(after.get(), before.get()));
    EXPECT_FALSE(forward.IsEmpty());

    auto work = before->Clone();
    forward.Apply(work.get());
    EXPECT_TRUE(dantreltest::SamePixels(*work, *after)) << c.name;
    backward.Apply(work.get());
    EXPECT_TRUE(dantreltest::SamePixels(*work, *before)) << c.name;
    forward.Apply(work.get());  // redo
    EXPECT_TRUE(dantreltest::SamePixels(*work, *after)) << c.name;
  }
}

TEST(DantrelPixelDiff, ApplyLeavesOtherPixelsAndOtherSizesAlone) {
  auto from = dantreltest::UniformPicture(16, 3, 0x00111111u);
  auto to = from->Clone();
  to->SetPixel(4, 1, 0x00222222u);
  PixelDiff diff;
  ASSERT_TRUE(diff.Build(from.get(), to.get()));

  // Pixels outside the runs are not touched, even where the target differs.
  auto other = ScrambledPicture(16, 3, 3);
  auto expected = other->Clone();
  expected->SetPixel(4, 1, 0x00222222u);
  diff.Apply(other.get());
  EXPECT_TRUE(dantreltest::SamePixels(*other, *expected));

  for (auto size : {std::pair{17, 3}, std::pair{16, 4}, std::pair{3, 16}}) {
    auto target = ScrambledPicture(size.first, size.second, 5);
    auto unchanged = target->Clone();
    diff.Apply(target.get());
    EXPECT_TRUE(dantreltest::SamePixels(*target, *unchanged)) << size.first << "x" << size.second;
  }
  diff.Apply(nullptr);

  diff.Release();
  EXPECT_EQ(diff.Count(), 0);
  EXPECT_EQ(diff.Width(), 0);
  auto target = ScrambledPicture(16, 3, 5);
  auto unchanged = target->Clone();
  diff.Apply(target.get());
  EXPECT_TRUE(dantreltest::SamePixels(*target, *unchanged));
}

uint32_t AlphaOf(uint32_t pixel) { return pixel >> 24; }

TEST(DantrelBrushStamp, SizeOneCoversOnlyTheCentre) {
  auto stamp = dantrel::MakeBrushStamp(1, 50, 0x00332211u, 100, 8);
  ASSERT_TRUE(stamp);
  ASSERT_EQ(stamp->Width(), 9);
  ASSERT_EQ(stamp->Height(), 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool centre = x == 4 && y == 4;
      EXPECT_EQ(stamp->Pixel(x, y), centre ? 0xFF112233u : 0x00112233u) << x << "," << y;
    }
}

// The coverage of a disc of the given diameter at (x, y) of a stamp of side
// n, worked out in double precision; only pixels well away from the
// radius are compared with it.
double DiscDistance(int n, int x, int y) {
  const double centre = n * 0.5 - 0.5;
  return std::hypot(x - centre, y - centre) + 0.1;
}

TEST(DantrelBrushStamp, HardBrushIsAFullDisc) {
  const int size = 12, margin = 8, n = size + margin;
  auto stamp = dantrel::MakeBrushStamp(size, 0, 0x000000FFu, 100, margin);
  ASSERT_TRUE(stamp);
  ASSERT_EQ(stamp->Width(), n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const uint32_t pixel = stamp->Pixel(x, y);
      EXPECT_EQ(pixel & 0x00FFFFFFu, 0x00FF0000u);
      const double delta = DiscDistance(n, x, y);
      if (std::abs(delta - size * 0.5) < 0.001) continue;
      EXPECT_EQ(AlphaOf(pixel), delta <= size * 0.5 ? 255u : 0u) << x << "," << y;
    }
}

TEST(DantrelBrushStamp, SoftBrushFallsLinearlyFromTheCentre) {
  // Size 10 without margin: centre 4.5, radius 5, inner radius 0.
  auto stamp = dantrel::MakeBrushStamp(10, 100, 0x00FFFFFFu, 100, 0);
  ASSERT_TRUE(stamp);
  struct Case {
    int x, y;
    uint32_t alpha;
  };
  const Case cases[] = {
      {4, 4, 213},  // 0.707 + 0.1 from the centre: (1 - 0.8071 / 5) x 255
      {6, 6, 141},  // 2.121 + 0.1
      {0, 0, 0},    // outside the disc
      {9, 4, 18},   // 4.528 + 0.1 is still inside: (1 - 0.9255) x 255 = 18.99
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AlphaOf(stamp->Pixel(c.x, c.y)), c.alpha) << c.x << "," << c.y;
  }
  // Coverage never grows away from the centre along the middle row.
  for (int x = 5; x < 9; ++x)
    EXPECT_GE(AlphaOf(stamp->Pixel(x, 4)), AlphaOf(stamp->Pixel(x + 1, 4))) << x;
}

TEST(DantrelBrushStamp, OpacitySetsFullCoverage) {
  struct Case {
    int opacity;
    uint32_t alpha;
  };
  const Case cases[] = {{100, 255}, {50, 127}, {150, 255}, {0, 0}, {-20, 0}};
  for (const Case& c : cases) {
    auto dot = dantrel::MakeBrushStamp(1, 0, 0, c.opacity, 8);
    ASSERT_TRUE(dot);
    EXPECT_EQ(AlphaOf(dot->Pixel(4, 4)), c.alpha) << c.opacity;
    auto disc = dantrel::MakeBrushStamp(9, 0, 0, c.opacity, 8);
    ASSERT_TRUE(disc);
    EXPECT_EQ(AlphaOf(disc->Pixel(8, 8)), c.alpha) << c.opacity;
  }
}

TEST(DantrelBrushStamp, RefusesSizesThatAreNoPicture) {
  EXPECT_FALSE(dantrel::MakeBrushStamp(0, 0, 0, 100, 0));
  EXPECT_FALSE(dantrel::MakeBrushStamp(-10, 0, 0, 100, 8));
  EXPECT_FALSE(dantrel::MakeBrushStamp(70000, 0, 0, 100, 8));
  auto smallest = dantrel::MakeBrushStamp(0, 0, 0, 100, 1);
  ASSERT_TRUE(smallest);
  EXPECT_EQ(smallest->Width(), 1);
  EXPECT_EQ(AlphaOf(smallest->Pixel(0, 0)), 255u);
}

}  // namespace
