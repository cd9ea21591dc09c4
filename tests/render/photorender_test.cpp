// The photo objects' renderer over the recording device: the screen
// rectangles of boxes, depth clears kept inside the viewport, the depth
// comparison and culling of each flat draw put back afterwards, strips that
// would read past their vertices, and the model shadow drawn from the
// visible parts only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/matrix4.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/photorender.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/renderstates.h"
#include "support/fakeapp.h"

namespace {

BoundingBox PhotoBox(Point3 min, Point3 max) {
  BoundingBox box;
  box.min = min;
  box.max = max;
  return box;
}

// Photo space seen from 1000 above: x 0..200 runs over the 200 pixels of
// the viewport, z 0..100 from its bottom row to its top row.
Camera PhotoPlanCamera() {
  Camera camera;
  camera.LookAt(Point3(100, 1000, 50), Point3(100, 0, 50), Point3(0, 0, 1));
  return camera;
}

Matrix4 PhotoPlanProjection() {
  Matrix4 projection;
  MakeOrthoMatrix(projection, 50.0f, 2.0f, 1.0f, 2000.0f);
  return projection;
}

// A flat square mesh of the side at (x, 0, z).
Mesh* PhotoSquare(float x, float z, float side) {
  const float h = side / 2;
  const std::vector<Vertex> v = {{x - h, 0, z - h, 0, 1, 0, 0, 0},
                                 {x - h, 0, z + h, 0, 1, 0, 0, 1},
                                 {x + h, 0, z + h, 0, 1, 0, 1, 1},
                                 {x + h, 0, z - h, 0, 1, 0, 1, 0}};
  const std::vector<uint16_t> i = {0, 1, 2, 0, 2, 3};
  return new Mesh(v.data(), i.data(), 0, 4, 6, RenderMaterial(), nullptr);
}

class PhotoRenderTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device); }
  void TearDown() override { SetDevice(previous_); }

  std::unique_ptr<RenderContext> Plan(const ScreenRect& viewport = ScreenRect(0, 0, 200, 100)) {
    return std::make_unique<RenderContext>(PhotoPlanCamera(), PhotoPlanProjection(), viewport, 0.0f, 0,
                                           nullptr);
  }

  // The depth comparisons set, in order.
  std::vector<uint32_t> DepthComparisons() const {
    std::vector<uint32_t> out;
    for (const DeviceCall& call : device.calls) {
      if (call.name == "SetRenderState" && call.ints[0] == static_cast<int>(kRsZFunc)) {
        out.push_back(static_cast<uint32_t>(call.ints[1]));
      }
    }
    return out;
  }

  FakeApp app;
  NullDevice device;
  RenderPhotoRenderer renderer;

 private:
  Device* previous_ = nullptr;
};

