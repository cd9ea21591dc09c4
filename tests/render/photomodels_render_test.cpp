// The rendering layer's services for the 3-D photo objects: the cameras of
// a context and of the main view, drawing through a camera of the object's
// own with the caller's camera set up again afterwards, screen rectangles
// and picks under a given camera, the sweep of a photo strip and the lamp
// of a light fixture.
#include "render/photomodels_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/classes.h"
#include "core/object.h"
#include "core/objectmaterial.h"
#include "geometry/clipflags.h"
#include "geometry/pickcontext.h"
#include "objects/photo/photomodels.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

class Owner : public Object {
 public:
  Owner() : Object(1, 1) {}
  int GetClassId() const override { return kClassPhotoRetWall; }
  BoundingBox GetBounds() const override { return {}; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
};

// Photo space seen from 1000 above, x across and z up the 200 x 100
// viewport, one unit a pixel; shifted moves the eye along x.
PhotoCamera PlanCamera(float shifted = 0.0f) {
  Camera camera;
  camera.LookAt(Point3(100 + shifted, 1000, 50), Point3(100 + shifted, 0, 50), Point3(0, 0, 1));
  PhotoCamera out;
  out.viewport = ScreenRect(0, 0, 200, 100);
  out.view = camera.View();
  MakeOrthoMatrix(out.projection, 50.0f, 2.0f, 1.0f, 2000.0f);
  out.viewProjection = out.view * out.projection;
  return out;
}

// The plan camera as the program's main view.
class PlanMainView : public MainViewSource {
 public:
  PlanMainView() : previous_(SetMainView(this)) {
    const PhotoCamera camera = PlanCamera();
    projection_.viewport = camera.viewport;
    projection_.view = camera.view;
    projection_.projection = camera.projection;
    projection_.viewProjection = camera.viewProjection;
  }
  ~PlanMainView() override { SetMainView(previous_); }
  int ActiveCameraSlot() const override { return 0; }
  const ProjectionContext& Projection() const override { return projection_; }

 private:
  ProjectionContext projection_;
  MainViewSource* previous_;
};

// A flat square mesh of the side at (x, y, z); indices as given (default
// two triangles whose winding faces up).
Mesh* Square(float x, float y, float z, float side, std::vector<uint16_t> indices = {}) {
  const float h = side / 2;
  const std::vector<Vertex> v = {{x - h, y, z - h, 0, 1, 0, 0, 0},
                                 {x - h, y, z + h, 0, 1, 0, 0, 1},
                                 {x + h, y, z + h, 0, 1, 0, 1, 1},
                                 {x + h, y, z - h, 0, 1, 0, 1, 0}};
  if (indices.empty()) indices = {0, 1, 2, 0, 2, 3};
  return new Mesh(v.data(), indices.data(), 0, 4, static_cast<int>(indices.size()),
                  RenderMaterial(), nullptr);
}

Part* AddPart(Model& model, Part* parent, const char* name, Mesh* mesh = nullptr,
              const Matrix4& matrix = Matrix4()) {
  auto* part = new Part(QString::fromLatin1(name), &model);
  part->SetMatrix(matrix);
  if (mesh) part->AddMesh(mesh);
  parent->AddChild(part);
  return part;
}

class PhotoModelsRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device);
    previousServices_ = SetPhotoModelServices(nullptr);
    RegisterPhotoModelServices();
    services = GetPhotoModelServices();
    model.MakeEmpty();
  }
  void TearDown() override {
    UnregisterPhotoModelServices();
    SetPhotoModelServices(previousServices_);
    SetDevice(previousDevice_);
  }

  std::vector<int> PartIds() {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    std::vector<int> ids;
    for (Mesh* mesh : meshes) ids.push_back(services->PartIdOf(mesh->Material()));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
  }

  FakeApp app;
  NullDevice device;
  Model model{QStringLiteral("photo.qvm")};
  PhotoModelServices* services = nullptr;

 private:
  Device* previousDevice_ = nullptr;
  PhotoModelServices* previousServices_ = nullptr;
};

