// The pool wall: its defaults and the add tool's options, its file keys and
// older files, its heights and the level it stands on, what it hands the
// body maker (coping and corner bytes, the other side), moving and
// mirroring, and its property records.

#include "objects/water/poolwall.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "objects/water/poolwalllevel.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/scenecmdfixture.h"
#include "util/materialslist.h"

namespace {

// Records the last build; its "models" are the maker's own bytes.
class RecordingMaker : public PoolWallBodyMaker {
 public:
  // The constructor makes this object the shared maker and keeps the one it replaces, and the
  // destructor puts that one back. Walls created while it lives therefore reach this recorder, and
  // nested recorders must end in reverse order.
  RecordingMaker() : previous_(SetMaker<PoolWallBodyMaker>(this)) {}
  ~RecordingMaker() override { SetMaker<PoolWallBodyMaker>(previous_); }

  Model* TakeModel(const QString& name) override {
    names.push_back(name);
    // The address serves purely as a non-null identity. There is no Model behind it, so it must
    // never be dereferenced; the overrides here take the model and leave it untouched. The same
    // goes for the fill mesh.
    return reinterpret_cast<Model*>(&modelBytes_);
  }
  void ReleaseModel(Model*) override {}
  FillMesh* CreateFill() override { return reinterpret_cast<FillMesh*>(&fillBytes_); }
  void DeleteFill(FillMesh*) override {}
  void Build(PoolWall&, const PoolWallBuild& build, Model&, FillMesh&) override {
    // The build is copied, so it can be examined after the call has returned. The next build
    // overwrites it, so a test that needs an earlier outline must take its own copy first.
    last = build;
    ++builds;
  }
  bool GetModelBounds(Model&, BoundingBox&) override { return false; }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void PickModel(Model&, PickContext&, Object&) override {}
  int PartIdOf(const RenderMaterial&) const override { return 0; }
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void CollectResources(PoolWall&, Model&, std::vector<Resource*>&) override {}
  // Appends what the test put in `areas` and leaves existing entries in place. With `areas` empty,
  // as it starts out, the wall reports no coping or tile area.
  void CollectAreas(Model&, std::vector<PoolWallArea>& out) override {
    out.insert(out.end(), areas.begin(), areas.end());
  }

  PoolWallBuild last;
  std::vector<PoolWallArea> areas;
  // Counts calls to Build, which lets a test prove that an action caused no rebuild by comparing
  // the count before and after.
  int builds = 0;
  QStringList names;

 private:
  PoolWallBodyMaker* previous_;
  int modelBytes_ = 0;
  int fillBytes_ = 0;
};

// Puts the shapes into point edit mode for as long as it lives and restores the former flags when
// it ends. Keep it in a narrow scope, or later property changes in the same test will also be
// treated as point edits.
class PointEditMode : public ShapeSceneFlags {
 public:
  PointEditMode() : previous_(SetShapeSceneFlags(this)) {}
  ~PointEditMode() override { SetShapeSceneFlags(previous_); }
  bool IsPointEditMode() const override { return true; }

 private:
  const ShapeSceneFlags* previous_;
};

// A plan view that counts the outlines and point markers drawn into it.
class CountingTarget : public DrawTarget {
 public:
  bool IsOffscreen() const override { return false; }
  int ViewMode() const override { return kViewModePlan; }
  // Drops the height and uses x and z as plan coordinates, so a world point at (120, 5, 96) lands
  // at (120, 96).
  Point2 Project(const Point3& world) const override { return Point2(world.x, world.z); }
  uint32_t ProjectPointToScreen(const Point3& world, Point2& screen) const override {
    screen = Point2(world.x, world.z);
    return 0;
  }
  bool ProjectPointsRect(const Matrix4&, const Point3*, int, int, ScreenRect&) const override {
    return false;
  }
  void DrawLines(const Point3*, int, uint32_t, int) override {}
  // The points themselves are ignored; a test can tell that an outline was drawn, but not where.
  void DrawPlanCurve(const Point3*, int, bool, bool, uint32_t) override { ++outlines; }
  void DrawBand(const Point3&, const Point3&, float, uint32_t) override {}
  void DrawTickMarks(const std::vector<Point3>&, const std::vector<Point3>&,
                     const std::vector<float>&, uint32_t, float,
                     const std::vector<QString>*) override {}
  // Sprites and billboards add to the same counter, so the marker count does not depend on which
  // of the two calls draws a point.
  void DrawSprite(float, float, UiMarker, float, float, int, uint32_t, float, bool) override {
    ++markers;
  }
  void DrawBillboard(const Point3&, UiMarker, float, float, int, uint32_t, float, bool) override {
    ++markers;
  }
  void DrawText3D(float, float, const QString&, int, float, int, int, uint32_t, float) override {}
  float TextWidth(const QString&, int, float, int) const override { return 0.0f; }

