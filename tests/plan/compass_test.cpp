// The compass: its flags and model, the placement beside the drawing and on
// the ground, the size limits of the panel and the scale tool, turning,
// when it is not drawn, and its life in the scene (made by Init, never
// written with the scene objects, made anew from the settings on open).

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/angles.h"
#include "geometry/curve.h"
#include "objects/plan/compass.h"
#include "plan/fakeplanrenderer.h"
#include "plan/plansupport.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

namespace {

constexpr float kTolerance = 0.01f;


// The compass fields of a design's settings, with the drawing extent and
// the two render flags.
class FakeCompassSettings : public CompassSettings {
 public:
  FakeCompassSettings() { previous_ = SetCompassSettings(this); }
  ~FakeCompassSettings() override { SetCompassSettings(previous_); }
  Point3 GetPosition() const override { return position; }
  void SetPosition(const Point3& value) override { position = value; }
  float GetSize() const override { return size; }
  void SetSize(float value) override { size = value; }
  float GetAngle() const override { return angle; }
  void SetAngle(float degrees) override { angle = degrees; }
  Point2 GetDrawingExtent() const override { return extent; }
  bool IsRunFlagOn() const override { return runFlag; }
  bool IsRenderingHighRes() const override { return highRes; }

  Point3 position;
  float size = 1.0f;
  float angle = 0.0f;
  Point2 extent{1200.0f, 600.0f};
  bool runFlag = false;
  bool highRes = false;

 private:
  CompassSettings* previous_ = nullptr;
};

// The ground: a height by plan position; records the modes asked.
class FakeGround : public SurfaceHeightSource {
 public:
  FakeGround() { previous_ = GetSurfaceHeightSource(); SetSurfaceHeightSource(this); }
  ~FakeGround() override { SetSurfaceHeightSource(previous_); }
  float SurfaceHeight(const Point3& p, int mode) const override {
    modes.push_back(mode);
    return height ? height(p) : 0.0f;
  }
  std::function<float(const Point3&)> height;
  mutable std::vector<int> modes;

 private:
  const SurfaceHeightSource* previous_ = nullptr;
};

class CompassTest : public ::testing::Test {
 protected:
  CompassTest() {
    // A 64 x 32 picture: the compass is twice as wide as it is long.
    renderer_.pictureWidth = 64;
    renderer_.pictureHeight = 32;
  }

