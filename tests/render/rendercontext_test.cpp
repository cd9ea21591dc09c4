// The render context over the recording device: construction and the
// viewport, the lights, the matrix stack and the transforms handed to the
// device, the on-demand matrices, culling against the view and clip planes,
// screen rectangles, picking on a plane, pixel sizes and line widths, the
// deferred list and the strip and list draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/clipflags.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "render/nulldevice.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// This is an absolute tolerance. Near 100, the size of many coordinates here, neighbouring floats
// lie about 0.0000076 apart, so it leaves room for a dozen rounding steps and still catches a real
// error.
constexpr float kEps = 1e-4f;

void ExpectNear(const Point3& a, const Point3& b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Use this where the expected matrix is multiplied or inverted separately and may differ in
// rounding. Where a matrix should be handed through untouched, the tests compare with EXPECT_EQ
// instead.
void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, float eps = kEps) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

// Screen rectangles within a pixel (truncation of values on pixel edges).
void ExpectRectNear(const ScreenRect& a, const ScreenRect& b) {
  EXPECT_NEAR(a.left, b.left, 1);
  EXPECT_NEAR(a.top, b.top, 1);
  EXPECT_NEAR(a.right, b.right, 1);
  EXPECT_NEAR(a.bottom, b.bottom, 1);
}

// Reads the first three recorded floats as x, y and z, so the call must carry at least three. The
// colour calls are read the same way, with red, green and blue in those places.
Point3 CallPoint(const DeviceCall& call) { return {call.floats[0], call.floats[1], call.floats[2]}; }

// A camera at (0, 0, -100) looking along +z, 90 degrees, near 1, far 1000:
// at z = 0 the view reaches from -100 to 100 in x and y.
Camera FrontCamera() {
  Camera camera;
  camera.LookAt(Point3(0, 0, -100), Point3(0, 0, 0), Point3(0, 1, 0));
  return camera;
}

Matrix4 Perspective() {
  Matrix4 projection;
  // The quarter-turn field of view makes the half-width of the view equal to the depth, as tan 45°
  // is 1. FrontCamera stands 100 units before z = 0, hence its -100 to 100 there, and the far
  // plane falls at z = -100 + 1000 = 900. The culling and projection cases rely on these numbers.
  PerspectiveFovMatrixLH(projection, std::numbers::pi_v<float> / 2.0f, 1.0f, 1.0f, 1000.0f);
  return projection;
}

BoundingBox Box(Point3 min, Point3 max) {
  BoundingBox box;
  box.min = min;
  box.max = max;
  return box;
}

// The main view as culling sees it: only the camera slot matters here.
class SlotView : public MainViewSource {
 public:
  explicit SlotView(int slot) : slot_(slot) {}
  int ActiveCameraSlot() const override { return slot_; }
  const ProjectionContext& Projection() const override { return projection_; }

 private:
  int slot_;
  // A default projection, present because the interface must return a reference to something that
  // lives as long as the view.
  ProjectionContext projection_;
};

// Installs the recording device and keeps a copy of the global context settings, so a test may
// change both freely. Contexts must be built inside the test body, after SetUp, since their
// constructor already talks to the current device. TearDown runs before the members are destroyed,
// so the former device is back in place before this one goes away.
class RenderContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device);
    savedSettings_ = GetRenderContextSettings();
  }
  void TearDown() override {
    // Needed beyond tidiness: a test may store a lambda that refers to its own local variables, as
    // the construction test does with its counter. Left in the global settings, it would be called
    // by the next context after those variables are gone.
    GetRenderContextSettings() = savedSettings_;
    SetDevice(previous_);
  }

  // Builds the usual context: a 100 x 100 viewport, with aspect 0 so that the ratio comes from the
  // viewport. The clip planes are passed by pointer; callers declare the vector before the
  // context, so it outlives the context.
  std::unique_ptr<RenderContext> Front(const std::vector<Plane>* planes = nullptr) {
    return std::make_unique<RenderContext>(FrontCamera(), Perspective(),
                                           ScreenRect(0, 0, 100, 100), 0.0f, 0, planes);
  }

  std::vector<std::string> CallNames() const {
    std::vector<std::string> names;
    for (const DeviceCall& call : device.calls) names.push_back(call.name);
    return names;
  }

  FakeApp app;
  NullDevice device;

 private:
  Device* previous_ = nullptr;
  RenderContextSettings savedSettings_;
};

// ---- Construction and set-up.

