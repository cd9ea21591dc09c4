#include "objects/general/wallobject.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/objectiterator.h"
#include "core/proprecord.h"
#include "geometry/pickcontext.h"
#include "objects/general/accessory.h"
#include "objects/general/walltrim.h"
#include "objects/general/window.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/stubaccessorymodels.h"
#include "support/stubobjectscene.h"
#include "support/wallhostfakes.h"

namespace {

// A wall object of the base's limits (Door's class id stands in for it).
class PlainWallObject : public WallObject {
 public:
  static constexpr int kClassId = kClassDoor;
  PlainWallObject(int id, uint32_t serial) : WallObject(id, serial) {}
  int GetClassId() const override { return kClassId; }
};

const QString kWindowPath = QStringLiteral("data\\building\\window\\window11.qvm");
const QString kThinPath = QStringLiteral("data\\building\\window\\thin.qvm");
const QString kOffCentrePath = QStringLiteral("data\\building\\window\\offcentre.qvm");

// A scene with a control table, the fake models and buildings in the scene's
// object array.
class WallObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.Register(GetCreatorWindow());
    registry_.Register(&buildingCreator_);
    registry_.Register(&plainCreator_);
    table_ = std::make_unique<ControlTable>(registry_);
    previousTable_ = ControlTable::SetCurrent(table_.get());
    previousArray_ = SetSceneObjectArray(&sceneObjects_);
    // A 36 x 48 window, 4 deep, standing on y = 0 and centred on x.
    models_.boxes[kWindowPath.toLower()] = BoundingBox(Point3(-18, 0, -2), Point3(18, 48, 2));
    models_.boxes[kThinPath.toLower()] = BoundingBox(Point3(-18, 0, -0.1f), Point3(18, 48, 0.1f));
    models_.boxes[kOffCentrePath.toLower()] = BoundingBox(Point3(0, 0, -2), Point3(36, 48, 2));
  }
  void TearDown() override {
    table_->DestroyAll();
    SetSceneObjectArray(previousArray_);
    ControlTable::SetCurrent(previousTable_);
  }

  // A building whose wall runs along x from 0 to 240 at z, points 1 and 2.
  TestBuilding* Building(float z = 0.0f) {
    auto* building = static_cast<TestBuilding*>(table_->CreateControl(kClassBuilding));
    building->outline = {{1, Point3(0, 0, z)}, {2, Point3(240, 0, z)}};
    sceneObjects_.push_back(building);
    return building;
  }
  template <class T = Window>
  T* Make() {
    return static_cast<T*>(table_->CreateControl(T::kClassId));
  }
  // A wall object of the model attached at plan point (x, z) of the wall.
  template <class T = Window>
  T* Attached(const QString& path, float x, float elevation = 36.0f, float z = 0.0f) {
    T* object = Make<T>();
    object->Setup(path, Point3(x, 0, z), elevation);
    object->AttachTo(Point3(x, 0, z), 0, WallHost::kNoWallPoint, nullptr);
    return object;
  }

  FakeApp app_;
  StubObjectScene scene_;
  FakeModels models_;
  CreatorRegistry registry_;
  ClassCreator<TestBuilding> buildingCreator_;
  ClassCreator<PlainWallObject> plainCreator_;
  std::unique_ptr<ControlTable> table_;
  ControlTable* previousTable_ = nullptr;
  std::vector<Object*> sceneObjects_;
  const std::vector<Object*>* previousArray_ = nullptr;
};

void ExpectNear(const Point3& actual, const Point3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 0.001f);
  EXPECT_NEAR(actual.y, expected.y, 0.001f);
  EXPECT_NEAR(actual.z, expected.z, 0.001f);
}

// ---- Placement in the wall.

