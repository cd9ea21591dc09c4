// The canvas drawing helpers: the selection outline of small masks, the
// backdrop behind transparent pixels, the resize handles and their hit
// codes, the drag constraint, the transparent blit and moving a child.
#include <QImage>
#include <QPainter>
#include <QPen>
#include <gtest/gtest.h>

#include <string>

#include "piceditor/image/image.h"
#include "piceditor/pictures.h"
#include "piceditor/ui/canvasdraw.h"

namespace {

using dantrel::OutlineSegment;
using dantrel::OutlineSegments;

constexpr uint32_t S = 0x00FFFFFFu;  // selected
constexpr uint32_t U = 0u;           // not selected

std::string SegmentsText(const OutlineSegments& segments) {
  std::string text;
  for (const OutlineSegment& s : segments) {
    text += "(" + std::to_string(s.x1) + "," + std::to_string(s.y1) + ")-(" +
            std::to_string(s.x2) + "," + std::to_string(s.y2) + ") ";
  }
  return text;
}

TEST(DantrelCanvasOutline, SegmentsOfSmallMasks) {
  struct Case {
    const char* name;
    std::unique_ptr<dantrel::Image> mask;
    std::string expected;
  };
  auto single = dantreltest::UniformPicture(8, 9, U);
  single->SetPixel(5, 7, S);
  Case cases[] = {
      {"one pixel at (5, 7)", std::move(single), "(5,7)-(6,7) (5,8)-(6,8) (5,7)-(5,8) (6,7)-(6,8) "},
      {"whole picture", dantreltest::UniformPicture(3, 2, S),
       "(0,0)-(3,0) (0,2)-(3,2) (0,0)-(0,2) (3,0)-(3,2) "},
      {"nothing selected", dantreltest::UniformPicture(3, 2, U), ""},
      // An L: the top run of row 1 starts where row 0 is not selected above.
      {"L shape", dantreltest::PictureOf({{S, U, U}, {S, S, S}}),
       "(0,0)-(1,0) (1,1)-(3,1) (0,2)-(3,2) (0,0)-(0,2) (1,0)-(1,1) (3,1)-(3,2) "},
      // Two pixels apart on a diagonal have edges of their own.
      {"diagonal pair", dantreltest::PictureOf({{S, U}, {U, S}}),
       "(0,0)-(1,0) (1,1)-(2,1) (0,1)-(1,1) (1,2)-(2,2) (0,0)-(0,1) (1,1)-(1,2) (1,0)-(1,1) "
       "(2,1)-(2,2) "},
      // A pixel of another non-zero value is no selected pixel itself but
      // hides the edge of its selected neighbour.
      {"partly set neighbour", dantreltest::PictureOf({{S, 0x00000080u}}),
       "(0,0)-(1,0) (0,1)-(1,1) (0,0)-(0,1) "},
  };
  for (Case& c : cases) {
    OutlineSegments segments{{9, 9, 9, 9}};  // cleared first
    dantrel::BuildOutlineSegments(*c.mask, &segments);
    EXPECT_EQ(SegmentsText(segments), c.expected) << c.name;
  }
}

// The outline drawn on a white picture: each segment's pixels from its start
// up to, not including, its end, moved by the offset.
TEST(DantrelCanvasOutline, DrawsSegmentsWithoutTheirLastPixel) {
  QImage canvas(12, 12, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    const OutlineSegments segments = {{1, 1, 4, 1}, {4, 1, 4, 3}, {7, 7, 9, 7}};
    dantrel::DrawOutlineSegments(&painter, segments, QPoint(1, 2), QPen(Qt::black));
  }
  std::string drawn;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      if (qGray(canvas.pixel(x, y)) < 128)
        drawn += std::to_string(x) + "," + std::to_string(y) + " ";
  // First run: (2,3)..(5,3) then down to (5,5) exclusive; second run
  // (8,9)..(10,9) exclusive.
  EXPECT_EQ(drawn, "2,3 3,3 4,3 5,3 5,4 8,9 9,9 ");
}

TEST(DantrelCanvasOutline, EmptyListDrawsNothing) {
  QImage canvas(4, 4, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    dantrel::DrawOutlineSegments(&painter, {}, QPoint(0, 0), QPen(Qt::black));
  }
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.pixel(x, y), 0xFFFFFFFFu);
}

