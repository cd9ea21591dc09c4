// The house: its file keys, loading of older designs, vertical snapping,
// the wall points and frames it gives its windows, edits of its outline
// with windows in the walls, update modes, its panel values and its line
// in the materials list.

#include "objects/buildings/building.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <vector>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "objects/buildings/buildingbody.h"
#include "objects/general/window.h"
#include "support/savedalone.h"
#include "support/savedlines.h"
#include "support/scenecmdfixture.h"
#include "support/scopededition.h"
#include "util/materialslist.h"
#include "util/units.h"

namespace {

// Hands out distinct model and fill handles and counts the shell builds.
class CountingBodyMaker : public BuildingBodyMaker {
 public:
  CountingBodyMaker() : previous_(SetMaker<BuildingBodyMaker>(this)) {}
  ~CountingBodyMaker() override { SetMaker<BuildingBodyMaker>(previous_); }

  Model* TakeModel(const QString& name) override {
    names.push_back(name);
    return reinterpret_cast<Model*>(&models_[names.size() % 4]);
  }
  void ReleaseModel(Model*) override {}
  FillMesh* CreateFill() override { return reinterpret_cast<FillMesh*>(&fill_); }
  void DeleteFill(FillMesh*) override {}
  void BuildShell(Building& building, Model&) override {
    ++shellBuilds;
    lastPitch = building.GetRoofPitch();
  }
  void BuildFootprint(FillMesh&, const std::vector<Point3>& loop, bool closed) override {
    footprint = loop;
    footprintClosed = closed;
  }
  bool GetModelBounds(Model&, BoundingBox&) override { return false; }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void PickModel(Model&, PickContext&, Object&) override { ++modelPicks; }
  int PartIdOf(const RenderMaterial&) const override { return 0; }
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void CollectResources(Building&, Model&, std::vector<Resource*>&) override {}

  std::vector<QString> names;
  int shellBuilds = 0;
  int modelPicks = 0;
  float lastPitch = 0.0f;
  std::vector<Point3> footprint;
  bool footprintClosed = false;

 private:
  BuildingBodyMaker* previous_;
  int models_[4] = {};
  int fill_ = 0;
};

qsizetype IndexOfKey(const QStringList& lines, const QString& key, qsizetype from = 0) {
  for (qsizetype i = from; i < lines.size(); ++i)
    if (lines[i].startsWith(key + u'=')) return i;
  return -1;
}

// A 240 x 360 inch rectangle, counter-clockwise seen from above.
const std::vector<Point3> kRectangle = {Point3(0, 0, 0), Point3(240, 0, 0), Point3(240, 0, 360),
                                        Point3(0, 0, 360)};

class BuildingTest : public SceneCommandTest {
 protected:
  BuildingTest() {
    StartScene({GetCreatorBuilding(), GetCreatorWallObject(), GetCreatorWindow()});
    registry.BuildAllPropLists();
  }

  Building* MakeHouse(const std::vector<Point3>& points = kRectangle, bool inScene = true) {
    auto* house = static_cast<Building*>(table.CreateControl(kClassBuilding));
    house->InitFromPoints(points, Building::ClassPropList());
    if (inScene) scene->AddObject(*house, true);
    return house;
  }

  Window* AddWindowAt(Building& house, const Point3& near) {
    auto* window = static_cast<Window*>(table.CreateControl(kClassWindow));
    window->InitAt(near, Window::ClassPropList());
    window->AttachTo(near, 0, WallHost::kNoWallPoint, nullptr);
    scene->AddObject(*window, true);
    EXPECT_EQ(window->GetHost(), &house);
    return window;
  }

  static QStringList Save(Building& house) { return SavedLines(house); }

  Building* Load(const QStringList& lines) {
    auto* house = static_cast<Building*>(table.CreateControl(kClassBuilding));
    LoadLines(*house, lines);
    return house;
  }

