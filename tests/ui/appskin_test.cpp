// What the application hands the skin painter and takes from it: the
// toolbar picture of a command name (the object classes of the command
// table) and the tool cursors composed from toolbar pictures.

#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <memory>
#include <vector>

#include "app/app.h"
#include "support/fakeapp.h"
#include "ui/bitmap.h"
#include "ui/skinpainter.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;

// Toolbar icon i is drawn in RGB(250, i, 0), fully covered.
QRgb IconColour(int index) { return qRgb(250, index, 0); }

// Writes the toolbar strips and the cursor base into the program folder.
void WriteSkinPictures() {
  ASSERT_TRUE(QDir().mkpath(GetAppServices()->ProgramFolder() + "data/res"));
  QImage colour(8768, 30, QImage::Format_RGB32);
  QImage alpha(8768, 30, QImage::Format_RGB32);
  for (int x = 0; x < colour.width(); ++x) {
    for (int y = 0; y < 30; ++y) {
      colour.setPixel(x, y, IconColour(x / 64));
      alpha.setPixel(x, y, x % 64 < 32 ? qRgb(0, 0, 255) : qRgb(0, 0, 0));
    }
  }
  ASSERT_TRUE(colour.save(ResourceImagePath(2096), "PNG"));
  ASSERT_TRUE(alpha.save(ResourceImagePath(2095), "PNG"));
  QImage base(48, 48, QImage::Format_RGB32);
  base.fill(qRgb(0, 0, 255));
  ASSERT_TRUE(base.save(ResourceImagePath(2230), "PNG"));
  ASSERT_TRUE(base.save(ResourceImagePath(2231), "PNG"));
}

TEST(CommandIcons, AnObjectClassNameGivesThePictureOfItsAddCommand) {
  FakeApp app;
  const auto lookup = App::MakeCommandIconLookup();
  struct Case {
    QString name;
    int icon;
  };
  const std::vector<Case> cases = {
      {"Plant", 38},     {"plant", 38},        {"Deck", 27},         {"Terrain", 34},
      {"BoxObj", 100},   {"CustomModel", 110}, {"PhotoDesign", -1},  // its row has no picture
      {"MoveTool", -1},  // a tool, not an object class
      {"NoSuchClass", -1}, {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(lookup(c.name), c.icon) << c.name.toStdString();
}

TEST(CommandIcons, ThePainterMakesTheCommandBitmapFromTheLookup) {
  FakeApp app;
  WriteSkinPictures();
  SkinPainter painter(96, SkinPainter::DefaultUIFont());
  painter.SetCommandIconLookup(App::MakeCommandIconLookup());
  const std::unique_ptr<Bitmap> plant = painter.MakeCommandBitmap("Plant", kWhite);
  ASSERT_NE(plant, nullptr);
  EXPECT_EQ(plant->Size(), QSize(32, 30));
  EXPECT_EQ(plant->Image().pixel(5, 5), IconColour(38));
  EXPECT_EQ(painter.MakeCommandBitmap("MoveTool", kWhite), nullptr);
}

// The application's cursor table over the painter's composite cursors.
class AppCursorTest : public testing::Test {
 protected:
  AppCursorTest() {
    app_ = std::make_unique<App>(Edition::Pro);
    // The fake carries the temporary program folder and records the log.
    fake_ = std::make_unique<FakeApp>();
    WriteSkinPictures();
    painter_ = std::make_unique<SkinPainter>(96, SkinPainter::DefaultUIFont());
    SetSkinPainter(painter_.get());
  }
  ~AppCursorTest() override {
    SetSkinPainter(nullptr);
    painter_.reset();
    app_->Resources().Free();
    fake_.reset();
    app_.reset();
  }

  std::unique_ptr<App> app_;
  std::unique_ptr<FakeApp> fake_;
  std::unique_ptr<SkinPainter> painter_;
};

TEST_F(AppCursorTest, ToolCursorsShowTheirToolbarPictureBesideTheArrow) {
  app_->Resources().LoadCursors();
  struct Case {
    int entry;
    int icon;
  };
  const std::vector<Case> cases = {
      {10, 12}, {11, 10}, {12, 2}, {15, 3}, {16, 4}, {17, 13}, {67, 108}, {80, 111},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ASSERT_TRUE(app_->Resources().HasCursor(c.entry));
    const QCursor cursor = app_->Resources().GetCursor(c.entry);
    EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));
    const QImage picture = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(48, 48));
    // The glyph is centred at (16, 24) over the arrow base.
    EXPECT_EQ(picture.pixel(16, 24), IconColour(c.icon));
    EXPECT_EQ(picture.pixel(40, 2), qRgb(0, 0, 255));
  }
  // The drawing tools keep the cross-hair; the system cursors stay.
  EXPECT_EQ(app_->Resources().GetCursor(19).shape(), Qt::CrossCursor);
  EXPECT_EQ(app_->Resources().GetCursor(0).shape(), Qt::ArrowCursor);
}

}  // namespace