TEST_F(WallObjectTest, AttachingSetsTheModelIntoTheWallBehindItsFace) {
  TestBuilding* building = Building();
  building->footHeight = 6.0f;
  building->drapeOffset = 10.0f;
  struct Case {
    const QString* path;
    float depth;  // the z of the model's origin
  } cases[] = {
      {&kWindowPath, -2.0f},
      // A model thinner than 0.25 goes 1.5 further back.
      {&kThinPath, -0.1f - 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path->toStdString());
    Window* window = Attached(*c.path, 60.0f);
    ASSERT_EQ(window->GetHost(), building);
    EXPECT_EQ(window->GetAttachment().pointId, 1);
    EXPECT_NEAR(window->GetAttachment().position, 0.25f, 0.0001f);
    ExpectNear(window->GetMatrix().GetTranslation(), Point3(60, 6 + 36, c.depth));
    EXPECT_FLOAT_EQ(window->GetDrapeOffset(), 11.0f);
    EXPECT_TRUE(window->IsValid());
    ASSERT_EQ(building->wallObjects.size(), 1u);
    EXPECT_EQ(building->wallObjects[0].Get(), window);
    // A destroyed object leaves its building's list.
    table_->DestroyControl(window);
    EXPECT_TRUE(building->wallObjects.empty());
  }
}

TEST_F(WallObjectTest, ObjectsWithoutABuildingStayDetachedAndInvalid) {
  Window* window = Make();
  window->Setup(kWindowPath, Point3(60, 0, 0), 36.0f);
  window->AttachTo(Point3(60, 0, 0), 0, WallHost::kNoWallPoint, nullptr);
  EXPECT_EQ(window->GetHost(), nullptr);
  EXPECT_FALSE(window->IsValid());

  // A building farther away than the maximum distance does not take it.
  Building(500.0f);
  window->AttachTo(Point3(60, 0, 0), 0, 100.0f, nullptr);
  EXPECT_FALSE(window->IsValid());
}

TEST_F(WallObjectTest, ElevationIsKeptWithinReachOfTheWall) {
  // The window is 48 high at its natural size; the wall 96.
  struct Case {
    float elevation;
    bool tallPoint;
    float expected;
  } cases[] = {
      {36.0f, false, 36.0f},
      {200.0f, false, 96.0f - 48.0f + 120.0f},
      {-200.0f, false, -120.0f},
      // At a tall outline point the wall counts as 1800 high.
      {200.0f, true, 200.0f},
      {2000.0f, true, 1800.0f - 48.0f + 120.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elevation);
    TestBuilding* building = Building(static_cast<float>(sceneObjects_.size()) * 1000.0f);
    if (c.tallPoint) building->tallPoints = {1};
    Window* window = Make();
    window->Setup(kWindowPath, Point3(60, 0, building->outline[0].second.z), 0.0f);
    ASSERT_TRUE(window->AttachToWall({ControlRef(building), 1, 0.25f}));
    window->SetElevation(c.elevation);
    EXPECT_FLOAT_EQ(window->ClampElevationToWall(), c.expected);
    // The stored elevation itself is left alone.
    EXPECT_FLOAT_EQ(window->GetElevation(), c.elevation);
  }
  Window* loose = Make();
  loose->SetElevation(5000.0f);
  EXPECT_FLOAT_EQ(loose->ClampElevationToWall(), 5000.0f);
}

TEST_F(WallObjectTest, AnAttachmentToAPointTheOutlineLacksKeepsThePlacement) {
  TestBuilding* building = Building();
  Window* window = Attached(kWindowPath, 60.0f);
  const Matrix4 before = window->GetMatrix();
  Matrix4 matrix;
  EXPECT_FALSE(window->ComputeWallMatrix({ControlRef(building), 7, 0.5f}, matrix));
  EXPECT_FALSE(window->AttachToWall({ControlRef(building), 7, 0.5f}));
  EXPECT_EQ(window->GetAttachment().pointId, 1);
  EXPECT_EQ(window->GetMatrix(), before);
}

// ---- Moves, resizes and flips.

TEST_F(WallObjectTest, MovesFollowTheWallAndSnapTheElevationOntoZero) {
  Building();
  Window* window = Attached(kWindowPath, 60.0f, 0.0f);
  const Matrix4 start = window->GetMatrix();
  Point3 anchor;
  window->GetAnchor(anchor);

  // Along the wall: the object goes to the nearest wall point.
  window->Move(start, anchor, Point3(60, 0, 30), false, true);
  EXPECT_NEAR(window->GetAttachment().position, 0.5f, 0.0001f);
  EXPECT_NEAR(window->GetMatrix().GetTranslation().z, -2.0f, 0.001f);

  struct Case {
    float rise;
    bool snap;
    float expected;
  } cases[] = {{5.0f, true, 0.0f}, {5.0f, false, 5.0f}, {-5.0f, true, 0.0f}, {40.0f, true, 40.0f}};
  for (const Case& c : cases) {
    window->Move(start, anchor, Point3(0, c.rise, 0), true, c.snap);
    EXPECT_FLOAT_EQ(window->GetElevation(), c.expected) << c.rise << " " << c.snap;
    EXPECT_NEAR(window->GetMatrix().GetTranslation().y, c.expected, 0.001f);
  }
}