  // The distance in plan from the point to the nearest wall of the house.
  static float PlanDistanceToWalls(Building& house, const Point3& point) {
    std::vector<Point3> walls;
    house.GetShape()->GetFirstCurvePoints(walls);
    float distance = 0.0f;
    Point3 nearest;
    NearestPointOnPolyline(nearest, point, walls, true, &distance, nullptr, nullptr, true);
    return distance;
  }
};

TEST_F(BuildingTest, SavesItsKeysInOrderWithTheNewHouseDefaults) {
  Building* house = MakeHouse();
  const QStringList lines = Save(*house);
  const qsizetype version = lines.indexOf(QStringLiteral("Version=301"));
  ASSERT_GE(version, 0);
  // The roof material, then the wall material, each led by its texture.
  const qsizetype roof = IndexOfKey(lines, QStringLiteral("Material"), version);
  ASSERT_GT(roof, version);
  EXPECT_TRUE(lines[roof].endsWith(QStringLiteral("roof46.jpg"))) << lines[roof].toStdString();
  const qsizetype planView = IndexOfKey(lines, QStringLiteral("PlanView"), roof);
  const qsizetype wall = IndexOfKey(lines, QStringLiteral("Material"), planView);
  ASSERT_GT(wall, planView);
  EXPECT_TRUE(lines[wall].endsWith(QStringLiteral("wall1.jpg"))) << lines[wall].toStdString();

  // The sizes follow the wall material's keys, then the outline.
  const QStringList sizes = {QStringLiteral("Elevation"),     QStringLiteral("RoofPitch"),
                             QStringLiteral("RoofOverhang"),  QStringLiteral("AddCornerTrim"),
                             QStringLiteral("TrimColor"),     QStringLiteral("Xform"),
                             QStringLiteral("NumCurves")};
  qsizetype previous = IndexOfKey(lines, QStringLiteral("WallHeight"), wall);
  ASSERT_GT(previous, wall);
  EXPECT_EQ(IndexOfKey(lines, QStringLiteral("WallHeight")), previous);
  for (const QString& key : sizes) {
    const qsizetype at = IndexOfKey(lines, key, previous + 1);
    EXPECT_EQ(at, previous + 1) << key.toStdString();
    previous = at;
  }
  const auto value = [&](const char* key) {
    return lines[IndexOfKey(lines, QString::fromLatin1(key), wall)].section(u'=', 1);
  };
  EXPECT_FLOAT_EQ(value("WallHeight").toFloat(), 120.0f);
  EXPECT_FLOAT_EQ(value("Elevation").toFloat(), 0.0f);
  // The add tool's pitch, not the constructor's.
  EXPECT_FLOAT_EQ(value("RoofPitch").toFloat(), 35.0f);
  EXPECT_FLOAT_EQ(value("RoofOverhang").toFloat(), 12.0f);
  EXPECT_EQ(value("TrimColor"), QStringLiteral("4294955686"));
}

TEST_F(BuildingTest, ReadsWhatItWroteAndKeepsTheRoofTypes) {
  Building* house = MakeHouse();
  house->GetShape()->curves[0]->points[1].params[Building::kParamRoofType] = 1.0f;
  house->SetProp(Building::kPropWallHeight, QStringLiteral("96"));
  house->SetProp(Building::kPropRoofPitch, QStringLiteral("22.5"));
  house->SetProp(Building::kPropCornerTrim, QStringLiteral("0"));
  const QStringList lines = Save(*house);
  Building* again = Load(lines);
  EXPECT_EQ(Save(*again), lines);
  EXPECT_FLOAT_EQ(again->GetWallHeight(), 96.0f);
  EXPECT_FLOAT_EQ(again->GetRoofPitch(), 22.5f);
  EXPECT_FALSE(again->GetAddCornerTrim());
  const int32_t gableId = again->GetShape()->curves[0]->points[1].id;
  EXPECT_TRUE(again->IsPointParamPositive(gableId));
  EXPECT_FALSE(again->IsPointParamPositive(again->GetShape()->curves[0]->points[0].id));
}

// A house read for an opened design stands on the ground as the open's
// update pass finds it (see kGroundReadCases).
TEST_F(BuildingTest, AHouseReadForAnOpenStandsOnTheGroundOfTheUpdate) {
  LevelGround ground(10.0f);
  Building* source = MakeHouse(kRectangle, false);
  const float elevation = source->GetBaseHeight() - 10.0f;
  DynMemStream memory;
  SaveAlone(source, memory);
  {
    // Only the shell waits: what is read after the house (its windows)
    // finds the base height on the ground as it was read.
    SceneObjectList loaded;
    auto* house = static_cast<Building*>(ReadAlone(memory, loaded, true));
    ASSERT_NE(house, nullptr);
    EXPECT_TRUE(house->BuildLeftToOpen());
    EXPECT_FLOAT_EQ(house->GetBaseHeight(), source->GetBaseHeight());
    loaded.DeleteAll();
  }
  for (const GroundReadCase& c : kGroundReadCases) {
    SceneObjectList loaded;
    auto* house = ReadOverMovingGround<Building>(c, memory, loaded, ground, 10.0f, 30.0f,
                                                 [](Building& edited) { edited.Rebuild(); });
    ASSERT_NE(house, nullptr) << c.name;
    const float base = (c.builtOnTheMovedGround ? 30.0f : 10.0f) + elevation;
    EXPECT_FLOAT_EQ(house->GetBaseHeight(), base) << c.name;
    EXPECT_FLOAT_EQ(house->GetBounds().min.y, source->GetBounds().min.y - 10.0f - elevation + base)
        << c.name;
    loaded.DeleteAll();
  }
  table.DestroyControl(source);
}

TEST_F(BuildingTest, OlderDesignsLoadByTheirVersion) {
  const QStringList current = Save(*MakeHouse());
  // The roof's plan line as a version 301 house stores it.
  const float storedWidth = MakeHouse()->GetRoofMaterial().GetPlanLineStyle().width;
  ASSERT_NE(storedWidth, Building::kOldPlanLineWidth);
  struct Case {
    const char* version;  // replaces "Version=301"; empty drops it
    float planLineWidth;
  };
  const Case cases[] = {{"Version=301", storedWidth}, {"Version=300", 6.0f}, {"Version=200", 6.0f}};
  for (const Case& c : cases) {
    QStringList lines = current;
    lines[lines.indexOf(QStringLiteral("Version=301"))] = QString::fromLatin1(c.version);
    Building* house = Load(lines);
    EXPECT_FLOAT_EQ(house->GetRoofMaterial().GetPlanLineStyle().width, c.planLineWidth)
        << c.version;
    EXPECT_EQ(house->GetShape()->curves[0]->points.size(), kRectangle.size()) << c.version;
  }
}

TEST_F(BuildingTest, VersionZeroTakesItsTexturesFromTheOldKeys) {
  // The Object keys, the old texture keys, the sizes and the outline.
  QStringList lines = Save(*MakeHouse());
  const qsizetype version = lines.indexOf(QStringLiteral("Version=301"));
  const qsizetype sizes = IndexOfKey(lines, QStringLiteral("WallHeight"), version);
  QStringList old = lines.mid(0, version);
  old << QStringLiteral("RoofTexture=data\\building\\roof\\roof12.jpg")
      << QStringLiteral("WallTexture=data\\building\\wall\\siding3.jpg");
  old << lines.mid(sizes);
  Building* house = Load(old);
  EXPECT_TRUE(house->GetRoofMaterial().GetMainMaterial().GetTextureName().endsWith(
      QStringLiteral("roof12.jpg")));
  EXPECT_TRUE(house->GetWallMaterial().GetTextureName().endsWith(QStringLiteral("siding3.jpg")));

  // Without the old keys the default textures stand.
  QStringList bare = lines.mid(0, version);
  bare << lines.mid(sizes);
  Building* plain = Load(bare);
  EXPECT_TRUE(plain->GetRoofMaterial().GetMainMaterial().GetTextureName().endsWith(
      QStringLiteral("roof46.jpg")));
  EXPECT_TRUE(plain->GetWallMaterial().GetTextureName().endsWith(QStringLiteral("wall1.jpg")));
}

TEST_F(BuildingTest, MissingOrDamagedSizesKeepTheirValues) {
  QStringList lines = Save(*MakeHouse());
  lines.removeAt(IndexOfKey(lines, QStringLiteral("RoofPitch")));
  lines[IndexOfKey(lines, QStringLiteral("WallHeight"))] = QStringLiteral("WallHeight=nan");
  lines[IndexOfKey(lines, QStringLiteral("RoofOverhang"))] = QStringLiteral("RoofOverhang=inf");
  Building* house = Load(lines);
  // A house without a stored pitch keeps the constructor's 45 degrees.
  EXPECT_FLOAT_EQ(house->GetRoofPitch(), 45.0f);
  EXPECT_FLOAT_EQ(house->GetWallHeight(), 120.0f);
  EXPECT_FLOAT_EQ(house->GetRoofOverhang(), 12.0f);
}

TEST_F(BuildingTest, VerticalDragsSnapToTheGroundAndTheWallTop) {
  struct Case {
    float start, offset;
    bool snap;
    float elevation;
  };
  const Case cases[] = {
      {0.0f, 11.9f, true, 0.0f},     {0.0f, 125.0f, true, 120.0f}, {0.0f, -11.9f, true, 0.0f},
      {0.0f, 108.5f, true, 120.0f},  {0.0f, 12.0f, true, 12.0f},   {0.0f, 108.0f, true, 108.0f},
      {0.0f, 11.9f, false, 11.9f},   {50.0f, 75.0f, true, 120.0f}, {50.0f, 30.0f, true, 80.0f},
  };
  for (const Case& c : cases) {
    Building* house = MakeHouse();
    const Matrix4 start = house->GetMatrix();
    house->Move(start, Point3(0.0f, c.start, 0.0f), Point3(40.0f, c.offset, 0.0f), true, c.snap);
    EXPECT_FLOAT_EQ(house->GetElevation(), c.elevation) << c.start << " + " << c.offset;
    // A vertical drag does not move the house sideways.
    EXPECT_EQ(house->GetMatrix().GetTranslation(), start.GetTranslation());
  }
  Building* house = MakeHouse();
  house->Move(house->GetMatrix(), Point3(), Point3(40.0f, 200.0f, -10.0f), false, true);
  EXPECT_EQ(house->GetMatrix().GetTranslation(), Point3(40.0f, 200.0f, -10.0f));
  EXPECT_FLOAT_EQ(house->GetElevation(), 0.0f);
}

TEST_F(BuildingTest, FindsTheNearestWallPointOrNoneWithoutWalls) {
  Building* house = MakeHouse();
  OutlineAttachment link;
  Point3 wallPoint;
  // In front of the wall from corner 1 to corner 2, a quarter of the way.
  const float distance = house->FindWallPoint(Point3(250, 40, 90), link, 0, wallPoint);
  EXPECT_NEAR(distance, 10.0f, 0.001f);
  EXPECT_EQ(link.host, ControlRef(house));
  EXPECT_NEAR(wallPoint.x, 240.0f, 0.001f);
  EXPECT_NEAR(wallPoint.z, 90.0f, 0.001f);
  // The link names the wall's first point and the fraction towards the
  // next, whichever way the outline was stored.
  const std::vector<CurvePoint>& points = house->GetShape()->curves[0]->points;
  size_t start = points.size();
  for (size_t i = 0; i < points.size(); ++i)
    if (points[i].id == link.pointId) start = i;
  ASSERT_LT(start, points.size());
  const Point3 a = points[start].position;
  const Point3 b = points[(start + 1) % points.size()].position;
  EXPECT_NEAR(a.x + link.position * (b.x - a.x), 240.0f, 0.001f);
  EXPECT_NEAR(a.z + link.position * (b.z - a.z), 90.0f, 0.001f);
  EXPECT_EQ(a.x, 240.0f);
  EXPECT_EQ(b.x, 240.0f);

  // A house with wall height 0 is a roof on the ground: nothing is placed,
  // and what the caller gave stays as it was.
  house->SetProp(Building::kPropWallHeight, QStringLiteral("0"));
  OutlineAttachment untouched;
  untouched.pointId = 77;
  untouched.position = 0.5f;
  Point3 kept(1, 2, 3);
  EXPECT_EQ(house->FindWallPoint(Point3(250, 40, 90), untouched, 0, kept), WallHost::kNoWallPoint);
  EXPECT_EQ(untouched.pointId, 77);
  EXPECT_EQ(untouched.position, 0.5f);
  EXPECT_TRUE(untouched.host.IsNone());
  EXPECT_EQ(kept, Point3(1, 2, 3));

  // A house without an outline yet (a damaged file) has no wall either.
  auto* empty = static_cast<Building*>(table.CreateControl(kClassBuilding));
  ASSERT_GT(empty->GetWallHeight(), 0.0f);
  EXPECT_EQ(empty->FindWallPoint(Point3(250, 40, 90), untouched, 0, kept), WallHost::kNoWallPoint);
  Matrix4 placed;
  EXPECT_FALSE(empty->PlaceOnWall(placed, link, 36.0f, Point3(1, 1, 1)));
  EXPECT_EQ(untouched.pointId, 77);
}

TEST_F(BuildingTest, PlacesOnTheWallFacingTheSameSideWhicheverWayTheOutlineRuns) {
  // The same rectangle, once as drawn and once mirrored across its middle
  // by the placement, so that its outline runs the other way round.
  const Matrix4 mirrored = Matrix4::Scaling(-1, 1, 1) * Matrix4::Translation(240, 0, 0);
  Point3 facing[2];
  int i = 0;
  for (const Matrix4& placement : {Matrix4(), mirrored}) {
    Building* house = MakeHouse();
    house->SetMatrix(placement);
    house->SetProp(Building::kPropElevation, QStringLiteral("10"));
    OutlineAttachment link;
    Point3 wallPoint;
    house->FindWallPoint(Point3(250, 0, 90), link, 0, wallPoint);
    Matrix4 placed;
    ASSERT_TRUE(house->PlaceOnWall(placed, link, 36.0f, Point3(1, 1, 1)));
    const Point3 at = placed.GetTranslation();
    EXPECT_NEAR(at.x, 240.0f, 0.01f);
    EXPECT_NEAR(at.z, 90.0f, 0.01f);
    // The elevation above the wall's foot, which the house's elevation
    // raises.
    EXPECT_NEAR(at.y, 46.0f, 0.01f);
    facing[i++] = Point3(placed.m[8], placed.m[9], placed.m[10]);

    OutlineAttachment gone = link;
    gone.pointId = 12345;
    EXPECT_FALSE(house->PlaceOnWall(placed, gone, 36.0f, Point3(1, 1, 1)));
  }
  EXPECT_NEAR(facing[0].x, facing[1].x, 0.0001f);
  EXPECT_NEAR(facing[0].z, facing[1].z, 0.0001f);
  EXPECT_NEAR(std::fabs(facing[0].x), 1.0f, 0.0001f);
}

TEST_F(BuildingTest, WindowsStayOnAWallWhenOutlinePointsAreDeleted) {
  const std::vector<Point3> five = {Point3(0, 0, 0), Point3(240, 0, 0), Point3(240, 0, 360),
                                    Point3(120, 0, 420), Point3(0, 0, 360)};
  Building* house = MakeHouse(five);
  Window* onDeleted = AddWindowAt(*house, Point3(180, 0, 390));  // corner 2 to 3
  Window* other = AddWindowAt(*house, Point3(120, 0, -5));       // corner 0 to 1
  ASSERT_EQ(house->GetWallObjects().size(), 2u);
  // The point at which the first window's wall starts goes.
  const int32_t deleted = onDeleted->GetAttachment().pointId;
  const std::vector<CurvePoint>& points = house->GetShape()->curves[0]->points;
  int32_t index = -1;
  for (size_t i = 0; i < points.size(); ++i)
    if (points[i].id == deleted) index = static_cast<int32_t>(i);
  ASSERT_GE(index, 0);

  std::vector<std::vector<uint8_t>> saved;
  house->DeleteSubObjects({MakeSubObjectId(0, 0, index)}, &saved);
  house->SetMatrix(house->GetMatrix());
  for (Window* window : {onDeleted, other}) {
    ASSERT_EQ(window->GetHost(), house);
    const int32_t id = window->GetAttachment().pointId;
    EXPECT_NE(id, deleted);
    bool found = false;
    for (const CurvePoint& p : house->GetShape()->curves[0]->points) found |= p.id == id;
    EXPECT_TRUE(found);
    EXPECT_LT(PlanDistanceToWalls(*house, window->GetMatrix().GetTranslation()), 3.0f);
  }

  // The point back: the windows find their walls again.
  house->RestoreCurves(saved);
  house->SetMatrix(house->GetMatrix());
  for (Window* window : {onDeleted, other})
    EXPECT_LT(PlanDistanceToWalls(*house, window->GetMatrix().GetTranslation()), 3.0f);
}

TEST_F(BuildingTest, WallObjectsAreListedOnceAndTransferredOnlyAsAList) {
  Building* house = MakeHouse();
  Window* window = AddWindowAt(*house, Point3(120, 0, -5));
  house->AddWallObject(*window);
  ASSERT_EQ(house->GetWallObjects().size(), 1u);

  std::vector<Object*> targets;
  house->TransferAttached(targets, 0);
  EXPECT_TRUE(targets.empty());
  house->TransferAttached(targets, -1);
  house->TransferAttached(targets, -1);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0], window);

  house->RemoveWallObject(*window);
  EXPECT_TRUE(house->GetWallObjects().empty());
}

