#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <memory>

#include "sceneviewfixture.h"
#include "app/clipboardservice.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

TEST(SystemClipboardTest, EachFormatTravelsUnderItsOwnTypeAndReplacesWhatWasThere) {
  SystemClipboard clipboard;
  const QString objects = QStringLiteral("Scene Hortane Pro 209");
  const QString shapes = QStringLiteral("Shape Hortane Pro 209");
  const QString otherProgram = QStringLiteral("Scene Hortane Photo 209");

  ASSERT_TRUE(clipboard.SetData(objects, QByteArray("\x01\x02\x00\x03", 4)));
  EXPECT_TRUE(clipboard.HasFormat(objects));
  EXPECT_FALSE(clipboard.HasFormat(shapes));
  EXPECT_FALSE(clipboard.HasFormat(otherProgram));
  QByteArray bytes;
  ASSERT_TRUE(clipboard.GetData(objects, bytes));
  EXPECT_EQ(bytes, QByteArray("\x01\x02\x00\x03", 4));
  EXPECT_FALSE(clipboard.GetData(shapes, bytes));

  // Putting a shape there empties the clipboard of the objects.
  ASSERT_TRUE(clipboard.SetData(shapes, "outline"));
  EXPECT_TRUE(clipboard.HasFormat(shapes));
  EXPECT_FALSE(clipboard.HasFormat(objects));

  // Text copied by another program is not the scene's data.
  QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
  EXPECT_FALSE(clipboard.HasFormat(shapes));
}

TEST(SystemClipboardTest, FormatNamesBecomeValidMimeTypes) {
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"Scene Hortane Pro 209", "application/x-quorvane-scene-hortane-pro-209"},
      {"LineStyle Hortane Photo 7", "application/x-quorvane-linestyle-hortane-photo-7"},
      {"Odd/name;x=y", "application/x-quorvane-odd-name-x-y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SystemClipboard::MimeTypeOf(QString::fromUtf8(c.name)), QString::fromUtf8(c.type));
  }
}

// ---------------------------------------------------------------------------
// Where pasted copies land: the application's placement, registered as the
// program registers it, over a top-down view of a 640 x 480 client area.

namespace {

class PastePlacementTest : public SceneViewFixture<> {
 protected:
  PastePlacementTest() {
    MakeScene(true);
    MakeView();
    previousPlacement_ = SetPastePlacement(&AppPastePlacement::Instance());
  }
  ~PastePlacementTest() override { SetPastePlacement(previousPlacement_); }

  // The top-down camera looks straight down on the point from 300 up.
  void LookAt(const Point3& centre) {
    view->SetSlotCamera(View::kSlotTopDown, centre + Point3(0, 300, 0), centre, false);
  }
  bool InView(const Point3& point) const {
    const ScreenPoint p = view->ProjectToScreen(point);
    const QSize size = view->ClientSize();
    return p.x >= 0 && p.x < size.width() && p.y >= 0 && p.y < size.height();
  }

 private:
  PastePlacement* previousPlacement_ = nullptr;
};

}  // namespace

TEST_F(PastePlacementTest, CopiesInViewStepAwayByTheDesignsGridAtMost48) {
  LookAt(Point3(600, 0, 600));
  struct Case {
    float gridSize;
    Point3 centre;
    Point3 offset;
  };
  const Case cases[] = {
      {24.0f, {600, 30, 600}, {24, 0, 24}},
      {36.0f, {612, 30, 590}, {36, 0, 36}},
      // A metric design's one-metre grid.
      {Settings::kMetricGridSize, {600, 30, 600},
       {Settings::kMetricGridSize, 0, Settings::kMetricGridSize}},
      // A coarse grid steps by the largest step.
      {100.0f, {600, 30, 600}, {48, 0, 48}},
      {12.0f, {500, 0, 700}, {12, 0, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gridSize);
    settings.gridSize = c.gridSize;
    EXPECT_EQ(GetPastePlacement()->GetGridSize(), c.gridSize);
    const Point3 offset = ComputePasteOffset(c.centre);
    EXPECT_NEAR(offset.x, c.offset.x, 0.001f);
    EXPECT_EQ(offset.y, 0.0f);
    EXPECT_NEAR(offset.z, c.offset.z, 0.001f);
  }
}

TEST_F(PastePlacementTest, CopiesOfObjectsOutOfSightComeIntoTheView) {
  settings.gridSize = 24.0f;
  struct Case {
    const char* what;
    Point3 looking;  // the middle of the view
    Point3 centre;   // of the copied objects
    Point3 landing;  // the copies' centre after the paste (y kept)
  };
  // The copies move by whole grid steps: the source's centre, snapped to
  // the grid, lands on the grid point under the middle of the view.
  const Case cases[] = {
      {"to the middle of the view", {600, 0, 600}, {5000, 30, 5000}, {608, 30, 608}},
      // Level with the middle the copy still moves one step along z.
      {"from the other side", {600, 0, 600}, {-2000, 30, 600}, {592, 30, 624}},
      // Looking at the drawing's corner, copies keep 144 inside it.
      {"kept inside the drawing", {30, 0, 30}, {5000, 30, 5000}, {152, 30, 152}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LookAt(c.looking);
    ASSERT_FALSE(InView(c.centre));
    const Point3 landed = c.centre + ComputePasteOffset(c.centre);
    EXPECT_NEAR(landed.x, c.landing.x, 0.01f);
    EXPECT_EQ(landed.y, c.landing.y);
    EXPECT_NEAR(landed.z, c.landing.z, 0.01f);
    EXPECT_TRUE(InView(landed));
  }
}