TEST(DantrelCanvasBackdrop, CheckerboardAnchoredAtTheOrigin) {
  const uint32_t K = dantrel::KeyColor;
  auto picture = dantreltest::UniformPicture(20, 20, K);
  picture->SetPixel(3, 3, 0x7F123456u);    // not key: untouched, alpha included
  picture->SetPixel(10, 10, 0xFFFC03FDu);  // near magenta counts as key
  dantrel::FillKeyWithBackground(picture.get(), QPoint(4, 4), dantrel::kBackdropChecker);
  struct Case {
    int x, y;
    uint32_t expected;
  };
  const Case cases[] = {
      {4, 4, dantrel::kCheckerWhite},  {11, 11, dantrel::kCheckerWhite},
      {12, 4, dantrel::kCheckerGrey},  {4, 12, dantrel::kCheckerGrey},
      {12, 12, dantrel::kCheckerWhite}, {3, 4, dantrel::kCheckerGrey},  // left of the origin
      {0, 0, dantrel::kCheckerWhite},  {3, 3, 0x7F123456u},
      {10, 10, dantrel::kCheckerWhite},
  };
  for (const Case& c : cases)
    EXPECT_EQ(picture->Pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(DantrelCanvasBackdrop, SolidColours) {
  struct Case {
    uint32_t setting;
    uint32_t expected;
  };
  const Case cases[] = {
      {dantrel::kBackdropBlack, 0u},
      {0x00332211u, 0x00112233u},  // interface colour to pixel order
  };
  for (const Case& c : cases) {
    auto picture = dantreltest::PictureOf({{dantrel::KeyColor, 0xFF000000u}});
    dantrel::FillKeyWithBackground(picture.get(), QPoint(0, 0), c.setting);
    EXPECT_EQ(picture->Pixel(0, 0), c.expected);
    EXPECT_EQ(picture->Pixel(1, 0), 0xFF000000u);
  }
}

TEST(DantrelCanvasHandles, PointsAndCodes) {
  QPoint points[dantrel::kHandleCount];
  dantrel::GetHandlePoints({-3, 10, 8, 21}, points);
  const QPoint expected[] = {{-3, 10}, {2, 10}, {8, 10}, {8, 15},
                             {8, 21},  {2, 21}, {-3, 21}, {-3, 15}};
  for (int i = 0; i < dantrel::kHandleCount; ++i) EXPECT_EQ(points[i], expected[i]) << i;
  const uint32_t codes[] = {0x00000101u, 0x00000100u, 0x00010100u, 0x00010000u,
                            0x01010000u, 0x01000000u, 0x01000001u, 0x00000001u};
  for (int i = 0; i < dantrel::kHandleCount; ++i) EXPECT_EQ(dantrel::HandleEdgeCode(i), codes[i]);
}

TEST(DantrelCanvasHandles, HitTest) {
  const ::PixelRect rect{0, 0, 20, 10};  // handles (0,0) (10,0) (20,0) (20,5) (20,10) (10,10) ...
  struct Case {
    QPoint point;
    float radius;
    bool hit;
    uint32_t code;
  };
  const Case cases[] = {
      {{5, 0}, 8.0f, true, 0x00000101u},   // tie between 0 and 1: the earlier
      {{6, 0}, 8.0f, true, 0x00000100u},   // closer to the top middle
      {{21, 6}, 8.0f, true, 0x00010000u},  // right middle
      {{20, 8}, 8.0f, true, 0x01010000u},  // nearer the corner than the middle
      {{0, 0}, 0.0f, false, 0},            // radius 0 hits nothing
      {{10, 18}, 8.0f, false, 0},          // exactly 8 away is not below 8
      {{10, 17}, 8.0f, true, 0x01000000u},
  };
  for (const Case& c : cases) {
    uint32_t code = 0xDEADu;
    EXPECT_EQ(dantrel::HitTestHandles(rect, c.point, &code, c.radius), c.hit)
        << c.point.x() << "," << c.point.y();
    EXPECT_EQ(code, c.hit ? c.code : 0xDEADu);
  }
}

TEST(DantrelCanvasConstrain, DirectionTable) {
  struct Case {
    QPoint drag;
    QPoint expected;
  };
  const Case cases[] = {
      {{10, 4}, {10, 0}},  {{10, 6}, {10, 10}},  {{-3, 9}, {0, 9}},   {{0, 7}, {0, 7}},
      {{-8, -5}, {-8, -8}}, {{4, -8}, {0, -8}},  // ratio exactly 1/2 is not diagonal
      {{5, -9}, {9, -9}},  {{0, 0}, {0, 0}},
  };
  const QPoint anchor(100, 50);
  for (const Case& c : cases) {
    QPoint point = anchor + c.drag;
    dantrel::ConstrainDirection(anchor, &point);
    EXPECT_EQ(point - anchor, c.expected) << c.drag.x() << "," << c.drag.y();
  }
}

TEST(DantrelCanvasBlit, KeyColourShowsTheDestination) {
  QImage bitmap(3, 1, QImage::Format_RGB32);
  auto* words = reinterpret_cast<uint32_t*>(bitmap.scanLine(0));
  words[0] = 0x00102030u;
  words[1] = 0x7FFF00FFu;  // the key colour with some alpha: still the key
  words[2] = 0x00405060u;
  QImage target(5, 2, QImage::Format_RGB32);
  target.fill(QColor(0, 0, 255));
  {
    QPainter painter(&target);
    dantrel::TransparentBlit(&painter, bitmap, 1, 1, QRect(0, 0, 3, 1), 0x00FF00FFu);
  }
  EXPECT_EQ(target.pixel(1, 1) & 0xFFFFFFu, 0x102030u);
  EXPECT_EQ(target.pixel(2, 1) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(target.pixel(3, 1) & 0xFFFFFFu, 0x405060u);
  EXPECT_EQ(target.pixel(1, 0) & 0xFFFFFFu, 0x0000FFu);
}

// A stand-in for a widget: where it sits in its parent and how often it
// was moved and repainted.
struct FakeChild {
  QRect geometry;
  int moves = 0;
  int repaints = 0;
  QPoint mapTo(const FakeChild*, const QPoint& p) const { return geometry.topLeft() + p; }
  QSize size() const { return geometry.size(); }
  void setGeometry(const QRect& r) {
    geometry = r;
    ++moves;
  }
  void update() { ++repaints; }
};

TEST(DantrelCanvasChild, MovesOnlyWhenTheRectangleChanges) {
  FakeChild parent;
  FakeChild child{QRect(10, 20, 30, 40)};
  EXPECT_FALSE(dantrel::MoveChildIfChanged(&parent, &child, QRect(10, 20, 30, 40), true));
  EXPECT_EQ(child.moves, 0);
  EXPECT_TRUE(dantrel::MoveChildIfChanged(&parent, &child, QRect(10, 20, 31, 40), false));
  EXPECT_EQ(child.geometry, QRect(10, 20, 31, 40));
  EXPECT_EQ(child.repaints, 0);
  EXPECT_TRUE(dantrel::MoveChildIfChanged(&parent, &child, QRect(0, 0, 31, 40), true));
  EXPECT_EQ(child.repaints, 1);
}

}  // namespace