TEST_F(BuildingTest, OnlyALiveUpdateRebuildsTheModelWhileEditing) {
  CountingBodyMaker maker;
  Building* house = MakeHouse();
  ASSERT_EQ(maker.names.size(), 1u);
  EXPECT_TRUE(maker.names[0].startsWith(QStringLiteral("Building")));
  EXPECT_TRUE(maker.footprintClosed);
  EXPECT_TRUE(IsPolygonFacingUp(maker.footprint));

  struct Case {
    int mode;
    int buildsWhileEditing;
  };
  for (const Case& c : {Case{1, 2}, Case{2, 0}, Case{5, 0}}) {
    const int before = maker.shellBuilds;
    house->BeginUpdate(c.mode);
    EXPECT_EQ(house->GetUpdateMode(), c.mode);
    house->SetProp(Building::kPropRoofPitch, QStringLiteral("30"));
    house->SetProp(Building::kPropWallHeight, QStringLiteral("100"));
    EXPECT_EQ(maker.shellBuilds - before, c.buildsWhileEditing) << c.mode;
    house->EndUpdate();
    EXPECT_EQ(maker.shellBuilds - before, c.buildsWhileEditing + 1) << c.mode;
    EXPECT_EQ(house->GetUpdateMode(), 0);
  }
  EXPECT_FLOAT_EQ(maker.lastPitch, 30.0f);

  // The grid index marking the surface under the house changed rebuilds it
  // on the next frame, but not while the walkthrough runs.
  for (bool walkthrough : {true, false}) {
    app.walkthrough = walkthrough;
    const int before = maker.shellBuilds;
    house->SetFlags(kObjectRaisedChanged, true);
    house->Update();
    EXPECT_EQ(maker.shellBuilds - before, walkthrough ? 0 : 1);
  }
  app.walkthrough = false;
}