TEST_F(PhotoRenderTest, ProjectBoxRectIsEmptyWhereTheBoxDoesNotShow) {
  auto context = Plan();
  struct Case {
    const char* what;
    BoundingBox box;
    ScreenRect expected;
  };
  const Case cases[] = {
      // x 20..60 and z 10..30: pixels 20..60 across, rows 70..90 (one pixel
      // more on the right and the bottom for the last corner's pixel).
      {"inside", PhotoBox({20, 0, 10}, {60, 10, 30}), ScreenRect(20, 70, 61, 91)},
      // Reaching past the left edge: the rectangle goes past it too, so
      // that the caller clears the whole viewport.
      {"across the left edge", PhotoBox({-40, 0, 10}, {60, 10, 30}), ScreenRect(-40, 70, 61, 91)},
      {"beside the view", PhotoBox({260, 0, 10}, {300, 10, 30}), ScreenRect()},
      {"above the eye", PhotoBox({20, 1100, 10}, {60, 1200, 30}), ScreenRect()},
      {"no box", BoundingBox(), ScreenRect()},
      // A corner behind the eye: the whole viewport.
      {"through the eye", PhotoBox({20, 0, 10}, {60, 1500, 30}), ScreenRect(0, 0, 200, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenRect rect = renderer.ProjectBoxRect(*context, c.box);
    EXPECT_NEAR(rect.left, c.expected.left, 1);
    EXPECT_NEAR(rect.top, c.expected.top, 1);
    EXPECT_NEAR(rect.right, c.expected.right, 1);
    EXPECT_NEAR(rect.bottom, c.expected.bottom, 1);
  }
}

TEST_F(PhotoRenderTest, ClearDepthRectStaysInsideTheViewport) {
  // A viewport 200 x 100 whose corner lies at (10, 20) of the target.
  auto context = Plan(ScreenRect(10, 20, 210, 120));
  EXPECT_EQ(renderer.GetViewport(*context), ScreenRect(0, 0, 200, 100));
  struct Case {
    const char* what;
    ScreenRect rect;
    bool cleared;
    ScreenRect target;  // in the pixels of the target
  };
  const Case cases[] = {
      {"inside", ScreenRect(5, 5, 50, 40), true, ScreenRect(15, 25, 60, 60)},
      {"over every edge", ScreenRect(-10, -10, 300, 150), true, ScreenRect(10, 20, 210, 120)},
      {"over the right edge", ScreenRect(150, 30, 260, 50), true, ScreenRect(160, 50, 210, 70)},
      {"beside the viewport", ScreenRect(200, 0, 260, 50), false, ScreenRect()},
      {"above the viewport", ScreenRect(0, -40, 50, 0), false, ScreenRect()},
      {"empty", ScreenRect(30, 30, 30, 60), false, ScreenRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device.calls.clear();
    renderer.ClearDepthRect(*context, c.rect);
    const std::vector<DeviceCall> clears = device.CallsNamed("ClearRect");
    ASSERT_EQ(clears.size(), c.cleared ? 1u : 0u);
    if (!c.cleared) continue;
    EXPECT_EQ(ScreenRect(clears[0].ints[0], clears[0].ints[1], clears[0].ints[2],
                         clears[0].ints[3]),
              c.target);
    EXPECT_EQ(clears[0].floats[0], 1.0f) << "the stencil is cleared too";
  }
}

TEST_F(PhotoRenderTest, EachFlatDrawSetsItsDepthComparisonAndPutsTheNormalOneBack) {
  auto context = Plan();
  const std::vector<PhotoVertex> quad = {{Point3(0, 0, 0)}, {Point3(0, 0, 10)},
                                         {Point3(10, 0, 0)}, {Point3(10, 0, 10)}};
  const std::vector<uint16_t> strip = {0, 1, 2, 3};
  const Matrix4 shadow = Matrix4::Translation(0, 1, 0);
  const uint32_t cullBefore = device.GetCullMode();
  struct Case {
    PhotoDepthTest depth;
    uint32_t compare;
  };
  for (const Case& c : {Case{PhotoDepthTest::kAlways, kCmpAlways},
                        Case{PhotoDepthTest::kLess, kCmpLess},
                        Case{PhotoDepthTest::kLessEqual, kCmpLessEqual}}) {
    SCOPED_TRACE(c.compare);
    device.calls.clear();
    PhotoMaterial material;
    material.shaderKind = kPhotoShapeShader;
    renderer.DrawStrip(*context, material, shadow, quad, strip, c.depth);
    EXPECT_EQ(DepthComparisons(), (std::vector<uint32_t>{c.compare, kCmpLessEqual}));
    const std::vector<DeviceCall> draws = device.CallsNamed("DrawIndexedStrip");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].ints[2], 2) << "two triangles";
    // Drawn under the strip's matrix, which is gone again afterwards.
    EXPECT_EQ(device.CallsNamed("SetTransforms")[0].matrix.m[13], 1.0f);
    EXPECT_EQ(context->MatrixStackDepth(), 1u);
    EXPECT_EQ(device.GetCullMode(), cullBefore);

    device.calls.clear();
    renderer.DrawPolygon(*context, material, {Point3(0, 0, 0), Point3(0, 0, 10), Point3(10, 0, 0)},
                         Matrix4(), c.depth);
    EXPECT_EQ(DepthComparisons(), (std::vector<uint32_t>{c.compare, kCmpLessEqual}));
    EXPECT_FALSE(device.CallsNamed("DrawFan24").empty());
    EXPECT_EQ(device.GetCullMode(), cullBefore);
  }
}

TEST_F(PhotoRenderTest, StripsThatWouldReadPastTheirVerticesAreNotDrawn) {
  auto context = Plan();
  const std::vector<PhotoVertex> quad(4);
  struct Case {
    const char* what;
    std::vector<PhotoVertex> vertices;
    std::vector<uint16_t> indices;
  };
  const Case cases[] = {
      {"index past the vertices", quad, {0, 1, 2, 4}},
      {"two vertices", std::vector<PhotoVertex>(2), {0, 1, 0}},
      {"two indices", quad, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device.calls.clear();
    renderer.DrawStrip(*context, PhotoMaterial(), Matrix4(), c.vertices, c.indices,
                       PhotoDepthTest::kAlways);
    EXPECT_TRUE(device.CallsNamed("DrawIndexedStrip").empty());
    EXPECT_TRUE(DepthComparisons().empty());
  }
}

TEST_F(PhotoRenderTest, TheModelShadowDrawsTheVisiblePartsBlackUnderTheShadowMatrix) {
  auto context = Plan();
  Model model(QStringLiteral("box.qvm"));
  model.MakeEmpty();
  Part* shown = new Part(QStringLiteral("shown"), &model);
  shown->SetMatrix(Matrix4::Translation(5, 0, 0));
  shown->AddMesh(PhotoSquare(0, 0, 10));
  model.RootPart()->AddChild(shown);
  Part* hidden = new Part(QStringLiteral("hidden"), &model);
  hidden->AddMesh(PhotoSquare(50, 0, 10));
  hidden->SetVisible(false);
  model.RootPart()->AddChild(hidden);
  model.SetRootMatrix(Matrix4::Translation(0, 0, 7));

  const Matrix4 shadow = Matrix4::Scaling(1, 0, 1) * Matrix4::Translation(0, 1, 0);
  device.calls.clear();
  renderer.DrawModelShadow(*context, model, shadow, 1.5f);

  const std::vector<DeviceCall> draws = device.CallsNamed("DrawIndexedList");
  ASSERT_EQ(draws.size(), 1u) << "the hidden part casts no shadow";
  EXPECT_EQ(static_cast<int>(draws[0].floats[0]), kPhotoModelShadowShader);
  // Part x parent x shadow: the part's offset, the root's, flattened and
  // lifted one unit.
  const Point3 origin = TransformCoord(Point3(0, 3, 0), draws[0].matrix);
  EXPECT_NEAR(origin.x, 5.0f, 1e-4f);
  EXPECT_NEAR(origin.y, 1.0f, 1e-4f);
  EXPECT_NEAR(origin.z, 7.0f, 1e-4f);
  // Black, at most opaque.
  const std::vector<DeviceCall> colours = device.CallsNamed("SetDiffuseColor");
  ASSERT_FALSE(colours.empty());
  EXPECT_EQ(colours.back().floats[0], 0.0f);
  EXPECT_EQ(colours.back().floats[3], 1.0f);
  EXPECT_EQ(DepthComparisons(), (std::vector<uint32_t>{kCmpLess, kCmpLessEqual}));
  EXPECT_EQ(context->MatrixStackDepth(), 1u);
}

}  // namespace
