#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <vector>

#include "support/fakeapp.h"
#include "ui/fillbar.h"
#include "ui/skinpainter.h"

namespace {

constexpr QRgb kParentColour = 0xFF10A040u;
constexpr QRgb kLeftColour = 0xFFC00000u;
constexpr QRgb kRightColour = 0xFF0000C0u;
constexpr int kPictureId = 8348;

QRgb PixelAt(const QImage& image, QPoint p) { return image.pixel(p) | 0xFF000000u; }

// A parent painted in one colour, so that what a child leaves alone shows.
class Canvas : public QWidget {
 public:
  Canvas() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor::fromRgb(kParentColour));
    setPalette(palette);
    setAutoFillBackground(true);
    resize(240, 160);
  }
  QImage Picture() { return grab().toImage(); }
};

// ---- FillBar

class FillBarTest : public testing::Test {
 protected:
  void SetUp() override {
    // The bar's picture: 8 x 32, its left half one colour, its right half
    // another.
    ASSERT_TRUE(QDir().mkpath(app_.programFolder + "data/res"));
    QImage picture(8, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 8; ++x) picture.setPixel(x, y, x < 4 ? kLeftColour : kRightColour);
    ASSERT_TRUE(picture.save(app_.programFolder + QString("data/res/%1.png").arg(kPictureId)));
  }

  FakeApp app_;
  Canvas canvas_;
};

TEST_F(FillBarTest, ThePictureIsStretchedOverTheWholeBar) {
  struct Case {
    QSize size;
  };
  // Narrower than the picture (squeezed, not cut), as wide, and wider; the
  // heights likewise.
  const std::vector<Case> cases = {{{4, 10}}, {{8, 32}}, {{50, 70}}, {{3, 1}}};
  for (const Case& c : cases) {
    auto* bar = new FillBar(&canvas_, QRect(QPoint(20, 30), c.size), kPictureId);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), QRect(QPoint(20, 30), c.size));
    bar->show();
    const QImage image = canvas_.Picture();
    const int w = c.size.width();
    const int h = c.size.height();
    for (int y : {0, h - 1}) {
      EXPECT_EQ(PixelAt(image, QPoint(20, 30 + y)), kLeftColour) << w << "x" << h;
      EXPECT_EQ(PixelAt(image, QPoint(20 + w - 1, 30 + y)), kRightColour) << w << "x" << h;
    }
    // Nothing outside the bar.
    EXPECT_EQ(PixelAt(image, QPoint(20 + w, 30)), kParentColour);
    EXPECT_EQ(PixelAt(image, QPoint(19, 30 + h - 1)), kParentColour);
    delete bar;
  }
}

TEST_F(FillBarTest, AMissingPictureLeavesTheSkinBackground) {
  auto* bar = new FillBar(&canvas_, QRect(5, 5, 12, 12), 4711);
  EXPECT_TRUE(bar->Picture().IsEmpty());
  bar->show();
  const QImage image = canvas_.Picture();
  EXPECT_EQ(PixelAt(image, QPoint(5, 5)), kSkinBackground);
  EXPECT_EQ(PixelAt(image, QPoint(16, 16)), kSkinBackground);
}

// ---- Groupbox

constexpr QRgb kShadow = 0xFF979BA1u;  // RGB(151,155,161)
constexpr QRgb kLight = 0xFFFFFFFFu;
constexpr QRect kBoxRect(10, 20, 120, 60);

class GroupboxTest : public testing::Test {
 protected:
  Groupbox* MakeBox(const QString& caption) {
    auto* box = new Groupbox;
    EXPECT_TRUE(box->Create(&canvas_, kBoxRect, 7, caption));
    // Exact caption pixels: no font smoothing.
    QFont font = box->font();
    font.setStyleStrategy(QFont::NoAntialias);
    box->setFont(font);
    canvas_.show();
    return box;
  }
  // The canvas pixel at a point of the box.
  QRgb BoxPixel(const QImage& image, QPoint p) { return PixelAt(image, kBoxRect.topLeft() + p); }
  // The pixels of the box's rectangle in one colour.
  int CountColour(const QImage& image, const QRect& boxArea, QRgb colour) {
    int count = 0;
    const QRect area = boxArea.translated(kBoxRect.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) count += PixelAt(image, {x, y}) == colour;
    return count;
  }

  Canvas canvas_;
};

TEST_F(GroupboxTest, TheContentRectangleLiesInsideTheFrame) {
  Groupbox* plain = MakeBox(QString());
  EXPECT_EQ(plain->FrameTop(), 0);
  EXPECT_EQ(plain->GetContentRect(), QRect(1, 1, 118, 58));

  Groupbox* titled = MakeBox("Sizes");
  const int top = QFontMetrics(titled->font()).height() / 2;
  ASSERT_GT(top, 0);
  EXPECT_EQ(titled->FrameTop(), top);
  EXPECT_EQ(titled->GetContentRect(), QRect(1, top + 1, 118, 58 - top));
}