TEST_F(BuildingTest, PropertiesParseAndIgnoreWhatIsNotTheirs) {
  Building* house = MakeHouse();
  struct Case {
    int id;
    const char* text;
    const char* readBack;
  };
  const Case cases[] = {
      {Building::kPropWallHeight, "96", "96.000000"},
      {Building::kPropElevation, "-24", "-24.000000"},
      {Building::kPropRoofPitch, "not a number", "0.000000"},
      {Building::kPropRoofOverhang, "18", "18.000000"},
      {Building::kPropCornerTrim, "0", "0"},
      {Building::kPropCornerTrim, "3", "1"},
      {Building::kPropTrimColor, "4278190335", "4278190335"},
  };
  for (const Case& c : cases) {
    house->SetProp(c.id, QString::fromLatin1(c.text));
    QString out;
    house->GetProp(c.id, out);
    EXPECT_EQ(out, QString::fromLatin1(c.readBack)) << c.id << " " << c.text;
  }
  // The panel's buttons and unknown ids change nothing.
  const QStringList before = Save(*house);
  for (int id : {Building::kPropEditPoints, Building::kPropEditRoofType, 99})
    house->SetProp(id, QStringLiteral("1"));
  EXPECT_EQ(Save(*house), before);
}

TEST_F(BuildingTest, InformationShowsThePlanAreaAndPerimeter) {
  Building* house = MakeHouse();
  EXPECT_FLOAT_EQ(house->GetFootprintArea(), 240.0f * 360.0f);
  EXPECT_FLOAT_EQ(house->GetPerimeter(), 1200.0f);
  PropRecordList list;
  house->GetProps(list);
  EXPECT_EQ(list.GetString(Building::kPropArea, QString()),
            FormatValue(ValueKind::Area, 86400.0f, 1));
  EXPECT_EQ(list.GetString(Building::kPropPerimeter, QString()),
            FormatValue(ValueKind::Length, 1200.0f, 0));
  // The materials and the options come with the right ids.
  for (int id : {4, 10, 12, 18, 20, 25, 26, 29})
    EXPECT_GE(list.Find(id), 0) << id;
}

