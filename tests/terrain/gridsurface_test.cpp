/*
 * Exercises the lattice surface from its point counts and heights to the curves it samples and
 * draws. Points are numbered row by row, k = row * NumU + column, so an index is tied to the
 * current column count. Edits change interior heights, Rebuild turns these into curves, and Draw
 * or the rasterizer works from the rebuilt surface. Saving goes through an in-memory stream.
 * Drawing goes through a recording target that a resolver hands out in place of a real render
 * context.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/datastream.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "geometry/drawsink.h"
#include "objects/terrain/gridsurface.h"
#include "objects/terrain/heightmap.h"
#include "objects/terrain/terrain.h"
#include "support/stubobjectscene.h"

namespace {

// Records the markers, labels and lines a surface draws.
class RecordingTarget : public DrawTarget {
 public:
  bool IsOffscreen() const override { return false; }
  int ViewMode() const override { return kViewModePlan; }
  // Plan view seen from above: world z is negated, so a larger z gives a smaller screen y.
  Point2 Project(const Point3& world) const override { return Point2(world.x, -world.z); }
  uint32_t ProjectPointToScreen(const Point3& world, Point2& screen) const override {
    screen = Project(world);
    return 0;
  }
  bool ProjectPointsRect(const Matrix4&, const Point3*, int, int, ScreenRect&) const override {
    return false;
  }
  void DrawLines(const Point3*, int count, uint32_t colour, int) override {
    // One entry per call, not per segment, so the number of colours equals the number of curves
    // drawn.
    if (count >= 2) lineColours.push_back(colour);
  }
  void DrawPlanCurve(const Point3*, int, bool, bool, uint32_t) override {}
  void DrawBand(const Point3&, const Point3&, float, uint32_t) override {}
  void DrawTickMarks(const std::vector<Point3>&, const std::vector<Point3>&,
                     const std::vector<float>& lengths, uint32_t, float,
                     const std::vector<QString>*) override {
    // Lengths are appended in the order of the calls, which lets a test check which side was
    // measured first.
    dimensions.insert(dimensions.end(), lengths.begin(), lengths.end());
  }
  void DrawSprite(float, float, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawBillboard(const Point3& world, UiMarker marker, float, float, int, uint32_t, float,
                     bool) override {
    markers.push_back({world, marker});
  }
  void DrawText3D(float, float, const QString& text, int, float, int, int, uint32_t colour,
                  float) override {
    labels.push_back({text, colour});
  }
  // A fixed width keeps label layout independent of the fonts installed.
  float TextWidth(const QString&, int, float, int) const override { return 10.0f; }

  std::vector<std::pair<Point3, UiMarker>> markers;
  std::vector<std::pair<QString, uint32_t>> labels;
  std::vector<uint32_t> lineColours;
  std::vector<float> dimensions;
};

// Undoes the cast the drawing tests make: their RenderContext is really a RecordingTarget. This
// relies on DrawTarget being the sole base, at the start of the object, so a genuine context must
// not reach it.
DrawTarget* ResolveRecording(RenderContext& context) {
  return reinterpret_cast<DrawTarget*>(&context);
}

// A plain surface: the lattice alone, no owner and no terrain.
class GridSurfaceTest : public testing::Test {
 protected:
  GridSurface surface;
  // The surface is not handed this scene, yet setting subObjectMode here changes which points it
  // counts.
  StubObjectScene scene;
};

// Saves the surface into memory and returns the stored text line by line. The stream holds
// two-byte characters, so the byte count is halved to get the text length.
QStringList SavedKeys(const GridSurface& surface) {
  DynMemStream memory;
  {
    // The inner scope ends the writer before the bytes are read.
    PersistStream writer(&memory, false, false);
    surface.Save(writer);
  }
  QString text(reinterpret_cast<const QChar*>(memory.Data()),
               static_cast<qsizetype>(memory.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  // The text ends with a line break, which leaves an empty last piece after the split.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Feeds hand-written keys to Load. Without the rewind the reader would start behind the last line
// written.
void LoadKeys(GridSurface& surface, const QStringList& lines) {
  DynMemStream memory;
  for (const QString& line : lines) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  surface.Load(reader);
}

TEST_F(GridSurfaceTest, CountsAreKeptInRangeAndOnlyInteriorPointsAreListed) {
  struct Case {
    int u, v;
    int numU, numV;
  };
  // Each count is clamped to 5 .. 17 on its own: 3 becomes 5 while 40 becomes 17, leaving 3 * 15 =
  // 45 interior points.
  const Case cases[] = {{5, 5, 5, 5}, {3, 40, 5, 17}, {17, 17, 17, 17}, {9, 6, 9, 6}};
  for (const Case& c : cases) {
    surface.Reset(c.u, c.v);
    EXPECT_EQ(surface.NumU(), c.numU);
    EXPECT_EQ(surface.NumV(), c.numV);
    std::vector<int32_t> points;
    surface.ListPoints(points);
    ASSERT_EQ(points.size(), static_cast<size_t>((c.numU - 2) * (c.numV - 2)));
    for (int32_t k : points) {
      EXPECT_NE(k % c.numU, 0);
      EXPECT_NE(k % c.numU, c.numU - 1);
      // The column checks above rule out the left and right edges; these two bounds rule out the
      // first and last row.
      EXPECT_GE(k, c.numU);
      EXPECT_LT(k, c.numU * (c.numV - 1));
    }
  }
}

TEST_F(GridSurfaceTest, BorderPointsNeverBecomeSelected) {
  surface.Reset(5, 5);
  // In a 5 x 5 lattice these are the four corners 0, 4, 20 and 24 and both ends of row 1, 5 and 9.
  // Point 12, used below, is the middle.
  for (int k : {0, 4, 5, 9, 20, 24}) {
    surface.SelectPoint(k, true);
    EXPECT_FALSE(surface.IsPointSelected(k)) << k;
  }
  surface.SelectPoint(12, true);
  EXPECT_TRUE(surface.IsPointSelected(12));
  surface.ClearSelection();
  EXPECT_FALSE(surface.IsPointSelected(12));
}

TEST_F(GridSurfaceTest, CommonHeightAndTypedHeights) {
  surface.Reset(5, 5);
  EXPECT_TRUE(surface.SetHeight(24.0f));
  // The border is still 0 here, so a common height of 24 shows that the ring is left out of the
  // comparison.
  EXPECT_FLOAT_EQ(surface.GetCommonHeight(true), 24.0f);
  // Typing the same height again changes nothing.
  EXPECT_FALSE(surface.SetHeight(24.0f));
  // The border ring stays at 0 whatever is typed.
  EXPECT_FLOAT_EQ(surface.GetPointHeight(0), 0.0f);

  // Near 24 neighbouring floats lie about 0.000002 apart, so this is a distinct value, and even so
  // small a difference makes the heights mixed.
  surface.SetPointHeight(12, 24.00002f);
  EXPECT_EQ(surface.GetCommonHeight(true), GridSurface::kMixed);

  struct Case {
    float typed;
    bool accepted;
  };
  // Both ends of the range are valid, and a value half a unit beyond is refused rather than
  // clamped.
  const Case cases[] = {{1800.0f, true}, {1800.5f, false}, {-1800.5f, false}, {-1800.0f, true}};
  for (const Case& c : cases) {
    // Starting from 0 makes a refused height visible as 0 and keeps the previous case from turning
    // a valid one into "no change".
    surface.SetHeight(0.0f);
    EXPECT_EQ(surface.SetHeight(c.typed), c.accepted) << c.typed;
    EXPECT_FLOAT_EQ(surface.GetCommonHeight(true), c.accepted ? c.typed : 0.0f) << c.typed;
  }
}

TEST_F(GridSurfaceTest, InPointEditingOnlyTheSelectedPointsCount) {
  surface.Reset(5, 5);
  scene.subObjectMode = true;
  // With points being edited and none selected there is no height to report, which is a different
  // answer from mixed.
  EXPECT_EQ(surface.GetCommonHeight(false), GridSurface::kNone);
  QString text;
  surface.GetHeightProp(text, nullptr);
  EXPECT_EQ(text, QStringLiteral("(NOSEL)"));

  surface.SelectPoint(6, true);
  surface.SelectPoint(18, true);
  EXPECT_TRUE(surface.SetHeight(36.0f));
  EXPECT_FLOAT_EQ(surface.GetPointHeight(6), 36.0f);
  EXPECT_FLOAT_EQ(surface.GetPointHeight(18), 36.0f);
  EXPECT_FLOAT_EQ(surface.GetPointHeight(12), 0.0f);
  EXPECT_FLOAT_EQ(surface.GetCommonHeight(false), 36.0f);
  // Over all points the heights differ.
  EXPECT_EQ(surface.GetCommonHeight(true), GridSurface::kMixed);
}

TEST_F(GridSurfaceTest, AMixedHeightIsUndoneFromItsBlock) {
  surface.Reset(5, 5);
  surface.SetPointHeight(6, 10.0f);
  surface.SetPointHeight(12, 20.0f);
  QString text;
  std::vector<uint8_t> undo;
  surface.GetHeightProp(text, &undo);
  // Mixed heights have no single text, so the text stays empty and the block alone carries the old
  // values.
  EXPECT_TRUE(text.isEmpty());
  ASSERT_FALSE(undo.empty());

  ASSERT_TRUE(surface.SetHeightProp(QStringLiteral("48"), nullptr));
  EXPECT_FLOAT_EQ(surface.GetCommonHeight(true), 48.0f);
  // Empty text names no height, so the restore has to come from the block, including point 7,
  // which goes back to 0.
  ASSERT_TRUE(surface.SetHeightProp(text, &undo));
  EXPECT_FLOAT_EQ(surface.GetPointHeight(6), 10.0f);
  EXPECT_FLOAT_EQ(surface.GetPointHeight(12), 20.0f);
  EXPECT_FLOAT_EQ(surface.GetPointHeight(7), 0.0f);
}

TEST_F(GridSurfaceTest, CountChangesKeepHeightsAndBringDroppedOnesBack) {
  surface.Reset(9, 9);
  // Point (row 3, column 7) lies outside a 5 x 5 lattice.
  surface.SetPointHeight(3 * 9 + 7, 30.0f);
  surface.SetPointHeight(2 * 9 + 2, 12.0f);
  surface.SetGridSize(5, 5, nullptr);
  // The same point moves from index 20 to index 12, because the index depends on the column count
  // while row and column stay.
  EXPECT_FLOAT_EQ(surface.GetPointHeight(2 * 5 + 2), 12.0f);
  surface.SetGridSize(9, 9, nullptr);
  EXPECT_FLOAT_EQ(surface.GetPointHeight(3 * 9 + 7), 30.0f);
  EXPECT_FLOAT_EQ(surface.GetPointHeight(2 * 9 + 2), 12.0f);

  // Growing a fresh lattice from 5 to 9 columns gives the new ones 0.
  GridSurface fresh;
  fresh.Reset(5, 5);
  fresh.SetHeight(18.0f);
  fresh.SetGridSize(9, 5, nullptr);
  // Index 9 + j is row 1, column j. Columns 1 to 3 were interior before; column 4 was the old
  // right border and is left out of both loops.
  for (int j = 1; j <= 3; ++j) EXPECT_FLOAT_EQ(fresh.GetPointHeight(9 + j), 18.0f);
  for (int j = 5; j <= 7; ++j) EXPECT_FLOAT_EQ(fresh.GetPointHeight(9 + j), 0.0f) << j;
}

TEST_F(GridSurfaceTest, TheStateBlockPutsTheLatticeBack) {
  surface.Reset(7, 6);
  surface.SetPointHeight(8, -40.0f);
  surface.SelectPoint(8, true);
  std::vector<uint8_t> block;
  // The block must carry counts, heights and selection together, as all three are checked after
  // the restore.
  surface.GetStateBlock(block);
  surface.SetGridSize(11, 6, nullptr);
  surface.SetPointHeight(8, 5.0f);
  surface.SetGridSize(7, 6, &block);
  EXPECT_EQ(surface.NumU(), 7);
  EXPECT_EQ(surface.NumV(), 6);
  EXPECT_FLOAT_EQ(surface.GetPointHeight(8), -40.0f);
  EXPECT_TRUE(surface.IsPointSelected(8));

  // A block of the wrong length is no undo copy: the counts are taken.
  std::vector<uint8_t> broken(block.begin(), block.begin() + 12);
  surface.SetGridSize(9, 9, &broken);
  EXPECT_EQ(surface.NumU(), 9);
}

TEST_F(GridSurfaceTest, PointEditsAreKeptInRange) {
  surface.Reset(5, 5);
  GridSurfaceSubObjectInfo in(12, 1790.0f);
  GridSurfaceSubObjectInfo out;
  // The point moves in height alone: 1790 + 25 = 1815 is held at 1800, and the shifts of 300 and
  // -40 have no place in the result, which is compared by id and height.
  surface.TransformPoint(Matrix4::Translation(300.0f, 25.0f, -40.0f), in, out);
  EXPECT_EQ(out.id, 12);
  EXPECT_FLOAT_EQ(out.height, 1800.0f);
  EXPECT_FLOAT_EQ(surface.GetPointHeight(12), 1800.0f);

  // Unlike a typed height, an edit out of range is clamped and accepted. The repeat below returns
  // false because the height is already -1800.
  EXPECT_TRUE(surface.SetPointInfo(GridSurfaceSubObjectInfo(12, -5000.0f)));
  EXPECT_FLOAT_EQ(surface.GetPointHeight(12), -1800.0f);
  EXPECT_FALSE(surface.SetPointInfo(GridSurfaceSubObjectInfo(12, -1800.0f)));
}

TEST(GridSurfaceSamples, SamplesPerSegmentFollowTheCellSize) {
  struct Case {
    float extent;
    int points;
    float cell;
    int samples;
  };
  // A segment spans extent / (points - 1): 600 / 4 = 150, or 25 cells of 6, gets 32 samples, and
  // 60 / 16 = 3.75, less than a cell, still gets 2. Both segment ends are samples, so in each case
  // the gap between samples is shorter than a cell, as in 150 / 31 = 4.8.
  const Case cases[] = {
      {600.0f, 5, 6.0f, 32}, {60.0f, 5, 6.0f, 4}, {60.0f, 17, 6.0f, 2}, {300.0f, 5, 12.0f, 10}};
  for (const Case& c : cases) {
    EXPECT_EQ(GridSurface::SamplesPerSegment(c.extent, c.points, c.cell), c.samples) << c.extent;
  }
}

TEST_F(GridSurfaceTest, ASurfaceWithoutHeightsBurnsNothing) {
  surface.Reset(5, 5);
  surface.Rebuild(Matrix4::Translation(120.0f, 0.0f, 120.0f), 120.0f, 120.0f, false);
  std::vector<int16_t> cells(40 * 40, 0);
  surface.RasterizeToGrid(cells.data(), 40, 40, Point3(), true);
  // ASSERT stops at the first wrong cell instead of reporting up to 1600 of them.
  for (int16_t value : cells) ASSERT_EQ(value, 0);
}

TEST_F(GridSurfaceTest, CurvesEaseThroughTheirPointsAndStayLevelThere) {
  surface.Reset(5, 5);
  surface.SetPointHeight(12, 40.0f);
  surface.Rebuild(Matrix4(), 240.0f, 240.0f, false);
  // Row 2 runs through points 10 to 14, so the raised point 12 is the third of its five.
  const std::vector<Point3>& row = surface.RowCurves()[2];
  // The sampling follows the terrain's cell size, whatever terrain an
  // earlier test left sized.
  const int samples = GridSurface::SamplesPerSegment(
      240.0f, 5, std::min(TerrainCellSizeX(), TerrainCellSizeZ()));
  // Five points make four segments, and each stores both of its ends, so an inner point appears
  // twice in a row.
  ASSERT_EQ(row.size(), static_cast<size_t>(4 * samples));
  // The middle point is reached at the end of segment 1 and the start of
  // segment 2; the curve's ends lie on the ground.
  EXPECT_FLOAT_EQ(row[2 * samples - 1].y, 40.0f);
  EXPECT_FLOAT_EQ(row[2 * samples].y, 40.0f);
  EXPECT_FLOAT_EQ(row.front().y, 0.0f);
  EXPECT_FLOAT_EQ(row.back().y, 0.0f);
  // Half way along a segment the ease is half way.
  if (samples % 2 == 1) EXPECT_NEAR(row[samples + samples / 2].y, 20.0f, 0.01f);
  // The lattice is centred on its transform, so a width of 240 runs from -120 to 120.
  EXPECT_NEAR(row.front().x, -120.0f, 0.01f);
  EXPECT_NEAR(row.back().x, 120.0f, 0.01f);
}

TEST_F(GridSurfaceTest, KeysHoldEveryPointAndDropTheSurplusOnLoad) {
  surface.Reset(5, 6);
  surface.SetPointHeight(7, 12.5f);
  const QStringList lines = SavedKeys(surface);
  ASSERT_GE(lines.size(), 3 + 30);
  EXPECT_EQ(lines[0], QStringLiteral("NumU=5"));
  EXPECT_EQ(lines[1], QStringLiteral("NumV=6"));
  EXPECT_EQ(lines[2], QStringLiteral("NumPoints=30"));
  EXPECT_EQ(lines[3 + 7], QStringLiteral("P7=12.500000"));

  // A lattice stored larger than it loads keeps what fits; the border and
  // a damaged value read as they may.
  GridSurface loaded;
  LoadKeys(loaded, {"NumU=5", "NumV=5", "NumPoints=40", "P6=3000", "P7=abc", "P12=-7", "P39=9"});
  // The size follows from the two counts, not from the stored NumPoints, so P39 has no point to
  // land on. P6 is clamped to 1800 and the unreadable P7 reads as 0.
  EXPECT_EQ(loaded.NumPoints(), 25);
  EXPECT_FLOAT_EQ(loaded.GetPointHeight(6), 1800.0f);
  EXPECT_FLOAT_EQ(loaded.GetPointHeight(7), 0.0f);
  EXPECT_FLOAT_EQ(loaded.GetPointHeight(12), -7.0f);
}

TEST_F(GridSurfaceTest, MarkersAndLabelsShowOnlyForInteriorPoints) {
  const DrawTargetResolver previous = SetDrawTargetResolver(&ResolveRecording);
  surface.Reset(5, 5);
  surface.SetPointHeight(12, 24.0f);
  surface.SelectPoint(12, true);
  surface.Rebuild(Matrix4(), 240.0f, 240.0f, false);
  RecordingTarget target;
  // Counterpart of the cast in ResolveRecording; the object is used as a context in name alone.
  RenderContext& context = *reinterpret_cast<RenderContext*>(&target);

  surface.Draw(context, false, false, 0xFFFF0000u);
  EXPECT_TRUE(target.markers.empty());
  EXPECT_TRUE(target.labels.empty());
  // Every row and column curve, half transparent in the colour.
  ASSERT_EQ(target.lineColours.size(), 10u);
  for (uint32_t colour : target.lineColours) EXPECT_EQ(colour, 0x80FF0000u);

  // Assigning a new target clears the records in place, so context still refers to the same
  // object.
  target = RecordingTarget();
  surface.Draw(context, true, true, 0xFFFF0000u);
  ASSERT_EQ(target.markers.size(), 9u);
  int selected = 0;
  for (const auto& [where, marker] : target.markers) {
    // Inside the outer ring of the 240-inch lattice.
    EXPECT_LE(std::fabs(where.x), 60.5f);
    // Points lie 240 / 4 = 60 apart, so interior ones stand at -60, 0 or 60; the half inch is
    // slack for rounding.
    EXPECT_LE(std::fabs(where.z), 60.5f);
    if (marker == UiMarker::kSelCtrlPoint) ++selected;
  }
  EXPECT_EQ(selected, 1);
  // The selected point's height, a shadow first under a white label.
  ASSERT_EQ(target.labels.size(), 2u);
  EXPECT_EQ(target.labels[0].second, 0xFF202020u);
  EXPECT_EQ(target.labels[1].first, target.labels[0].first);
  SetDrawTargetResolver(previous);
}

TEST_F(GridSurfaceTest, ASelectedRectangleMeasuresItsPlusXAndPlusZSides) {
  const DrawTargetResolver previous = SetDrawTargetResolver(&ResolveRecording);
  HeightMap map(2, 2);
  map.InitFromCorners(Point3(0, 0, 0), Point3(300, 0, 120));
  RecordingTarget target;
  RenderContext& context = *reinterpret_cast<RenderContext*>(&target);
  map.DrawPlanOutline(context);
  // Unselected, the same outline is drawn without measurements.
  EXPECT_TRUE(target.dimensions.empty());
  map.SetFlags(kObjectSelected, true);
  map.DrawPlanOutline(context);
  // The side at +X runs along z and measures 120, the one at +Z runs along x and measures 300.
  // Lengths are recorded without positions, so the comparison fixes their order and count.
  EXPECT_EQ(target.dimensions, (std::vector<float>{120.0f, 300.0f}));
  SetDrawTargetResolver(previous);
}

}  // namespace