TEST_F(GroupboxTest, TheFrameHasTwoTonesAndCutCorners) {
  Groupbox* box = MakeBox(QString());
  const QImage image = canvas_.Picture();
  const int w = box->width();
  const int h = box->height();
  struct Case {
    QPoint at;
    QRgb colour;
  };
  const std::vector<Case> cases = {
      {{0, 3}, kShadow},            // left edge top end
      {{0, h / 2}, kShadow},        // left edge
      {{2, 1}, kShadow},            // top-left cut
      {{w / 2, 0}, kShadow},        // top edge
      {{w - 3, 1}, kShadow},        // top-right cut
      {{1, h - 3}, kShadow},        // where the light line ends, the shadow begins
      {{w - 2, 2}, kLight},         // where the shadow line ends, the light begins
      {{w - 1, h / 2}, kLight},     // right edge
      {{w - 2, h - 3}, kLight},     // bottom-right cut
      {{w / 2, h - 1}, kLight},     // bottom edge
      {{2, h - 2}, kLight},         // bottom-left cut
      {{0, 0}, kSkinBackground},    // the corners outside the cuts
      {{w - 1, 0}, kSkinBackground},
      {{0, h - 1}, kSkinBackground},
      {{w - 1, h - 1}, kSkinBackground},
      {{1, h / 2}, kSkinBackground},  // the band's inner column
      {{2, h / 2}, kParentColour},    // the inside belongs to the parent
      {{w / 2, h / 2}, kParentColour},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BoxPixel(image, c.at), c.colour) << c.at.x() << "," << c.at.y();
}

TEST_F(GroupboxTest, TheCaptionInterruptsTheTopLine) {
  Groupbox* box = MakeBox("Sizes");
  const QImage image = canvas_.Picture();
  const int top = box->FrameTop();
  const QRect caption = box->CaptionRect();
  ASSERT_FALSE(caption.isEmpty());
  EXPECT_EQ(caption.left(), QFontMetrics(box->font()).height() + 1);
  EXPECT_EQ(caption.top(), 0);

  EXPECT_EQ(BoxPixel(image, {caption.left() - 3, top}), kShadow);
  EXPECT_EQ(BoxPixel(image, {caption.right() + 3, top}), kShadow);
  // The line stops a pixel before the caption on each side.
  EXPECT_NE(BoxPixel(image, {caption.left() - 1, top}), kShadow);
  EXPECT_NE(BoxPixel(image, {caption.right() + 1, top}), kShadow);
  // Above the frame, beside the caption, the parent shows.
  EXPECT_EQ(BoxPixel(image, {1, 0}), kParentColour);
  EXPECT_EQ(BoxPixel(image, {box->width() - 1, 0}), kParentColour);
  // The frame starts at half the font height.
  EXPECT_EQ(BoxPixel(image, {0, top + 3}), kShadow);
  EXPECT_EQ(BoxPixel(image, {box->width() / 2, box->height() - 1}), kLight);
}

TEST_F(GroupboxTest, TheCaptionColourFollowsTheEnabledState) {
  const QRgb blue = Groupbox::kCaptionColour.rgb();
  const QRgb grey = Groupbox::kDisabledCaptionColour.rgb();
  Groupbox* box = MakeBox("Sizes");
  const QRect caption = box->CaptionRect();
  QImage image = canvas_.Picture();
  EXPECT_GT(CountColour(image, caption, blue), 0);
  EXPECT_EQ(CountColour(image, caption, grey), 0);

  box->setEnabled(false);
  image = canvas_.Picture();
  EXPECT_EQ(CountColour(image, caption, blue), 0);
  EXPECT_GT(CountColour(image, caption, grey), 0);
}

TEST_F(GroupboxTest, OnlyTheBandAndTheCaptionTakeTheMouse) {
  Groupbox* box = MakeBox("Sizes");
  const int top = box->FrameTop();
  const QRect caption = box->CaptionRect();
  struct Case {
    QPoint at;  // in the box
    bool box;
  };
  const std::vector<Case> cases = {
      {{0, top + 10}, true},
      {{1, top + 10}, true},
      {{2, top + 10}, false},
      {{box->width() / 2, box->height() / 2}, false},
      {{box->width() - 2, top + 10}, true},
      {{box->width() / 2, box->height() - 2}, true},
      {{box->width() / 2, box->height() - 3}, false},
      {caption.center(), true},
      {{1, 0}, false},
  };
  for (const Case& c : cases) {
    QWidget* hit = canvas_.childAt(kBoxRect.topLeft() + c.at);
    EXPECT_EQ(hit == box, c.box) << c.at.x() << "," << c.at.y();
  }
}

TEST_F(GroupboxTest, TheBoxLiesBeneathItsSiblings) {
  auto* field = new QWidget(&canvas_);
  field->setGeometry(30, 40, 40, 20);
  Groupbox* box = MakeBox("Sizes");
  const QObjectList& order = canvas_.children();
  EXPECT_LT(order.indexOf(box), order.indexOf(field));

  // A caption given later reshapes the box; an emptied one drops the gap.
  box->SetCaption(QString());
  EXPECT_EQ(box->FrameTop(), 0);
  EXPECT_TRUE(box->CaptionRect().isEmpty());
  EXPECT_EQ(canvas_.childAt(kBoxRect.topLeft() + QPoint(1, 1)), box);
}

TEST(GroupboxCreate, NeedsAParent) {
  Groupbox orphan;
  EXPECT_FALSE(orphan.Create(nullptr, QRect(0, 0, 10, 10), 1, "x"));
}

}  // namespace