TEST_F(BuildingTest, ShapesFromOtherObjectsLoseTheirParameters) {
  Building* source = MakeHouse();
  for (CurvePoint& p : source->GetShape()->curves[0]->points) p.params[0] = 1.0f;
  for (int classId : {kClassBuilding, kClassWindow}) {
    auto* copy = static_cast<Building*>(table.CreateControl(kClassBuilding));
    copy->InitFromShape(*source->GetShape(), classId, nullptr);
    for (const CurvePoint& p : copy->GetShape()->curves[0]->points) {
      EXPECT_EQ(p.params[0], classId == kClassBuilding ? 1.0f : 0.0f) << classId;
      EXPECT_EQ(p.kind, kPointLine);
    }
    EXPECT_TRUE(copy->GetShape()->curves[0]->closed);
  }
}

TEST_F(BuildingTest, ListsItsFootprintWithTheWallTexture) {
  MakeHouse();
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, true);
  int lines = 0;
  for (const MaterialsCategory& category : list.Categories())
    for (const MaterialsItem& item : category.items) {
      ++lines;
      EXPECT_EQ(category.name, QStringLiteral("Building"));
      EXPECT_EQ(item.kindDescription, QStringLiteral("House"));
      EXPECT_TRUE(item.source.endsWith(QStringLiteral("wall1.jpg"))) << item.source.toStdString();
      EXPECT_FLOAT_EQ(item.quantity, 86400.0f);
    }
  EXPECT_EQ(lines, 1);
}

}  // namespace

