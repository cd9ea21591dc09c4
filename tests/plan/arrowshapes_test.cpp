/*
 * Checks how arrow outline files in a program folder and a custom folder become the named, sorted
 * list in ArrowShapes, and how that list is drawn and shown to the interface. A test writes its
 * files first, then creates the list and looks arrows up by name or index. Entry 0 is "None",
 * which is also what an unknown name resolves to. Drawing is checked through the calls a fake
 * renderer records, and previews through handles that lead back to their arrow. The file manager,
 * the preview handles and the registered list are reached through free functions, so state set by
 * one test has to be undone before the next.
 */
#include "objects/plan/arrowshapes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cmath>
#include <memory>
#include <vector>

#include "core/classes.h"
#include "core/filemgr.h"
#include "core/shapefile.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "plan/fakeplanrenderer.h"
#include "support/fakeapp.h"

namespace {

// Each test gets a fresh fixture. The file manager is registered only between SetUp and TearDown,
// so arrows must be written and loaded inside the test body.
class ArrowShapesTest : public testing::Test {
 protected:
  void SetUp() override { SetSuperFileMgr(&files_); }
  void TearDown() override { SetSuperFileMgr(nullptr); }

  // Both folder paths end in a slash because the helpers join folder and file name directly.
  QString ProgramArrows() const { return app_.programFolder + QStringLiteral("data/ui/arrow/"); }
  QString CustomArrows() const {
    return app_.CustomDataFolder() + QStringLiteral("Shape/Custom/Dimension Arrows/");
  }

  // An arrow file of one curve through the points, written by the shape
  // file writer.
  static void WriteArrow(const QString& folder, const QString& name,
                         const std::vector<Point3>& points, bool closed) {
    // The identity matrix keeps the points as given, and every point is a plain line point, so the
    // file holds exactly the drawn coordinates. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    Shape shape;
    shape.SetFromPoints(Matrix4(), points, std::vector<int32_t>(points.size(), kPointLine),
                        closed);
    ASSERT_TRUE(SaveShapeToFile(shape, folder + name + QStringLiteral(".shp"), kClassCadShape,
                                false));
  }