TEST_F(WallObjectTest, ObjectsStayPutWhileTheirBuildingIsEditedOrMovedWithIt) {
  TestBuilding* building = Building();
  Window* window = Attached(kWindowPath, 60.0f);
  const Matrix4 start = window->GetMatrix();
  Point3 anchor;
  window->GetAnchor(anchor);

  building->BeginUpdate(0);
  Matrix4 moved = start;
  moved.AddTranslationXYZ(100, 0, 0);
  window->SetMatrix(moved);
  EXPECT_EQ(window->GetMatrix(), start);
  building->EndUpdate();

  building->SetFlags(kObjectIndexed, true);
  building->Select(true);
  window->Move(start, anchor, Point3(100, 0, 0), false, false);
  EXPECT_EQ(window->GetMatrix(), start);
  building->SetFlags(kObjectIndexed, false);
}

TEST_F(WallObjectTest, ResizingKeepsWidthAndHeightWithinTheTypesLimits) {
  Building();
  struct Case {
    float factor;
    float window;  // width of a window
    float other;   // width of any other wall object
  } cases[] = {
      {1.0f, 72.0f, 72.0f},
      {3.0f, 144.0f, 120.0f},
      {10.0f, 240.0f, 120.0f},
      {-0.9f, 12.0f, 12.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    WallObject* objects[] = {Attached<Window>(kWindowPath, 60.0f),
                             Attached<PlainWallObject>(kWindowPath, 60.0f)};
    const float expected[] = {c.window, c.other};
    for (int i = 0; i < 2; ++i) {
      WallObject* object = objects[i];
      Point3 centre;
      object->GetCenter(centre);
      object->Scale(object->GetMatrix(), centre, centre, Point3(1, 1, 1),
                    Point3(c.factor, 0.0f, 0.0f));
      EXPECT_FLOAT_EQ(object->GetSize().x, expected[i]);
      EXPECT_FLOAT_EQ(object->GetSize().y, 48.0f);
      EXPECT_FLOAT_EQ(object->GetSize().z, 4.0f);
    }
  }
  // The panel's width is taken as it is.
  Window* window = Attached(kWindowPath, 60.0f);
  window->SetProp(WallObject::kPropWidth, QStringLiteral("5"));
  EXPECT_FLOAT_EQ(window->GetSize().x, 5.0f);
  QString text;
  window->GetProp(WallObject::kPropWidth, text);
  EXPECT_FLOAT_EQ(ParsePropFloat(text), 5.0f);
}

TEST_F(WallObjectTest, FlippingTurnsThePositionRoundAndTogglesTheFlags) {
  Building();
  Window* window = Attached(kWindowPath, 60.0f);
  window->Flip();
  EXPECT_NEAR(window->GetAttachment().position, 0.75f, 0.0001f);
  EXPECT_TRUE(window->IsFlippedHorizontally());
  EXPECT_TRUE(window->IsMirrored());
  EXPECT_FALSE(window->IsFlippedVertically());
  window->Flip();
  EXPECT_NEAR(window->GetAttachment().position, 0.25f, 0.0001f);
  EXPECT_FALSE(window->IsFlippedHorizontally());
  EXPECT_FALSE(window->IsMirrored());
}

TEST_F(WallObjectTest, FlipModelHorizontalMirrorsInPlace) {
  Building();
  // A model whose origin is at its left edge: mirroring about the origin
  // would move it 36 along the wall.
  Window* window = Attached(kOffCentrePath, 60.0f);
  const BoundingBox before = window->GetBounds();
  const float position = window->GetAttachment().position;
  // On, off again (as an undo sets it) and on (a redo): the window stays
  // where it was each time.
  for (const char* value : {"1", "0", "1"}) {
    SCOPED_TRACE(value);
    const bool on = value[0] == '1';
    window->SetProp(Window::kPropFlipModel, QString::fromLatin1(value));
    EXPECT_EQ(window->IsMirrored(), on);
    EXPECT_EQ(window->GetMatrix().IsMirrored(), on);
    EXPECT_NEAR(window->GetAttachment().position, position, 0.0001f);
    ExpectNear(window->GetBounds().min, before.min);
    ExpectNear(window->GetBounds().max, before.max);
    QString text;
    window->GetProp(Window::kPropFlipModel, text);
    EXPECT_EQ(text, QString::fromLatin1(value));
  }
  // A mirrored window's other edits leave it in place too.
  window->SetProp(WallObject::kPropElevation, QStringLiteral("30"));
  EXPECT_NEAR(window->GetAttachment().position, position, 0.0001f);
  EXPECT_NEAR(window->GetBounds().min.x, before.min.x, 0.001f);
  EXPECT_NEAR(window->GetBounds().max.x, before.max.x, 0.001f);

  // Read back: still mirrored, in the same place.
  const QStringList lines = SavedLines(*window);
  Window* copy = Make();
  LoadLines(*copy, lines);
  ASSERT_NE(copy->GetHost(), nullptr);
  EXPECT_TRUE(copy->IsMirrored());
  EXPECT_TRUE(copy->GetMatrix().IsMirrored());
  EXPECT_NEAR(copy->GetAttachment().position, position, 0.0001f);
  EXPECT_NEAR(copy->GetBounds().min.x, before.min.x, 0.001f);
  EXPECT_NEAR(copy->GetBounds().max.x, before.max.x, 0.001f);
}

TEST_F(WallObjectTest, MirroringAcrossTheWallTakesTheWindowToItsMirrorImage) {
  Building();
  // The off-centre window spans 60 to 96; mirrored across x = 120 it spans
  // 144 to 180, and mirrored back it is where it was.
  Window* window = Attached(kOffCentrePath, 60.0f);
  const Matrix4 mirror = Matrix4::Translation(-120.0f, 0.0f, 0.0f) *
                         Matrix4::Scaling(-1.0f, 1.0f, 1.0f) *
                         Matrix4::Translation(120.0f, 0.0f, 0.0f);
  const struct {
    bool mirrored;
    float left;
  } steps[] = {{true, 144.0f}, {false, 60.0f}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.left);
    window->BakeTransform(mirror);
    EXPECT_EQ(window->IsMirrored(), step.mirrored);
    EXPECT_NEAR(window->GetBounds().min.x, step.left, 0.001f);
    EXPECT_NEAR(window->GetBounds().max.x, step.left + 36.0f, 0.001f);
  }
}