// Over a photograph the plan view picks a house by its footprint on the
// ground, whatever its model covers; the other views, and the full edition,
// pick the model.
TEST_F(BuildingTest, ThePhotoPlanPicksTheFootprintOnTheGround) {
  CountingBodyMaker maker;
  struct Case {
    const char* name;
    bool photo;
    int viewKind;
    Point3 from;
    Point3 to;
    bool hit;
    bool model;
  };
  const std::vector<Case> cases = {
      {"photo plan, inside", true, kObjectViewPlan, Point3(120, 400, 180), Point3(120, -10, 180),
       true, false},
      {"photo plan, outside", true, kObjectViewPlan, Point3(300, 400, 180),
       Point3(300, -10, 180), false, false},
      {"photo plan, a segment that stops above the ground", true, kObjectViewPlan,
       Point3(120, 400, 180), Point3(120, 10, 180), false, false},
      {"photo plan, a segment parallel to the ground", true, kObjectViewPlan,
       Point3(-50, 10, 180), Point3(500, 10, 180), false, false},
      {"photo perspective", true, kObjectViewPerspective, Point3(120, 400, 180),
       Point3(120, -10, 180), false, true},
      {"full edition plan", false, kObjectViewPlan, Point3(120, 400, 180), Point3(120, -10, 180),
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEdition edition(c.photo ? Edition::Photo : Edition::Pro);
    Building* house = MakeHouse();
    scene->Flags().SetActiveViewKind(c.viewKind);
    maker.modelPicks = 0;
    PickContext context;
    context.Init(c.from, c.to, PickContext::kFiltered, nullptr, nullptr, nullptr,
                 c.viewKind == kObjectViewPlan ? 2 : 1);
    house->HitTest(context);
    EXPECT_EQ(context.hitObject == house, c.hit);
    if (c.hit) {
      EXPECT_NEAR(context.hitPoint.y, 0.0f, 0.001f);
      EXPECT_NEAR(context.hitPoint.x, c.from.x, 0.001f);
      EXPECT_NEAR(context.hitNormal.y, 1.0f, 0.001f);
      EXPECT_NEAR(context.bestDistance, 400.0f, 0.01f);
    }
    EXPECT_EQ(maker.modelPicks > 0, c.model);
  }
  scene->Flags().SetActiveViewKind(kObjectViewPlan);
}

// The custom-view switch of the roof's view material carries the plan
// texture in block 1 of its value: reading and writing the value back
// restores it; a switch turned on without blocks starts the plan in plain
// white, and an empty block leaves the plan texture alone.
TEST_F(BuildingTest, TheViewSwitchCarriesThePlanTexture) {
  ScopedEdition edition(Edition::Photo);
  Building* house = MakeHouse();
  const int id = Building::RoofViewSwitchId();
  ObjectMaterial& plan = house->GetRoofMaterial().GetPlanMaterial();

  house->SetProp(id, QStringLiteral("1"));
  EXPECT_TRUE(house->GetRoofMaterial().IsCustomView());
  EXPECT_EQ(plan.GetTextureName(), QString::fromLatin1(Building::kPlainWhiteTexture));

  plan.SetTextureByName(QStringLiteral("data\\roof\\slate.jpg"));
  QString value;
  BlobList blocks;
  house->GetProp(id, value, &blocks);
  EXPECT_EQ(value, QStringLiteral("1"));
  EXPECT_EQ(blocks.GetString(Building::kPlanTextureBlock), QStringLiteral("data\\roof\\slate.jpg"));

  // Off without blocks: nothing else changes.
  house->SetProp(id, QStringLiteral("0"));
  EXPECT_FALSE(house->GetRoofMaterial().IsCustomView());
  EXPECT_EQ(plan.GetTextureName(), QStringLiteral("data\\roof\\slate.jpg"));

  // An empty block 1 leaves the plan texture as it is.
  BlobList empty;
  empty.SetString(QString(), Building::kPlanTextureBlock);
  house->SetProp(id, QStringLiteral("1"), &empty);
  EXPECT_EQ(plan.GetTextureName(), QStringLiteral("data\\roof\\slate.jpg"));

  // A named texture is taken whatever the switch becomes (the undo value).
  plan.SetTextureByName(QStringLiteral("data\\roof\\tile.jpg"));
  house->SetProp(id, QStringLiteral("0"), &blocks);
  EXPECT_FALSE(house->GetRoofMaterial().IsCustomView());
  EXPECT_EQ(plan.GetTextureName(), QStringLiteral("data\\roof\\slate.jpg"));
}
