// The arrow-style list box's pictures: what each kind of arrow looks like,
// and the handle lookup that draws a picture once and forgets it with its
// arrow.
#include "render/arrowpreviews.h"

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <vector>

#include "objects/plan/arrowshapes.h"

namespace {

// A head 1 long and 0.6 wide, tip at the origin, as the arrow list
// normalises one: in the picture the tip lies at (4.5, 7.5) and the back
// edge runs down x = 14.5 from y = 4.5 to 10.5.
std::unique_ptr<ArrowShape> Head(bool closed, bool filled) {
  auto arrow = std::make_unique<ArrowShape>();
  arrow->name = QStringLiteral("Head");
  arrow->points = {{0, 0, 0}, {1, 0, 0.3f}, {1, 0, -0.3f}};
  arrow->closed = closed;
  arrow->filled = filled;
  return arrow;
}

}  // namespace

TEST(ArrowPreview, EachKindOfArrowDrawsBlackOnWhite) {
  struct Case {
    const char* name;
    bool closed;
    bool filled;
    bool darkInside;     // left of the back edge, inside the head
    bool darkBackEdge;   // (14, 7)
    bool darkUpperSide;  // the side from the tip to the back edge's top
  };
  const Case cases[] = {
      {"filled", true, true, true, true, true},
      {"closed outline", true, false, false, true, true},
      // The open outline lacks its last side, from the back edge's top
      // back to the tip.
      {"open outline", false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage picture = DrawArrowPreview(*Head(c.closed, c.filled));
    EXPECT_EQ(picture.size(), QSize(ArrowShapes::kPreviewWidth, ArrowShapes::kPreviewHeight));
    EXPECT_EQ(picture.depth(), 24);
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(19, 15), qRgb(255, 255, 255));
    EXPECT_EQ(qGray(picture.pixel(11, 7)) < 40, c.darkInside);
    if (!c.darkInside) {
      EXPECT_GT(qGray(picture.pixel(11, 7)), 215);
    }
    EXPECT_EQ(qGray(picture.pixel(14, 7)) < 160, c.darkBackEdge);
    EXPECT_EQ(qGray(picture.pixel(10, 6)) < 160, c.darkUpperSide);
  }
}

TEST(ArrowPreview, AnArrowWithoutPointsIsBlank) {
  ArrowShape none;
  const QImage picture = DrawArrowPreview(none);
  ASSERT_EQ(picture.size(), QSize(20, 16));
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      ASSERT_EQ(picture.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST(ArrowPreview, HandlesGiveTheLiveArrowsPicturesOnly) {
  EXPECT_EQ(FindArrowPreview(0), nullptr);
  EXPECT_EQ(FindArrowPreview(kArrowPreviewHandleBase - 1), nullptr);

  std::unique_ptr<ArrowShape> filled = Head(true, true);
  std::unique_ptr<ArrowShape> outline = Head(true, false);
  filled->RegisterPreview();
  outline->RegisterPreview();
  const uint32_t filledHandle = filled->PreviewHandle();
  const uint32_t outlineHandle = outline->PreviewHandle();

  const QImage* filledPicture = FindArrowPreview(filledHandle);
  const QImage* outlinePicture = FindArrowPreview(outlineHandle);
  ASSERT_NE(filledPicture, nullptr);
  ASSERT_NE(outlinePicture, nullptr);
  EXPECT_EQ(*filledPicture, DrawArrowPreview(*filled));
  EXPECT_EQ(*outlinePicture, DrawArrowPreview(*outline));
  EXPECT_NE(*filledPicture, *outlinePicture);
  // Drawn once: the list box asks at every paint.
  EXPECT_EQ(FindArrowPreview(filledHandle), filledPicture);

  // An arrow that goes takes its picture along; the other keeps its own.
  filled.reset();
  EXPECT_EQ(FindArrowPreview(filledHandle), nullptr);
  EXPECT_EQ(FindArrowPreview(outlineHandle), outlinePicture);

  // A new arrow never shows an old arrow's picture.
  std::unique_ptr<ArrowShape> open = Head(false, false);
  open->RegisterPreview();
  EXPECT_NE(open->PreviewHandle(), filledHandle);
  ASSERT_NE(FindArrowPreview(open->PreviewHandle()), nullptr);
  EXPECT_EQ(*FindArrowPreview(open->PreviewHandle()), DrawArrowPreview(*open));
}