TEST_F(WallObjectTest, PicksFindTheModelInTheTopDownAndPerspectivePicksOnly) {
  Building();
  Window* window = Attached(kWindowPath, 60.0f);
  models_.pickDistance = 50.0f;
  struct Case {
    int viewKind;
    bool hit;
  } cases[] = {{1, true}, {5, true}, {0, false}, {2, false}, {3, false}};
  for (const Case& c : cases) {
    PickContext context;
    context.Init(Point3(60, 40, -100), Point3(60, 40, 100), PickContext::kEverything, nullptr,
                 nullptr, nullptr, c.viewKind);
    window->HitTest(context);
    EXPECT_EQ(context.hitObject == window, c.hit) << c.viewKind;
  }
  // No hit on the model reports nothing.
  models_.pickDistance = -1.0f;
  PickContext context;
  context.Init(Point3(60, 40, -100), Point3(60, 40, 100), PickContext::kEverything, nullptr,
               nullptr, nullptr, 1);
  window->HitTest(context);
  EXPECT_EQ(context.hitObject, nullptr);
}

// ---- The building's changes and the object's life.

TEST_F(WallObjectTest, ObjectsFollowTheirBuildingAndItsTrimColour) {
  TestBuilding* building = Building();
  building->trimColour = 0xFF102030;
  Window* window = Attached(kWindowPath, 60.0f);
  FakeModel* model = FakeModels::Of(*window->GetModel());
  EXPECT_EQ(model->trim, 0xFF102030u);
  EXPECT_EQ(model->tint, 0xFF102030u);

  // The wall moves 30 back and the trim turns red.
  building->outline = {{1, Point3(0, 0, 30)}, {2, Point3(240, 0, 30)}};
  building->trimColour = 0xFFFF0000;
  window->FollowHost();
  EXPECT_EQ(window->GetTrimColour(), 0xFFFF0000u);
  model = FakeModels::Of(*window->GetModel());
  EXPECT_EQ(model->trim, 0xFFFF0000u);
  EXPECT_EQ(model->tint, 0xFFFF0000u);
  ExpectNear(window->GetMatrix().GetTranslation(), Point3(60, 36, 28));
  EXPECT_NEAR(window->GetBounds().min.z, 26.0f, 0.001f);
}

