// The photo object base: identity and flags, the photo group of render
// priorities (new objects on top, loading pulls keys into the group), the
// light of the photo lighting preset and the drawing of a model with its
// cast shadow.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "objects/photo/photoobject.h"
#include "objects/photo/photoshape.h"
#include "objects/photo/photopicture.h"
#include "photo/photofakes.h"
#include "support/fakeapp.h"
#include "support/stubobjectscene.h"

namespace {

// A photo object with a box of its own, whose extras are counted.
class ProbePhotoObject : public PhotoObject {
 public:
  using PhotoObject::PhotoObject;
  BoundingBox GetBounds() const override { return BoundingBox(); }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
  // Leaves no trace in the renderer's list of draws, hence the separate counter.
  void DrawExtras(RenderContext&) override { ++extras; }
  int extras = 0;
};

// Like AnyRenderContext, an address without an object behind it. It works because the recording
// renderer never looks into the model it is given.
Model& AnyModel() {
  static char storage[8];
  return *reinterpret_cast<Model*>(storage);
}

// A scene made through a control table whose registry knows the scene and
// the photo classes.
class PhotoScene {
 public:
  // The order matters: the creators must be registered before the table is asked for a scene, and
  // the table is made current before the first control is created.
  PhotoScene() : table(registry) {
    registry.Register(GetCreatorScene());
    for (ControlCreator* creator : PhotoObjectCreators()) registry.Register(creator);
    previous_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  }
  ~PhotoScene() {
    // The controls, the scene among them, are destroyed while their table is still the current
    // one. The scene pointer is not deleted separately.
    table.DestroyAll();
    ControlTable::SetCurrent(previous_);
  }
  PhotoScene(const PhotoScene&) = delete;
  PhotoScene& operator=(const PhotoScene&) = delete;