TEST_F(PhotoModelsRenderTest, RegistrationIsTakenBackOnlyWhileItIsOurs) {
  ASSERT_NE(services, nullptr);
  RegisterPhotoModelServices();
  EXPECT_EQ(GetPhotoModelServices(), services);
  UnregisterPhotoModelServices();
  EXPECT_EQ(GetPhotoModelServices(), nullptr);
  class Other : public PhotoModelServices {
    bool GetViewCamera(RenderContext*, PhotoCamera&) override { return false; }
    void DrawWithCamera(RenderContext&, const PhotoCamera&,
                        const std::function<void(RenderContext&)>&) override {}
    void PickWithCamera(Model&, PickContext&, Object&, const PhotoCamera&) override {}
    bool GetScreenRectWithCamera(Model&, const PhotoCamera&, ScreenRect&) override {
      return false;
    }
    void BuildStrip(Object&, const PhotoStripBuild&, const ObjectMaterial&,
                    const ObjectMaterial*, Model&) override {}
    int PartIdOf(const RenderMaterial&) override { return -1; }
    PhotoLamp FindLamp(Model&) override { return {}; }
  } other;
  SetPhotoModelServices(&other);
  UnregisterPhotoModelServices();
  EXPECT_EQ(GetPhotoModelServices(), &other);
  SetPhotoModelServices(nullptr);
  RegisterPhotoModelServices();
}

TEST_F(PhotoModelsRenderTest, TheViewCameraComesFromTheContextOrTheMainView) {
  // Without a context and without a main view there is none.
  PhotoCamera camera;
  EXPECT_FALSE(services->GetViewCamera(nullptr, camera));

  // A perspective pass gives its near and far distances and its kind.
  Camera eye;
  eye.LookAt(Point3(0, 100, -300), Point3(0, 0, 0), Point3(0, 1, 0));
  Matrix4 perspective;
  MakePerspectiveMatrix(perspective, 1.0f, 2.0f, 6.0f, 48000.0f);
  {
    RenderContext context(eye, perspective, ScreenRect(0, 0, 200, 100), 0.0f,
                          RenderContext::kPassReflection, nullptr);
    ASSERT_TRUE(services->GetViewCamera(&context, camera));
    EXPECT_EQ(camera.view, eye.View());
    EXPECT_EQ(camera.projection, perspective);
    EXPECT_EQ(camera.viewport, ScreenRect(0, 0, 200, 100));
    EXPECT_EQ(camera.passKind, RenderContext::kPassReflection);
    EXPECT_NEAR(camera.nearZ, 6.0f, 1e-3f);
    EXPECT_NEAR(camera.farZ, 48000.0f, 48000.0f * 1e-3f);
  }

  // The plan view's depth range straddles its eye: a camera of its own
  // keeps a range it can project with.
  PlanMainView main;
  ASSERT_TRUE(services->GetViewCamera(nullptr, camera));
  EXPECT_EQ(camera.view, PlanCamera().view);
  EXPECT_EQ(camera.passKind, RenderContext::kPassView);
  EXPECT_GT(camera.nearZ, 0.0f);
  EXPECT_GT(camera.farZ, camera.nearZ);

  const struct {
    float nearZ, farZ;
    bool perspective;
  } ranges[] = {{1.0f, 1000.0f, true}, {6.0f, 48000.0f, true}, {-28800.0f, 28800.0f, false}};
  for (const auto& r : ranges) {
    Matrix4 projection;
    if (r.perspective) {
      MakePerspectiveMatrix(projection, 1.0f, 1.0f, r.nearZ, r.farZ);
    } else {
      MakeOrthoMatrix(projection, 100.0f, 1.0f, r.nearZ, r.farZ);
    }
    float n = -1.0f, f = -1.0f;
    EXPECT_EQ(PerspectiveDepthRange(projection, n, f), r.perspective) << r.nearZ;
    if (r.perspective) {
      EXPECT_NEAR(n, r.nearZ, r.nearZ * 1e-3f);
      EXPECT_NEAR(f, r.farZ, r.farZ * 1e-2f);
    } else {
      EXPECT_EQ(n, -1.0f);
    }
  }
}

