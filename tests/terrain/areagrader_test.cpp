/*
 * Checks how area graders shape a small terrain, from the taper arithmetic through whole rebuilds
 * to editing, picking and loading. The fixture registers an object array that starts with the
 * terrain; helpers append graders to it, and a rebuild recomputes the heights, which the tests
 * read in sixteenths of an inch. Tests that loop over cases drop the earlier graders first, so
 * each case starts from the same ground. The edit and property tests look at the dirty rectangle
 * instead, and therefore clear it after each step they are not measuring.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/datastream.h"
#include "core/objectiterator.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "objects/terrain/areagrader.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "support/savedlines.h"
#include "terrain/terrainfield.h"

namespace {

// A lot of 576 x 576 inches in 6-inch cells: vertex (i, j) at x = 6i, z = 6j,
// 97 vertices a side.
constexpr float kLot = 576.0f;
constexpr float kCell = 6.0f;
// 48 cells of 6 inches put this vertex at 288, the middle of the lot and of the squares used
// below.
constexpr int kCentre = 48;

// Ground shaped by a function of x, written over the whole lot: the base
// the graders work on.
class GroundShape : public Object, public TerrainModifier {
 public:
  explicit GroundShape(float (*height)(float x)) : Object(3, 3), height_(height) {}
  int GetClassId() const override { return kClassSlope; }
  BoundingBox GetBounds() const override {
    return BoundingBox(Point3(0, -100, 0), Point3(kLot, 100, kLot));
  }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
  int IsTerrainModifier() const override { return 1; }
  // Assigns the heights instead of adding to them, so it has to run before the graders or it would
  // wipe out their work. Inches become sixteenths: 1.5 is stored as 24.
  void ApplyHeights(TerrainHeights& field, const std::vector<Object*>&) override {
    for (int row = 0; row < field.layout.rows; ++row)
      for (int column = 0; column < field.layout.columns; ++column)
        field.HeightAt(column, row) =
            static_cast<int16_t>(std::lround(16.0f * height_(column * field.layout.cellX)));
  }

 private:
  float (*height_)(float x);
};

// Inputs for Grader(). Amount and taper are percentages, height is in inches. With level and
// relative both off, the grader works on a sloping plane.
struct GraderSettings {
  bool level = true;
  bool relative = false;
  float amount = 100.0f;
  float height = 24.0f;
  float taper = 80.0f;
};

// Corners of a square in the plan at y 0. Square(240, 336) has its edges on vertex columns and
// rows 40 and 56.
std::vector<Point3> Square(float low, float high) {
  return {Point3(low, 0, low), Point3(low, 0, high), Point3(high, 0, high), Point3(high, 0, low)};
}

// The picks read the object's flags through the registered services.
class ObjectPickServices : public PickServices {
 public:
  uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }
};

// The registered array is this fixture's own vector, so objects added later are seen without
// registering again. The destructor body puts both registrations back before the members are
// destroyed, so neither is left pointing at a dead one.
class AreaGraderTest : public testing::Test {
 protected:
  AreaGraderTest() : terrainOwner(MakeTestTerrain(kLot, kLot)), terrain(*terrainOwner) {
    previousServices = SetPickServices(&services);
    objects = {&terrain};
    previous = SetSceneObjectArray(&objects);
  }
  ~AreaGraderTest() override {
    SetSceneObjectArray(previous);
    SetPickServices(previousServices);
  }

  // A grader drawn with the add tool's set-up, then given the settings
  // through its properties (as the panel sets them).
  AreaGrader& Grader(const std::vector<Point3>& outline, const GraderSettings& s) {
    // Held by pointer, so a returned reference stays valid when a later grader makes the vector
    // grow.
    graders.push_back(std::make_unique<AreaGrader>(2, 2));
    AreaGrader& grader = *graders.back();
    objects.push_back(&grader);
    grader.InitFromPoints(outline, std::vector<int32_t>(outline.size(), 0));
    grader.SetProp(AreaGrader::kPropLevel, s.level ? "1" : "0");
    grader.SetProp(AreaGrader::kPropRelative, s.relative ? "1" : "0");
    grader.SetProp(AreaGrader::kPropAmount, QString::number(s.amount));
    grader.SetProp(AreaGrader::kPropHeight, QString::number(s.height));
    grader.SetProp(AreaGrader::kPropTaper, QString::number(s.taper));
    return grader;
  }
  // Goes in right behind the terrain and ahead of the graders. A test that uses it must shrink the
  // array to two entries between cases, not one.
  void AddGround(GroundShape& ground) { objects.insert(objects.begin() + 1, &ground); }

  void Rebuild() {
    // Marks the whole lot, so the result does not depend on what earlier steps marked. Tests about
    // marking call RebuildTerrain themselves.
    InvalidateAllTerrainHeights(terrain);
    // A failed assertion leaves only this helper; the calling test runs on and is reported as
    // failed.
    ASSERT_TRUE(RebuildTerrain(terrain).ok);
  }
  // 1/16 inch at the vertex.
  int Units(int column, int row) const { return terrain.Heights()[terrain.VertexIndex(column, row)]; }
  // A copy, since the terrain's own array changes with the next rebuild.
  std::vector<int16_t> AllHeights() const {
    return std::vector<int16_t>(terrain.Heights(), terrain.Heights() + terrain.VertexCount());
  }

  std::unique_ptr<Terrain> terrainOwner;
  Terrain& terrain;
  std::vector<std::unique_ptr<AreaGrader>> graders;
  std::vector<Object*> objects;
  const std::vector<Object*>* previous = nullptr;
  ObjectPickServices services;
  PickServices* previousServices = nullptr;
};

// ---- Weights and the band.

TEST(AreaGraderTaperWeightTest, FullUpToTheMinimumThenFallingToTheBandEdge) {
  // The weight falls over w - m + 1 = 34.6 inches, not 33.6. The extra inch keeps it above zero at
  // the very edge: 0.5 * (1 - 33.6 / 34.6) is about 0.014.
  const float m = 24.0f, w = 57.6f, a = 0.5f;
  struct Case {
    float distance;
    float expected;  // negative: left alone
  } const cases[] = {
      {0.0f, a},
      {24.0f, a},  // exactly at the minimum: the full weight
      {40.0f, a * (1.0f - 16.0f / 34.6f)},
      {57.6f, a * (1.0f - 33.6f / 34.6f)},  // exactly at the edge: still changed
      {57.7f, -1.0f},
  };
  for (const Case& c : cases) {
    const float weight = AreaGraderTaperWeight(c.distance, a, m, w);
    if (c.expected < 0.0f) {
      EXPECT_LT(weight, 0.0f) << c.distance;
    } else {
      EXPECT_NEAR(weight, c.expected, 1e-5f) << c.distance;
      EXPECT_GT(weight, 0.0f) << c.distance;
    }
  }
}

TEST_F(AreaGraderTest, TaperWidthFollowsTaperAndExpansion) {
  // Without expansion the widths lie on a line from 192 at taper 0 to 24 at taper 100: 192 - 0.8 *
  // 168 = 57.6. Expansion gives 576 at taper 0, and the bounds then reach 336 + 576 + 120 = 1032,
  // so they are not cut off at the lot's edge.
  struct Case {
    float taper;
    bool expand;
    float width;
  } const cases[] = {
      {80.0f, false, 57.6f}, {0.0f, false, 192.0f}, {100.0f, false, 24.0f},
      {80.0f, true, 144.0f}, {0.0f, true, 576.0f},
  };
  for (const Case& c : cases) {
    AreaGrader& grader = Grader(Square(240, 336), GraderSettings{.taper = c.taper});
    grader.SetProp(AreaGrader::kPropExpandTaper, c.expand ? "1" : "0");
    EXPECT_NEAR(grader.GetTaperWidth(), c.width, 1e-3f) << c.taper << " " << c.expand;
    // The bounds reach the band plus 120 beyond the outline.
    EXPECT_NEAR(grader.GetBounds().max.x, 336.0f + c.width + 120.0f, 0.6f);
  }
}

// ---- Grading.

TEST_F(AreaGraderTest, SharpLevelEdgeSetsTheInsideAndLeavesTheOutside) {
  // Taper 100: the outline pushed out by an inch cuts a sharp step; every
  // vertex is either at the height or untouched, and the edge vertices
  // follow the outline.
  Grader(Square(240, 336), GraderSettings{.height = 24.0f, .taper = 100.0f});
  Rebuild();
  bool edgeMoved = false;
  for (int row = 0; row < terrain.VerticesPerColumn(); ++row) {
    for (int column = 0; column < terrain.VerticesPerRow(); ++column) {
      // 240 / 6 = 40 and 336 / 6 = 56. Both ends count as inside because the outline is pushed out
      // by an inch.
      const bool inside = column >= 40 && column <= 56 && row >= 40 && row <= 56;
      // Stops at the first wrong vertex, as there are 97 * 97 of them to report.
      ASSERT_EQ(Units(column, row), inside ? 24 * 16 : 0) << column << "," << row;
      // Sideways offsets are what lets vertices follow the outline; one moved vertex is enough
      // here.
      edgeMoved |= terrain.OffsetsX()[terrain.VertexIndex(column, row)] != 0;
    }
  }
  EXPECT_TRUE(edgeMoved);
}

TEST_F(AreaGraderTest, SoftLevelGradesInsideByAmountAndFadesOut) {
  struct Case {
    float amount;
    // The share of the way from ground 0 to height 24: 50 percent gives 12 inches, which is 192
    // units.
    int inside;  // 1/16 inch
  } const cases[] = {{100.0f, 384}, {50.0f, 192}, {0.0f, 0}};
  for (const Case& c : cases) {
    graders.clear();
    // Keeps the terrain and drops the pointers to the graders just destroyed, before the next
    // rebuild walks the array.
    objects.resize(1);
    AreaGrader& grader = Grader(Square(240, 336), GraderSettings{.amount = c.amount, .height = 24.0f});
    Rebuild();
    EXPECT_EQ(Units(kCentre, kCentre), c.inside) << c.amount;
    // Beyond the band and the smoothing's reach nothing changed.
    const int far = 56 + static_cast<int>(std::ceil((grader.GetTaperWidth() + 30.0f) / kCell));
    // With the default taper the band is 57.6 wide, so this is column 56 + ceil(87.6 / 6) = 71.
    EXPECT_EQ(Units(far, kCentre), 0) << c.amount;
    // Across the band the ground falls toward the untouched level.
    for (int column = 56; column < far; ++column)
      EXPECT_GE(Units(column, kCentre), Units(column + 1, kCentre)) << c.amount << " " << column;
  }
}

TEST_F(AreaGraderTest, RelativeRaisesInsideAndBandByTheSameAmountWhateverTheTaper) {
  for (const float taper : {0.0f, 50.0f, 80.0f}) {
    graders.clear();
    objects.resize(1);
    AreaGrader& grader = Grader(
        Square(240, 336), GraderSettings{.level = false, .relative = true, .height = 12.0f, .taper = taper});
    Rebuild();
    const float w = grader.GetTaperWidth();
    // The 30 inch margins keep both samples clear of the smoothed band edge. Taper 0 has a band of
    // 192 and samples columns 83 and 93, still on the lot; taper 80 samples columns 60 and 71.
    const int inBand = 56 + static_cast<int>(std::floor((w - 30.0f) / kCell));
    const int beyond = 56 + static_cast<int>(std::ceil((w + 30.0f) / kCell));
    // 12 inches in sixteenths. The amount stays at its 100 percent.
    EXPECT_EQ(Units(kCentre, kCentre), 192) << taper;
    EXPECT_EQ(Units(inBand, kCentre), 192) << taper;
    EXPECT_EQ(Units(beyond, kCentre), 0) << taper;
  }
}

TEST_F(AreaGraderTest, LevelWinsOverRelativeOnGroundRaisedBefore) {
  struct Case {
    bool level, relative;
    int centre;
  } const cases[] = {
      {true, true, 24 * 16},          // levels
      {true, false, 24 * 16},         // levels
      {false, true, (48 + 24) * 16},  // raises what lies there
  };
  for (const Case& c : cases) {
    graders.clear();
    objects.resize(1);
    // The wide square first lifts the ground under the small one to 48, so levelling to 24 and
    // raising by 24 give clearly different results: 384 and 1152 units.
    Grader(Square(120, 456), GraderSettings{.level = false, .relative = true, .height = 48.0f, .taper = 0.0f});
    Grader(Square(240, 336), GraderSettings{.level = c.level, .relative = c.relative, .height = 24.0f});
    Rebuild();
    EXPECT_EQ(Units(kCentre, kCentre), c.centre) << c.level << c.relative;
  }
}

TEST_F(AreaGraderTest, StackedRaisesStopAtTheTopOfTheRangeInsteadOfWrapping) {
  // One raise is 28800 units and fits 16 bits; two make 57600, which would wrap to -7936 without
  // the limit.
  const GraderSettings raise{.level = false, .relative = true, .height = 1800.0f, .taper = 0.0f};
  Grader(Square(240, 336), raise);
  Grader(Square(240, 336), raise);
  Rebuild();
  EXPECT_EQ(Units(kCentre, kCentre), 32767);
}

TEST_F(AreaGraderTest, ARaiseBeyondAnyIntStopsAtTheEndOfTheRange) {
  // Finite heights far outside the grid's (and an int's) range, as a
  // damaged file or a typed value may give them.
  struct Case {
    // 3.0e8 fits an int as inches but not as sixteenths, where it is 4.8e9. A limit applied after
    // conversion to int would come too late.
    float height;
    int centre;
  } const cases[] = {{1.0e30f, 32767}, {-1.0e30f, -32768}, {3.0e8f, 32767}, {-3.0e8f, -32768}};
  for (const Case& c : cases) {
    graders.clear();
    objects.resize(1);
    Grader(Square(240, 336),
           GraderSettings{.level = false, .relative = true, .height = c.height, .taper = 0.0f});
    Rebuild();
    EXPECT_EQ(Units(kCentre, kCentre), c.centre) << c.height;
  }
}

// Both slopes cross zero at the lot's centre. The steep one reaches 1440 inches at the edges,
// which is 23040 units and still fits the 16-bit heights.
float GentleTilt(float x) { return 0.25f * (x - 288.0f); }
float SteepTilt(float x) { return std::clamp(5.0f * (x - 288.0f), -1500.0f, 1500.0f); }

TEST_F(AreaGraderTest, PlaneKeepsOrShiftsTheSlopeInsideTheOutline) {
  GroundShape ground(&GentleTilt);
  AddGround(ground);
  const float shiftAlongNormal = 12.0f;
  // Moving a plane along its normal lifts it by more than the distance moved: with slope 0.25, 12
  // inches become about 12.37 measured straight up.
  const float vertical = shiftAlongNormal * std::sqrt(1.0f + 0.25f * 0.25f);
  for (const float height : {0.0f, shiftAlongNormal}) {
    graders.clear();
    // Keeps the terrain and the ground shape; only the graders are replaced.
    objects.resize(2);
    Grader(Square(240, 336), GraderSettings{.level = false, .relative = false, .height = height});
    Rebuild();
    // These columns stay 24 inches inside the outline's edges at 40 and 56, away from the taper.
    // At column 44 the ground is -6, so the shifted plane is expected near 6.37.
    for (int column = 44; column <= 52; ++column) {
      const float expected = GentleTilt(column * kCell) + (height == 0.0f ? 0.0f : vertical);
      EXPECT_NEAR(Units(column, kCentre) / 16.0f, expected, 0.2f) << height << " " << column;
    }
  }
}

TEST_F(AreaGraderTest, PlaneTooSteepChangesNothing) {
  GroundShape ground(&SteepTilt);
  AddGround(ground);
  Rebuild();
  // Taken with only the ground shape in place, so any difference later comes from the grader.
  const std::vector<int16_t> before = AllHeights();
  // A shift of 10 along the normal of a slope of 5 would lift the ground by about 51 inches, so a
  // grader that did act could not go unnoticed.
  Grader(Square(276, 300), GraderSettings{.level = false, .relative = false, .height = 10.0f});
  Rebuild();
  EXPECT_EQ(AllHeights(), before);
}

TEST_F(AreaGraderTest, OnlyGradingPropertiesMarkTheGround) {
  AreaGrader& grader = Grader(Square(240, 336), GraderSettings{});
  Rebuild();
  // The rebuild and the set-up leave marks of their own; the checks below need an empty start.
  terrain.ClearDirtyHeights();
  // The style comes first, because once the amount has marked the ground an empty rectangle could
  // no longer be shown.
  grader.SetProp(AreaGrader::kPropLineStyle, "2,2.0000,1,4278190335");
  EXPECT_TRUE(IsEmptyGridRect(terrain.DirtyHeights()));
  EXPECT_EQ(grader.GetLineStyle().type, 2);
  grader.SetProp(AreaGrader::kPropAmount, "50");
  EXPECT_FALSE(IsEmptyGridRect(terrain.DirtyHeights()));
}

TEST_F(AreaGraderTest, AnEditGradesTheGroundOnceItEnds) {
  AreaGrader& grader = Grader(Square(240, 336), GraderSettings{.height = 24.0f});
  Rebuild();
  terrain.ClearDirtyHeights();
  grader.BeginUpdate(0);
  // The ground under the grader is marked as the edit starts ...
  EXPECT_FALSE(IsEmptyGridRect(terrain.DirtyHeights()));
  EXPECT_TRUE(terrain.IsUpdating());
  // Drops the mark made at the start, so the checks below see only what the property and the end
  // of the edit add.
  terrain.ClearDirtyHeights();
  // ... and a level grader's changes wait for its end, its outline kept
  // flat at the height meanwhile.
  grader.SetProp(AreaGrader::kPropHeight, "48");
  EXPECT_TRUE(IsEmptyGridRect(terrain.DirtyHeights()));
  for (const Point3& p : grader.GetShape()->outline.points) EXPECT_FLOAT_EQ(p.y, 48.0f);
  grader.EndUpdate();
  EXPECT_FALSE(terrain.IsUpdating());
  EXPECT_FALSE(IsEmptyGridRect(terrain.DirtyHeights()));
  // Calls RebuildTerrain directly: the Rebuild() helper marks everything and would hide a missing
  // mark from EndUpdate.
  ASSERT_TRUE(RebuildTerrain(terrain).ok);
  EXPECT_EQ(Units(kCentre, kCentre), 48 * 16);
}

TEST_F(AreaGraderTest, AnOutlineOfAnotherObjectBecomesAClosedGrader) {
  Shape open;
  // The last argument leaves the outline open, so the closed curve checked below is the work of
  // InitFromShape.
  open.SetFromPoints(kIdentityMatrix, Square(240, 336), std::vector<int32_t>(4, 0), false);
  PropRecordList given;
  given.Add(PropRecord(AreaGrader::kPropLineStyle, QStringLiteral("2,2.0000,1,4278190335"),
                       kUILineStyle, QString(), QString()));
  struct Case {
    const char* what;
    PropRecordList* defaults;
    // The given records hold only a line style, so the 72 is not read from them; it depends on
    // whether a list is passed at all.
    float height;
    int lineType;
  } const cases[] = {
      {"with defaults", &given, 72.0f, 2},
      {"without", nullptr, 0.0f, 1},
  };
  for (const Case& c : cases) {
    AreaGrader grader(8, 8);
    grader.InitFromShape(open, kClassCadShape, c.defaults);
    EXPECT_TRUE(grader.GetShape()->curves[0]->closed) << c.what;
    EXPECT_FLOAT_EQ(grader.GetHeight(), c.height) << c.what;
    EXPECT_EQ(grader.GetLineStyle().type, c.lineType) << c.what;
  }
}

TEST_F(AreaGraderTest, NewGradersTakeTheNextPlaceInTheSculptingOrder) {
  AreaGrader& first = Grader(Square(240, 336), GraderSettings{});
  AreaGrader& second = Grader(Square(240, 336), GraderSettings{});
  // The top byte is the sculpting group and the lower bits count within it, so the second grader
  // differs by just one.
  EXPECT_EQ(first.GetUpdatePriority() >> 24, 0x04u);
  EXPECT_EQ(second.GetUpdatePriority(), first.GetUpdatePriority() + 1);
}

TEST_F(AreaGraderTest, VerticalMoveEditsTheHeight) {
  AreaGrader& grader = Grader(Square(240, 336), GraderSettings{.height = 24.0f});
  Point3 anchor;
  grader.GetAnchor(anchor);
  EXPECT_FLOAT_EQ(anchor.y, 24.0f);
  const Matrix4 start = grader.GetMatrix();
  // An upward move of 36 goes into the height, 24 + 36 = 60, and the matrix must stay as it was.
  grader.Move(start, anchor, Point3(0, 36, 0), true, false);
  EXPECT_FLOAT_EQ(grader.GetHeight(), 60.0f);
  EXPECT_EQ(grader.GetMatrix(), start);
  // A move in the plan does change the matrix; element 12 is its x translation. It is measured
  // from the start matrix passed in.
  grader.Move(start, anchor, Point3(12, 0, 0), false, false);
  EXPECT_FLOAT_EQ(grader.GetMatrix().m[12], start.m[12] + 12.0f);
}

// ---- Picking.

TEST_F(AreaGraderTest, APickHitsTheGroundInsideTheOutlineInPerspective) {
  AreaGrader& grader = Grader(Square(240, 336), GraderSettings{.height = 24.0f, .taper = 100.0f});
  Rebuild();
  struct Case {
    const char* what;
    // 350 is 14 inches beyond the edge at 336, inside the 24 inch band that taper 100 leaves: the
    // ground there belongs to the band, but a pick must miss.
    float x, z;
    int viewKind;
    bool hit;
  } const cases[] = {
      {"inside", 288, 288, 1, true},
      {"outside, in the band", 350, 288, 1, false},
      {"in the plan", 288, 288, 2, false},
  };
  for (const Case& c : cases) {
    PickContext context;
    context.Init(Point3(c.x, 1000, c.z), Point3(c.x, -1000, c.z), PickContext::kFiltered, nullptr,
                 nullptr, nullptr, c.viewKind);
    grader.HitTest(context);
    EXPECT_EQ(context.hasHit, c.hit) << c.what;
    // Without a hit the other fields say nothing; a wrong outcome has already been reported above.
    if (!c.hit || !context.hasHit) continue;
    EXPECT_EQ(context.hitObject, &grader) << c.what;
    // On the graded ground, not on the plane below it.
    EXPECT_NEAR(context.hitPoint.y, 24.0f, 0.5f) << c.what;
  }
}

// ---- Keys.

// Reads the lines as part of a design of the given file version (0: not
// read from a design).
void LoadFromDesign(Control& control, const QStringList& lines, uint32_t fileVersion) {
  DynMemStream memory;
  // The version line has to come first, as it is read before the control loads. Zero leaves out
  // both the line and the read, like text from outside a design.
  if (fileVersion != 0) memory.WriteLine(QStringLiteral("FileVersion=%1").arg(fileVersion));
  for (const QString& line : lines) memory.WriteLine(line);
  // Writing leaves the stream at its end, so it must go back before it can be read.
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  if (fileVersion != 0) reader.ReadFileVersion();
  control.Load(reader);
}

QString KeyOf(const QString& line) { return line.section(QLatin1Char('='), 0, 0); }

TEST_F(AreaGraderTest, SavedKeysReadBackTheSame) {
  AreaGrader& grader = Grader(Square(240, 336),
                              GraderSettings{.level = false, .relative = true, .amount = 40.0f,
                                             .height = -30.0f, .taper = 35.0f});
  // Expansion joins the other settings moved off a fresh grader's values, so that a key lost on
  // the way would show up in the comparison.
  grader.SetProp(AreaGrader::kPropExpandTaper, "1");
  grader.SetProp(AreaGrader::kPropLineStyle, "3,2.5000,0,4278255360");
  const QStringList lines = SavedLines(grader);
  EXPECT_TRUE(lines.contains(QStringLiteral("Version=303")));
  AreaGrader copy(4, 4);
  LoadLines(copy, lines);
  // Saving the copy again compares all the keys at once; the getters below confirm that the flags
  // also reached the object.
  EXPECT_EQ(SavedLines(copy), lines);
  EXPECT_TRUE(copy.GetExpandTaperArea());
  EXPECT_TRUE(copy.IsRelative());
  EXPECT_FALSE(copy.IsLevel());

  AreaGrader fresh(5, 5);
  const QStringList defaults = SavedLines(fresh);
  EXPECT_TRUE(defaults.contains(QStringLiteral("LineStyle=1,1.0000,1,4284756530")));
}

TEST_F(AreaGraderTest, OlderFilesAndDesignsAreReadAsTheyMeant) {
  AreaGrader source(6, 6);
  source.InitFromPoints(Square(240, 336), std::vector<int32_t>(4, 0));
  source.SetUpdatePriority(0x12345678u);
  const QStringList saved = SavedLines(source);
  const int version = saved.indexOf(QStringLiteral("Version=303"));
  int shapeStart = -1;
  // Stops at the first Xform line, where the shape's own keys begin.
  for (int i = 0; i < saved.size() && shapeStart < 0; ++i)
    if (KeyOf(saved[i]) == QLatin1String("Xform")) shapeStart = i;
  // Both cuts below rely on these positions: with -1 as its length, mid would return the whole
  // list.
  ASSERT_GE(version, 0);
  ASSERT_GT(shapeStart, version);
  // The keys before the version and those of the shape are reused as saved; only the grader's own
  // lines between them are rewritten for each case.
  const QStringList base = saved.mid(0, version);
  const QStringList shape = saved.mid(shapeStart);

  // The oldest form: no version, the edge smoothing the other way round.
  const auto oldForm = [&](const QStringList& smoothing) {
    // Old smoothing is 100 minus taper, so 30 reads as taper 70. A missing line reads as taper 20,
    // not as the 80 a fresh grader has.
    return base + QStringList{"Amount=100.000000", "Height=10.000000"} + smoothing +
           QStringList{"Level=1", "UpdatePriority=5"} + shape;
  };
  // A current form of the given version and taper.
  const auto form = [&](int v, const char* taper, const char* height = "10.000000") {
    return base +
           QStringList{QStringLiteral("Version=%1").arg(v), "Amount=100.000000",
                       QStringLiteral("Height=%1").arg(height), QStringLiteral("Taper=%1").arg(taper), "Level=1",
                       "Relative=0", "UpdatePriority=5", "LineStyle=1,1.0000,1,4284756530",
                       "ExpandTaperArea=0"} +
           shape;
  };
  // A version 300 taper of 100 becomes 99 only inside a design, and file version 206 also turns
  // expansion on although the line says 0.
  struct Case {
    const char* what;
    QStringList lines;
    uint32_t fileVersion;
    float taper;
    bool expand;
    float height = 10.0f;
  } const cases[] = {
      {"edge smoothing 30", oldForm({"EdgeSmoothing=30.000000"}), 0, 70.0f, false},
      {"no edge smoothing", oldForm({}), 0, 20.0f, false},
      {"version 300 in a design", form(300, "100.000000"), 209, 99.0f, false},
      {"version 300 in an 06 design", form(300, "100.000000"), 206, 99.0f, true},
      {"version 303 in a design", form(303, "100.000000"), 209, 100.0f, false},
      {"version 300 outside a design", form(300, "100.000000"), 0, 100.0f, false},
      // Numbers past the float range keep what the grader had.
      {"damaged numbers", form(303, "1e99", "-1e99"), 209, 80.0f, false, 0.0f},
  };
  for (const Case& c : cases) {
    AreaGrader grader(7, 7);
    LoadFromDesign(grader, c.lines, c.fileVersion);
    EXPECT_FLOAT_EQ(grader.GetTaper(), c.taper) << c.what;
    EXPECT_EQ(grader.GetExpandTaperArea(), c.expand) << c.what;
    EXPECT_FLOAT_EQ(grader.GetHeight(), c.height) << c.what;
    // Whatever the file said, the grader sorts with the sculpting group.
    EXPECT_EQ(grader.GetUpdatePriority(), 0x04000005u) << c.what;
    EXPECT_EQ(grader.GetShape()->CountPoints(), 4) << c.what;
  }
}

}  // namespace