  FakeApp app_;
  FakePlanRenderer renderer_;
  FakeCompassSettings settings_;
};

TEST_F(CompassTest, IsASystemObjectOnNoLayerThatIsNeverWritten) {
  Compass compass(1, 1);
  EXPECT_EQ(compass.GetClassName(), QStringLiteral("Compass"));
  for (int classId : {kClassCompass, kClassObject, kClassControl}) {
    EXPECT_TRUE(compass.IsKindOf(classId)) << classId;
  }
  EXPECT_FALSE(compass.IsKindOf(kClassCadObject));
  for (uint32_t bit : {kObjectCanReceiveShadows, kObjectCanCastShadows, kObjectCanListMaterials,
                       kObjectTypeCapability, kObjectUser}) {
    EXPECT_FALSE(compass.HasFlags(bit)) << bit;
  }
  EXPECT_TRUE(compass.HasFlags(kObjectSystem));
  EXPECT_TRUE(compass.HasFlags(kObjectUnique));
  EXPECT_FALSE(compass.TakesPartInLayers());
  EXPECT_EQ(compass.GetRenderPriority(), 0x15000000u);
}

TEST_F(CompassTest, MakesItsOwnModelOfThePicture) {
  app_.runningNumber = 6;
  {
    Compass compass(1, 1);
    ASSERT_EQ(renderer_.createdModels.size(), 1u);
    const FakePlanRenderer::ModelCall& model = renderer_.createdModels[0];
    EXPECT_EQ(model.name, QStringLiteral("Compass7"));
    EXPECT_EQ(model.picturePath, QStringLiteral("data\\ui\\compass2.tga"));
    EXPECT_EQ(model.textureOptions, 10);
    EXPECT_EQ(model.shaderKind, 15);
    ExpectNear(model.quad.position[0], Point3(-0.5f, 0, -0.5f));
    ExpectNear(model.quad.position[2], Point3(0.5f, 0, 0.5f));
    // An unpadded picture uses the whole texture, north (v = 0) at +z.
    EXPECT_EQ(model.quad.uv[0], Point2(0, 1));
    EXPECT_EQ(model.quad.uv[2], Point2(1, 0));
    EXPECT_NE(compass.GetModel(), nullptr);
  }
  EXPECT_EQ(renderer_.releasedModels.size(), 1u);
}

TEST_F(CompassTest, AResetPutsItRightOfTheDrawingCentredInDepth) {
  settings_.angle = 33.0f;
  settings_.extent = Point2(1200.0f, 600.0f);
  ResetCompassPlacement();
  // 1/6 of the depth long; twice as wide (the picture's aspect), so its
  // centre lies half its width right of the drawing.
  EXPECT_NEAR(settings_.size, 100.0f, kTolerance);
  ExpectNear(settings_.position, Point3(1300.0f, 0.0f, 300.0f));
  EXPECT_EQ(settings_.angle, 33.0f);

  // Without settings nothing happens.
  SetCompassSettings(nullptr);
  settings_.size = 5.0f;
  ResetCompassPlacement();
  EXPECT_EQ(settings_.size, 5.0f);
  SetCompassSettings(&settings_);
}

TEST_F(CompassTest, StandsSixAboveTheHighestGroundUnderItsCorners) {
  FakeGround ground;
  // A slope rising to the east and a bump north-west.
  ground.height = [](const Point3& p) {
    return p.x * 0.1f + (p.x < 1000.0f && p.z > 300.0f ? 50.0f : 0.0f);
  };
  settings_.position = Point3(1000.0f, -40.0f, 300.0f);
  settings_.size = 100.0f;
  Compass compass(1, 1);
  compass.UpdatePlacement();
  // Corners x 900 and 1100, z 250 and 350: 900 * 0.1 + 50 = 140 beats
  // 1100 * 0.1 = 110.
  EXPECT_NEAR(settings_.position.y, 146.0f, kTolerance);
  EXPECT_EQ(ground.modes, std::vector<int>(4, 2));

  // The footprint is the picture's rectangle (200 wide, 100 long).
  const Polyline& footprint = compass.GetFootprint();
  ASSERT_EQ(footprint.Count(), 4);
  EXPECT_TRUE(footprint.closed);
  ExpectNear(footprint.points[0], Point3(1100, 146, 250));
  ExpectNear(footprint.points[2], Point3(900, 146, 350));
  ExpectNear(TransformCoord(Point3(0, 0, 0), renderer_.modelRootMatrix), Point3(1000, 146, 300));
  ExpectNear(TransformCoord(Point3(0, 0, 0), compass.GetMatrix()), Point3(1000, 146, 300));

  // The ground changes while the terrain is edited: the compass follows
  // on its update.
  ground.height = [](const Point3&) { return 10.0f; };
  compass.SetFlags(kObjectTerrainChanged, true);
  compass.Update();
  EXPECT_NEAR(settings_.position.y, 16.0f, kTolerance);
}

TEST_F(CompassTest, TurningSetsTheNorthAngleAndTurnsThePicture) {
  settings_.size = 100.0f;
  settings_.angle = 10.0f;
  Compass compass(1, 1);
  EXPECT_NEAR(compass.GetAngle(), 10.0f * 0.017453292f, 0.00001f);
  compass.Rotate(compass.GetMatrix(), Point3(0, 0, 0), Point3(100, 0, 0), compass.GetAngle(),
                 kHalfPi);
  EXPECT_NEAR(settings_.angle, 100.0f, 0.01f);
  ExpectNear(settings_.position, TransformCoord(Point3(100, 0, 0), Matrix4::RotationY(kHalfPi)) +
                                     Point3(0, 6, 0));
  // The picture's north axis (+z of the model) turned with it.
  const Point3 north = TransformNormal(Point3(0, 0, 1), compass.GetMatrix());
  ExpectNear(north, TransformNormal(Point3(0, 0, 100), Matrix4::RotationY(100.0f * 0.017453292f)));

  // Past half a turn the angle wraps round to the negative side.
  settings_.angle = 170.0f;
  compass.Rotate(compass.GetMatrix(), Point3(), Point3(), compass.GetAngle(),
                 20.0f * 0.017453292f);
  EXPECT_NEAR(settings_.angle, -170.0f, 0.01f);

  // The panel's angle goes straight into the setting.
  compass.SetProp(Compass::kPropAngle, QStringLiteral("-45"));
  EXPECT_EQ(settings_.angle, -45.0f);
  QString text;
  compass.GetProp(Compass::kPropAngle, text);
  EXPECT_EQ(text, QStringLiteral("-45.000000"));
}

TEST_F(CompassTest, ThePanelKeepsTheSizeWithinItsLimits) {
  Compass compass(1, 1);
  struct Case {
    const char* text;
    float size;
  };
  for (const Case& c : {Case{"300", 300.0f}, Case{"5", 24.0f}, Case{"5000", 1200.0f},
                        Case{"24", 24.0f}, Case{"1200", 1200.0f}}) {
    SCOPED_TRACE(c.text);
    compass.SetProp(Compass::kPropSize, QString::fromLatin1(c.text));
    EXPECT_EQ(settings_.size, c.size);
  }
  compass.SetProp(Compass::kPropSize, QStringLiteral("inf"));
  EXPECT_EQ(settings_.size, 1200.0f);

  PropRecordList list;
  compass.GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(list.Get(2)->value, QStringLiteral("Edit Compass"));
  const PropFloatOptions size = list.Get(4)->ParseFloatOptions();
  EXPECT_EQ(size.minimum, 24.0f);
  EXPECT_EQ(size.maximum, 1200.0f);
  const PropFloatOptions angle = list.Get(5)->ParseFloatOptions();
  EXPECT_EQ(angle.minimum, -360.0f);
  EXPECT_EQ(angle.maximum, 360.0f);

  const PropRecordList& defaults = Compass::ClassPropList();
  EXPECT_EQ(defaults.Get(2)->value, QStringLiteral("Add Compass"));
  EXPECT_EQ(defaults.GetFloat(4, 0.0f), 600.0f);
}

TEST_F(CompassTest, TheScaleToolKeepsTheProportionsAndTheSizeLimits) {
  struct Case {
    Point3 change;
    float size;
  };
  const Case cases[] = {
      {Point3(1.0f, 0.0f, 0.5f), 200.0f},     // the larger factor of x and z
      {Point3(-0.5f, 0.0f, 0.2f), 120.0f},
      {Point3(20.0f, 0.0f, 0.0f), 1200.0f},   // at most 1200
      {Point3(-0.9f, 0.0f, -0.95f), 24.0f},   // at least 24
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    settings_.size = 100.0f;
    Compass compass(1, 1);
    Point3 scale;
    compass.GetScale(scale);
    ExpectNear(scale, Point3(100, 1, 100));
    compass.Scale(compass.GetMatrix(), Point3(0, 0, 0), Point3(100, 0, 200), scale, c.change);
    EXPECT_NEAR(settings_.size, c.size, 0.001f);
    EXPECT_NEAR(settings_.position.x, 100.0f * (1.0f + c.change.x), 0.01f);
    EXPECT_NEAR(settings_.position.z, 200.0f * (1.0f + c.change.z), 0.01f);
    // One size: the picture keeps its aspect.
    const Point3 across = TransformNormal(Point3(1, 0, 0), compass.GetMatrix());
    const Point3 along = TransformNormal(Point3(0, 0, 1), compass.GetMatrix());
    EXPECT_NEAR(across.Length(), 2.0f * along.Length(), 0.01f);
  }
}

TEST_F(CompassTest, MovingMovesThePositionSetting) {
  Compass compass(1, 1);
  compass.Move(compass.GetMatrix(), Point3(10, 0, 20), Point3(5, 0, -5), false, false);
  EXPECT_NEAR(settings_.position.x, 15.0f, kTolerance);
  EXPECT_NEAR(settings_.position.z, 15.0f, kTolerance);
  Point3 centre;
  compass.GetCenter(centre);
  ExpectNear(centre, settings_.position);
}

TEST_F(CompassTest, TakingAMatrixKeepsTheSettingsItWasMadeFrom) {
  settings_.position = Point3(300, 0, 200);
  settings_.size = 150.0f;
  settings_.angle = 30.0f;
  Compass compass(1, 1);
  compass.UpdatePlacement();
  const Matrix4 own = compass.GetMatrix();

  // Its own matrix changes nothing.
  compass.SetMatrix(own);
  ExpectNear(settings_.position, Point3(300, 6, 200));
  EXPECT_NEAR(settings_.size, 150.0f, 0.01f);
  EXPECT_NEAR(settings_.angle, 30.0f, 0.01f);

  // Turned a quarter about the origin: the north angle turns a quarter
  // and the centre moves with it, as the rotate tool turns it.
  compass.SetMatrix(own * Matrix4::RotationY(kHalfPi));
  EXPECT_NEAR(settings_.angle, 120.0f, 0.01f);
  ExpectNear(settings_.position, TransformCoord(Point3(300, 6, 200), Matrix4::RotationY(kHalfPi)));
  EXPECT_NEAR(settings_.size, 150.0f, 0.01f);

  // A matrix that squashes the picture to nothing keeps the size.
  compass.SetMatrix(Matrix4::Scaling(0.0f, 1.0f, 0.0f));
  EXPECT_NEAR(settings_.size, 150.0f, 0.01f);
}

TEST_F(CompassTest, IsNotDrawnDuringWalkthroughsHighResOrOffscreenRendersOrTheRunFlag) {
  Compass compass(1, 1);
  struct Case {
    const char* name;
    std::function<void(bool)> set;
  };
  const Case cases[] = {
      {"walkthrough", [&](bool on) { app_.walkthrough = on; }},
      {"high resolution", [&](bool on) { settings_.highRes = on; }},
      {"off-screen", [&](bool on) { renderer_.offscreen = on; }},
      {"run flag", [&](bool on) { settings_.runFlag = on; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer_.queuedModels.clear();
    c.set(true);
    compass.Draw(&FakeRenderContext());
    EXPECT_TRUE(renderer_.queuedModels.empty());
    c.set(false);
    compass.Draw(&FakeRenderContext());
    ASSERT_EQ(renderer_.queuedModels.size(), 1u);
    EXPECT_EQ(renderer_.queuedModels[0].model, compass.GetModel());
    EXPECT_EQ(renderer_.queuedModels[0].depthKey, 0.1f);
  }
}

TEST_F(CompassTest, APickOfItsModelHitsTheCompassInEveryView) {
  Compass compass(1, 1);
  for (int viewKind : {1, 2, 7}) {
    SCOPED_TRACE(viewKind);
    PickContext context;
    context.Init(Point3(0, 100, 0), Point3(0, -100, 0), PickContext::kFiltered, nullptr, nullptr,
                 nullptr, viewKind);
    renderer_.modelPickDistance = 40.0f;
    compass.HitTest(context);
    EXPECT_EQ(context.hitObject, &compass);

    PickContext missed;
    missed.Init(Point3(0, 100, 0), Point3(0, -100, 0), PickContext::kFiltered, nullptr, nullptr,
                nullptr, viewKind);
    renderer_.modelPickDistance = kFarValue;
    compass.HitTest(missed);
    EXPECT_EQ(missed.hitObject, nullptr);
  }
}

TEST_F(CompassTest, TheProgramsRegistrationMakesTheCompassOfItsOwnClass) {
  CreatorRegistry registry;
  std::vector<ControlCreator*> creators = {GetCreatorCompass()};
  RegisterAllCreators(registry, creators);
  EXPECT_TRUE(app_.fatalErrors.isEmpty()) << app_.fatalErrors.join(u'\n').toStdString();
  EXPECT_EQ(registry.FindById(kClassCompass), GetCreatorCompass());
  std::unique_ptr<Control> made(registry.CreateById(kClassCompass, 3, 1));
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<Compass*>(made.get()), nullptr);
}

// ---- In the scene.

class CompassSceneTest : public CompassTest {
 protected:
  CompassSceneTest() : table_(registry_), moveTool_(kClassMoveTool) {
    registry_.Register(GetCreatorScene());
    // The compass's own class in place of its stand-in, as the program
    // registers it.
    for (ControlCreator* creator : SystemStandInCreators()) {
      if (creator->GetClassId() != kClassCompass) registry_.Register(creator);
    }
    registry_.Register(GetCreatorCompass());
    registry_.Register(&moveTool_);
    previousTable_ = ControlTable::SetCurrent(&table_);
    scene_ = static_cast<Scene*>(table_.CreateControl(kClassScene));
  }
  ~CompassSceneTest() override {
    table_.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  std::vector<Compass*> Compasses() const {
    std::vector<Compass*> found;
    for (Object* object : scene_->GetObjectList().UpdateOrder()) {
      if (object && object->IsKindOf(kClassCompass)) found.push_back(static_cast<Compass*>(object));
    }
    return found;
  }

  CreatorRegistry registry_;
  ControlTable table_;
  TestToolCreator moveTool_;
  ControlTable* previousTable_ = nullptr;
  Scene* scene_ = nullptr;
};

TEST_F(CompassSceneTest, InitMakesOneCompassAndAttachesIt) {
  settings_.position = Point3(1300, 0, 300);
  settings_.size = 100.0f;
  scene_->Init(false);
  std::vector<Compass*> compasses = Compasses();
  ASSERT_EQ(compasses.size(), 1u);
  Compass* compass = compasses[0];
  EXPECT_EQ(scene_->GetObjectList().FirstOfKind(kClassCompass), compass);
  EXPECT_TRUE(compass->IsAttachedToScene());
  EXPECT_TRUE(compass->HasFlags(kObjectIndexed));
  // Placed: on the (flat) ground and with its footprint.
  EXPECT_NEAR(settings_.position.y, 6.0f, kTolerance);
  EXPECT_EQ(compass->GetFootprint().Count(), 4);

  scene_->Init(true);
  EXPECT_EQ(Compasses().size(), 1u);
}

TEST_F(CompassSceneTest, TheDesignHoldsNoCompassAndOpeningMakesItFromTheSettings) {
  scene_->Init(false);
  ASSERT_EQ(Compasses().size(), 1u);

  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    scene_->GetObjectList().Save(writer);
  }
  QString text(reinterpret_cast<const QChar*>(memory.Data()),
               static_cast<qsizetype>(memory.Content().size() / 2));
  EXPECT_FALSE(text.contains(QStringLiteral("Compass"), Qt::CaseInsensitive));

  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("yard.qsc"));
  ASSERT_TRUE(scene_->Document().Save(path, false, false, false, false, false));
  // A mark that only the compass of the old design carries.
  Compasses()[0]->SetFlags(kObjectHighlighted, true);

  // What the design's "[Settings]" hold when it is read back.
  settings_.position = Point3(2000, 0, 500);
  settings_.size = 240.0f;
  settings_.angle = 90.0f;
  ASSERT_TRUE(scene_->Document().Open(path));
  std::vector<Compass*> compasses = Compasses();
  ASSERT_EQ(compasses.size(), 1u);
  EXPECT_FALSE(compasses[0]->HasFlags(kObjectHighlighted)) << "made anew";
  ExpectNear(TransformCoord(Point3(0, 0, 0), compasses[0]->GetMatrix()), Point3(2000, 6, 500));
  const Point3 north = TransformNormal(Point3(0, 0, 1), compasses[0]->GetMatrix());
  ExpectNear(north, Point3(240, 0, 0), 0.05f);
}

}  // namespace
