// The texture thumbnail window: the size its picture is made at, the
// picture of a texture key, clearing, the size a resource picture is read
// at, the face it paints (frame, background, outline), and where its
// clicks go.
#include "ui/textureimage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "render/texture.h"
#include "support/fakeapp.h"
#include "ui/skinpainter.h"

namespace {

// A thumbnail window whose textures come from the test, not from an
// application's texture cache.
class TestTextureImage : public TextureImage {
 public:
  using TextureImage::TextureImage;

  // Owns what FindTexture hands out as raw pointers, so a texture stays valid as long as this
  // window does. A name asked for twice gets the same object.
  std::map<QString, std::unique_ptr<Texture>> textures;
  // The lookups in the order they came, name and flags, so a test can also tell that none was
  // made.
  std::vector<std::pair<QString, int>> asked;

 protected:
  Texture* FindTexture(const QString& name, int flags) override {
    asked.push_back({name, flags});
    // The subscript adds a null entry for a new name, and the reference lets the next line fill
    // that entry in place.
    auto& texture = textures[name];
    if (!texture) texture = std::make_unique<Texture>(name);
    return texture.get();
  }
};

// Notes the presses it gets.
class PressRecorder : public QWidget {
 public:
  struct Press {
    Qt::MouseButton button;
    QPoint at;
  };
  std::vector<Press> presses;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    presses.push_back({event->button(), event->position().toPoint()});
  }
};

// sendEvent returns after the widget has handled the event, so a test can check the effects at
// once. No release follows the press.
void Press(QWidget* widget, QPoint at, Qt::MouseButton button) {
  QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), QPointF(widget->mapToGlobal(at)), button,
                    button, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

constexpr uint32_t kOpaqueRed = 0xFFFF0000u;

class TextureImageTest : public testing::Test {
 protected:
  // The caller deletes the window. The offset (10, 20) is not zero, so that a position left in the
  // wrong widget's coordinates shows up in a test.
  TestTextureImage* Make(bool framed, QSize size, uint32_t background = 0, bool outlined = false) {
    auto* image = new TestTextureImage(0, false, framed, background, outlined);
    EXPECT_TRUE(image->Create(&parent, QRect(QPoint(10, 20), size), 4321));
    return image;
  }

  // Stands before the parent because members are built in order and destroyed in reverse: Qt wants
  // its application object there before the first widget and until after the last.
  FakeApp app;
  PressRecorder parent;
};

TEST_F(TextureImageTest, ThumbnailIsMadeAtTheClientSizeLessTheFrame) {
  struct Case {
    const char* name;
    bool framed;
    QSize size;
    QSize thumbnail;
  };
  // The frame takes 3 pixels on each side, so 100 x 30 leaves 94 x 24. For 4 x 4 the subtraction
  // gives -2, and the side is held at 1 so that there is still a picture.
  const std::vector<Case> cases = {
      {"framed 40 x 40", true, {40, 40}, {34, 34}},
      {"plain 40 x 40", false, {40, 40}, {40, 40}},
      {"framed and wide", true, {100, 30}, {94, 24}},
      {"framed smaller than its frame", true, {4, 4}, {1, 1}},
  };
  const QString key = FormatColorTextureKey(kOpaqueRed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestTextureImage* image = Make(c.framed, c.size);
    ASSERT_TRUE(image->SetTexture(key, 5));
    EXPECT_EQ(image->GetThumbnail().size(), c.thumbnail);
    // The window is new in each case, so one SetTexture must have led to exactly one lookup.
    ASSERT_EQ(image->asked.size(), 1u);
    EXPECT_EQ(image->asked[0].second, 5);
    // Halving rounds down, so the 1 x 1 thumbnail is read at (0, 0), which is still inside it.
    const QRgb middle =
        image->GetThumbnail().pixel(c.thumbnail.width() / 2, c.thumbnail.height() / 2);
    // The mask drops the alpha byte, so only the red, green and blue parts are compared.
    EXPECT_EQ(middle & 0xFFFFFFu, 0xFF0000u);
    // The picture rectangle is where the face draws it.
    const QRect area = image->ImageRect();
    EXPECT_EQ(area.size(),
              c.framed ? QSize(std::max(c.size.width() - 6, 1), std::max(c.size.height() - 6, 1))
                       : c.size);
    delete image;
  }
}

TEST_F(TextureImageTest, EmptyNameClearsThePictureAndAnswersFalse) {
  TestTextureImage* image = Make(true, {40, 40});
  // A picture has to be there first, or the check that the empty name removes it would pass
  // without anything being cleared.
  ASSERT_TRUE(image->SetTexture(FormatColorTextureKey(kOpaqueRed), 0));
  ASSERT_TRUE(image->HasThumbnail());
  EXPECT_FALSE(image->SetTexture(QString(), 0));
  EXPECT_FALSE(image->HasThumbnail());
  // Nothing was asked for the empty name.
  EXPECT_EQ(image->asked.size(), 1u);
  delete image;
}

