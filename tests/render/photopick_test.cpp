// Picking in the photo edition: meshes picked through a projective matrix
// (divided by w), models that a glow's occlusion pick finds only where
// their own camera shows them on the main view's screen, and models picked
// by their screen rectangle at the pick's own point.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/clipflags.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "render/mesh.h"
#include "render/meshpick.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"
#include "support/scopededition.h"

namespace {

constexpr int kGlowOcclusionPick = 5;

// A square of `size` in the x-z plane centred on the origin, facing up.
Mesh* Floor(float size) {
  const float h = size * 0.5f;
  const Vertex vertices[4] = {{-h, 0, -h, 0, 1, 0, 0, 0},
                              {-h, 0, h, 0, 1, 0, 0, 1},
                              {h, 0, h, 0, 1, 0, 1, 1},
                              {h, 0, -h, 0, 1, 0, 1, 0}};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  return new Mesh(vertices, indices, 0, 4, 6,
                  RenderMaterial(Color4(1, 1, 1, 1), QString(), 0, 0, true), nullptr);
}

// A camera of field of view 0.8 and depths 1 to 1000 unless told otherwise.
ProjectionContext Camera(const Point3& eye, const Point3& target, float fov = 0.8f,
                         float nearZ = 1.0f, float farZ = 1000.0f) {
  ProjectionContext camera;
  camera.viewport = ScreenRect(0, 0, 800, 600);
  MakeLookAtMatrix(camera.view, eye, target, Point3(0, 1, 0));
  PerspectiveFovMatrixLH(camera.projection, fov, 800.0f / 600.0f, nearZ, farZ);
  camera.viewProjection = camera.view * camera.projection;
  return camera;
}

class FakeMainView : public MainViewSource {
 public:
  int ActiveCameraSlot() const override { return 2; }
  const ProjectionContext& Projection() const override { return camera; }
  ProjectionContext camera = Camera(Point3(0, 50, -100), Point3(0, 0, 0));
};

Point3 Projected(const Point3& p, const Matrix4& m) {
  Point3 out;
  return m.ProjectPoint(out, p);
}

class PhotoPickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    previousView_ = SetMainView(&main_);
  }
  void TearDown() override {
    SetMainView(previousView_);
    SetDevice(previousDevice_);
  }

  // The matrix that takes a point drawn through `camera` to the point of the
  // main view's world shown at the same place on screen.
  Matrix4 SeenToMain(const ProjectionContext& camera) const {
    Matrix4 inverseMain;
    EXPECT_TRUE(InvertMatrix(main_.camera.viewProjection, &inverseMain));
    return camera.viewProjection * inverseMain;
  }

  // A pick ray from the main eye through the point, on to twice as far.
  static void RayThrough(PickContext& context, const Point3& point, int kind, uint32_t flags = 0) {
    const Point3 eye(0, 50, -100);
    context.Init(eye, eye + (point - eye) * 2.0f, flags, nullptr, nullptr, nullptr, kind);
  }

  FakeApp app_;
  NullDevice device_;
  FakeMainView main_;
  Device* previousDevice_ = nullptr;
  MainViewSource* previousView_ = nullptr;
};

// Through a projective matrix the photo edition's mesh pick hits where the
// matrix, divided by w, puts the mesh; an affine matrix picks alike in both
// editions.
TEST_F(PhotoPickTest, AMeshPickedThroughAProjectiveMatrixHitsWhereProjectPointSaysItIs) {
  std::unique_ptr<Mesh> floor(Floor(40));
  // A camera of other depths than the main view's: the matrix is projective.
  const Matrix4 projective =
      SeenToMain(Camera(Point3(30, 80, -60), Point3(5, 0, 10), 1.1f, 5.0f, 300.0f));
  ASSERT_GT(std::fabs(projective(0, 3)) + std::fabs(projective(1, 3)) + std::fabs(projective(2, 3)),
            1e-4f);
  const Matrix4 affine = Matrix4::RotationY(0.5f) * Matrix4::Translation(3, 0, -2);
  struct Case {
    const char* what;
    Edition edition;
    const Matrix4* world;
  };
  const Case cases[] = {
      {"projective", Edition::Photo, &projective},
      {"affine, photo", Edition::Photo, &affine},
      {"affine, full", Edition::Pro, &affine},
  };
  for (const Case& c : cases) {
    ScopedEdition edition(c.edition);
    for (const Point3& local : {Point3(0, 0, 0), Point3(7, 0, -12), Point3(-15, 0, 9)}) {
      const Point3 expected = Projected(local, *c.world);
      PickContext context;
      RayThrough(context, expected, 0);
      floor->Pick(*c.world, context, nullptr, nullptr);
      ASSERT_TRUE(context.hasHit) << c.what << " " << local.x << ", " << local.z;
      EXPECT_LT(context.hitPoint.Distance(expected), 0.05f) << c.what << " " << local.x;
      EXPECT_NEAR(context.bestDistance, expected.Distance(context.origin), 0.05f) << c.what;
    }
  }
}