TEST_F(WallObjectTest, TheBuildingsListFollowsTheObjectInAndOutOfTheScene) {
  TestBuilding* building = Building();
  Window* window = Attached(kWindowPath, 60.0f);
  ASSERT_EQ(building->wallObjects.size(), 1u);

  window->RemoveFromIndex();
  EXPECT_TRUE(building->wallObjects.empty());
  // An undone delete brings it back to its building, placed again.
  window->AddToIndex();
  ASSERT_EQ(building->wallObjects.size(), 1u);
  EXPECT_EQ(building->wallObjects[0].Get(), window);
  EXPECT_EQ(window->GetHost(), building);

  window->Detach();
  EXPECT_TRUE(building->wallObjects.empty());
  EXPECT_EQ(window->GetAttachment().pointId, 0);

  Window* other = Attached(kWindowPath, 120.0f);
  ASSERT_EQ(building->wallObjects.size(), 1u);
  table_->DestroyControl(other);
  EXPECT_TRUE(building->wallObjects.empty());
}

// ---- Keys.

QStringList KeysOf(const QStringList& lines) {
  QStringList keys;
  for (const QString& line : lines) keys.append(line.section(QLatin1Char('='), 0, 0));
  return keys;
}

QString ValueOf(const QStringList& lines, const QString& key) {
  for (const QString& line : lines)
    if (line.section(QLatin1Char('='), 0, 0) == key) return line.section(QLatin1Char('='), 1);
  return QString();
}

TEST_F(WallObjectTest, SavedKeysReadBackToTheSameObject) {
  TestBuilding* building = Building();
  building->footHeight = 4.0f;
  Window* window = Attached(kWindowPath, 60.0f, 30.0f);
  window->SetProp(WallObject::kPropWidth, QStringLiteral("40"));
  window->SetProp(WallObject::kPropEnableBump, QStringLiteral("0"));
  window->Flip();
  window->SetMatrix(window->GetMatrix());
  const QStringList lines = SavedLines(*window);
  const QStringList keys = KeysOf(lines);
  const int first = static_cast<int>(keys.indexOf(QStringLiteral("Version")));
  ASSERT_GE(first, 0);
  EXPECT_EQ(keys.mid(first),
            QStringList({"Version", "Path", "Xform", "Elevation", "Width", "Height", "FlipHoriz",
                         "FlipVert", "Mirrored", "Index", "Magic", "ID", "Dist", "EnableBump"}));
  EXPECT_EQ(ValueOf(lines, "Version"), QStringLiteral("101"));

  // The copy finds its building by the nearest wall (the stream maps no
  // building) and stands exactly where the original stood.
  Window* copy = Make();
  LoadLines(*copy, lines);
  EXPECT_EQ(copy->GetHost(), building);
  EXPECT_EQ(SavedLines(*copy), lines);
  EXPECT_EQ(building->wallObjects.size(), 2u);
}

// The saved lines without the keys given.
QStringList WithoutKeys(QStringList lines, const QStringList& keys) {
  lines.removeIf([&](const QString& line) { return keys.contains(line.section(u'=', 0, 0)); });
  return lines;
}

// The first line of the key gets the value.
QStringList WithValue(QStringList lines, const QString& key, const QString& value) {
  for (QString& line : lines) {
    if (line.section(u'=', 0, 0) == key) {
      line = key + u'=' + value;
      break;
    }
  }
  return lines;
}