TEST_F(TextureImageTest, WithoutATextureCacheNothingIsShown) {
  // The base window asks the application, which tests do not have.
  TextureImage image(0, false, false, 0, false);
  // The window is a local, so it is gone before the fixture's parent is destroyed and must not be
  // deleted by hand like those from Make.
  ASSERT_TRUE(image.Create(&parent, QRect(0, 0, 20, 20), 1));
  EXPECT_FALSE(image.SetTexture(FormatColorTextureKey(kOpaqueRed), 0));
  EXPECT_FALSE(image.HasThumbnail());
}

TEST_F(TextureImageTest, ResourcePicturesAreReadWithinTheLargestTextureSide) {
  struct Case {
    QSize picture;
    int maxSide;
    QSize read;
  };
  // Both sides shrink by the same factor until the longer one fits, and neither goes below 4. So
  // 4096 x 1024 is halved to 2048 x 512, while 8192 x 1 is quartered and its short side, which
  // would vanish, becomes 4. A side of 0 is raised to 4 as well, and a picture that already fits
  // keeps its size.
  const std::vector<Case> cases = {
      {{4096, 1024}, 2048, {2048, 512}}, {{1024, 4096}, 2048, {512, 2048}},
      {{300, 200}, 2048, {300, 200}},    {{2, 3}, 2048, {4, 4}},
      {{8192, 1}, 2048, {2048, 4}},      {{2048, 2048}, 2048, {2048, 2048}},
      {{5000, 0}, 1024, {1024, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width() << " x " << c.picture.height());
    EXPECT_EQ(TextureImage::LimitPictureSize(c.picture.width(), c.picture.height(), c.maxSide),
              c.read);
  }
}

TEST_F(TextureImageTest, FaceShowsBackgroundOutlineAndFrame) {
  constexpr uint32_t kBackground = 0x2040A0u;
  TestTextureImage* image = Make(true, {40, 40}, kBackground, true);
  const QImage face = image->ComposeFace();
  const QRect area = image->ImageRect();
  // The pixel reads below rest on this rectangle, so the test stops here if it is off. It spans 3
  // to 36 both ways: its corners are (3, 3) and (36, 36), and its centre rounds down to (19, 19).
  ASSERT_EQ(area, QRect(3, 3, 34, 34));
  // The outline on the picture's edge, the background inside it.
  EXPECT_EQ(face.pixel(area.topLeft()) & 0xFFFFFFu, 0x404040u);
  EXPECT_EQ(face.pixel(area.bottomRight()) & 0xFFFFFFu, 0x404040u);
  EXPECT_EQ(face.pixel(area.center()) & 0xFFFFFFu, kBackground);
  // The frame is the skin's, not the background.
  EXPECT_NE(face.pixel(0, 0) & 0xFFFFFFu, kBackground);
  delete image;

  // Without background and outline the picture area shows the skin.
  TestTextureImage* plain = Make(false, {20, 20});
  // No mask here: rgb() gives an opaque value, so the face has to be opaque at this point too.
  EXPECT_EQ(plain->ComposeFace().pixel(10, 10), GetSkinPainter()->BackgroundColour().rgb());
  delete plain;
}

TEST_F(TextureImageTest, LeftClickTellsTheOwnerRightClickGoesToTheParent) {
  TestTextureImage* image = Make(false, {40, 40});
  std::vector<int> commands;
  // The sink holds a reference to the local vector, so the window must not send commands after the
  // vector is gone. Deleting the window at the end of the test keeps to that.
  image->SetCommandSink([&commands](int id) { commands.push_back(id); });
  Press(image, {5, 6}, Qt::LeftButton);
  // The number sent is the id that Make passed to Create.
  EXPECT_EQ(commands, std::vector<int>{4321});
  EXPECT_TRUE(parent.presses.empty());

  Press(image, {5, 6}, Qt::RightButton);
  // Still the one command from the left click, so the right click did not reach the owner as well.
  EXPECT_EQ(commands.size(), 1u);
  ASSERT_EQ(parent.presses.size(), 1u);
  EXPECT_EQ(parent.presses[0].button, Qt::RightButton);
  // In the parent's own coordinates.
  EXPECT_EQ(parent.presses[0].at, QPoint(15, 26));
  delete image;
}

TEST_F(TextureImageTest, CreationWithoutParentTakesTheFatalPath) {
  TextureImage image(0, true, false, 0, false);
  EXPECT_FALSE(image.Create(nullptr, QRect(0, 0, 10, 10), 1));
  EXPECT_EQ(app.fatalErrors, QStringList{QStringLiteral("Error creating TextureImage window")});

  // Emptied so that the last check of this test speaks for the second window alone.
  app.fatalErrors.clear();
  QWidget placeholder(&parent);
  placeholder.setGeometry(7, 8, 30, 20);
  TextureImage placed(0, false, false, 0, false);
  // The new window takes over the placeholder's rectangle, and the placeholder is hidden and
  // disabled so that it neither shows nor takes input in the same spot.
  ASSERT_TRUE(placed.CreateFromPlaceholder(&placeholder, 55));
  EXPECT_EQ(placed.geometry(), QRect(7, 8, 30, 20));
  EXPECT_EQ(placed.GetId(), 55);
  EXPECT_TRUE(placeholder.isHidden());
  EXPECT_FALSE(placeholder.isEnabled());
  EXPECT_TRUE(app.fatalErrors.isEmpty());
}

}  // namespace