  static void WriteBytes(const QString& path, const QByteArray& bytes) {
    // Creates the parent folders first, as opening a file for writing does not make them.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // A head drawn 40 long with its tip at x = 20: (20,0) - (60,±12).
  static std::vector<Point3> Head() { return {{20, 0, 0}, {60, 0, 12}, {60, 0, -12}}; }

  // Declared before files_, so it is destroyed after it; TearDown has already unregistered the
  // file manager by then.
  FakeApp app_;
  SuperFileMgr files_;
};

// Compares each axis on its own with an absolute tolerance. At coordinates near 100 neighbouring
// floats are already about 0.000008 apart, so rotated points there need the wider 1e-3 checks used
// further down.
bool Near(const Point3& a, const Point3& b) {
  return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f &&
         std::fabs(a.z - b.z) < 1e-5f;
}

}  // namespace

TEST_F(ArrowShapesTest, WithoutArrowFilesOnlyNoneIsListed) {
  ArrowShapes arrows;
  ASSERT_EQ(arrows.Count(), 1);
  const ArrowShape* none = arrows.GetArrow(0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->name, QStringLiteral("None"));
  EXPECT_TRUE(none->points.empty());
  EXPECT_FALSE(none->filled);
  EXPECT_EQ(none->PreviewHandle(), 0u);
  EXPECT_EQ(FindArrowByPreviewHandle(0), nullptr);
  // Index 0 serves three cases alike: a name that is not listed, an empty name, and "None" in
  // another case.
  for (const QString& name : {QStringLiteral("Arrow"), QString(), QStringLiteral("none")})
    EXPECT_EQ(arrows.IndexOf(name), 0) << name.toStdString();
  EXPECT_EQ(arrows.GetListText(), QStringLiteral("#GDIHANDLE#0#None"));
  // Having no arrow files is a normal state and must not be logged as an error.
  EXPECT_TRUE(app_.logLines.isEmpty());
}

TEST_F(ArrowShapesTest, ArrowsAreSortedByNameAndFoundIgnoringCase) {
  WriteArrow(ProgramArrows(), QStringLiteral("beta"), Head(), false);
  WriteArrow(ProgramArrows(), QStringLiteral("Alpha"), Head(), false);
  WriteArrow(CustomArrows(), QStringLiteral("Gamma"), Head(), false);
  // Not a shape file, and one in a sub-folder: neither is an arrow.
  WriteBytes(ProgramArrows() + QStringLiteral("readme.txt"), "text");
  WriteArrow(ProgramArrows() + QStringLiteral("old/"), QStringLiteral("Delta"), Head(), false);

  ArrowShapes arrows;
  // "None" plus three files from both folders, merged into one order. "beta" before "Gamma" proves
  // that sorting ignores case: by character code the capital G would come first.
  ASSERT_EQ(arrows.Count(), 4);
  EXPECT_EQ(arrows.GetArrow(1)->name, QStringLiteral("Alpha"));
  EXPECT_EQ(arrows.GetArrow(2)->name, QStringLiteral("beta"));
  EXPECT_EQ(arrows.GetArrow(3)->name, QStringLiteral("Gamma"));
  EXPECT_EQ(arrows.IndexOf(QStringLiteral("BETA")), 2);
  EXPECT_EQ(arrows.IndexOf(QStringLiteral("gamma")), 3);
  EXPECT_EQ(arrows.IndexOf(QStringLiteral("Delta")), 0);
}

TEST_F(ArrowShapesTest, ACustomArrowReplacesTheProgramArrowOfItsName) {
  WriteArrow(ProgramArrows(), QStringLiteral("Arrow Filled"), Head(), true);
  // Drawn with corners at ±4 instead of ±12, so the outline shows which file won: corner 1 has z 4
  // / 40 = 0.1 here, but 12 / 40 = 0.3 in the program's drawing.
  WriteArrow(CustomArrows(), QStringLiteral("arrow filled"), {{20, 0, 0}, {60, 0, 4}, {60, 0, -4}},
             true);
  // Three of one name (case aside): still one entry, a custom one.
  WriteArrow(ProgramArrows(), QStringLiteral("Tri"), Head(), false);
  WriteArrow(CustomArrows(), QStringLiteral("TRI"), Head(), false);
  WriteArrow(CustomArrows(), QStringLiteral("tri"), Head(), false);

  ArrowShapes arrows;
  ASSERT_EQ(arrows.Count(), 3);
  const ArrowShape* arrow = arrows.GetArrow(1);
  EXPECT_EQ(arrow->name, QStringLiteral("arrow filled"));
  ASSERT_EQ(arrow->points.size(), 3u);
  EXPECT_NEAR(arrow->points[1].z, 0.1f, 1e-5f);  // the custom drawing: 4 / 40
  // Either custom spelling may win, so the name is compared in lower case; the next check only
  // rules out the program's spelling.
  EXPECT_EQ(arrows.GetArrow(2)->name.toLower(), QStringLiteral("tri"));
  EXPECT_NE(arrows.GetArrow(2)->name, QStringLiteral("Tri"));
}

TEST_F(ArrowShapesTest, OutlinesAreNormalisedToUnitLengthFromTheReferencePoint) {
  // The expected points follow from x' = (x - 20) / length and z' = (z - middle z) / length, with
  // y set to 0. For "Offset" the length is 60 - 20 = 40 and the middle z is (5 + 29) / 2 = 17, so
  // its first point gives x' = 0 and z' = (5 - 17) / 40 = -0.3.
  struct Case {
    const char* name;
    std::vector<Point3> drawn;
    std::vector<Point3> expected;
  };
  const std::vector<Case> cases = {
      {"Back", {{-20, 0, 0}, {20, 0, 0}}, {{-1, 0, 0}, {0, 0, 0}}},
      {"Forward", {{20, 0, 0}, {60, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}},
      // Centred across, scaled with the length; heights dropped.
      {"Offset", {{20, 3, 5}, {60, 7, 29}}, {{0, 0, -0.3f}, {1, 0, 0.3f}}},
      // Moved along x: the file's x = 20 stays the origin.
      {"Shifted", {{100, 0, 0}, {140, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}},
      // No length: the outline box is 1 long, so the size stays.
      {"Across", {{20, 0, 0}, {20, 0, 10}}, {{0, 0, -5}, {0, 0, 5}}},
  };
  for (const Case& c : cases)
    WriteArrow(ProgramArrows(), QLatin1String(c.name), c.drawn, false);

  ArrowShapes arrows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is sorted by name, not in the order of the cases, hence the lookup. A file that
    // failed to load would give "None" with no points, and the size check below stops the test
    // before the loop reads past the end.
    const ArrowShape* arrow = arrows.GetArrow(arrows.IndexOf(QLatin1String(c.name)));
    ASSERT_NE(arrow, nullptr);
    ASSERT_EQ(arrow->points.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_TRUE(Near(arrow->points[i], c.expected[i]))
          << i << ": " << arrow->points[i].x << ", " << arrow->points[i].y << ", "
          << arrow->points[i].z;
  }
}

TEST_F(ArrowShapesTest, OnlyClosedOutlinesNamedFilledAreFilled) {
  // Filling needs both conditions: a closed outline and "filled" somewhere in the name, in
  // whatever case. Each of the two alone gives an unfilled arrow.
  struct Case {
    const char* name;
    bool closed;
    bool filled;
  };
  const std::vector<Case> cases = {
      {"Head Filled", true, true},
      {"head FILLED small", true, true},
      {"Open Filled", false, false},
      {"Closed", true, false},
      {"Open", false, false},
  };
  for (const Case& c : cases) WriteArrow(ProgramArrows(), QLatin1String(c.name), Head(), c.closed);

  ArrowShapes arrows;
  // Draw receives only FakeRenderContext(), yet its calls are read from this object, so it is
  // created before the first Draw.
  FakePlanRenderer renderer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int index = arrows.IndexOf(QLatin1String(c.name));
    const ArrowShape* arrow = arrows.GetArrow(index);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->closed, c.closed);
    EXPECT_EQ(arrow->filled, c.filled);
    // Without this the counts below would add up over the cases. A filled arrow must give one fan
    // and no polyline, an unfilled one the reverse.
    renderer.Clear();
    arrows.Draw(FakeRenderContext(), index, Matrix4(), 0xFF112233u, 1.0f);
    EXPECT_EQ(renderer.fans.size(), c.filled ? 1u : 0u);
    ASSERT_EQ(renderer.polylines.size(), c.filled ? 0u : 1u);
    if (!c.filled) {
      EXPECT_EQ(renderer.polylines[0].closed, c.closed);
    }
  }
}

TEST_F(ArrowShapesTest, UnreadableAndEmptyFilesAreLoggedAndSkipped) {
  WriteArrow(ProgramArrows(), QStringLiteral("Good"), Head(), false);
  // The explicit length of 4 keeps the final zero byte, which a plain C string would drop.
  WriteBytes(ProgramArrows() + QStringLiteral("Broken.shp"), QByteArray("\xFF\xFEX\0", 4));
  // A file whose first curve has no points (its second has some): it reads,
  // but gives no outline.
  {
    Shape shape;
    shape.multiCurve = true;
    shape.SetFromPoints(Matrix4(), Head(), std::vector<int32_t>(3, kPointLine), true);
    // Inserted at the front, so the curve with points becomes the second one. The arrow is
    // expected to be rejected although usable points follow.
    shape.curves.insert(shape.curves.begin(), std::make_unique<Curve>());
    ASSERT_TRUE(SaveShapeToFile(shape, CustomArrows() + QStringLiteral("Hollow.shp"),
                                kClassCadShape, false));
  }

  ArrowShapes arrows;
  ASSERT_EQ(arrows.Count(), 2);
  EXPECT_EQ(arrows.GetArrow(1)->name, QStringLiteral("Good"));
  EXPECT_EQ(arrows.IndexOf(QStringLiteral("Broken")), 0);
  EXPECT_EQ(arrows.IndexOf(QStringLiteral("Hollow")), 0);

  // Compares only the start and end of a line; the folder between them depends on where the fake
  // application keeps its data.
  const auto logged = [this](const QString& start, const QString& end) {
    for (const QString& line : app_.logLines) {
      if (line.startsWith(start) && line.endsWith(end)) return true;
    }
    return false;
  };
  EXPECT_TRUE(logged(QStringLiteral("Error loading arrow shape /"), QStringLiteral("/Broken.shp")))
      << app_.logLines.join(u'\n').toStdString();
  EXPECT_TRUE(logged(QStringLiteral("Invalid arrow shape: /"), QStringLiteral("/Hollow.shp")))
      << app_.logLines.join(u'\n').toStdString();
}

TEST_F(ArrowShapesTest, IndicesOutOfRangeGiveNoArrowAndDrawNothing) {
  WriteArrow(ProgramArrows(), QStringLiteral("Head Filled"), Head(), true);
  ArrowShapes arrows;
  FakePlanRenderer renderer;
  ASSERT_EQ(arrows.Count(), 2);
  // Covers both sides of the valid range 0 to 1: just below it, the smallest int, the count itself
  // (2) and a value far above. The smallest int is written as a subtraction because 2147483648
  // does not fit an int.
  for (int index : {-1, -2147483647 - 1, 2, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(arrows.GetArrow(index), nullptr);
    arrows.Draw(FakeRenderContext(), index, Matrix4(), 0xFF000000u, 1.0f);
  }
  // "None" has no points.
  arrows.Draw(FakeRenderContext(), 0, Matrix4(), 0xFF000000u, 1.0f);
  EXPECT_TRUE(renderer.fans.empty());
  EXPECT_TRUE(renderer.polylines.empty());
}

TEST_F(ArrowShapesTest, ListTextNamesEachPreviewBeforeItsArrow) {
  WriteArrow(ProgramArrows(), QStringLiteral("Alpha"), Head(), true);
  WriteArrow(ProgramArrows(), QStringLiteral("Beta Filled"), Head(), true);
  // A comma in a file name would split the list box's item in two.
  WriteArrow(CustomArrows(), QStringLiteral("Gamma, wide"), Head(), false);

  // Kept outside the inner block so that a handle can still be looked up after the list is
  // destroyed.
  uint32_t alphaHandle = 0;
  {
    ArrowShapes arrows;
    const ArrowShape* alpha = arrows.GetArrow(1);
    const ArrowShape* beta = arrows.GetArrow(2);
    ASSERT_NE(beta, nullptr);
    alphaHandle = alpha->PreviewHandle();
    EXPECT_NE(alphaHandle, 0u);
    EXPECT_NE(beta->PreviewHandle(), 0u);
    EXPECT_NE(alphaHandle, beta->PreviewHandle());
    const QString expected =
        QStringLiteral("#GDIHANDLE#0#None,#GDIHANDLE#%1#Alpha,#GDIHANDLE#%2#Beta Filled,"
                       "#GDIHANDLE#%3#Gamma; wide")
            .arg(alphaHandle)
            .arg(beta->PreviewHandle())
            .arg(arrows.GetArrow(3)->PreviewHandle());
    // The comma separates items, so the one in "Gamma, wide" becomes a semicolon in this text
    // only. The arrow keeps its real name, and the lookup below still needs the comma.
    EXPECT_EQ(arrows.GetListText(), expected);
    EXPECT_EQ(arrows.GetListText().split(u',').size(), arrows.Count());
    EXPECT_EQ(arrows.IndexOf(QStringLiteral("Gamma, wide")), 3);

    // Each handle names its own arrow, which the interface draws the
    // picture of.
    EXPECT_EQ(FindArrowByPreviewHandle(alphaHandle), alpha);
    EXPECT_EQ(FindArrowByPreviewHandle(beta->PreviewHandle()), beta);
    EXPECT_EQ(FindArrowByPreviewHandle(0), nullptr);

    // From here on only the saved handle number is used, not the alpha and beta pointers, which
    // belong to the list before clearing.
    arrows.ClearArrows();
    EXPECT_EQ(FindArrowByPreviewHandle(alphaHandle), nullptr);
    // Cleared, the list is read again on the next use.
    EXPECT_EQ(arrows.Count(), 4);
    // A reloaded arrow gets a new handle, so a number kept from before the clearing cannot quietly
    // name a later arrow.
    EXPECT_NE(arrows.GetArrow(1)->PreviewHandle(), alphaHandle);
    alphaHandle = arrows.GetArrow(1)->PreviewHandle();
    EXPECT_EQ(FindArrowByPreviewHandle(alphaHandle), arrows.GetArrow(1));
  }
  // The list's end frees its preview handles.
  EXPECT_EQ(FindArrowByPreviewHandle(alphaHandle), nullptr);
}

TEST_F(ArrowShapesTest, DrawPlacesTheArrowByTheMatrix) {
  WriteArrow(ProgramArrows(), QStringLiteral("Head Filled"), Head(), true);
  WriteArrow(ProgramArrows(), QStringLiteral("Head"), Head(), true);
  WriteArrow(ProgramArrows(), QStringLiteral("Stroke"), {{20, 0, 0}, {60, 0, 0}}, false);

  ArrowShapes arrows;
  FakePlanRenderer renderer;
  // Arrow size 10, turned a quarter (+x to -z), tip at (100, 5, 50).
  const Matrix4 placement = Matrix4::Scaling(10, 1, 10) * Matrix4::RotationY(1.5707963f) *
                            Matrix4::Translation(100, 5, 50);

  // The back corner (1, 0, 0.3) scales to (10, 0, 3), the quarter turn makes it (3, 0, -10), and
  // the move gives (103, 5, 40), as checked below.
  arrows.Draw(FakeRenderContext(), arrows.IndexOf(QStringLiteral("Head Filled")), placement,
              0x80FF0000u, 3.0f);
  ASSERT_EQ(renderer.fans.size(), 1u);
  EXPECT_EQ(renderer.fans[0].colour, 0x80FF0000u);
  ASSERT_EQ(renderer.fans[0].points.size(), 3u);
  // The tip first, then the back corners (1, ±0.3) of the head.
  EXPECT_TRUE(Near(renderer.fans[0].points[0], Point3(100, 5, 50)));
  const Point3 back = renderer.fans[0].points[1];
  EXPECT_NEAR(back.x, 103.0f, 1e-3f);
  EXPECT_NEAR(back.z, 40.0f, 1e-3f);
  EXPECT_TRUE(renderer.polylines.empty());

  renderer.Clear();
  // "Head" is closed but lacks "filled" in its name, and "Stroke" is open, so both go out as
  // polylines in this order, which the index checks below rely on.
  for (const char* name : {"Head", "Stroke"}) {
    arrows.Draw(FakeRenderContext(), arrows.IndexOf(QLatin1String(name)), placement, 0xFF00FF00u,
                2.5f);
  }
  EXPECT_TRUE(renderer.fans.empty());
  ASSERT_EQ(renderer.polylines.size(), 2u);
  for (const FakePlanRenderer::PolylineCall& call : renderer.polylines) {
    EXPECT_EQ(call.style.type, 1);
    EXPECT_EQ(call.style.width, 2.5f);
    EXPECT_EQ(call.style.corner, 0);
    EXPECT_EQ(call.style.colour, 0xFF00FF00u);
    EXPECT_EQ(call.elevation, kPlanNoElevation);
  }
  EXPECT_TRUE(renderer.polylines[0].closed);
  EXPECT_EQ(renderer.polylines[0].points.size(), 3u);
  EXPECT_FALSE(renderer.polylines[1].closed);
  ASSERT_EQ(renderer.polylines[1].points.size(), 2u);
  EXPECT_TRUE(Near(renderer.polylines[1].points[0], Point3(100, 5, 50)));
  EXPECT_NEAR(renderer.polylines[1].points[1].x, 100.0f, 1e-3f);
  EXPECT_NEAR(renderer.polylines[1].points[1].z, 40.0f, 1e-3f);
}

TEST_F(ArrowShapesTest, TheApplicationsListIsRegistered) {
  // Holds only if no earlier test in the same process has left a list registered.
  EXPECT_EQ(GetArrowShapes(), nullptr);
  ArrowShapes arrows;
  // Registering returns the list that was set before, which is null the first time and &arrows
  // when it is taken out again. Unregistering matters here because the list is a local object and
  // the registered pointer would outlive it.
  EXPECT_EQ(SetArrowShapes(&arrows), nullptr);
  EXPECT_EQ(GetArrowShapes(), &arrows);
  EXPECT_EQ(SetArrowShapes(nullptr), &arrows);
  EXPECT_EQ(GetArrowShapes(), nullptr);
}
