/*
 * Checks two kinds of path grader by letting them reshape a small lot and reading the ground
 * heights back in inches. The shared fixture installs an array of scene objects with the terrain
 * at its front; helpers append graders to it, and a terrain rebuild then applies them to the
 * height field that the tests sample. Heights are kept as 16-bit integers in sixteenths of an
 * inch, so samples are divided by 16. Other tests cover moves, property edits and undo, point
 * editing, picking and saved text lines, including those of older versions. A grader has to be in
 * the array before the rebuild for its grade to show.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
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
#include "objects/terrain/legacypathgrader.h"
#include "objects/terrain/pathgrader.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "support/savedlines.h"
#include "support/scopededition.h"
#include "terrain/terrainfield.h"
#include "util/units.h"

namespace {

// A lot of 576 x 576 inches in 6-inch cells: vertex (i, j) at x = 6i, z = 6j.
constexpr float kLot = 576.0f;
constexpr float kCell = 6.0f;
// The test path runs along z = 288 (row 48) from x = 120 to 456, 48 wide:
// its edges lie on rows 44 and 52.
constexpr float kPathZ = 288.0f;
constexpr float kHalfWidth = 24.0f;
constexpr float kStartX = 120.0f, kEndX = 456.0f;
constexpr int kPathRow = 48;
constexpr int kEdgeRow = 52;

// Ground at a fixed height over the whole lot, applied before the graders.
class FlatGround : public Object, public TerrainModifier {
 public:
  // Inches become sixteenths, so 24 is stored as 384; an int16_t holds heights from -2048 to just
  // under 2048 inches.
  explicit FlatGround(float inches) : Object(3, 3), units_(static_cast<int16_t>(inches * 16)) {}
  int GetClassId() const override { return kClassSlope; }
  // Numerically below the 0x04 group that graders report (a new PathGrader has 0x047FFFFF), in
  // keeping with ground that is laid first.
  uint32_t GetUpdatePriority() const override { return 0x01000000u; }
  BoundingBox GetBounds() const override {
    return BoundingBox(Point3(0, -100, 0), Point3(kLot, 100, kLot));
  }
  // The matrix stays the identity and moves are ignored, so the ground keeps matching the box
  // above.
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
  int IsTerrainModifier() const override { return 1; }
  // Overwrites each vertex instead of adding to it, so whatever an earlier modifier wrote is lost.
  // It therefore has to run before the graders.
  void ApplyHeights(TerrainHeights& field, const std::vector<Object*>&) override {
    for (int row = 0; row < field.layout.rows; ++row)
      for (int column = 0; column < field.layout.columns; ++column)
        field.HeightAt(column, row) = units_;
  }

 private:
  int16_t units_;
};

// Hands a pick the flags the object itself holds, so a test controls what a pick sees through the
// object alone.
class ObjectPickServices : public PickServices {
 public:
  uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }
};

// The four corners of a band centred on z. With 120, 456, 288 and 24 the long sides lie at z = 264
// and 312, which are rows 44 and 52.
std::vector<Point3> BandAround(float x0, float x1, float z, float half) {
  return {Point3(x0, 0, z - half), Point3(x1, 0, z - half), Point3(x1, 0, z + half),
          Point3(x0, 0, z + half)};
}

// The list holds the height record alone, so a grader set up from it gets no line style from its
// defaults.
PropRecordList HeightDefaults(float height) {
  PropRecordList list;
  list.Add(PropRecord::InitFloat(PathGrader::kPropHeight, static_cast<int>(ValueKind::Length),
                                 height, 0, -1800.0f, 1800.0f, QString(), -600.0f, 600.0f, 1, 0));
  return list;
}

// A terrain on the lot as the scene's only object so far, with the picks
// reading the objects' flags; the graders join the scene's objects.
class GroundFixture : public testing::Test {
 protected:
  // The return values of both setters are kept, and the destructor hands them back. The terrain
  // takes index 0, and the tests rely on that: AddGround inserts at index 1, and the ramp test
  // shrinks the array to one entry.
  GroundFixture() : terrainOwner(MakeTestTerrain(kLot, kLot)), terrain(*terrainOwner) {
    previousServices = SetPickServices(&services);
    objects = {&terrain};
    previous = SetSceneObjectArray(&objects);
  }
  // Runs while this fixture's members still exist, so the scene array and the pick services stop
  // pointing at them before they are destroyed.
  ~GroundFixture() override {
    SetSceneObjectArray(previous);
    SetPickServices(previousServices);
  }
  // Marks the whole lot first, so the result does not depend on what was marked before. Tests of
  // partial updates call RebuildTerrain directly, to see whether the change itself marked enough
  // ground. A failed ASSERT here leaves this helper only, not the test that called it.
  void Rebuild() {
    InvalidateAllTerrainHeights(terrain);
    ASSERT_TRUE(RebuildTerrain(terrain).ok);
  }
  float Inches(int column, int row) const {
    return terrain.Heights()[terrain.VertexIndex(column, row)] / 16.0f;
  }

  // Declared before the reference below, because members are initialised in declaration order and
  // the reference is bound to the object this owns.
  std::unique_ptr<Terrain> terrainOwner;
  Terrain& terrain;
  // Holds pointers without owning them: terrainOwner owns the terrain, and the lists of the
  // derived fixtures or the tests themselves own the rest.
  std::vector<Object*> objects;
  const std::vector<Object*>* previous = nullptr;
  ObjectPickServices services;
  PickServices* previousServices = nullptr;
};

class PathGraderTest : public GroundFixture {
 protected:
  // A straight grader along the test path, drawn as the add tool draws it.
  PathGrader& Grader(float startHeight, float endHeight) {
    // The unique_ptr keeps the grader at one address when the vector grows, so the pointer in
    // objects and the returned reference stay valid after further calls.
    graders.push_back(std::make_unique<PathGrader>(2, 2));
    PathGrader& grader = *graders.back();
    objects.push_back(&grader);
    const PropRecordList defaults = HeightDefaults(startHeight);
    // The defaults carry one height, so both centre points start at startHeight; a ramp needs the
    // edit that follows.
    grader.InitFromPoints(BandAround(kStartX, kEndX, kPathZ, kHalfWidth), std::vector<int32_t>(4, 0),
                          {Point3(kStartX, 0, kPathZ), Point3(kEndX, 0, kPathZ)}, {0, 0},
                          &defaults);
    if (endHeight != startHeight) {
      // Point 1 is the end at x = 456, and params[0] is its height. The value is written straight
      // into the point, past SetProp, so the grader has to be told through Rebuild.
      grader.CentrePath().curves[0]->points[1].params[0] = endHeight;
      grader.Rebuild(PathGrader::kRebuildChanged);
    }
    return grader;
  }
  // Index 1 puts the ground right behind the terrain and ahead of the graders, whether they were
  // added before or after it.
  void AddGround(FlatGround& ground) { objects.insert(objects.begin() + 1, &ground); }

  std::vector<std::unique_ptr<PathGrader>> graders;
};

// ---- The grade.

TEST_F(PathGraderTest, ALevelPathTakesItsHeightAndLeavesFarGroundAlone) {
  // With the ground at 24 and the path at 0, graded and untouched vertices have different heights,
  // and anything between them belongs to the fade.
  FlatGround ground(24.0f);
  AddGround(ground);
  Grader(0.0f, 0.0f);
  Rebuild();
  // Row 52 is z = 312, the path's edge. Row 65 lies 78 inches beyond it, and column 5 is x = 30,
  // 90 inches before the start. A tolerance of 0 asks for exactly 24 there.
  struct Case {
    const char* what;
    int column, row;
    float expected;
    float tolerance;
  } const cases[] = {
      {"on the centre line", 48, kPathRow, 0.0f, 0.1f},
      {"at the edge", 48, kEdgeRow, 0.0f, 0.5f},
      // The full-weight area reaches a few cells beyond the edge; its
      // softened border is still mostly graded there.
      {"two cells beyond the edge", 48, kEdgeRow + 2, 0.0f, 6.0f},
      {"past the fade", 48, kEdgeRow + 13, 24.0f, 0.0f},
      {"before the start, far off", 5, kPathRow, 24.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Inches(c.column, c.row), c.expected, c.tolerance) << c.what;
  }
  // The fade lies between the two.
  const float fading = Inches(48, kEdgeRow + 7);
  // Row 59 is 42 inches past the edge; the value there must be neither fully graded nor untouched.
  EXPECT_GT(fading, 0.5f);
  EXPECT_LT(fading, 24.0f);
}

TEST_F(PathGraderTest, TwoCentreHeightsMakeARampAcrossThePathAndBesideIt) {
  // The four ramps rise, fall, pass through the ground's level and stay below it, so signs and
  // directions are both covered.
  struct Case {
    float start, end;  // the centre heights at x = 120 and 456
  } const cases[] = {{0.0f, 48.0f}, {48.0f, 0.0f}, {-24.0f, 24.0f}, {-36.0f, -12.0f}};
  for (const Case& c : cases) {
    // Clearing destroys the grader of the previous ramp, and resize(1) drops its pointer, leaving
    // the terrain alone in the scene. Both must be done before the next rebuild walks the array.
    graders.clear();
    objects.resize(1);
    Grader(c.start, c.end);
    Rebuild();
    // The straight-line height at a column. Column 48 is x = 288, halfway along the 336 inches, so
    // the ramp from 0 to 48 gives 24 there.
    const auto ramp = [&c](int column) {
      return c.start + (c.end - c.start) * (column * kCell - kStartX) / (kEndX - kStartX);
    };
    // Columns 26 to 70 are x = 156 to 420, which keeps the samples 36 inches clear of both ends,
    // away from the fade around them.
    for (int column = 26; column <= 70; column += 4) {
      const float centre = Inches(column, kPathRow);
      EXPECT_NEAR(centre, ramp(column), 1.5f) << c.start << ">" << c.end << " at " << column;
      // Across the path the grade is the same ...
      for (const int row : {kPathRow - 3, kPathRow + 3, kEdgeRow}) {
        EXPECT_NEAR(Inches(column, row), centre, 1.5f) << c.start << ">" << c.end << " at "
                                                       << column << "," << row;
      }
      // ... and a few cells beyond it the ground (at 0) still mostly
      // follows it.
      const float beside = Inches(column, kEdgeRow + 3);
      // A product that is not negative puts both heights on the same side of the ground, or one of
      // them level with it. The slack of 0.1 below is for places like column 48 of the ramp from
      // -24 to 24, where the centre height is 0.
      EXPECT_GE(beside * centre, 0.0f) << column;
      EXPECT_GE(std::fabs(beside), 0.6f * std::fabs(centre) - 0.1f) << column;
      EXPECT_LE(std::fabs(beside), std::fabs(centre) + 0.1f) << column;
    }
  }
}

TEST_F(PathGraderTest, TheToolsHeightStartsEveryCentrePoint) {
  for (const float height : {0.0f, 24.0f}) {
    PathGrader& grader = Grader(height, height);
    for (const CurvePoint& point : grader.CentrePath().curves[0]->points) {
      EXPECT_FLOAT_EQ(point.params[0], height);
    }
    // The flattened centre line holds the height as y, while the curve points keep it in
    // params[0]; both have to agree.
    for (const Point3& p : grader.CentrePath().outline.points) EXPECT_FLOAT_EQ(p.y, height);
  }
}

// The photo edition lists the plan line style: in the panel after the
// options group, and in the add tool's list after the height with the
// dark red line that a new grader takes; the full edition lists neither.
TEST_F(PathGraderTest, ThePhotoEditionListsTheLineStyle) {
  // Collects the ids in list order, so that a record's position can be checked as well as its
  // presence.
  const auto ids = [](const PropRecordList& list) {
    std::vector<int> out;
    for (const PropRecord& record : list.Records()) out.push_back(record.id);
    return out;
  };
  PathGrader& pro = Grader(0.0f, 0.0f);
  PropRecordList proPanel;
  pro.GetProps(proPanel);
  const std::vector<int> proIds = ids(proPanel);
  EXPECT_EQ(std::count(proIds.begin(), proIds.end(), PathGrader::kPropLineStyle), 0);

  // The photo edition holds from here to the end of the test, so the checks of the full edition
  // come before this line and ClassPropList is asked after it.
  ScopedEdition edition(Edition::Photo);
  const PropRecordList& defaults = PathGrader::ClassPropList();
  EXPECT_EQ(ids(defaults), (std::vector<int>{2, 3, 5, 11, 4, 6, 7, 8}));
  EXPECT_EQ(defaults.Get(PathGrader::kPropLineStyle)->value,
            QStringLiteral("1,1.0000,1,4284756530"));
  // The style set in the add tool's panel goes to the new grader.
  PropRecordList chosen = defaults;
  // The change goes into a copy, because defaults refers to the class's own list and a style
  // chosen here should not reach graders made later.
  chosen.SetValue(PathGrader::kPropLineStyle, QStringLiteral("3,2.0000,1,4278190335"));
  // This grader does not join the scene, since only its properties are read and not its grade.
  PathGrader photo(3, 3);
  photo.InitFromPoints(BandAround(kStartX, kEndX, kPathZ, kHalfWidth), std::vector<int32_t>(4, 0),
                       {Point3(kStartX, 0, kPathZ), Point3(kEndX, 0, kPathZ)}, {0, 0}, &chosen);
  EXPECT_EQ(photo.GetLineStyle().ToString(), QStringLiteral("3,2.0000,1,4278190335"));
  PropRecordList panel;
  photo.GetProps(panel);
  const std::vector<int> panelIds = ids(panel);
  // Entries 1 and 2 are indexed next, so a shorter panel has to end the test here.
  ASSERT_GE(panelIds.size(), 3u);
  EXPECT_EQ(panelIds[1], PathGrader::kPropOptionsGroup);
  EXPECT_EQ(panelIds[2], PathGrader::kPropLineStyle);
}

TEST_F(PathGraderTest, AGraderOnNoCellsChangesNothing) {
  // Set up by hand, because the Grader helper lays its path on the lot every time.
  graders.push_back(std::make_unique<PathGrader>(2, 2));
  PathGrader& grader = *graders.back();
  objects.push_back(&grader);
  const PropRecordList defaults = HeightDefaults(60.0f);
  // Far off the lot.
  grader.InitFromPoints(BandAround(9000, 9300, 9000, 24), std::vector<int32_t>(4, 0),
                        {Point3(9000, 0, 9000), Point3(9300, 0, 9000)}, {0, 0}, &defaults);
  Rebuild();
  // A null pointer is the answer of a grader that covers no cell, so code that asks for the
  // buffers has to expect it.
  EXPECT_EQ(grader.GetBuffers(GetTerrainLayout(terrain)), nullptr);
  // ASSERT ends the test at the first wrong vertex, where EXPECT could report thousands of them.
  for (int i = 0; i < terrain.VertexCount(); ++i) ASSERT_EQ(terrain.Heights()[i], 0) << i;
}

// The grader starts 120 inches from the lot's edge, so its grid rectangle
// is held at the edge of the terrain: after a move it keeps its place and
// its size, and the kept grade must not stay behind.
TEST_F(PathGraderTest, AMoveTakesTheGradeAlongAndARotationRebuildsIt) {
  PathGrader& grader = Grader(12.0f, 12.0f);
  Rebuild();
  ASSERT_FALSE(grader.Heights().empty());
  // A copy, because the next rebuild writes new heights into the terrain's own buffer.
  const std::vector<int16_t> before(terrain.Heights(), terrain.Heights() + terrain.VertexCount());
  // Removes the marks left so far, so that the one found after the move can only come from the
  // move.
  terrain.ClearDirtyHeights();

  Matrix4 moved;
  // 12 inches are exactly two cells. The grade can then shift by whole vertices, and the
  // comparison below can ask for equal integers.
  moved.SetTranslation(Point3(12, 0, 0));
  grader.SetMatrix(moved);
  EXPECT_FALSE(grader.Heights().empty());
  EXPECT_FALSE(IsEmptyGridRect(terrain.DirtyHeights()));
  // Not the Rebuild helper: that would mark the whole lot and hide a move that forgot the ground
  // it left.
  ASSERT_TRUE(RebuildTerrain(terrain).ok);
  // The grade went with the grader: two cells further along x.
  for (int row = kPathRow; row <= kEdgeRow + 10; row += 2) {
    for (int column = 10; column <= 80; column += 5) {
      ASSERT_EQ(terrain.Heights()[terrain.VertexIndex(column + 2, row)],
                before[terrain.VertexIndex(column, row)])
          << column << "," << row;
    }
  }

  Matrix4 turned = moved;
  // Makes a quarter turn about y and leaves the translation as it was. The kept grade was laid out
  // along the old direction, so it has to be dropped at once, before any rebuild asks for it.
  turned.m[0] = 0.0f;
  turned.m[2] = -1.0f;
  turned.m[8] = 1.0f;
  turned.m[10] = 0.0f;
  grader.SetMatrix(turned);
  EXPECT_TRUE(grader.Heights().empty());
}

TEST_F(PathGraderTest, HeightPropertyRegradesAndOtherIdsAreIgnored) {
  PathGrader& grader = Grader(0.0f, 0.0f);
  Rebuild();
  QString text;
  BlobList blocks;
  // Text and blocks are both kept, because the undo at the end hands the pair back to SetProp.
  grader.GetProp(PathGrader::kPropHeight, text, &blocks);
  EXPECT_FLOAT_EQ(text.toFloat(), 0.0f);

  terrain.ClearDirtyHeights();
  // Setting these ids to 30 must mark no ground. The line style set after them is stored, but it
  // does not touch the heights and so marks none either.
  for (const int ignored : {PathGrader::kPropWidth, PathGrader::kPropEditPoints, 99}) {
    grader.SetProp(ignored, QStringLiteral("30"));
  }
  grader.SetProp(PathGrader::kPropLineStyle, QStringLiteral("3,2.5000,0,4278255360"));
  EXPECT_TRUE(IsEmptyGridRect(terrain.DirtyHeights()));
  EXPECT_EQ(grader.GetLineStyle().type, 3);

  grader.SetProp(PathGrader::kPropHeight, QStringLiteral("30"));
  EXPECT_FALSE(IsEmptyGridRect(terrain.DirtyHeights()));
  // Rebuilding without marking the lot shows that the height edit marked the path by itself.
  ASSERT_TRUE(RebuildTerrain(terrain).ok);
  EXPECT_NEAR(Inches(48, kPathRow), 30.0f, 0.1f);

  // Undo puts the heights the panel saved back.
  grader.SetProp(PathGrader::kPropHeight, text, &blocks);
  ASSERT_TRUE(RebuildTerrain(terrain).ok);
  EXPECT_NEAR(Inches(48, kPathRow), 0.0f, 0.1f);
}

// ---- Points and picking.

TEST_F(PathGraderTest, PointEditsGoToTheShapeTheIdNames) {
  PathGrader& grader = Grader(0.0f, 0.0f);
  std::vector<int32_t> outlineIds;
  std::vector<int32_t> centreIds;
  // Both shapes answer to ids passed to the one grader, so their ids must differ. Plain point
  // indexes would clash: the second outline point and the second centre point would both be 1.
  grader.Outline().ListSubObjects(outlineIds);
  grader.CentrePath().ListSubObjects(centreIds);
  ASSERT_EQ(outlineIds.size(), 4u);
  ASSERT_EQ(centreIds.size(), 2u);

  grader.SelectSubObject(centreIds[1], true);
  EXPECT_TRUE(grader.IsSubObjectSelected(centreIds[1]));
  EXPECT_FALSE(grader.IsSubObjectSelected(outlineIds[1]));
  Point3 position;
  grader.GetSubObjectPosition(position, centreIds[1]);
  EXPECT_FLOAT_EQ(position.x, kEndX);
  grader.GetSubObjectPosition(position, outlineIds[1]);
  // The distance is taken without its sign, as the corner may lie on either side of the centre
  // line, at z = 264 or 312.
  EXPECT_FLOAT_EQ(std::fabs(position.z - kPathZ), kHalfWidth);

  // Only height editing shows (and moves up and down) the centre line.
  EXPECT_EQ(grader.GetShape(), &grader.Outline());
  EXPECT_FALSE(grader.HasSubObjectHeights());
  grader.SetEditMode(PathGrader::kEditHeights);
  EXPECT_EQ(grader.GetShape(), &grader.CentrePath());
  EXPECT_TRUE(grader.HasSubObjectHeights());

  // In sub-object mode "Height" edits the selected centre points only.
  grader.SetProp(PathGrader::kPropHeight, QStringLiteral("30"));
  grader.ClearSubSelection();
  EXPECT_FALSE(grader.IsSubObjectSelected(centreIds[1]));
}

TEST_F(PathGraderTest, APickHitsInsideTheOutlineOnly) {
  PathGrader& grader = Grader(0.0f, 0.0f);
  Rebuild();
  // The second case is at z = 324, 12 inches outside the outline. The ground there is still partly
  // graded, yet it must not count as the grader.
  struct Case {
    const char* what;
    float x, z;
    int viewKind;
    bool hit;
  } const cases[] = {
      {"inside", 288, kPathZ, 1, true},
      {"beside, in the faded border", 288, kPathZ + kHalfWidth + 12, 1, false},
      {"in the plan", 288, kPathZ, 2, false},
  };
  for (const Case& c : cases) {
    PickContext context;
    // The ray drops straight down from y = 1000 to -1000, so only x and z decide whether it meets
    // the outline.
    context.Init(Point3(c.x, 1000, c.z), Point3(c.x, -1000, c.z), PickContext::kFiltered, nullptr,
                 nullptr, nullptr, c.viewKind);
    grader.HitTest(context);
    EXPECT_EQ(context.hasHit, c.hit) << c.what;
    // Guarded by both values, as hitObject is of interest only after a hit; a wrong hit or miss is
    // already reported above.
    if (c.hit && context.hasHit) EXPECT_EQ(context.hitObject, &grader) << c.what;
  }
}

// ---- Keys.

void LoadFromDesign(Control& control, const QStringList& lines) {
  DynMemStream memory;
  for (const QString& line : lines) memory.WriteLine(line);
  // The writes leave the stream at its end, so without this the reader would find no lines.
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  control.Load(reader);
}

TEST_F(PathGraderTest, SavedKeysReadBackTheSame) {
  // Different heights at the two ends, so that a load that swapped or levelled them would show.
  PathGrader& grader = Grader(6.0f, 30.0f);
  grader.SetProp(PathGrader::kPropLineStyle, QStringLiteral("3,2.5000,0,4278255360"));
  const QStringList lines = SavedLines(grader);
  EXPECT_TRUE(lines.contains(QStringLiteral("Version=400")));
  PathGrader copy(4, 4);
  LoadLines(copy, lines);
  // Saving the copy again and comparing the text covers all saved lines at once, without a check
  // for each field.
  EXPECT_EQ(SavedLines(copy), lines);
  ASSERT_EQ(copy.CentrePath().CountPoints(), 2);
  EXPECT_FLOAT_EQ(copy.CentrePath().curves[0]->points[1].params[0], 30.0f);

  PathGrader fresh(5, 5);
  EXPECT_TRUE(SavedLines(fresh).contains(QStringLiteral("LineStyle=1,1.0000,1,4284756530")));
  EXPECT_EQ(fresh.GetUpdatePriority(), 0x047FFFFFu);
}

TEST_F(PathGraderTest, OlderGradersGetALevelCentreLineAndTheSculptingGroup) {
  PathGrader& source = Grader(6.0f, 30.0f);
  // This priority lies outside the 0x04 group. The load has to supply the group and keep the low
  // bits, so 0x00000005 reads back as 0x04000005.
  source.SetUpdatePriority(0x00000005u);
  QStringList lines = SavedLines(source);
  // Before version 400 the file held the outline alone.
  const int version = lines.indexOf(QStringLiteral("Version=400"));
  ASSERT_GE(version, 0);
  lines[version] = QStringLiteral("Version=300");
  int secondShape = -1;
  // The keys of each shape begin with an Xform line: the outline's first, the centre line's
  // second. Cutting at the second leaves the outline as the last thing in the file. If no second
  // one exists, secondShape stays -1 and the ASSERT below fails.
  for (int i = 0, seen = 0; i < lines.size(); ++i) {
    if (lines[i].startsWith(QLatin1String("Xform=")) && ++seen == 2) secondShape = i;
  }
  ASSERT_GT(secondShape, version);
  lines = lines.mid(0, secondShape);

  PathGrader grader(7, 7);
  LoadFromDesign(grader, lines);
  EXPECT_EQ(grader.GetUpdatePriority(), 0x04000005u);
  ASSERT_EQ(grader.CentrePath().CountPoints(), 2);
  const auto& points = grader.CentrePath().curves[0]->points;
  EXPECT_FLOAT_EQ(points[0].position.x, kStartX);
  EXPECT_FLOAT_EQ(points[1].position.x, kEndX);
  for (const CurvePoint& p : points) {
    EXPECT_FLOAT_EQ(p.position.z, kPathZ);
    // The source's 6 and 30 were in the lines cut away, so the centre line made from the outline
    // starts level at 0.
    EXPECT_FLOAT_EQ(p.params[0], 0.0f);
  }
}

TEST_F(PathGraderTest, AnOutlineOfAnotherObjectGetsADefaultCentreLine) {
  // Left open on purpose: the grader's own outline has to come out closed.
  Shape open;
  open.SetFromPoints(kIdentityMatrix, BandAround(120, 456, 288, 24), std::vector<int32_t>(4, 0),
                     false);
  PathGrader grader(8, 8);
  objects.push_back(&grader);
  grader.InitFromShape(open, kClassAreaGrader, nullptr);
  EXPECT_TRUE(grader.Outline().curves[0]->closed);
  ASSERT_EQ(grader.CentrePath().CountPoints(), 2);
  EXPECT_FLOAT_EQ(grader.CentrePath().curves[0]->points[0].position.z, 288.0f);
  Rebuild();
  EXPECT_NEAR(Inches(48, kPathRow), 0.0f, 0.1f);
  // The grader is a local of this test, while the array lives as long as the fixture, so the
  // pointer is taken out first.
  objects.pop_back();
}

// ---- Graders of older designs.

std::vector<Point3> Square(float low, float high, float y = 0.0f) {
  // Runs along z first and so goes round the other way from BandAround, which gives the tests
  // outlines of both directions.
  return {Point3(low, y, low), Point3(low, y, high), Point3(high, y, high), Point3(high, y, low)};
}

class LegacyPathGraderTest : public GroundFixture {
 protected:
  // A grader over the square with every point at the height.
  LegacyPathGrader& Grader(float low, float high, float height) {
    graders.push_back(std::make_unique<LegacyPathGrader>(2, 2));
    LegacyPathGrader& grader = *graders.back();
    objects.push_back(&grader);
    Shape shape;
    shape.SetFromPoints(kIdentityMatrix, Square(low, high), std::vector<int32_t>(4, 0), true);
    // An outline from another class starts at the default height of 72, so the wanted height is
    // set afterwards through the property.
    grader.InitFromShape(shape, kClassAreaGrader, nullptr);
    grader.SetProp(LegacyPathGrader::kPropHeight, QString::number(height));
    return grader;
  }

  std::vector<std::unique_ptr<LegacyPathGrader>> graders;
};

TEST_F(LegacyPathGraderTest, TheCoreTakesTheSurfaceAndTheBorderFadesToNothing) {
  // The square spans columns and rows 32 .. 64.
  LegacyPathGrader& grader = Grader(192, 384, 24);
  Rebuild();
  // Rows 67, 85 and 90 are z = 402, 510 and 540, or 18, 126 and 156 inches beyond the outline at
  // 384. Equal bounds ask for an exact height; 0.5 to 23.5 accepts any value inside the fade.
  struct Case {
    const char* what;
    int column, row;
    float low, high;
  } const cases[] = {
      {"middle", 48, 48, 24.0f, 24.0f},
      {"well inside the core", 38, 48, 24.0f, 24.0f},
      {"just outside the outline", 48, 67, 0.5f, 23.5f},
      // The rectangle reaches 120 inches (20 cells) and a cell beyond.
      {"at the rectangle's edge", 48, 85, 0.0f, 0.0f},
      {"beyond it", 48, 90, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const float h = Inches(c.column, c.row);
    EXPECT_GE(h, c.low) << c.what;
    EXPECT_LE(h, c.high) << c.what;
  }
  EXPECT_FALSE(grader.Heights().empty());
}

TEST_F(LegacyPathGraderTest, AMoveKeepsTheTargetsAndAnEditRebuildsThem) {
  LegacyPathGrader& grader = Grader(192, 384, 24);
  Rebuild();
  const std::vector<int16_t> targets = grader.Heights();
  ASSERT_FALSE(targets.empty());
  Matrix4 moved;
  // 12 and 18 inches are 2 and 3 whole cells, so the kept targets still fit the grid and only
  // their place changes.
  moved.SetTranslation(Point3(12, 0, 18));
  grader.SetMatrix(moved);
  ASSERT_TRUE(RebuildTerrain(terrain).ok);
  EXPECT_EQ(grader.Heights(), targets);
  // Before the move this part of the grader was at vertex (50, 48), deep inside the square.
  EXPECT_FLOAT_EQ(Inches(52, 51), 24.0f);

  grader.SetProp(LegacyPathGrader::kPropHeight, QStringLiteral("-12"));
  // The edit drops the targets at once, and the rebuild that follows makes them again from the new
  // height.
  EXPECT_TRUE(grader.Heights().empty());
  ASSERT_TRUE(RebuildTerrain(terrain).ok);
  EXPECT_FLOAT_EQ(Inches(52, 51), -12.0f);
}

TEST_F(LegacyPathGraderTest, OutlinesOfOtherObjectsStartAtTheDefaultHeight) {
  Shape shape;
  shape.SetFromPoints(kIdentityMatrix, Square(0, 100), std::vector<int32_t>(4, 0), true);
  for (CurvePoint& p : shape.curves[0]->points) p.params[0] = 5.0f;
  // The same shape is passed both times, so the source class alone decides. An outline of the
  // grader's own class keeps its 5, and one from an area grader gets 72.
  struct Case {
    int sourceClass;
    float height;
  } const cases[] = {{kClassAreaGrader, 72.0f}, {kClassLegacyPathGrader, 5.0f}};
  for (const Case& c : cases) {
    LegacyPathGrader grader(3, 3);
    grader.InitFromShape(shape, c.sourceClass, nullptr);
    for (const CurvePoint& p : grader.Outline().curves[0]->points) {
      EXPECT_FLOAT_EQ(p.params[0], c.height) << c.sourceClass;
    }
  }
}

TEST_F(LegacyPathGraderTest, SavedKeysReadBackAndOldHeightsMoveOutOfY) {
  LegacyPathGrader& grader = Grader(192, 384, 24);
  grader.SetProp(LegacyPathGrader::kPropLineStyle, QStringLiteral("3,2.5000,0,4278255360"));
  const QStringList lines = SavedLines(grader);
  EXPECT_TRUE(lines.contains(QStringLiteral("Version=300")));
  LegacyPathGrader copy(4, 4);
  LoadLines(copy, lines);
  EXPECT_EQ(SavedLines(copy), lines);

  // A version-200 grader kept its heights in y, without a line style.
  Shape old;
  // Three different heights, so that each one can be followed through the load.
  std::vector<Point3> points = {Point3(0, 12, 0), Point3(0, 24, 100), Point3(100, 36, 100)};
  old.SetFromPoints(kIdentityMatrix, points, std::vector<int32_t>(3, 0), true);
  LegacyPathGrader source(5, 5);
  source.Outline().CopyFrom(old, 0);
  QStringList older = SavedLines(source);
  older.removeIf([](const QString& line) { return line.startsWith(QLatin1String("LineStyle=")); });
  older.replace(older.indexOf(QStringLiteral("Version=300")), QStringLiteral("Version=200"));
  // 75497471 is 0x047FFFFF, the priority a new grader saves. The 9 put in its place lacks the 0x04
  // group and has to read back as 0x04000009.
  older.replace(older.indexOf(QStringLiteral("UpdatePriority=75497471")),
                QStringLiteral("UpdatePriority=9"));
  LegacyPathGrader loaded(6, 6);
  LoadLines(loaded, older);
  EXPECT_EQ(loaded.GetUpdatePriority(), 0x04000009u);
  // Each point's height is its own y, once, not added to the y.
  std::vector<float> heights;
  for (const CurvePoint& p : loaded.Outline().curves[0]->points) {
    // A point stored at y = 24 must end with 24 in both places; adding the height to y would give
    // 48.
    EXPECT_FLOAT_EQ(p.position.y, p.params[0]);
    heights.push_back(p.params[0]);
  }
  // Sorted because the test asks which heights survive, not in which order the load leaves the
  // points.
  std::sort(heights.begin(), heights.end());
  EXPECT_EQ(heights, (std::vector<float>{12.0f, 24.0f, 36.0f}));
  // The flattened outline carries the heights again.
  for (const Point3& p : loaded.Outline().outline.points) {
    EXPECT_GE(p.y, 12.0f);
    EXPECT_LE(p.y, 36.0f);
  }
}

}  // namespace