// A glow's occlusion pick (kind 5): in the photo edition a model drawn
// through the main view (no camera of its own) is never hit; one drawn
// through its own camera is hit where that camera shows it on screen, and
// not where it stands. The full edition hits the model where it stands.
TEST_F(PhotoPickTest, AGlowsOcclusionPickFindsAModelOnlyWhereItsOwnCameraShowsIt) {
  Model model(QStringLiteral("data\\photopick.qvm"));
  model.MakeEmpty();
  Part* part = new Part(QStringLiteral("floor"), &model);
  part->AddMesh(Floor(20));
  model.RootPart()->AddChild(part);

  const ProjectionContext own =
      Camera(Point3(-40, 60, -80), Point3(60, 0, 60), 1.1f, 5.0f, 300.0f);
  const Matrix4 seenToMain = SeenToMain(own);
  // Where the main view shows the floor's centre, and where the model's own
  // camera shows it (as a point of the main view's world): well apart on
  // the screen.
  const Point3 standing(0, 0, 0);
  const Point3 seen = Projected(standing, seenToMain);
  const Point3 onMainScreen = Projected(standing, main_.camera.viewProjection);
  const Point3 onOwnScreen = Projected(standing, own.viewProjection);
  ASSERT_GT(std::fabs(onMainScreen.x - onOwnScreen.x) + std::fabs(onMainScreen.y - onOwnScreen.y),
            0.5f);

  struct Case {
    const char* what;
    Edition edition;
    const ProjectionContext* view;
    Point3 through;
    bool hit;
  };
  const Case cases[] = {
      {"photo, main view, where it stands", Edition::Photo, nullptr, standing, false},
      {"full, main view, where it stands", Edition::Pro, nullptr, standing, true},
      {"photo, own camera, where it shows", Edition::Photo, &own, seen, true},
      {"photo, own camera, where it stands", Edition::Photo, &own, standing, false},
      {"photo, the main camera as its own", Edition::Photo, &main_.camera, standing, true},
  };
  for (const Case& c : cases) {
    ScopedEdition edition(c.edition);
    PickContext context;
    RayThrough(context, c.through, kGlowOcclusionPick);
    model.Pick(context, c.view, nullptr);
    EXPECT_EQ(context.hasHit, c.hit) << c.what;
    if (context.hasHit) {
      EXPECT_EQ(context.hitPart, part) << c.what;
      EXPECT_LT(context.hitPoint.Distance(c.through), 0.05f) << c.what;
    }
  }
}

// A rectangle pick (kind 1) of models picked by their screen rectangle: in
// the photo edition every model is hit at the pick's own point, all at the
// same distance (so the first one found stays), and without the pick's
// segment having to reach the model; in the full edition the nearer model
// is hit nearer, and only by a segment that reaches it.
TEST_F(PhotoPickTest, ModelsPickedByTheirRectangleAllHitAtThePicksOwnPoint) {
  Model nearModel(QStringLiteral("data\\near.qvm"));
  Model farModel(QStringLiteral("data\\far.qvm"));
  for (Model* model : {&nearModel, &farModel}) {
    model->MakeEmpty();
    Part* part = new Part(QStringLiteral("picture"), model);
    part->AddMesh(Floor(20));
    model->RootPart()->AddChild(part);
    model->SetPickByRect(true);
  }
  // Both lie on the line of sight through the origin, the near one halfway
  // towards the eye.
  nearModel.SetRootMatrix(Matrix4::Translation(0, 25, -50));

  // The pick starts just in front of the eye, as a screen pick does, and
  // runs `reach` times the distance to the origin.
  const Point3 eye(0, 50, -100);
  const auto pick = [&](Model& model, float reach) {
    PickContext context;
    context.Init(eye + (Point3() - eye) * 0.02f, eye + (Point3() - eye) * reach, 0, nullptr,
                 nullptr, nullptr, Model::kScreenPointPick);
    model.Pick(context, nullptr, nullptr);
    return context;
  };
  struct Case {
    Edition edition;
    float reach;
    bool nearHit, farHit;
    bool sameDistance;
  };
  const Case cases[] = {
      {Edition::Photo, 2.0f, true, true, true},
      {Edition::Photo, 0.3f, true, true, true},
      {Edition::Pro, 2.0f, true, true, false},
      {Edition::Pro, 0.3f, false, false, false},
  };
  for (const Case& c : cases) {
    ScopedEdition edition(c.edition);
    const char* what = c.edition == Edition::Photo ? "photo" : "full";
    const PickContext nearPick = pick(nearModel, c.reach);
    const PickContext farPick = pick(farModel, c.reach);
    EXPECT_EQ(nearPick.hasHit, c.nearHit) << what << " reach " << c.reach;
    EXPECT_EQ(farPick.hasHit, c.farHit) << what << " reach " << c.reach;
    if (!nearPick.hasHit || !farPick.hasHit) continue;
    if (c.sameDistance) {
      EXPECT_EQ(nearPick.bestDistance, farPick.bestDistance) << what;
      EXPECT_EQ(nearPick.hitPoint, farPick.hitPoint) << what;
    } else {
      EXPECT_LT(nearPick.bestDistance + 40.0f, farPick.bestDistance) << what;
    }
  }
}

}  // namespace