TEST_F(RenderContextTest, ConstructionHandsViewportTransformsEyeAndLightsToTheDevice) {
  int bound = 0;
  GetRenderContextSettings().bindEnvironmentMap = [&bound] { ++bound; };
  Camera camera;
  camera.LookAt(Point3(3, 4, 5), Point3(0, 0, 0), Point3(0, 1, 0));
  RenderContext context(camera, Perspective(), ScreenRect(10, 20, 330, 260), 0.0f, 2, nullptr);

  // The calls of the set-up in order, whatever else the device does.
  const std::vector<std::string> expected = {
      "SetViewport", "SetDefaultStates", "SetTransforms",      "SetEyePos",
      "SetLightDir", "SetLightAmbient",  "SetLightDiffuse", "SetTerrainLightDir"};
  std::vector<std::string> names = CallNames();
  // Drops the other calls but keeps the order of the rest. As the whole lists are compared
  // afterwards, a set-up call that is missing, made twice or out of order fails the test.
  std::erase_if(names, [&](const std::string& n) {
    return std::find(expected.begin(), expected.end(), n) == expected.end();
  });
  EXPECT_EQ(names, expected);

  EXPECT_EQ(bound, 1);
  EXPECT_EQ(context.PassKind(), 2);
  EXPECT_EQ(context.ViewportRect(), ScreenRect(10, 20, 330, 260));
  // The rectangle holds edges, not sizes: 330 - 10 = 320 wide and 260 - 20 = 240 high.
  EXPECT_EQ(context.DeviceViewport().width, 320);
  EXPECT_EQ(context.DeviceViewport().height, 240);
  EXPECT_FLOAT_EQ(context.Aspect(), 320.0f / 240.0f);
  ExpectNear(context.EyePosition(), Point3(3, 4, 5));
  ExpectNear(CallPoint(device.CallsNamed("SetEyePos")[0]), Point3(3, 4, 5));
  const DeviceCall transforms = device.CallsNamed("SetTransforms")[0];
  EXPECT_EQ(transforms.matrix, Matrix4());
  EXPECT_EQ(transforms.matrix2, camera.View());
  EXPECT_EQ(context.WorldMatrix(), Matrix4());
  EXPECT_EQ(context.MatrixStackDepth(), 1u);
}

TEST_F(RenderContextTest, EmptyViewportIsWidenedForTheContextButNotForTheDevice) {
  struct Case {
    ScreenRect rect;
    ScreenRect widened;
    float aspect;  // 0: from the device viewport
    float expectedAspect;
  };
  // An empty side grows by one pixel in the context's rectangle. The aspect does not use that
  // widened width: a 0 x 40 viewport gives 0 / 40 = 0, not 1 / 40, and 0 x 0 gives 0, not 1. An
  // empty height counts as one, so 100 x 0 gives 100. The last row shows that an aspect other than
  // 0 is taken as given, though the rectangle alone would give 2.
  const std::vector<Case> cases = {
      {ScreenRect(10, 20, 10, 60), ScreenRect(10, 20, 11, 60), 0.0f, 0.0f},
      {ScreenRect(0, 0, 100, 0), ScreenRect(0, 0, 100, 1), 0.0f, 100.0f},
      {ScreenRect(5, 5, 5, 5), ScreenRect(5, 5, 6, 6), 0.0f, 0.0f},
      {ScreenRect(0, 0, 200, 100), ScreenRect(0, 0, 200, 100), 1.5f, 1.5f},
  };
  for (const Case& c : cases) {
    // The device keeps recording across the loop, so without this the count of one viewport call
    // below would fail from the second case on.
    device.ClearCalls();
    RenderContext context(Camera(), Matrix4(), c.rect, c.aspect, 0, nullptr);
    const std::vector<DeviceCall> viewports = device.CallsNamed("SetViewport");
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_EQ(ScreenRect(viewports[0].ints[0], viewports[0].ints[1], viewports[0].ints[2],
                         viewports[0].ints[3]),
              c.rect);
    EXPECT_EQ(context.ViewportRect(), c.widened);
    EXPECT_FLOAT_EQ(context.Aspect(), c.expectedAspect);
    // An empty viewport must not turn into a division by zero in the pixel conversions.
    EXPECT_TRUE(std::isfinite(context.PixelSize()));
    EXPECT_TRUE(std::isfinite(context.ToPixels(1.0f)));
  }
}

TEST_F(RenderContextTest, DefaultCameraDrawsWorldCoordinatesAsViewCoordinates) {
  RenderContext context;
  EXPECT_EQ(context.ViewMatrix(), Matrix4());
  EXPECT_EQ(context.GetCamera().View(), Matrix4());
  EXPECT_EQ(device.CallsNamed("SetTransforms").back().matrix2, Matrix4());
  ExpectNear(context.EyePosition(), Point3(0, 0, 0));
}