  // Must stay declared before table, which is constructed with a reference to it; members are
  // destroyed in reverse, so the registry also outlives the table.
  CreatorRegistry registry;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previous_ = nullptr;
};

TEST(PhotoObjectTest, StartsInTheMiddleOfThePhotoGroupWithoutShadowCapabilities) {
  FakeApp app;
  ProbePhotoObject object(1, 1);
  // The photo group spans 0x13000000 to 0x13FFFFFF: the top byte names the group and the lower 24
  // bits give the place within it. 0x7FFFFF is the middle of those 24 bits.
  EXPECT_EQ(object.GetRenderPriority(), 0x137FFFFFu);
  EXPECT_FALSE(object.HasFlags(kObjectCanReceiveShadows | kObjectCanCastShadows |
                               kObjectTypeCapability));
  EXPECT_TRUE(object.HasFlags(kObjectUser));
  for (int id : {kClassPhotoObject, kClassObject, kClassControl}) EXPECT_TRUE(object.IsKindOf(id));
  EXPECT_EQ(object.GetClassName(), QStringLiteral("PhotoObject"));
  // The two base classes have creators, but these return null instead of an object.
  EXPECT_EQ(GetCreatorPhotoObject()->Create(2, 1), nullptr);
  EXPECT_EQ(GetCreatorPhotoShape()->Create(2, 1), nullptr);
}

TEST(PhotoObjectTest, TheKindsAnswerTheirBasesClassTests) {
  FakeApp app;
  struct Case {
    int classId;
    std::vector<int> kinds;
  };
  // Mask, picture and region are expected to be photo shapes, whereas the photo text is expected
  // to answer as a CAD text and CAD object.
  const std::vector<Case> cases = {
      {kClassPhotoMask, {kClassPhotoMask, kClassPhotoShape, kClassPhotoObject, kClassObject}},
      {kClassPhotoPicture, {kClassPhotoPicture, kClassPhotoShape, kClassPhotoObject}},
      {kClassPhotoRegion, {kClassPhotoRegion, kClassPhotoShape, kClassPhotoObject}},
      {kClassPhotoText, {kClassPhotoText, kClassCadText, kClassCadObject, kClassObject}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ClassNameOf(c.classId).toStdString());
    ControlCreator* creator = nullptr;
    for (ControlCreator* candidate : PhotoObjectCreators())
      if (candidate->GetClassId() == c.classId) creator = candidate;
    // Stops the test here, since the next step dereferences the creator. The control is made
    // without a table, so the unique_ptr owns it.
    ASSERT_NE(creator, nullptr);
    std::unique_ptr<Control> made(creator->Create(3, 1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassName(), ClassNameOf(c.classId));
    for (int kind : c.kinds) EXPECT_TRUE(made->IsKindOf(kind)) << kind;
    EXPECT_FALSE(made->IsKindOf(kClassPhotoAccessory));
  }
}

TEST(PhotoObjectTest, NewPhotoObjectsStackUpFromTheGroupBase) {
  // Locals are destroyed in reverse order, so the photo scene takes its controls down while the
  // app and the stub still exist.
  FakeApp app;
  StubObjectScene stub;
  PhotoScene photo;
  auto add = [&photo]() {
    auto* mask = static_cast<PhotoMask*>(photo.table.CreateControl(kClassPhotoMask));
    // The priority is picked before AddObject puts the mask into the scene, so it is measured
    // against the objects added earlier. The first mask gets the group base plus one, and each
    // later one goes one above the highest photo object.
    mask->AssignTopRenderPriority();
    photo.scene->AddObject(*mask, true);
    return mask;
  };
  EXPECT_EQ(add()->GetRenderPriority(), 0x13000001u);
  EXPECT_EQ(add()->GetRenderPriority(), 0x13000002u);
  // Objects of other groups do not count.
  auto* other = static_cast<PhotoMask*>(photo.table.CreateControl(kClassPhotoMask));
  other->SetRenderPriority(0x14FFFFF0u);
  photo.scene->AddObject(*other, true);
  // The highest key in the scene is now 0x14FFFFF0, yet the new mask gets 0x13000003, one above
  // the last photo mask.
  EXPECT_EQ(add()->GetRenderPriority(), 0x13000003u);
}

// The top byte is replaced by 0x13 and the lower 24 bits stay, so 0x0F123456 becomes 0x13123456
// and a key already in the group is unchanged. Keys that differ in the top byte alone end up
// equal.
TEST(PhotoObjectTest, LoadingPullsAStoredKeyIntoThePhotoGroup) {
  EXPECT_EQ(PhotoObject::IntoPhotoGroup(0x0F123456u), 0x13123456u);
  EXPECT_EQ(PhotoObject::IntoPhotoGroup(0x13000005u), 0x13000005u);
  EXPECT_EQ(PhotoObject::IntoPhotoGroup(0xFFFFFFFFu), 0x13FFFFFFu);
}

TEST(PhotoObjectTest, TheLightComesFromThePresetAndAlwaysPointsDown) {
  PhotoLighting lighting;
  lighting.shadowAngles[0] = 0.0f;
  lighting.shadowAngles[1] = 0.0f;
  // theta = pi / 4: straight ahead and down at 45 degrees.
  Point3 light = PhotoLightDirection(lighting);
  EXPECT_NEAR(light.x, 0.0f, 1e-5f);
  EXPECT_NEAR(light.y, -0.70710677f, 1e-5f);
  EXPECT_NEAR(light.z, 0.70710677f, 1e-5f);
  // A light pointing up is held at -0.1: a long but finite shadow.
  lighting.shadowAngles[1] = -1.2f;
  light = PhotoLightDirection(lighting);
  EXPECT_FLOAT_EQ(light.y, -0.1f);
  // The shadow's length comes from dividing by light.y, so a value near 0 would stretch it without
  // limit. With -0.1, a point 10 above the anchor lands at z = 0 - 10 * light.z / -0.1 = 100 *
  // light.z.
  const Matrix4 shadow = PhotoShadowMatrix(light, Point3(0, 0, 0), false);
  const Point3 top = TransformCoord(Point3(0, 0, 10), shadow);
  EXPECT_TRUE(std::isfinite(top.x) && std::isfinite(top.z));
}

TEST(PhotoObjectTest, TheShadowMatrixStandsThePointOnTheAnchorLineAndProjectsIt) {
  const Point3 light(0.3f, -0.6f, 0.5f);
  const Point3 anchor(20.0f, 0.0f, 40.0f);
  for (const Point3& p : {Point3(20, 0, 40), Point3(25, 0, 70), Point3(-5, 0, 10)}) {
    SCOPED_TRACE(p.z);
    // The height of the point above the anchor line, p.z - anchor.z, is treated as height above
    // the ground, and the light is followed down from there. For (25, 0, 70) the height is 30: x =
    // 25 + 30 * 0.3 / 0.6 = 40 and z = 40 + 30 * 0.5 / 0.6 = 65. A point on the line, such as the
    // first, keeps its x and z. A point below it, such as the third, is shifted the opposite way,
    // to x = -20 and z = 15.
    const Point3 expected(p.x - (p.z - anchor.z) * light.x / light.y, 1.0f,
                          anchor.z - (p.z - anchor.z) * light.z / light.y);
    const Point3 flat = TransformCoord(p, PhotoShadowMatrix(light, anchor, false));
    EXPECT_NEAR(flat.x, expected.x, 1e-3f);
    EXPECT_NEAR(flat.y, 1.0f, 1e-4f);
    EXPECT_NEAR(flat.z, expected.z, 1e-3f);
    // A model's height above the photo plane is flattened away first.
    const Point3 model =
        TransformCoord(Point3(p.x, 35.0f, p.z), PhotoShadowMatrix(light, anchor, true));
    // With the last argument true, y = 35 must give the same x and z as y = 0 gave above.
    EXPECT_NEAR(model.x, expected.x, 1e-3f);
    EXPECT_NEAR(model.z, expected.z, 1e-3f);
  }
}

// GoogleTest builds a new fixture for each test, so the list of draws starts empty and both fakes
// are uninstalled afterwards.
class DrawModelTest : public ::testing::Test {
 protected:
  std::vector<RecordingPhotoRenderer::Draw::Kind> Kinds() const {
    std::vector<RecordingPhotoRenderer::Draw::Kind> kinds;
    for (const auto& draw : renderer.draws) kinds.push_back(draw.kind);
    return kinds;
  }

  FakeApp app;
  RecordingPhotoRenderer renderer;
  FakePhotoEnvironment environment;
  ProbePhotoObject object{1, 1};
};

using Kind = RecordingPhotoRenderer::Draw::Kind;

TEST_F(DrawModelTest, TheShadowComesFirstThenTheModelItsExtrasAndADepthClear) {
  // The shadows switch is not touched here, so this test also relies on the lighting having
  // shadows on by default.
  environment.lighting.shadowIntensity = 1.5f;
  object.DrawModelWithShadow(AnyRenderContext(), AnyModel(), true);
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::kShadow, Kind::kModel, Kind::kFlush, Kind::kClear}));
  EXPECT_EQ(object.extras, 1);
  // Intensity 1.5 draws opaque.
  EXPECT_EQ(renderer.draws[0].opacity, 1.0f);
  // Anchored at the middle of the bounds' bottom edge.
  const Point3 anchor = TransformCoord(Point3(20, 0, 20), renderer.draws[0].matrix);
  // The bounds run from x = 10 to 30 and start at z = 20, which puts the anchor at (20, 0, 20). A
  // point on the anchor has no height to project, so the shadow matrix must leave its x and z
  // alone.
  EXPECT_NEAR(anchor.x, 20.0f, 1e-4f);
  EXPECT_NEAR(anchor.z, 20.0f, 1e-4f);
  EXPECT_EQ(renderer.draws[3].rect, renderer.modelRect);
}

