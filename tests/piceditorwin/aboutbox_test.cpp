// The about box: the picture stretched over the box, the close mark that
// follows the pointer only while the program is active, the version text,
// and closing on any left click.
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "piceditor/window/aboutbox.h"
#include "piceditor/window/editorskin.h"

namespace {

using dantrel::AboutBox;

// The alpha byte is FF in each colour because QImage::pixel reports opaque pixels of an RGB32
// image that way, so the tests can compare whole values.
constexpr QRgb kAboutTestPicture = 0xFF3366AA;
constexpr QRgb kAboutTestNormal = 0xFF00C000;
constexpr QRgb kAboutTestHot = 0xFFD00000;
constexpr QRgb kAboutTestKey = 0xFFFF00FF;

// A uniform picture whose top-left pixel may be the key colour.
void AboutTestWrite(const QString& folder, int id, int w, int h, QRgb color, bool keyCorner) {
  QImage picture(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) picture.setPixel(x, y, color);
  if (keyCorner) picture.setPixel(0, 0, kAboutTestKey);
  // A gtest ASSERT returns from the function it stands in without a value, so the helper has to be
  // void.
  ASSERT_TRUE(picture.save(dantrel::EditorSkin::PicturePath(folder, id)));
}

class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // The box is 530 by 348, about ten times this picture each way. With a single colour,
    // stretching cannot change the value any pixel is expected to have.
    AboutTestWrite(folder_.path(), AboutBox::kPictureId, 53, 35, kAboutTestPicture, false);
    AboutTestWrite(folder_.path(), AboutBox::kCloseMarkNormalId, 14, 14, kAboutTestNormal, true);
    AboutTestWrite(folder_.path(), AboutBox::kCloseMarkHotId, 14, 14, kAboutTestHot, true);
    box_ = std::make_unique<AboutBox>(nullptr, folder_.path());
    // Both lambdas read the fixture's fields at each call, so a test moves the pointer or
    // deactivates the program just by assigning active_ and pointer_.
    box_->SetActiveCheck([this] { return active_; });
    box_->SetPointerSource([this] { return pointer_; });
  }

  QImage Render() {
    QImage image(AboutBox::kWidth, AboutBox::kHeight, QImage::Format_RGB32);
    box_->render(&image);
    return image;
  }

  QTemporaryDir folder_;
  std::unique_ptr<AboutBox> box_;
  bool active_ = true;
  QPoint pointer_;
};

TEST_F(AboutBoxTest, PaintsTheStretchedPictureTheMarkAndTheVersion) {
  EXPECT_EQ(box_->size(), QSize(530, 348));
  const QImage image = Render();
  EXPECT_EQ(image.pixel(0, 0), kAboutTestPicture);
  EXPECT_EQ(image.pixel(529, 347), kAboutTestPicture);
  // The 14 by 14 mark has its corner at (513, 3), so it covers x 513 to 526 and y 3 to 16; (527,
  // 17) is the first diagonal point outside.
  EXPECT_EQ(image.pixel(514, 4), kAboutTestNormal);
  EXPECT_EQ(image.pixel(526, 16), kAboutTestNormal);
  EXPECT_EQ(image.pixel(527, 17), kAboutTestPicture);
  // The mark's key colour lets the picture show through.
  EXPECT_EQ(image.pixel(513, 3), kAboutTestPicture);

  EXPECT_EQ(AboutBox::VersionText(), QStringLiteral("Version 7.00"));
  // Smoothed glyph edges have no fixed colour, so one pixel in the text area that differs from the
  // picture is enough. Row 325, just above, must stay untouched.
  bool textInside = false;
  for (int y = 327; y < 337; ++y)
    for (int x = 196; x < 290; ++x) textInside |= image.pixel(x, y) != kAboutTestPicture;
  EXPECT_TRUE(textInside);
  for (int x = 180; x < 300; ++x) EXPECT_EQ(image.pixel(x, 325), kAboutTestPicture) << x;
}

// Each tick compares the pointer with the mark (right and bottom edges
// outside) only while the program is active; a change repaints the mark.
TEST_F(AboutBoxTest, TheMarkFollowsThePointerWhileTheProgramIsActive) {
  struct Step {
    bool active;
    QPoint pointer;
    bool hover;
    bool changed;
  };
  // The hover state carries over from step to step, so the order matters. While inactive, the
  // fifth step stays false although the pointer is on the mark, and the last stays true although
  // it is far away. (513, 3) counts as inside even though that pixel is transparent.
  const Step steps[] = {
      {true, {520, 10}, true, true},   {true, {526, 16}, true, false},
      {true, {527, 10}, false, true},  {true, {520, 17}, false, false},
      {false, {520, 10}, false, false}, {true, {513, 3}, true, true},
      {false, {100, 100}, true, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.pointer.x() << "," << step.pointer.y());
    active_ = step.active;
    pointer_ = step.pointer;
    EXPECT_EQ(box_->OnHoverTick(), step.changed);
    EXPECT_EQ(box_->IsHover(), step.hover);
    EXPECT_EQ(Render().pixel(514, 4), step.hover ? kAboutTestHot : kAboutTestNormal);
  }
}

TEST_F(AboutBoxTest, AnyLeftClickClosesTheBox) {
  struct Case {
    Qt::MouseButton button;
    QPoint point;
    bool closes;
  };
  const Case cases[] = {
      {Qt::RightButton, {100, 100}, false},
      {Qt::LeftButton, {10, 300}, true},
      {Qt::LeftButton, {520, 10}, true},
  };
  for (const Case& c : cases) {
    // A new QDialog already has the result Rejected, so Accepted is set first; otherwise the check
    // after the click would pass without the box having closed.
    box_->setResult(QDialog::Accepted);
    box_->show();
    ASSERT_TRUE(box_->isVisible());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(c.point),
                      box_->mapToGlobal(QPointF(c.point)), c.button, c.button, Qt::NoModifier);
    // sendEvent delivers the press before it returns, so visibility can be checked without running
    // an event loop.
    QCoreApplication::sendEvent(box_.get(), &press);
    EXPECT_EQ(box_->isVisible(), !c.closes);
    if (c.closes) EXPECT_EQ(box_->result(), QDialog::Rejected);
    box_->hide();
  }
}

}  // namespace