TEST_F(RenderContextTest, LightsFollowTheWalkthroughAndTheSettings) {
  struct Case {
    const char* name;
    bool walkthrough;
    bool runFlag;
    bool overhead;
    bool fixedColour;
    Point3 light;
    Point3 terrain;
    Point3 ambient;
    Point3 diffuse;
  };
  RenderContextSettings& settings = GetRenderContextSettings();
  // The length of 2 shows that the direction is normalised. The sun is also turned into view
  // space: world +x becomes (0, 0, 1), where an unturned sun would stay at (1, 0, 0).
  settings.sunDirection = Point3(2, 0, 0);  // not of unit length
  // The fixed light is normalised but taken as a view-space direction already. Turned by this
  // camera, world +z would come out as (-1, 0, 0) instead of the expected (0, 0, 1).
  settings.fixedLightDirection = Point3(0, 0, 3);
  settings.ambientColour = Point3(0.1f, 0.2f, 0.3f);
  settings.sunColour = Point3(0.7f, 0.8f, 0.9f);
  settings.fixedAmbientColour = Point3(0.4f, 0.4f, 0.4f);
  settings.fixedDiffuseColour = Point3(0.6f, 0.6f, 0.6f);
  // The camera looks along +x: world +x is view +z, world -z is view +x.
  Camera camera;
  camera.LookAt(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
  // The flags act separately: the run flag concerns the direction, fixedColour picks the fixed
  // ambient and diffuse colours, and the overhead flag changes the terrain light alone, to
  // straight down, while the model light stays with the sun.
  const std::vector<Case> cases = {
      {"walkthrough: the sun in view space", true, false, false, false, Point3(0, 0, 1),
       Point3(0, 0, 1), Point3(0.1f, 0.2f, 0.3f), Point3(0.7f, 0.8f, 0.9f)},
      {"outside the walkthrough: the fixed light", false, false, false, false, Point3(0, 0, 1),
       Point3(0, 0, 1), Point3(0.1f, 0.2f, 0.3f), Point3(0.7f, 0.8f, 0.9f)},
      {"run flag: the fixed light", true, true, false, true, Point3(0, 0, 1), Point3(0, 0, 1),
       Point3(0.4f, 0.4f, 0.4f), Point3(0.6f, 0.6f, 0.6f)},
      {"overhead terrain light", true, false, true, false, Point3(0, 0, 1), Point3(0, -1, 0),
       Point3(0.1f, 0.2f, 0.3f), Point3(0.7f, 0.8f, 0.9f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flags must be set before the context is built, because the constructor works out the
    // lights and hands them to the device.
    device.Settings().walkthroughRunning = c.walkthrough;
    settings.runFlag = c.runFlag;
    settings.overheadTerrainLighting = c.overhead;
    settings.fixedLightColour = c.fixedColour;
    device.ClearCalls();
    RenderContext context(camera, Perspective(), ScreenRect(0, 0, 100, 100), 0.0f, 0, nullptr);
    ExpectNear(CallPoint(device.CallsNamed("SetLightDir").at(0)), c.light);
    ExpectNear(CallPoint(device.CallsNamed("SetTerrainLightDir").at(0)), c.terrain);
    ExpectNear(CallPoint(device.CallsNamed("SetLightAmbient").at(0)), c.ambient);
    ExpectNear(CallPoint(device.CallsNamed("SetLightDiffuse").at(0)), c.diffuse);
    ExpectNear(context.AmbientColour(), c.ambient);
    ExpectNear(context.DiffuseColour(), c.diffuse);
  }
}

// ---- World matrix and matrix stack.

TEST_F(RenderContextTest, MatrixStackComposesLocalTimesParentAndHandsEachTopToTheDevice) {
  RenderContext context;
  // Forgets the transforms of the construction, so that the list gathered below begins with the
  // first push.
  device.ClearCalls();
  const Matrix4 parent = Matrix4::Translation(1, 0, 0);
  const Matrix4 local = Matrix4::Scaling(2, 2, 2);
  const Matrix4 replaced = Matrix4::RotationY(0.5f);

  context.PushMatrix(parent, false);
  context.PushMatrix(local, false);
  // The local transform acts first: (1, 0, 0) is scaled, then moved.
  ExpectNear(Point3::Transform(Point3(1, 0, 0), context.WorldMatrix()), Point3(3, 0, 0));
  // With true the matrix takes the place of the product instead of being multiplied onto it, so
  // the new top is the bare rotation. The pop that follows must still bring back local * parent.
  context.PushMatrix(replaced, true);
  EXPECT_EQ(context.MatrixStackDepth(), 4u);
  context.PopMatrix();
  context.PopMatrix();
  context.PopMatrix();
  EXPECT_EQ(context.MatrixStackDepth(), 1u);

  std::vector<Matrix4> handed;
  for (const DeviceCall& call : device.CallsNamed("SetTransforms")) handed.push_back(call.matrix);
  // One entry for each of the three pushes and three pops: a pop hands over the matrix that
  // becomes the top again, ending with the identity at the bottom.
  const std::vector<Matrix4> expected = {parent, local * parent, replaced, local * parent, parent,
                                         Matrix4()};
  ASSERT_EQ(handed.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) ExpectMatrixNear(handed[i], expected[i]);

  // An unbalanced pop keeps the identity bottom entry.
  device.ClearCalls();
  context.PopMatrix();
  EXPECT_EQ(context.MatrixStackDepth(), 1u);
  EXPECT_EQ(context.WorldMatrix(), Matrix4());
  EXPECT_TRUE(device.CallsNamed("SetTransforms").empty());
}

TEST_F(RenderContextTest, NearlyEqualWorldMatrixMakesNoDeviceCall) {
  RenderContext context;
  const Matrix4 world = Matrix4::Translation(10, 20, 30);
  ASSERT_TRUE(context.SetWorldMatrix(world));
  // The inverse is computed for this world matrix ...
  const Matrix4 inverse = context.GetInverseTransposeWorld();
  device.ClearCalls();

  Matrix4 close = world;
  // The change is small but real: even near 30, floats lie about 0.0000019 apart, so adding
  // 0.000005 does alter the entry. The tolerance must lie between this and the 0.001 used further
  // down.
  close.m[12] += 0.000005f;
  close.m[0] -= 0.000005f;
  EXPECT_TRUE(context.SetWorldMatrix(close));
  EXPECT_TRUE(device.CallsNamed("SetTransforms").empty());
  // The context keeps the earlier matrix rather than the nearly equal one, so its own matrix and
  // the device's stay the same.
  EXPECT_EQ(context.WorldMatrix(), world);
  // ... and is not recomputed for a change within the tolerance.
  EXPECT_EQ(context.GetInverseTransposeWorld(), inverse);

  Matrix4 moved = world;
  moved.m[12] += 0.001f;
  EXPECT_TRUE(context.SetWorldMatrix(moved));
  ASSERT_EQ(device.CallsNamed("SetTransforms").size(), 1u);
  EXPECT_EQ(device.CallsNamed("SetTransforms")[0].matrix, moved);
}

TEST_F(RenderContextTest, OnDemandMatricesFollowWorldChanges) {
  auto context = Front();
  const Matrix4 view = FrontCamera().View();
  const Matrix4 projection = Perspective();
  ExpectMatrixNear(context->GetViewProjection(), view * projection);

  // The second world matrix is the point of the loop: matrices computed for the first one must not
  // be handed out again. The uneven scaling also tells the inverse transpose from the world matrix
  // itself, with 1/2, 1/3 and 1/4 on the diagonal instead of 2, 3 and 4.
  for (const Matrix4& world : {Matrix4::Translation(1, 2, 3), Matrix4::Scaling(2, 3, 4)}) {
    context->SetWorldMatrix(world);
    Matrix4 inverseWorldView;
    ASSERT_TRUE(InvertMatrix(world * view, &inverseWorldView));
    ExpectMatrixNear(context->GetInverseWorldView(), inverseWorldView);
    Matrix4 inverseTransposeWorld;
    ASSERT_TRUE(InvertMatrix(world, &inverseTransposeWorld));
    inverseTransposeWorld.Transpose();
    ExpectMatrixNear(context->GetInverseTransposeWorld(), inverseTransposeWorld);
    ExpectMatrixNear(context->WorldViewProjectionMatrix(), world * view * projection);
  }
  // Checked outside the loop because it depends on the view alone, which is fixed when the context
  // is built.
  Matrix4 inverseTransposeView;
  ASSERT_TRUE(InvertMatrix(view, &inverseTransposeView));
  inverseTransposeView.Transpose();
  ExpectMatrixNear(context->GetInverseTransposeView(), inverseTransposeView);
}

TEST_F(RenderContextTest, SingularWorldMatrixInvertsToIdentityWithALogLine) {
  RenderContext context;
  // A zero scale flattens x, so the determinant is 0 and no inverse exists. The caller gets the
  // identity, and the log text is matched letter for letter.
  context.SetWorldMatrix(Matrix4::Scaling(0, 1, 1));
  EXPECT_EQ(context.GetInverseTransposeWorld(), Matrix4());
  EXPECT_TRUE(app.logLines.join(u'\n').contains(QStringLiteral("Matrix is non-invertable")));
}

// ---- Culling.

TEST_F(RenderContextTest, BoxesAgainstTheFrustum) {
  struct Case {
    const char* name;
    BoundingBox box;
    bool visible;
  };
  // Near z = 0 the view reaches about 101 units at most, so boxes starting at -490 or 300 are out,
  // while one from -110 to -90 crosses the edge. With the far plane at z = 900, a box from 850 to
  // 950 crosses it and one from 950 does not. The box around the camera has corners behind the eye
  // and must still count as visible.
  const std::vector<Case> cases = {
      {"inside", Box(Point3(-1, -1, -1), Point3(1, 1, 1)), true},
      {"in front but left of the view", Box(Point3(-510, -1, -1), Point3(-490, 1, 1)), false},
      {"in front but above the view", Box(Point3(-1, 300, -1), Point3(1, 310, 1)), false},
      {"straddling the left edge", Box(Point3(-110, -1, -1), Point3(-90, 1, 1)), true},
      {"behind the camera", Box(Point3(-1, -1, -300), Point3(1, 1, -200)), false},
      {"beyond the far plane", Box(Point3(-1, -1, 950), Point3(1, 1, 1050)), false},
      {"one corner beyond the far plane", Box(Point3(-1, -1, 850), Point3(1, 1, 950)), true},
      {"around the camera", Box(Point3(-5, -5, -105), Point3(5, 5, -95)), true},
  };
  auto context = Front();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(context->IsBoxVisible(c.box, false), c.visible);
  }
}

TEST_F(RenderContextTest, LocalSpaceBoxesGoThroughTheWorldMatrix) {
  auto context = Front();
  const BoundingBox box = Box(Point3(-1, -1, -1), Point3(1, 1, 1));
  // The box lands at x = 499 to 501, far beyond the edge near 100. With false the same box is
  // taken as world coordinates, so the world matrix must not touch it.
  context->SetWorldMatrix(Matrix4::Translation(500, 0, 0));
  EXPECT_FALSE(context->IsBoxVisible(box, true));
  EXPECT_TRUE(context->IsBoxVisible(box, false));
}

TEST_F(RenderContextTest, PlanViewKeepsBoxesUpTo72UnitsOutsideVisible) {
  // An orthographic view from -100 to 100 in x and y, as the plan draws.
  Matrix4 projection;
  OrthoMatrixLH(projection, 200, 200, 0, 1000);
  RenderContext context(Camera(), projection, ScreenRect(0, 0, 100, 100), 0.0f, 0, nullptr);
  struct Case {
    int slot;
    BoundingBox box;
    bool visible;
  };
  // The view ends at x = -100. A box whose near side is at -165 is 65 units outside, within the
  // margin of slot 0 but not of slot 2; at -180 it is 80 outside and culled for slot 0 too. The
  // last row shows that slot 2 has a little slack as well, as 0.2 units outside still passes.
  const std::vector<Case> cases = {
      {0, Box(Point3(-175, -1, 10), Point3(-165, 1, 20)), true},
      {2, Box(Point3(-175, -1, 10), Point3(-165, 1, 20)), false},
      {0, Box(Point3(-190, -1, 10), Point3(-180, 1, 20)), false},
      {2, Box(Point3(-100.4f, -1, 10), Point3(-100.2f, 1, 20)), true},
  };
  for (const Case& c : cases) {
    SlotView view(c.slot);
    MainViewSource* previous = SetMainView(&view);
    EXPECT_EQ(context.IsBoxVisible(c.box, false), c.visible)
        << "slot " << c.slot << " x " << c.box.min.x;
    // The view is local to the loop body, so the former pointer has to be put back before the view
    // is destroyed.
    SetMainView(previous);
  }
}

TEST_F(RenderContextTest, ClipPlanesCullBoxesOutsideOneCommonPlane) {
  // Keep y >= 0 and x <= 50.
  const std::vector<Plane> planes = {Plane(0, 1, 0, 0), Plane(-1, 0, 0, 50)};
  auto context = Front(&planes);
  struct Case {
    const char* name;
    BoundingBox box;
    bool visible;
  };
  // A plane keeps the side where its expression is not negative. For the second plane, x = 60
  // gives -60 + 50 = -10, so that box is outside. Lying wholly outside one plane is enough to be
  // culled, whatever the other says, and a box that passes both planes must still pass the
  // frustum.
  const std::vector<Case> cases = {
      {"above the water plane", Box(Point3(-1, 1, -1), Point3(1, 5, 1)), true},
      {"below the water plane", Box(Point3(-1, -10, -1), Point3(1, -5, 1)), false},
      {"straddling the plane", Box(Point3(-1, -5, -1), Point3(1, 5, 1)), true},
      {"beyond the second plane", Box(Point3(60, 1, -1), Point3(70, 5, 1)), false},
      {"below the plane, partly beyond the second", Box(Point3(40, -5, -1), Point3(70, -1, 1)),
       false},
      {"outside the frustum only", Box(Point3(-510, 1, -1), Point3(-490, 5, 1)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(context->IsBoxVisible(c.box, false), c.visible);
  }
  // A local-space box is tested against the planes where the world matrix
  // puts it.
  context->SetWorldMatrix(Matrix4::Translation(0, -20, 0));
  EXPECT_FALSE(context->IsBoxVisible(Box(Point3(-1, 1, -1), Point3(1, 5, 1)), true));
}

TEST_F(RenderContextTest, CornersOutsideDifferentPlanesOnlyStayVisible) {
  // Keep x >= 0 and x <= 10: a box wider than the slab has corners outside
  // each plane but not all outside either.
  const std::vector<Plane> planes = {Plane(1, 0, 0, 0), Plane(-1, 0, 0, 10)};
  auto context = Front(&planes);
  // The corners at x = -5 fail the first plane and those at x = 15 fail the second, so no corner
  // is inside the slab, yet the middle of the box is. Culling must ask for one plane that has all
  // eight corners outside, not count corners outside any plane.
  EXPECT_TRUE(context->IsBoxVisible(Box(Point3(-5, -1, -1), Point3(15, 1, 1)), false));
}

// ---- Screen rectangles and picking.

TEST_F(RenderContextTest, ProjectBoxRect) {
  auto context = Front();
  // The box at the middle of the view covers pixels about the centre.
  const ScreenRect rect = context->ProjectBoxRect(Box(Point3(-10, -10, 0), Point3(10, 10, 0)));
  ExpectRectNear(rect, ScreenRect(45, 45, 56, 56));
  // A box reaching behind the camera plane gives the whole viewport.
  EXPECT_EQ(context->ProjectBoxRect(Box(Point3(-10, -10, -200), Point3(10, 10, 0))),
            context->ViewportRect());
  // Corners far outside are clamped.
  const ScreenRect wide = context->ProjectBoxRect(Box(Point3(-1e6f, -1, 0), Point3(1e6f, 1, 0)));
  EXPECT_EQ(wide.left, -8000);
  EXPECT_EQ(wide.right, 8001);
}

TEST_F(RenderContextTest, ProjectAndProjectPointsRect) {
  auto context = Front();
  const Point2 centre = context->Project(Point3(0, 0, 0));
  EXPECT_NEAR(centre.x, 50.0f, kEps);
  EXPECT_NEAR(centre.y, 50.0f, kEps);
  // World y points up and screen y down, so the upper left of the view is pixel (0, 0).
  const Point2 corner = context->Project(Point3(-100, 100, 0));
  EXPECT_NEAR(corner.x, 0.0f, kEps);
  EXPECT_NEAR(corner.y, 0.0f, kEps);

  const Point3 points[2] = {Point3(-10, -10, 0), Point3(10, 10, 0)};
  ScreenRect rect;
  EXPECT_TRUE(context->ProjectPointsRect(Matrix4(), points, 2, 0, rect));
  ExpectRectNear(rect, ScreenRect(45, 45, 56, 56));
  // Moved out of the view by the given world matrix.
  EXPECT_FALSE(context->ProjectPointsRect(Matrix4::Translation(1000, 0, 0), points, 2, 0, rect));
}

TEST_F(RenderContextTest, PickOnPlane) {
  Camera camera;
  // The camera looks straight down, so the up vector must be z; y would be parallel to the view
  // direction and leave the camera's roll undefined. On the screen, right is then +x and up is +z.
  camera.LookAt(Point3(0, 100, 0), Point3(0, 0, 0), Point3(0, 0, 1));
  RenderContext context(camera, Perspective(), ScreenRect(0, 0, 100, 100), 0.0f, 0, nullptr);
  struct Case {
    const char* name;
    Point2 screen;
    Plane plane;
    bool hit;
    Point3 point;
  };
  // From a height of 100 the right edge meets the ground at x = 100. The plane y = 50 is only 50
  // away, so the top edge meets it at z = 50. The plane y = -5000 is hit by the endless ray, but
  // at a distance of 5100, past the far plane at 1000, so it counts as a miss.
  const std::vector<Case> cases = {
      {"centre on the ground", Point2(50, 50), Plane(0, 1, 0, 0), true, Point3(0, 0, 0)},
      {"right edge on the ground", Point2(100, 50), Plane(0, 1, 0, 0), true, Point3(100, 0, 0)},
      {"top edge on a raised plane", Point2(50, 0), Plane(0, 1, 0, -50), true,
       Point3(0, 50, 50)},
      {"ray parallel to the plane", Point2(50, 50), Plane(1, 0, 0, -5), false, Point3(0, 0, 0)},
      {"plane beyond the far plane", Point2(50, 50), Plane(0, 1, 0, 5000), false,
       Point3(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at a value that no case expects, to show that a miss also writes the point and sets
    // it to the origin.
    Point3 out(7, 7, 7);
    EXPECT_EQ(context.PickOnPlane(c.screen, c.plane, out), c.hit);
    ExpectNear(out, c.point, 0.05f);
  }
}

// ---- Pixel size and line widths.

TEST_F(RenderContextTest, PixelSizeLineWidthsAndPixelConversions) {
  // 200 world units across 100 pixels.
  Matrix4 projection;
  OrthoMatrixLH(projection, 200, 200, 0, 1000);
  RenderContext context(Camera(), projection, ScreenRect(0, 0, 100, 100), 0.0f, 0, nullptr);
  EXPECT_NEAR(context.PixelSize(), 2.0f, kEps);
  EXPECT_NEAR(context.ToPixels(10.0f), 5.0f, kEps);
  EXPECT_NEAR(context.FromPixels(5.0f), 10.0f, kEps);

  struct Case {
    int viewMode;
    LineStyle style;
    float width;
  };
  // In the plan and top modes a line is at least one pixel wide, here 2 units, so 0.5 grows to 2
  // while 6 stays. The perspective mode has no such minimum. A style with 0 in its first field
  // gives width 0 in both kinds of mode, whatever its stored width.
  const std::vector<Case> cases = {
      {kViewModePlan, LineStyle{1, 0.5f, 0, 0}, 2.0f},
      {kViewModePlan, LineStyle{3, 6.0f, 0, 0}, 6.0f},
      {kViewModeTop, LineStyle{1, 0.5f, 0, 0}, 2.0f},
      {kViewModePerspective, LineStyle{1, 0.5f, 0, 0}, 0.5f},
      {kViewModePlan, LineStyle{0, 6.0f, 0, 0}, 0.0f},
      {kViewModePerspective, LineStyle{0, 6.0f, 0, 0}, 0.0f},
  };
  for (const Case& c : cases) {
    device.Settings().cameraMode = c.viewMode;
    EXPECT_FLOAT_EQ(context.LineWidth(c.style), c.width)
        << "mode " << c.viewMode << " type " << c.style.type;
  }
}

// ---- The deferred list.

struct DrawLog {
  // Entries hold a reference to the log and write to it from their destructor. The log must
  // therefore be declared before the context, which may delete entries when it is destroyed
  // itself.
  std::vector<std::string> drawn;
  std::vector<bool> grey;
  int deleted = 0;
};

// A deferred entry that reports what happens to it: its name and the device's grey flag when
// drawn, and its deletion. Entries given to AddDeferred are created with new and belong to the
// context from then on, so tests must neither delete them nor pass the address of a local one.
class LoggedEntry : public DeferredRender {
 public:
  LoggedEntry(DrawLog& log, std::string name, float key, bool grey = false,
              std::function<void(RenderContext&)> action = {})
      : log_(log), name_(std::move(name)), action_(std::move(action)) {
    depthKey = key;
    greyFlag = grey;
  }
  ~LoggedEntry() override { ++log_.deleted; }
  void Draw(RenderContext& context) override {
    log_.drawn.push_back(name_);
    log_.grey.push_back(GetDevice()->GetGreyFlag());
    // Runs after the name is logged, so whatever the action draws appears in the log behind this
    // entry.
    if (action_) action_(context);
  }

 private:
  DrawLog& log_;
  std::string name_;
  std::function<void(RenderContext&)> action_;
};

TEST_F(RenderContextTest, FlushDrawsFarthestFirstAndEqualKeysInQueueOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, float>> entries;
    std::vector<std::string> order;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Larger keys are farther away and are drawn first: 5, 1, 9 come out as 9, 5, 1. Entries with
  // the same key keep the order in which they were added, so the sort must be stable. A NaN key
  // ranks above the numbers and goes first.
  const std::vector<Case> cases = {
      {"distinct keys", {{"a", 5}, {"b", 1}, {"c", 9}}, {"c", "a", "b"}},
      {"equal keys", {{"a", 3}, {"b", 3}, {"c", 7}, {"d", 3}}, {"c", "a", "b", "d"}},
      {"negative keys", {{"a", -1}, {"b", -5}, {"c", 0}}, {"c", "a", "b"}},
      {"a key that is not a number goes first", {{"a", 2}, {"b", nan}, {"c", 4}},
       {"b", "c", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawLog log;
    RenderContext context;
    for (const auto& [name, key] : c.entries) context.AddDeferred(new LoggedEntry(log, name, key));
    EXPECT_EQ(context.DeferredCount(), c.entries.size());
    EXPECT_TRUE(log.drawn.empty());
    context.FlushDeferred();
    EXPECT_EQ(log.drawn, c.order);
    EXPECT_EQ(log.deleted, static_cast<int>(c.entries.size()));
    EXPECT_EQ(context.DeferredCount(), 0u);
    EXPECT_EQ(context.FlushCounter(), 0);
  }
}

TEST_F(RenderContextTest, CompareDeferredKeys) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float a, b;
    int result;
  };
  // An ordinary comparison with NaN is false both ways, which would make it equal to every number
  // and spoil the sort. Here NaN is greater than a number and equal to another NaN, so the order
  // is consistent. The result is ascending, while the flush draws from the largest key down.
  const std::vector<Case> cases = {{1, 2, -1}, {2, 1, 1}, {2, 2, 0},
                                   {nan, 1, 1}, {1, nan, -1}, {nan, nan, 0}};
  DrawLog log;
  for (const Case& c : cases) {
    LoggedEntry a(log, "a", c.a);
    LoggedEntry b(log, "b", c.b);
    EXPECT_EQ(CompareDeferredKeys(&a, &b), c.result) << c.a << " " << c.b;
  }
}

TEST_F(RenderContextTest, ManyEntriesWithScatteredKeysDrawInDescendingOrder) {
  DrawLog log;
  RenderContext context;
  std::vector<float> keys;
  // Modulo 101 the factor 7919 is 41, so the keys run 0, 41, 82, 22 and so on through the 101
  // values. A thousand entries use each key nine or ten times, which tests both the order of keys
  // and the order among equals.
  for (int i = 0; i < 1000; ++i) keys.push_back(static_cast<float>((i * 7919) % 101));
  for (size_t i = 0; i < keys.size(); ++i) {
    // The name is the entry's place in the queue; the check below turns it back into a number to
    // look up the key and to compare the places of equal keys.
    context.AddDeferred(new LoggedEntry(log, std::to_string(i), keys[i]));
  }
  context.FlushDeferred();
  ASSERT_EQ(log.drawn.size(), keys.size());
  for (size_t i = 1; i < log.drawn.size(); ++i) {
    const size_t before = std::stoul(log.drawn[i - 1]);
    const size_t now = std::stoul(log.drawn[i]);
    ASSERT_TRUE(keys[before] > keys[now] || (keys[before] == keys[now] && before < now)) << i;
  }
}

TEST_F(RenderContextTest, GreyFlagIsEachEntrysWhileItDrawsAndRestoredAfter) {
  // Both starting values are needed: with one alone, a flush that simply left the flag at a fixed
  // value could pass.
  for (bool before : {false, true}) {
    DrawLog log;
    RenderContext context;
    device.SetGreyFlag(before);
    context.FlushDeferred();  // empty: nothing changes
    EXPECT_EQ(device.GetGreyFlag(), before);

    context.AddDeferred(new LoggedEntry(log, "grey", 3, true));
    // The plain entry between two grey ones shows that the flag is set anew for each draw and does
    // not carry over from the one before.
    context.AddDeferred(new LoggedEntry(log, "plain", 2, false));
    context.AddDeferred(new LoggedEntry(log, "grey again", 1, true));
    context.FlushDeferred();
    EXPECT_EQ(log.grey, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(device.GetGreyFlag(), before);
  }
}

TEST_F(RenderContextTest, EntryAddedDuringAFlushIsDrawnAtOnce) {
  DrawLog log;
  RenderContext context;
  context.AddDeferred(new LoggedEntry(log, "far", 9, false, [&log](RenderContext& c) {
    // With key 100 this entry would sort before the others, but the flush is already under way. It
    // is drawn inside this call, hence right after "far" in the log, and it is deleted too, which
    // makes four deletions.
    c.AddDeferred(new LoggedEntry(log, "added", 100));
  }));
  context.AddDeferred(new LoggedEntry(log, "middle", 5));
  context.AddDeferred(new LoggedEntry(log, "near", 1));
  context.FlushDeferred();
  EXPECT_EQ(log.drawn, (std::vector<std::string>{"far", "added", "middle", "near"}));
  EXPECT_EQ(log.deleted, 4);
  EXPECT_EQ(context.DeferredCount(), 0u);
}

TEST_F(RenderContextTest, NestedFlushReturnsAtOnce) {
  DrawLog log;
  RenderContext context;
  int counterInside = -1;
  // The inner flush must leave the rest of the list to the outer one. If it drew, "second" would
  // appear before "after nested flush". The counter reads 1 while the outer flush runs, and its
  // start at -1 proves that the action ran.
  context.AddDeferred(new LoggedEntry(log, "first", 9, false, [&](RenderContext& c) {
    counterInside = c.FlushCounter();
    c.FlushDeferred();
    log.drawn.push_back("after nested flush");
  }));
  context.AddDeferred(new LoggedEntry(log, "second", 1));
  context.FlushDeferred();
  EXPECT_EQ(counterInside, 1);
  EXPECT_EQ(log.drawn, (std::vector<std::string>{"first", "after nested flush", "second"}));
  EXPECT_EQ(context.FlushCounter(), 0);

  // The list works again after the flush.
  context.AddDeferred(new LoggedEntry(log, "later", 1));
  EXPECT_EQ(context.DeferredCount(), 1u);
  context.FlushDeferred();
  EXPECT_EQ(log.drawn.back(), "later");
}

TEST_F(RenderContextTest, ContextDestroyedWithQueuedEntriesDeletesThemUndrawn) {
  DrawLog log;
  {
    // The inner scope ends the context before the log is examined, so its destructor has already
    // dealt with the queue.
    RenderContext context;
    context.AddDeferred(new LoggedEntry(log, "a", 1));
    context.AddDeferred(new LoggedEntry(log, "b", 2));
  }
  EXPECT_TRUE(log.drawn.empty());
  EXPECT_EQ(log.deleted, 2);
}

// ---- Strip and list draws.

TEST_F(RenderContextTest, StripAndListDrawsBindTheirStreams) {
  RenderContext context;
  VertexBuffer vertices(4);
  IndexBuffer indices(4);
  StreamBuffer colours(4);
  // A raw buffer is sized in bytes: four vertices of 24 bytes each.
  RawBuffer vertices24(4 * 24);

  device.ClearCalls();
  context.DrawIndexedStrip(&vertices, &indices, 4, 2, &colours);
  EXPECT_EQ(CallNames(), (std::vector<std::string>{"SetStream32", "SetColorStream", "SetIndices",
                                                   "DrawIndexedStrip"}));
  // Calls are looked up by position, which works because the list was cleared just before the draw
  // and its order is checked above. The colours go to stream 1, and the draw carries start 0, four
  // vertices and two as its count.
  EXPECT_EQ(device.calls[1].buffer, &colours);
  EXPECT_EQ(device.calls[1].ints[0], 1);
  EXPECT_EQ(device.calls[3].ints[0], 0);
  EXPECT_EQ(device.calls[3].ints[1], 4);
  EXPECT_EQ(device.calls[3].ints[2], 2);

  device.ClearCalls();
  context.DrawList24(&vertices24, &indices, 4, 2);
  EXPECT_EQ(CallNames(),
            (std::vector<std::string>{"SetStream24", "SetIndices", "DrawIndexedList"}));

  // Drawing untextured binds the plain white texture first.
  context.diagnosticFlags = RenderContext::kUntextured;
  device.ClearCalls();
  context.DrawList24(&vertices24, &indices, 4, 2);
  const std::vector<DeviceCall> textures = device.CallsNamed("SetTexture0");
  ASSERT_EQ(textures.size(), 1u);
  EXPECT_EQ(textures[0].text, QLatin1String(kPlainWhiteTexture));
  EXPECT_EQ(device.calls.back().name, "DrawIndexedList");
}

TEST_F(RenderContextTest, MaterialStripsApplyTheMaterialBeforeTheDraw) {
  RenderContext context;
  VertexBuffer vertices(4);
  RawBuffer vertices24(4 * 24);
  IndexBuffer indices(4);
  RenderMaterial material;
  // The device records the render kind in force along with a draw call. Finding 3 there shows that
  // the material was applied by the time of the draw.
  material.SetShaderKind(3, false);
  struct Case {
    const char* name;
    std::function<void()> draw;
    const char* stream;
    const char* drawCall;
  };
  const std::vector<Case> cases = {
      {"strip", [&] { context.DrawMaterialStrip(material, &vertices, &indices, 4, 2, nullptr); },
       "SetStream32", "DrawIndexedStrip"},
      {"strip24", [&] { context.DrawMaterialStrip24(material, &vertices24, &indices, 4, 2); },
       "SetStream24", "DrawIndexedStrip"},
      {"list24", [&] { context.DrawMaterialList24(material, &vertices24, &indices, 4, 2); },
       "SetStream24", "DrawIndexedList"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.ClearCalls();
    c.draw();
    const std::vector<std::string> names = CallNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), c.stream);
    EXPECT_EQ(names.back(), c.drawCall);
    EXPECT_EQ(device.calls.back().floats[0], 3.0f);  // the material's render kind
  }
}

TEST_F(RenderContextTest, TangentsWithTheNullBumpMapDrawWithoutBumpMapping) {
  RenderContext context;
  // Bump mapping is switched on and the mode is perspective, so the material's lack of a bump map
  // is what must keep the tangents out.
  device.Settings().bumpMapping = true;
  device.Settings().cameraMode = kViewModePerspective;
  VertexBuffer vertices(3);
  IndexBuffer indices(3);
  StreamBuffer tangents(3);
  RenderMaterial material;
  material.SetShaderKind(0, false);
  ShaderState state;
  device.ClearCalls();
  context.DrawMeshBuffers(state, material, &vertices, &indices, 3, 1, nullptr, &tangents, nullptr,
                          false, -1);
  // The tangent stream is not bound although a tangent buffer was passed, and the kind stays 0.
  // The mesh itself is still drawn, once.
  EXPECT_TRUE(device.CallsNamed("SetColorStream2").empty());
  EXPECT_EQ(state.RenderKind(), 0);
  ASSERT_EQ(device.CallsNamed("DrawIndexedList").size(), 1u);
}

}  // namespace