TEST_F(DrawModelTest, WhatIsDrawnDependsOnThePassThePresetAndTheScreen) {
  struct Case {
    const char* name;
    bool castShadow;
    bool shadows;
    float intensity;
    int passKind;
    ScreenRect rect;
    std::vector<Kind> expected;
    ScreenRect cleared;
  };
  // Lies wholly within the 400 x 200 viewport, so exactly this rectangle is cleared. A rectangle
  // starting at x = -5 crosses the edge, and then the whole viewport is cleared instead.
  const ScreenRect inside(10, 140, 30, 180);
  // An empty rectangle stands for a model off the screen. Its shadow may still be visible, so the
  // shadow is drawn while model, flush and clear are left out.
  const ScreenRect empty(0, 0, 0, 0);
  const std::vector<Case> cases = {
      {"no cast shadow", false, true, 0.5f, 0, inside, {Kind::kModel, Kind::kFlush, Kind::kClear},
       inside},
      {"shadows off", true, false, 0.5f, 0, inside, {Kind::kModel, Kind::kFlush, Kind::kClear},
       inside},
      {"intensity 0", true, true, 0.0f, 0, inside, {Kind::kModel, Kind::kFlush, Kind::kClear},
       inside},
      {"reflection: no shadow, no clear", true, true, 0.5f, 2, inside,
       {Kind::kModel, Kind::kFlush}, {}},
      {"off screen: the shadow alone", true, true, 0.5f, 0, empty, {Kind::kShadow}, {}},
      {"reaching outside: the whole viewport", false, true, 0.5f, 0, ScreenRect(-5, 10, 50, 60),
       {Kind::kModel, Kind::kFlush, Kind::kClear}, ScreenRect(0, 0, 400, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so the draws of the previous case must go, and every setting
    // that a case depends on is assigned again below.
    renderer.draws.clear();
    environment.lighting.shadows = c.shadows;
    environment.lighting.shadowIntensity = c.intensity;
    renderer.passKind = c.passKind;
    renderer.modelRect = c.rect;
    object.DrawModelWithShadow(AnyRenderContext(), AnyModel(), c.castShadow);
    EXPECT_EQ(Kinds(), c.expected);
    // A failed EXPECT_EQ does not end the test, so the list may be empty here and back() needs the
    // check. Cases that expect no clear leave cleared at its default, and it is not compared.
    if (!renderer.draws.empty() && renderer.draws.back().kind == Kind::kClear) {
      EXPECT_EQ(renderer.draws.back().rect, c.cleared);
    }
  }
}

}  // namespace