TEST_F(PhotoModelsRenderTest, DrawingThroughACameraSetsTheCallersCameraUpAgain) {
  const PhotoCamera callers = PlanCamera();
  RenderContext context(Camera(callers.view), callers.projection, callers.viewport, 0.0f,
                        RenderContext::kPassRefraction, nullptr);
  const PhotoCamera own = PlanCamera(40.0f);
  int drawn = 0;
  device.calls.clear();
  services->DrawWithCamera(context, own, [&](RenderContext& inner) {
    ++drawn;
    EXPECT_NE(&inner, &context);
    EXPECT_EQ(inner.ViewMatrix(), own.view);
    EXPECT_EQ(inner.ProjectionMatrix(), own.projection);
    EXPECT_EQ(inner.PassKind(), RenderContext::kPassRefraction);
    ASSERT_FALSE(device.CallsNamed("SetTransforms").empty());
    EXPECT_EQ(device.CallsNamed("SetTransforms").back().matrix2, own.view);
  });
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(device.CallsNamed("SetTransforms").back().matrix2, callers.view);
  EXPECT_EQ(context.ViewMatrix(), callers.view);
}

TEST_F(PhotoModelsRenderTest, ScreenRectanglesAndPicksFollowTheGivenCamera) {
  model.RootPart()->AddMesh(Square(50, 0, 50, 20));
  model.SetPickByRect(true);

  // Seen by the plan camera the square covers pixels 40..60 both ways;
  // seen from 40 further right it shows 40 pixels further left.
  ScreenRect rect;
  ASSERT_TRUE(services->GetScreenRectWithCamera(model, PlanCamera(), rect));
  EXPECT_NEAR(rect.left, 40, 1);
  EXPECT_NEAR(rect.right, 60, 1);
  EXPECT_NEAR(rect.top, 40, 1);
  EXPECT_NEAR(rect.bottom, 60, 1);
  ASSERT_TRUE(services->GetScreenRectWithCamera(model, PlanCamera(40.0f), rect));
  EXPECT_NEAR(rect.left, 0, 1);
  EXPECT_NEAR(rect.right, 20, 1);
  // Out of sight: no rectangle.
  EXPECT_FALSE(services->GetScreenRectWithCamera(model, PlanCamera(400.0f), rect));

  // A click straight above the square, seen by the main view: the camera
  // that shows the square there picks it, one that shows it elsewhere
  // does not.
  PlanMainView main;
  Owner owner;
  const struct {
    float shifted;
    bool hit;
  } cases[] = {{0.0f, true}, {40.0f, false}};
  for (const auto& c : cases) {
    PickContext pick;
    pick.Init(Point3(50, 1000, 50), Point3(50, -1000, 50), 0, nullptr, nullptr, nullptr,
              Model::kScreenPointPick);
    services->PickWithCamera(model, pick, owner, PlanCamera(c.shifted));
    EXPECT_EQ(pick.hasHit, c.hit) << c.shifted;
    EXPECT_EQ(pick.hitObject, c.hit ? &owner : nullptr) << c.shifted;
  }
}