TEST_F(WallObjectTest, OlderBlocksAndMissingKeysReadAsBefore) {
  Building();
  Window* window = Attached(kWindowPath, 60.0f, 30.0f);
  window->SetProp(WallObject::kPropEnableBump, QStringLiteral("0"));
  window->SetProp(Window::kPropFlipModel, QStringLiteral("1"));
  window->Flip();
  const QStringList saved = SavedLines(*window);
  // Without a building the copies keep the elevation they read.
  sceneObjects_.clear();

  struct Case {
    const char* name;
    QStringList lines;
    bool bump;
    float elevation;
    bool flipped;  // FlipHoriz
    bool mirrored;
  };
  const Case cases[] = {
      {"as saved", saved, false, 30.0f, true, false},
      // Blocks before version 101 carry no surface detail switch: a key
      // there is not read, and the switch stays on.
      {"version 100", WithValue(saved, "Version", "100"), true, 30.0f, true, false},
      {"no version", WithoutKeys(saved, {"Version"}), true, 30.0f, true, false},
      {"no switch", WithoutKeys(saved, {"EnableBump"}), true, 30.0f, true, false},
      // Missing placement keys give 0 and off.
      {"no elevation", WithoutKeys(saved, {"Elevation"}), false, 0.0f, true, false},
      {"no flips", WithoutKeys(saved, {"FlipHoriz", "FlipVert", "Mirrored"}), false, 30.0f, false,
       false},
      {"mirrored", WithValue(saved, "Mirrored", "1"), false, 30.0f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window* copy = Make();
    LoadLines(*copy, c.lines);
    EXPECT_EQ(copy->IsBumpEnabled(), c.bump);
    EXPECT_FLOAT_EQ(copy->GetElevation(), c.elevation);
    EXPECT_EQ(copy->IsFlippedHorizontally(), c.flipped);
    EXPECT_FALSE(copy->IsFlippedVertically());
    EXPECT_EQ(copy->IsMirrored(), c.mirrored);
  }
}

TEST_F(WallObjectTest, LoadingWithoutItsBuildingTakesTheNearestWall) {
  // Two walls 10 from the object: the lower building wins.
  TestBuilding* high = Building(0.0f);
  high->elevation = 10.0f;
  TestBuilding* low = Building(20.0f);
  Window* window = Attached(kWindowPath, 60.0f, 36.0f, 0.0f);
  QStringList lines = SavedLines(*window);
  // The object stood 10 in front of both walls (z = 10), 40 above ground.
  for (QString& line : lines) {
    if (line.startsWith(QStringLiteral("Xform=")))
      line = QStringLiteral("Xform=1,0,0,0,0,1,0,0,0,0,1,0,60,40,10,1");
  }
  Window* copy = Make();
  LoadLines(*copy, lines);
  EXPECT_EQ(copy->GetHost(), low);
  EXPECT_FLOAT_EQ(copy->GetElevation(), 40.0f);

  // With no building at all it stays detached and is dropped as invalid.
  sceneObjects_.clear();
  Window* lost = Make();
  LoadLines(*lost, lines);
  EXPECT_FALSE(lost->IsValid());
}

TEST_F(WallObjectTest, ABuildingReadAfterItsWallObjectsStillHoldsThem) {
  // The design names the building by its stored reference; the building's
  // block comes later in the file than the window's.
  TestBuilding* building = Building();
  Window* window = Attached(kWindowPath, 60.0f);
  const QStringList lines = SavedLines(*window);
  sceneObjects_.clear();

  DynMemStream memory;
  for (const QString& line : lines) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  Window* copy = Make();
  copy->Load(reader);
  EXPECT_FALSE(copy->IsValid());
  // The building is read now, under a reference of its own.
  const ControlRef stored(building->GetId(), building->GetSerial());
  reader.RegisterLoadedControl(stored, building);
  sceneObjects_.push_back(building);
  copy->RemapRefs(reader);
  ASSERT_TRUE(copy->IsValid());
  EXPECT_EQ(copy->GetHost(), building);
  EXPECT_EQ(std::count(building->wallObjects.begin(), building->wallObjects.end(), copy->GetRef()),
            1);
  EXPECT_EQ(SavedLines(*copy), lines);
}

TEST_F(WallObjectTest, AMissingModelFileKeepsItsNameInTheDesign) {
  Building();
  const QString missing = QStringLiteral("data\\building\\window\\gone.qvm");
  Window* window = Attached(missing, 60.0f);
  ASSERT_NE(window->GetModel(), nullptr);
  EXPECT_EQ(FakeModels::Of(*window->GetModel())->file, QString::fromLatin1(FakeModels::kFallback));
  const QStringList lines = SavedLines(*window);
  EXPECT_EQ(ValueOf(lines, "Path"), missing);
  QString asset;
  window->GetAssetName(asset);
  EXPECT_EQ(asset, missing);
}

TEST_F(WallObjectTest, PartMaterialsAreSavedAndDroppedWithAnotherModel) {
  Building();
  Window* window = Attached(kWindowPath, 60.0f);
  // Overrides made for this model.
  FakeMaterials edited;
  edited.label = kWindowPath;
  edited.entries = 2;
  window->SetPartMaterials(*reinterpret_cast<MaterialOverrides*>(&edited));
  QStringList lines = SavedLines(*window);
  EXPECT_EQ(ValueOf(lines, "CustMats"), QStringLiteral("1"));
  Window* copy = Make();
  LoadLines(*copy, lines);
  EXPECT_EQ(ValueOf(SavedLines(*copy), "CustMats"), QStringLiteral("1"));

  // Overrides that do not match the model are dropped on loading.
  const int at = static_cast<int>(lines.indexOf(QStringLiteral("CustMats=1")));
  ASSERT_GE(at, 0);
  lines[at + 1] = QStringLiteral("Path=data\\building\\window\\other.qvm");
  Window* mismatched = Make();
  LoadLines(*mismatched, lines);
  EXPECT_FALSE(KeysOf(SavedLines(*mismatched)).contains(QStringLiteral("CustMats")));

  // A new model through the panel drops them too.
  window->SetProp(WallObject::kPropModel, kThinPath);
  EXPECT_FALSE(KeysOf(SavedLines(*window)).contains(QStringLiteral("CustMats")));
}

// ---- The window's defaults.

TEST_F(WallObjectTest, ANewWindowTakesTheAddToolsDefaults) {
  Building();
  const PropRecordList& defaults = Window::ClassPropList();
  Window* window = Make();
  window->InitAt(Point3(60, 0, 0), defaults);
  EXPECT_EQ(window->GetPath(), kWindowPath);
  EXPECT_FLOAT_EQ(window->GetElevation(), 36.0f);
  EXPECT_FALSE(window->IsMirrored());
  ExpectNear(window->GetSize(), Point3(36, 48, 4));

  PropRecordList flipped = defaults;
  flipped.SetValue(Window::kPropFlipModel, QStringLiteral("1"));
  Window* mirrored = Make();
  mirrored->InitAt(Point3(60, 0, 0), flipped);
  EXPECT_TRUE(mirrored->IsMirrored());

  // The panel's records: the window library's picker replaces the model
  // record in its place.
  PropRecordList list;
  window->GetProps(list);
  ASSERT_NE(list.Get(Window::kPropWindowTitle), nullptr);
  EXPECT_EQ(list.Get(WallObject::kPropTitle), nullptr);
  const PropRecord* model = list.Get(WallObject::kPropModel);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->value, kWindowPath);
  EXPECT_EQ(model->context, kClassWindow);
  EXPECT_LT(list.Find(WallObject::kPropModel), list.Find(WallObject::kPropWidth));
  ASSERT_NE(list.Get(Window::kPropFlipModel), nullptr);
  ASSERT_NE(list.Get(WallObject::kPropEnableBump), nullptr);
}

// ---- The trim tint.

TEST(WallTextureTint, PixelsAreRecolouredByTheirAlphaCode) {
  const uint32_t colour = 0xFF8040C0;
  // Grey 0x646464: brightness 100 x 254.
  const uint32_t l = 100 * 254;
  const uint32_t shaded =
      0xFF000000u | (((l * 0x80) >> 16) << 16) | (((l * 0x40) >> 16) << 8) | ((l * 0xC0) >> 16);
  struct Case {
    uint32_t pixel;
    bool lowEnd;
    uint32_t expected;
  } cases[] = {
      {0x90646464, false, shaded},     {0xC0646464, false, shaded},
      {0x70123456, false, 0xB4123456}, {0x70123456, true, 0xFF123456},
      {0x66123456, false, 0xB4123456}, {0x80123456, false, 0xB4123456},
      {0x50123456, false, 0x00123456}, {0x65123456, true, 0x00123456},
      {0xD0123456, false, 0xFF123456},
  };
  for (const Case& c : cases) {
    uint32_t pixel = c.pixel;
    TintWallTexturePixels(&pixel, 1, colour, c.lowEnd);
    EXPECT_EQ(pixel, c.expected) << std::hex << c.pixel << " " << c.lowEnd;
  }
}

}  // namespace