  int outlines = 0;
  int markers = 0;
};

// Turns the context's address straight back into the DrawTarget it was made from. This works only
// with a context that was cast from a DrawTarget pointer, as the plan drawing test does; a real
// RenderContext would be misread.
DrawTarget* ResolveCounter(RenderContext& context) { return reinterpret_cast<DrawTarget*>(&context); }

// The lengths and corners of these outlines are built into expected values further down. The
// square has sides of 120, which gives 360 when open and 480 when closed, and the second point of
// `kThree` is the corner that several tests look up by position.
const std::vector<Point3> kStraight = {Point3(0, 0, 0), Point3(120, 0, 0)};
const std::vector<Point3> kThree = {Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 96)};
const std::vector<Point3> kSquare = {Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 120),
                                     Point3(0, 0, 120)};

class PoolWallTest : public testing::Test {
 protected:
  // Counts up from 1 within a test, so two walls in the same test never share an id.
  std::unique_ptr<PoolWall> NewWall() { return std::make_unique<PoolWall>(++nextId_, 1); }

  // Gives every point the same kind and initialises the wall from the shared class list as it
  // stands at the time of the call. Editing that list beforehand therefore changes the wall that
  // comes out.
  std::unique_ptr<PoolWall> MakeWall(const std::vector<Point3>& points, bool closed,
                                     int kind = kPointLine) {
    auto wall = NewWall();
    wall->InitFromPoints(points, std::vector<int32_t>(points.size(), kind), closed,
                         PoolWall::ClassPropList());
    return wall;
  }

  // Reads one parameter slot from each point of the first curve, in stored order. That order can
  // differ from the order in a build, which is reversed when the sides are switched.
  static std::vector<float> Params(const PoolWall& wall, int index) {
    std::vector<float> out;
    for (const CurvePoint& p : wall.GetShape()->curves.at(0)->points)
      out.push_back(p.params[index]);
    return out;
  }
  // Writes straight into the points without telling the wall, so `maker_.last` still describes the
  // earlier build. Follow it with a SetProp that rebuilds, or call MakeBuild, before checking
  // geometry. If the two lists differ in length, the surplus values or points are left alone.
  static void SetParams(PoolWall& wall, int index, const std::vector<float>& values) {
    auto& points = wall.GetShape()->curves.at(0)->points;
    for (size_t i = 0; i < points.size() && i < values.size(); ++i)
      points[i].params[index] = values[i];
  }

  static QString Prop(const PoolWall& wall, int id) {
    QString out;
    wall.GetProp(id, out);
    return out;
  }

  // The saved lines with one key's line changed (or removed with an empty
  // replacement).
  static QStringList Replaced(QStringList lines, const QString& key, const QString& line) {
    // The equals sign is part of the match, so a key cannot match a longer one that begins the
    // same way. Only the first matching line is changed, and returning at once means the loop
    // never goes on with indexes shifted by the removal.
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].startsWith(key + QLatin1Char('='))) {
        if (line.isEmpty())
          lines.removeAt(i);
        else
          lines[i] = line;
        return lines;
      }
    // A key that is absent marks the test as failed but lets it run on with the lines unchanged.
    // Without this, a renamed key would turn a "missing key" check into a check of a complete
    // file.
    ADD_FAILURE() << "no key " << key.toStdString();
    return lines;
  }

  FakeApp app_;
  RecordingMaker maker_;
  int nextId_ = 0;
};

// ---- Defaults and set-up.

TEST_F(PoolWallTest, ANewWallTakesTheAddToolsOptions) {
  auto wall = MakeWall(kThree, false);
  EXPECT_EQ(wall->GetWidth(), 9.0f);
  EXPECT_EQ(wall->GetElevation(), 0.0f);
  EXPECT_EQ(wall->GetCopingType(), PoolWall::kCopingBullnose);
  EXPECT_EQ(wall->GetCopingHeight(), 2.0f);
  EXPECT_EQ(wall->GetCopingOverhang(), 0.0f);
  EXPECT_TRUE(wall->GetAddTile());
  EXPECT_TRUE(wall->GetSingleTile());
  EXPECT_EQ(wall->GetTileSize(), 6.0f);
  EXPECT_FALSE(wall->GetSwitchSides());
  // Coping on every segment, the options' height, mitred corners.
  EXPECT_EQ(Params(*wall, PoolWall::kParamCoping), (std::vector<float>{1, 1, 1}));
  EXPECT_EQ(Params(*wall, PoolWall::kParamHeight), (std::vector<float>{36, 36, 36}));
  EXPECT_EQ(Params(*wall, PoolWall::kParamCorner), (std::vector<float>{1, 1, 1}));
  EXPECT_EQ(wall->GetWallMaterial().GetTextureName(), QStringLiteral("data\\retwall\\Stone76.jpg"));
  EXPECT_EQ(wall->GetTileMaterial().GetTextureName(),
            QStringLiteral("data\\pool\\tile\\Tile692.jpg"));
  EXPECT_EQ(wall->GetCopingMaterial().GetMainMaterial().GetTextureName(),
            QStringLiteral("data\\pool\\coping\\Rust.jpg"));
  EXPECT_EQ(wall->GetRenderPriority(), 0x0B000000u);
  EXPECT_EQ(wall->GetUpdatePriority(), 0x15000000u);
  EXPECT_TRUE(wall->IsKindOf(kClassPoolWall));
  EXPECT_EQ(wall->GetClassName(), QStringLiteral("PoolWall"));
  // The model is named by the running number and built once.
  ASSERT_EQ(maker_.names.size(), 1);
  EXPECT_TRUE(maker_.names[0].startsWith(QLatin1String("PoolWall")));
  EXPECT_EQ(maker_.builds, 1);

  // The options list: what the panel edits for the next wall.
  PropRecordList& list = PoolWall::ClassPropList();
  for (int missing : {12, 15, 19, 33, 45, 46}) EXPECT_EQ(list.Get(missing), nullptr) << missing;
  EXPECT_EQ(list.GetInt(PoolWall::kPropCurveType, -1), kPointSpline);
  // The options list is shared by everything in the process, so the edits below would leak into
  // later tests. The wall takes its values during MakeWall, which is why the list can be restored
  // before the checks; a failing check then cannot leave it changed.
  const PropRecordList saved = list;
  list.SetValue(PoolWall::kPropHeight, QStringLiteral("48"));
  list.SetValue(PoolWall::kPropCopingType, QStringLiteral("4"));
  list.SetValue(PoolWall::kPropAddTile, QStringLiteral("0"));
  auto next = MakeWall(kStraight, false);
  list = saved;
  EXPECT_EQ(Params(*next, PoolWall::kParamHeight), (std::vector<float>{48, 48}));
  EXPECT_EQ(next->GetCopingType(), PoolWall::kCopingRoughCut);
  EXPECT_FALSE(next->GetAddTile());
}