TEST_F(PhotoModelsRenderTest, StripsAreSweptIntoBodyAndProfileParts) {
  Owner owner;
  ObjectMaterial body;
  ObjectMaterial cap;
  const std::vector<Point3> path = {Point3(0, 30, 0), Point3(100, 30, 0), Point3(100, 30, 80)};
  struct Case {
    const char* name;
    std::vector<Point3> path;
    int kind;
    std::vector<uint8_t> flags;
    bool withCap;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"capped wall", path, 2, {1, 1, 1}, true, {1, 10}},
      {"wall without cap", path, 0, {1, 1, 1}, true, {10}},
      {"edging", path, 0, {0, 0, 0}, false, {10}},
      // Per-point lists shorter than the path read as 0 for the rest.
      {"short lists", path, 2, {1}, true, {1, 10}},
      {"one point", {Point3(0, 30, 0)}, 2, {1}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddPart(model, model.RootPart(), "old", Square(0, 0, 0, 5));
    PhotoStripBuild build;
    build.path = c.path;
    build.profileFlags = c.flags;
    build.zeroMarks.assign(c.path.size() > 1 ? 1 : 0, 0);
    build.width = 6.0f;
    build.profileKind = c.kind;
    build.height = 2.0f;
    build.closed = false;
    services->BuildStrip(owner, build, body, c.withCap ? &cap : nullptr, model);
    // The old tree is gone whatever was built.
    ASSERT_NE(model.RootPart(), nullptr);
    EXPECT_EQ(model.RootPart()->FindByName(QStringLiteral("old")), nullptr);
    EXPECT_EQ(PartIds(), c.ids);
    if (!c.ids.empty()) {
      const BoundingBox box = model.GetBounds(false);
      EXPECT_NEAR(box.min.y, 0.0f, 0.01f);
      EXPECT_NEAR(box.max.y, 30.0f, 0.5f);
      EXPECT_LE(box.min.x, 0.01f);
      EXPECT_GE(box.max.x, 99.99f);
    }
  }
}

TEST_F(PhotoModelsRenderTest, TheLampIsTheFirstLightPartWithVertices) {
  Part* root = model.RootPart();
  AddPart(model, root, "fx_smoke", Square(-50, 0, 0, 2));          // not a light
  AddPart(model, root, "FX_LT_SW");                                // a spot without vertices
  Part* holder = AddPart(model, root, "fx_lt_bulb", nullptr, Matrix4::Translation(0, 0, 10));
  AddPart(model, holder, "glass", Square(4, 30, 6, 2));            // found through the child
  AddPart(model, root, "fx_f_trch", Square(90, 90, 90, 2));         // after the first found

  PhotoLamp lamp = services->FindLamp(model);
  EXPECT_TRUE(lamp.found);
  EXPECT_FALSE(lamp.spot);  // the part examined last decides
  EXPECT_NEAR(lamp.position.x, 4.0f, 1e-4f);
  EXPECT_NEAR(lamp.position.y, 30.0f, 1e-4f);
  EXPECT_NEAR(lamp.position.z, 16.0f, 1e-4f);
  EXPECT_NEAR(lamp.normal.y, 1.0f, 1e-4f);

  // A spot part without vertices alone: no lamp, but a spot.
  Model spot(QStringLiteral("spot.qvm"));
  spot.MakeEmpty();
  AddPart(spot, spot.RootPart(), "fx_lt_sn");
  lamp = services->FindLamp(spot);
  EXPECT_FALSE(lamp.found);
  EXPECT_TRUE(lamp.spot);

  // A mirrored lamp keeps its face's normal; a damaged first triangle
  // (an index past the vertices) leaves the normal up.
  const struct {
    const char* name;
    Matrix4 matrix;
    std::vector<uint16_t> indices;
    float normalY;
  } cases[] = {
      {"plain", Matrix4(), {}, 1.0f},
      {"mirrored", Matrix4::Scaling(-1, 1, 1), {}, 1.0f},
      {"turned over", Matrix4::Scaling(1, -1, 1), {}, -1.0f},
      {"damaged", Matrix4(), {0, 1, 9}, 1.0f},
  };
  for (const auto& c : cases) {
    Model light(QStringLiteral("light.qvm"));
    light.MakeEmpty();
    AddPart(light, light.RootPart(), "fx_lt_a", Square(0, 0, 0, 2, c.indices), c.matrix);
    lamp = services->FindLamp(light);
    EXPECT_TRUE(lamp.found) << c.name;
    EXPECT_NEAR(lamp.normal.y, c.normalY, 1e-4f) << c.name;
  }
}

}  // namespace