TEST_F(PoolWallTest, AnOutlineOfAnotherKindGetsWallValuesAndAGivenListWins) {
  auto source = MakeWall(kSquare, true);
  // None of these heights is the default 36, so a kept value cannot be mistaken for one filled in
  // from the options.
  SetParams(*source, PoolWall::kParamHeight, {20, 30, 40, 50});
  SetParams(*source, PoolWall::kParamCoping, {0, 1, 0, 1});
  struct Case {
    const char* name;
    int classId;
    bool withList;
    std::vector<float> heights;
    std::vector<float> coping;
  };
  // The third case mixes both sources: the list carries a height, which replaces the four copied
  // ones, but the coping flags 0, 1, 0, 1 survive because the list does not override them.
  const Case cases[] = {
      {"own kind keeps its values", kClassPoolWall, false, {20, 30, 40, 50}, {0, 1, 0, 1}},
      {"another kind", kClassPatio, false, {36, 36, 36, 36}, {1, 1, 1, 1}},
      {"own kind with the list", kClassPoolWall, true, {36, 36, 36, 36}, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto wall = NewWall();
    wall->InitFromShape(*source->GetShape(), c.classId,
                        c.withList ? &PoolWall::ClassPropList() : nullptr);
    EXPECT_EQ(Params(*wall, PoolWall::kParamHeight), c.heights);
    EXPECT_EQ(Params(*wall, PoolWall::kParamCoping), c.coping);
    EXPECT_TRUE(wall->IsClosed());
    EXPECT_TRUE(wall->GetShape()->segmentData);
    EXPECT_EQ(wall->GetShape()->heightIndex, PoolWall::kParamHeight);
    EXPECT_EQ(wall->GetShape()->maxHeight, 240.0f);
    // Without a list no options are applied, so the width stays at the 0 of a freshly constructed
    // wall instead of the options' 9.
    EXPECT_EQ(wall->GetWidth(), c.withList ? 9.0f : 0.0f);
  }
}

// ---- Keys.

TEST_F(PoolWallTest, SavesItsKeysInOrder) {
  auto wall = MakeWall(kStraight, false);
  const QStringList lines = SavedLines(*wall);
  const int start = lines.indexOf(QStringLiteral("PoolWallVersion=101"));
  ASSERT_GE(start, 0);
  // Drops the lines ahead of the version key, so the indexes below count from that key, which sits
  // at 0.
  const QStringList rest = lines.mid(start);
  auto at = [&](const char* line) { return rest.indexOf(QString::fromLatin1(line)); };
  // Wall, coping and tile materials in that order.
  const int wallTexture = at("Material=data\\retwall\\Stone76.jpg");
  const int copingTexture = at("Material=data\\pool\\coping\\Rust.jpg");
  const int tileTexture = at("Material=data\\pool\\tile\\Tile692.jpg");
  // A line that is not found has index -1, so this check also catches a missing texture. Each
  // later comparison builds on the one before and fails in the same way.
  ASSERT_GT(wallTexture, 0);
  EXPECT_GT(copingTexture, wallTexture);
  EXPECT_GT(tileTexture, copingTexture);
  const int coping = at("CopingType=2");
  ASSERT_GT(coping, tileTexture);
  EXPECT_EQ(rest.mid(coping, 5),
            (QStringList{"CopingType=2", "AddTile=1", "TileSize=6.000000", "Elevation=0.000000",
                         "Width=9.000000"}));
  // Only the key is compared here, because the value of the transform is not what this test fixes.
  EXPECT_TRUE(rest[coping + 5].startsWith(QLatin1String("Xform=")));
  const int switchSides = at("SwitchSides=0");
  ASSERT_GT(switchSides, coping + 5);
  // Takes everything up to the end of the list, so the check fails if a key is added after
  // SingleTile as well as if the order changes.
  EXPECT_EQ(rest.mid(switchSides),
            (QStringList{"SwitchSides=0", "CopingHeight=2.000000", "CopingOverhang=0.000000",
                         "SingleTile=1"}));
}

TEST_F(PoolWallTest, EditedValuesComeBackThroughTheDesignFile) {
  auto wall = MakeWall(kThree, false);
  // The texts are written exactly as GetProp returns them, such as "12.000000" for a float and "1"
  // for a flag, because the reloaded values are compared as strings. Each edit goes through
  // SetProp in this order, with closing applied after the curve, corner and height edits.
  const std::vector<std::pair<int, QString>> edits{
      {PoolWall::kPropElevation, "12.000000"},    {PoolWall::kPropWidth, "6.000000"},
      {PoolWall::kPropSwitchSides, "1"},          {PoolWall::kPropCurveType, "3"},
      {PoolWall::kPropCornerType, "2.000000"},    {PoolWall::kPropHeight, "30.000000"},
      {PoolWall::kPropCopingType, "4"},           {PoolWall::kPropCopingHeight, "3.000000"},
      {PoolWall::kPropCopingOverhang, "1.500000"}, {PoolWall::kPropAddTile, "0"},
      {PoolWall::kPropSingleTile, "0"},           {PoolWall::kPropTileSize, "8.000000"},
      {PoolWall::kPropClosed, "1"},
      {PoolWall::kPropWallMaterial, "data\\pool\\finish\\White.jpg"},
      {PoolWall::kPropTileMaterial, "data\\pool\\tile\\Tile12.jpg"}};
  for (const auto& [id, text] : edits) wall->SetProp(id, text);
  auto copy = NewWall();
  LoadLines(*copy, SavedLines(*wall));
  for (const auto& [id, text] : edits) EXPECT_EQ(Prop(*copy, id), text) << "property " << id;
  // Comparing the whole files also catches a change in something the table does not list, such as
  // the points. The size check has to come first, since the loop indexes both lists by the length
  // of one.
  const QStringList a = SavedLines(*copy), b = SavedLines(*wall);
  ASSERT_EQ(a.size(), b.size());
  for (int i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

TEST_F(PoolWallTest, AClosedWallKeepsItsSideAndCopingThroughTheDesignFile) {
  // Drawn open both ways round, then closed in the panel.
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    std::vector<Point3> points = kThree;
    if (reversed) std::reverse(points.begin(), points.end());
    auto wall = MakeWall(points, false);
    // A point's flag belongs to the segment that starts at it, so this puts coping between the
    // first and second drawn points and nowhere else.
    SetParams(*wall, PoolWall::kParamCoping, {1, 0, 0});
    wall->SetProp(PoolWall::kPropClosed, QStringLiteral("1"));
    // MakeBuild returns the build directly, so the flags written above are picked up whether or
    // not the maker was called again.
    const PoolWallBuild built = wall->MakeBuild();
    auto copy = NewWall();
    LoadLines(*copy, SavedLines(*wall));
    const PoolWallBuild loaded = copy->MakeBuild();
    EXPECT_EQ(loaded.points, built.points);
    EXPECT_EQ(loaded.copingBytes, built.copingBytes);
    // The coping stays on the segment it was set on.
    ASSERT_EQ(built.points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      if (built.copingBytes[i] == 0) continue;
      const Point3& a = built.points[i];
      // The index wraps because the wall is closed: the segment that starts at point 2 ends at
      // point 0.
      const Point3& b = built.points[(i + 1) % 3];
      // The end points are accepted in either order, since the build may run round the outline
      // against the direction in which it was drawn. What must hold is that the coping lies
      // between the same two positions.
      const bool firstSegment = (a.x == points[0].x && a.z == points[0].z &&
                                 b.x == points[1].x && b.z == points[1].z) ||
                                (b.x == points[0].x && b.z == points[0].z &&
                                 a.x == points[1].x && a.z == points[1].z);
      EXPECT_TRUE(firstSegment) << i;
    }
  }
}

TEST_F(PoolWallTest, OlderAndIncompleteFilesLoadWithTheirDefaults) {
  auto wall = MakeWall(kThree, false);
  // These values differ from a new wall's 9, 0, 0 and true, so the checks below can tell a value
  // that was read from one that was merely left at its default.
  wall->SetProp(PoolWall::kPropWidth, QStringLiteral("7"));
  wall->SetProp(PoolWall::kPropElevation, QStringLiteral("5"));
  wall->SetProp(PoolWall::kPropCopingOverhang, QStringLiteral("1"));
  wall->SetProp(PoolWall::kPropAddTile, QStringLiteral("0"));
  const QStringList saved = SavedLines(*wall);

  // Version 100 stored a coping width after the coping type: every later
  // key is still read.
  {
    QStringList lines = Replaced(saved, QStringLiteral("PoolWallVersion"),
                                 QStringLiteral("PoolWallVersion=100"));
    // The extra line goes directly after CopingType and ahead of AddTile, so the keys checked
    // below come after it in the file.
    lines.insert(lines.indexOf(QStringLiteral("CopingType=2")) + 1,
                 QStringLiteral("CopingWidth=10.000000"));
    auto old = NewWall();
    LoadLines(*old, lines);
    EXPECT_EQ(old->GetWidth(), 7.0f);
    EXPECT_EQ(old->GetElevation(), 5.0f);
    EXPECT_EQ(old->GetCopingOverhang(), 1.0f);
    EXPECT_FALSE(old->GetAddTile());
    // Saving the old wall again gives the current form: version 101 and no coping width.
    EXPECT_EQ(SavedLines(*old), saved);
  }
  // Missing keys: tile size, coping height and elevation read as 0; width
  // and "add tile" keep the new wall's 0 and true; "single tile" true.
  {
    // The saved file holds width 7, elevation 5 and "add tile" 0. The results 0, 0 and true can
    // therefore only come from the handling of a missing key, not from the file.
    QStringList lines = saved;
    for (const char* key :
         {"TileSize", "CopingHeight", "Elevation", "Width", "AddTile", "SingleTile"})
      lines = Replaced(lines, QString::fromLatin1(key), QString());
    auto partial = NewWall();
    LoadLines(*partial, lines);
    EXPECT_EQ(partial->GetTileSize(), 0.0f);
    EXPECT_EQ(partial->GetCopingHeight(), 0.0f);
    EXPECT_EQ(partial->GetElevation(), 0.0f);
    EXPECT_EQ(partial->GetWidth(), 0.0f);
    EXPECT_TRUE(partial->GetAddTile());
    EXPECT_TRUE(partial->GetSingleTile());
  }
  // Corner types out of range, and a coping kind the wall does not know.
  {
    // Corner types end up as whole numbers from 1 to 3. Here 0 is raised to 1, 7 is lowered to 3,
    // and 2.6 becomes 2 because the fraction is dropped, not rounded.
    SetParams(*wall, PoolWall::kParamCorner, {0, 7, 2.6f});
    QStringList lines = Replaced(SavedLines(*wall), QStringLiteral("CopingType"),
                                 QStringLiteral("CopingType=9"));
    auto odd = NewWall();
    LoadLines(*odd, lines);
    EXPECT_EQ(Params(*odd, PoolWall::kParamCorner), (std::vector<float>{1, 3, 2}));
    EXPECT_EQ(odd->GetCopingType(), PoolWall::kCopingNone);
  }
}

// ---- Heights and the base level.

TEST_F(PoolWallTest, ElevationRaisesTheWholeWall) {
  auto wall = MakeWall(kStraight, false);
  SetParams(*wall, PoolWall::kParamHeight, {20, 40});
  for (float elevation : {0.0f, 12.0f, -6.0f}) {
    SCOPED_TRACE(elevation);
    // This call is also what carries the heights 20 and 40 to the maker, since SetParams does not
    // rebuild. It is needed even in the first pass, where the elevation is already 0.
    wall->SetProp(PoolWall::kPropElevation, QString::number(elevation));
    // The foot and the top move by the same amount, so the wall keeps its own height. At elevation
    // -6 the foot is 6 below the base level and the top runs from 14 to 34.
    EXPECT_EQ(maker_.last.footHeight, wall->GetBaseLevel() + elevation);
    ASSERT_EQ(maker_.last.points.size(), 2u);
    EXPECT_FLOAT_EQ(maker_.last.points.front().y, elevation + 20.0f);
    EXPECT_FLOAT_EQ(maker_.last.points.back().y, elevation + 40.0f);
  }
}

TEST_F(PoolWallTest, ThePoolsUnderThePathSetTheBaseLevel) {
  // A pool over x 0-100 with its top at 24, a spa over x 40-60 at 30.
  const std::vector<PoolLevelSource> pools{
      {[](float x, float) { return x >= 0 && x <= 100; }, 24.0f},
      {[](float x, float) { return x >= 40 && x <= 60; }, 30.0f}};
  const Point3 overPool(20, 0, 0), overSpa(50, 0, 0), outside(200, 0, 0);
  struct Case {
    const char* name;
    std::vector<Point3> points;
    float expected;
  };
  // The highest level found along the path wins. The point at x 50 lies in both the pool and the
  // spa, so 30 beats 24. Points over open ground bring in the -8 passed as the ground level, while
  // an empty path gives 0 and does not fall back to that ground level.
  const Case cases[] = {
      {"no points", {}, 0.0f},
      {"open ground only", {outside, outside}, -8.0f},
      {"over one pool", {overPool, overPool}, 24.0f},
      {"over the pool and its spa", {overPool, overSpa}, 30.0f},
      // The order of the points does not matter.
      {"ground, then pool", {outside, overPool}, 24.0f},
      {"pool, then ground", {overPool, outside}, 24.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CombineBaseLevel(c.points, pools, -8.0f), c.expected);
  }
  // Ground above the pool's top.
  EXPECT_EQ(CombineBaseLevel({outside, overPool}, pools, 40.0f), 40.0f);
}

TEST_F(PoolWallTest, WithoutPoolsOrTerrainTheWallStandsOnLevelZero) {
  auto wall = MakeWall(kSquare, true);
  EXPECT_EQ(wall->GetBaseLevel(), 0.0f);
  EXPECT_EQ(maker_.last.footHeight, 0.0f);
}

// ---- What the body maker is given.

TEST_F(PoolWallTest, CopingBytesFollowTheirSegmentsOnEitherSide) {
  // An open wall with coping on its first segment only.
  auto wall = MakeWall(kThree, false);
  SetParams(*wall, PoolWall::kParamCoping, {1, 0, 0});
  // The sides are not switched yet, so the value does not change; the call is there to rebuild
  // with the coping flags just written.
  wall->SetProp(PoolWall::kPropSwitchSides, QStringLiteral("0"));
  EXPECT_EQ(maker_.last.copingBytes, (std::vector<uint8_t>{1, 0, 0}));
  // This has to be a copy, because the next SetProp overwrites `maker_.last`.
  const std::vector<Point3> forward = maker_.last.points;

  // Switching sides reverses the points from p0, p1, p2 to p2, p1, p0. The coped segment p0-p1 now
  // starts at p1, index 1, so the flags become 0, 1, 0. Reversing the flags along with the points
  // would give 0, 0, 1 and lose the coping, because the last point of an open wall starts no
  // segment.
  wall->SetProp(PoolWall::kPropSwitchSides, QStringLiteral("1"));
  const PoolWallBuild& switched = maker_.last;
  ASSERT_EQ(switched.points.size(), 3u);
  EXPECT_EQ(switched.points.front(), forward.back());
  // The segment from the second point to the first keeps the coping.
  EXPECT_EQ(switched.copingBytes, (std::vector<uint8_t>{0, 1, 0}));
  EXPECT_EQ(switched.points[1], forward[1]);
  EXPECT_EQ(switched.points[2], forward[0]);
}

TEST_F(PoolWallTest, OnlyLineAndBezierCornerPointsAreCorners) {
  struct Case {
    const char* name;
    int kind;
    float corner;
    uint8_t expected;  // the byte of the middle point
  };
  const Case cases[] = {
      {"line, square left", kPointLine, 2, 2},
      {"line, corner 0 is built mitred", kPointLine, 0, 1},
      {"spline is smooth whatever its corner type", kPointSpline, 3, 0},
      {"bezier is smooth", kPointBezier, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto wall = MakeWall(kThree, false, c.kind);
    SetParams(*wall, PoolWall::kParamCorner, {1, c.corner, 1});
    const PoolWallBuild build = wall->MakeBuild();
    const Point3 middle = kThree[1];
    bool found = false;
    // The middle point is found by position because a curved kind can put extra points into the
    // build, which makes its index unpredictable. The small tolerance absorbs rounding in the
    // curve calculation.
    for (size_t i = 0; i < build.points.size(); ++i)
      if (std::fabs(build.points[i].x - middle.x) < 0.001f &&
          std::fabs(build.points[i].z - middle.z) < 0.001f) {
        EXPECT_EQ(build.cornerBytes[i], c.expected);
        found = true;
      }
    // Without this the case would pass silently if no built point came near the corner.
    EXPECT_TRUE(found);
  }
}

TEST_F(PoolWallTest, AWallOfOnePointBuildsNothingButStaysEditable) {
  auto wall = MakeWall({Point3(10, 0, 10)}, false);
  // One point makes no segment. The check holds whether the maker was given that single point or
  // was not called at all, since an untouched record has no points to count.
  EXPECT_LT(maker_.last.points.size(), 2u);
  wall->SetProp(PoolWall::kPropWidth, QStringLiteral("12"));
  EXPECT_EQ(wall->GetWidth(), 12.0f);
}

TEST_F(PoolWallTest, ACopingKindTheWallDoesNotKnowBuildsNoCoping) {
  // The sweep would build no wall at all for such a kind.
  auto wall = MakeWall(kThree, false);
  // The values lie on both sides of the known kinds; 5 is the first one past rough cut, which is
  // 4.
  for (const char* text : {"5", "-1", "99"}) {
    SCOPED_TRACE(text);
    wall->SetProp(PoolWall::kPropCopingType, QString::fromLatin1(text));
    EXPECT_EQ(wall->GetCopingType(), PoolWall::kCopingNone);
    EXPECT_EQ(maker_.last.copingType, PoolWall::kCopingNone);
  }
  // A known kind still takes effect after the rejected ones, so falling back to no coping does not
  // lock the setting.
  wall->SetProp(PoolWall::kPropCopingType, QStringLiteral("3"));
  EXPECT_EQ(maker_.last.copingType, PoolWall::kCopingSeamless);
}

TEST_F(PoolWallTest, InCopingEditingThePlanShowsThePointsToo) {
  // The resolver is shared state, so the former one is put back at the end of the test. Nothing
  // between the two calls may leave the test early.
  const DrawTargetResolver previous = SetDrawTargetResolver(&ResolveCounter);
  auto wall = MakeWall(kThree, false);
  for (int32_t mode : {PoolWall::kEditNone, PoolWall::kEditCoping}) {
    SCOPED_TRACE(mode);
    wall->SetEditMode(mode);
    // A new target for each mode starts both counters at zero, so markers from one pass cannot be
    // counted in the next.
    CountingTarget target;
    // The cast to DrawTarget must come first, because the resolver converts the address back to
    // exactly that type. The three markers expected in coping mode are the three points of the
    // wall.
    wall->DrawPlanOutline(*reinterpret_cast<RenderContext*>(static_cast<DrawTarget*>(&target)));
    EXPECT_GE(target.outlines, 1);
    EXPECT_EQ(target.markers, mode == PoolWall::kEditCoping ? 3 : 0);
  }
  SetDrawTargetResolver(previous);
}

// ---- Moving and mirroring.

TEST_F(PoolWallTest, VerticalDragsSetTheElevationAndSnapNearZero) {
  auto wall = MakeWall(kStraight, false);
  struct Case {
    float drag;
    bool snap;
    float expected;
  };
  // With snapping, drags of 5 and -5.9 fall back to 0 while 30 is kept; without it, 5 stays 5. The
  // cases run on one wall, and the last starts from elevation 5 yet expects 30, not 35, because
  // the drag is measured from the start point passed to Move.
  for (const Case& c : {Case{5.0f, true, 0.0f}, Case{-5.9f, true, 0.0f}, Case{5.0f, false, 5.0f},
                        Case{30.0f, true, 30.0f}}) {
    SCOPED_TRACE(testing::Message() << c.drag << " snap " << c.snap);
    const Matrix4 start = wall->GetMatrix();
    Point3 anchor;
    wall->GetAnchor(anchor);
    // The start point takes x and z from the anchor but has height 0, which makes the expected
    // elevation equal to the drag itself.
    wall->Move(start, Point3(anchor.x, 0.0f, anchor.z), Point3(0, c.drag, 0), true, c.snap);
    EXPECT_EQ(wall->GetElevation(), c.expected);
    // A vertical drag is stored in the elevation alone. If it also went into the matrix, the wall
    // would be raised twice.
    EXPECT_EQ(wall->GetMatrix(), start);
  }
  // A plan drag moves the outline.
  const Point3 before = maker_.last.points.front();
  wall->Move(wall->GetMatrix(), Point3(), Point3(10, 0, 0), false, false);
  EXPECT_FLOAT_EQ(maker_.last.points.front().x, before.x + 10.0f);
}

TEST_F(PoolWallTest, MirroringAnOpenWallSwitchesItsSides) {
  // Negating x turns left into right. An open wall has to flip its side flag to keep its body on
  // the same side of the mirrored path, while the closed wall below keeps its flag as it was.
  const Matrix4 mirror = Matrix4::Scaling(-1.0f, 1.0f, 1.0f);
  auto open = MakeWall(kThree, false);
  open->BakeTransform(mirror);
  EXPECT_TRUE(open->GetSwitchSides());
  auto closed = MakeWall(kSquare, true);
  closed->BakeTransform(mirror);
  EXPECT_FALSE(closed->GetSwitchSides());
}

// ---- Property records.

TEST_F(PoolWallTest, PointRecordsShowMixedAndMissingValues) {
  auto wall = MakeWall(kThree, false);
  SetParams(*wall, PoolWall::kParamCorner, {1, 2, 1});
  PropRecordList list;
  wall->GetProps(list);
  // Mixed corner types show no value; no points show "(NOSEL)".
  ASSERT_NE(list.Get(PoolWall::kPropCornerType), nullptr);
  // An empty value tells the panel that the points disagree: here the corner types are 1, 2 and 1.
  EXPECT_EQ(list.Get(PoolWall::kPropCornerType)->value, QString());
  ASSERT_NE(list.Get(PoolWall::kPropTitle), nullptr);
  EXPECT_EQ(list.Get(PoolWall::kPropTitle)->value, QStringLiteral("Edit Pool Wall"));
  ASSERT_NE(list.Get(PoolWall::kPropEditCoping), nullptr);
  EXPECT_EQ(list.Get(PoolWall::kPropEditCoping)->value, QStringLiteral("#9314"));

  // This wall was never given an outline, so there are no points from which a corner or curve type
  // could be read.
  auto empty = NewWall();
  PropRecordList none;
  empty->GetProps(none);
  ASSERT_NE(none.Get(PoolWall::kPropCornerType), nullptr);
  EXPECT_EQ(none.Get(PoolWall::kPropCornerType)->value, QStringLiteral("(NOSEL)"));
  EXPECT_EQ(none.Get(PoolWall::kPropCurveType)->value, QStringLiteral("(NOSEL)"));
  // A title comes only into an empty list.
  PropRecordList second;
  // Any record will do here; it just has to be in the list before the wall adds its own.
  second.Add(PropRecord(99, QString(), kUIStatic, QString(), QString()));
  wall->GetProps(second);
  EXPECT_EQ(second.Get(PoolWall::kPropTitle), nullptr);
}

TEST_F(PoolWallTest, PointEditsReachOnlyTheSelectedPoints) {
  auto wall = MakeWall(kThree, false);
  Shape& shape = *wall->GetShape();
  std::vector<int32_t> ids;
  shape.ListSubObjects(ids);
  ASSERT_EQ(ids.size(), 3u);
  // Selects the middle point, so a change that reached a neighbour would show on either side of
  // it.
  shape.SelectSubObject(ids[1], true);
  {
    // The mode covers just the two edits below and ends with the block. The selection limits an
    // edit while this mode is on.
    PointEditMode mode;
    wall->SetProp(PoolWall::kPropCornerType, QStringLiteral("3"));
    wall->SetProp(PoolWall::kPropHeight, QStringLiteral("50"));
  }
  EXPECT_EQ(Params(*wall, PoolWall::kParamCorner), (std::vector<float>{1, 3, 1}));
  EXPECT_EQ(Params(*wall, PoolWall::kParamHeight), (std::vector<float>{36, 50, 36}));
  // No record edits the coping flags.
  EXPECT_EQ(Params(*wall, PoolWall::kParamCoping), (std::vector<float>{1, 1, 1}));
  // Ids the wall does not have change nothing and build nothing.
  const int builds = maker_.builds;
  wall->SetProp(PoolWall::kPropLength, QStringLiteral("5"));
  wall->SetProp(77, QStringLiteral("5"));
  EXPECT_EQ(maker_.builds, builds);
}

// ---- The materials list.

class PoolWallListTest : public SceneCommandTest {
 protected:
  PoolWallListTest() { StartScene({GetCreatorPoolWall()}); }

  // Goes through the scene's own table, unlike the other fixture, and sets the outline before the
  // wall joins the scene, so the scene never sees it without points.
  PoolWall* AddWall(const std::vector<Point3>& points, bool closed) {
    auto* wall = static_cast<PoolWall*>(table.CreateControl(kClassPoolWall));
    wall->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), closed,
                         PoolWall::ClassPropList());
    scene->AddObject(*wall, true);
    return wall;
  }

  // Returns the first item in the "Pool" category with this description, or null if there is none.
  // Without a source, any texture matches. The pointer refers into the list, so it is valid only
  // while that list lives unchanged.
  static const MaterialsItem* Find(const MaterialsList& list, const char* description,
                                   const char* source = nullptr) {
    for (const MaterialsCategory& category : list.Categories())
      for (const MaterialsItem& item : category.items)
        if (category.name == QLatin1String("Pool") &&
            item.kindDescription == QLatin1String(description) &&
            (!source || item.source == QLatin1String(source)))
          return &item;
    return nullptr;
  }

  RecordingMaker maker_;
};

TEST_F(PoolWallListTest, WallsListTheirLengthAndTheirTileAndCopingAreas) {
  // These areas are handed out by the recorder whatever the outline is, so the tile and coping
  // quantities are the same for both cases below and only the length differs.
  maker_.areas = {{3, QStringLiteral("data\\pool\\tile\\Tile692.jpg"), 500.0f},
                  {1, QStringLiteral("data\\pool\\coping\\Rust.jpg"), 800.0f},
                  // A texture without area adds no line.
                  {1, QStringLiteral("data\\pool\\coping\\Slate.jpg"), 0.0f}};
  struct Case {
    const char* name;
    bool closed;
    float length;
  };
  // The open square has three sides of 120, which makes 360; closing it adds the fourth and gives
  // 480.
  for (const Case& c : {Case{"open", false, 360.0f}, Case{"closed", true, 480.0f}}) {
    SCOPED_TRACE(c.name);
    PoolWall* wall = AddWall(kSquare, c.closed);
    MaterialsList list;
    scene->Materials().BuildMaterialsList(list, false, true);
    const MaterialsItem* body = Find(list, "Pool Wall");
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->quantity, c.length, 0.01f);
    EXPECT_EQ(body->kind, 1);
    EXPECT_EQ(body->source, QString::fromLatin1(PoolWall::kWallTexture));
    const MaterialsItem* tile = Find(list, "Pool Wall Tile");
    ASSERT_NE(tile, nullptr);
    EXPECT_NEAR(tile->quantity, 500.0f, 0.01f);
    EXPECT_EQ(tile->kind, 6);
    const MaterialsItem* coping = Find(list, "Pool Wall Coping");
    ASSERT_NE(coping, nullptr);
    EXPECT_NEAR(coping->quantity, 800.0f, 0.01f);
    EXPECT_EQ(coping->kind, 6);
    // The texture has to be named here, since the Rust line has the same description and would be
    // found otherwise.
    EXPECT_EQ(Find(list, "Pool Wall Coping", "data\\pool\\coping\\Slate.jpg"), nullptr);
    // Takes the wall out again so that the next pass lists just its own wall; two walls together
    // would blur the lengths being compared.
    scene->DetachObject(*wall, true);
  }
}

}  // namespace
