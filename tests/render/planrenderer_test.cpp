// The plan annotations' renderer: text measured as the text manager does,
// fills that pick by their outline and draw only with a texture and an
// opacity, pictures of the texture manager with their padded sizes, flat
// quads and fans, lines at an elevation, the id pass, and the annotations'
// own quad models (made, placed, bounded, drawn late and picked). Draws are
// checked on the recording device; nothing may fail without a device.
#include "render/planrenderer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <limits>
#include <utility>
#include <memory>
#include <vector>

#include "core/objectmaterial.h"
#include "core/resource.h"
#include "geometry/clipflags.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "objects/plan/planrender.h"
#include "render/fillmesh.h"
#include "render/materialservices.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/textmanager.h"
#include "render/texture.h"
#include "support/fakeapp.h"
#include "glyphfans.h"
#include "support/glfixture.h"

namespace {

using Coloured = RenderContext::ColouredVertex;

// An L in plan: the square 0..10 without its corner 4..10 x 4..10.
const std::vector<Point3> kEll = {{0, 0, 0}, {10, 0, 0}, {10, 0, 4},
                                  {4, 0, 4}, {4, 0, 10}, {0, 0, 10}};

// The recording device, also keeping a copy of every fan drawn and the
// world matrix it was drawn under (the fans come from the caller's memory).
class FanDevice : public NullDevice {
 public:
  struct Fan {
    std::vector<Coloured> vertices;
    Matrix4 world;
    int kind = 0;
  };
  // Keeps the world matrix before passing the call on, because DrawFan24 is handed no matrix of
  // its own. The base class is still called so that its recording goes on as usual.
  void SetTransforms(const Matrix4& world, const Matrix4& view, const Matrix4& projection,
                     const Matrix4& worldView, const Matrix4& worldViewProjection) override {
    world_ = world;
    NullDevice::SetTransforms(world, view, projection, worldView, worldViewProjection);
  }
  void DrawFan24(const void* vertices, int count) override {
    // The pointer is untyped, so the caller has to pass vertices in the ColouredVertex layout.
    // They are copied during the call and can be read after the caller's memory has gone.
    const auto* first = static_cast<const Coloured*>(vertices);
    fans.push_back({std::vector<Coloured>(first, first + count), world_, GetRenderKind()});
    NullDevice::DrawFan24(vertices, count);
  }

  // Not emptied by ClearCalls, so a test that draws repeatedly has to clear this list itself.
  std::vector<Fan> fans;

 private:
  Matrix4 world_;
};

// What the id pass was handed.
class RecordingIdBuffer : public IdBuffer {
 public:
  // The buffers are copied by value. A test may therefore draw, move its shape, draw again and
  // still read the first draw's corners.
  struct Draw {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    int vertexCount;
    int triangleCount;
    RenderMaterial material;
    Matrix4 world;
    int argument;
  };
  // Counts up before returning, so the first id handed out is 1 and not 0.
  uint32_t NextId() override { return ++id; }
  void DrawMesh(const VertexBuffer* vertices, const IndexBuffer* indices, int vertexCount,
                int triangleCount, const RenderMaterial& material, const Matrix4& world,
                int argument) override {
    // A null buffer is recorded as an empty list, while the counts are kept as passed, so a
    // mismatch between the two can be seen.
    draws.push_back({vertices ? vertices->Items() : std::vector<Vertex>{},
                     indices ? indices->Items() : std::vector<uint16_t>{}, vertexCount,
                     triangleCount, material, world, argument});
  }
  uint32_t id = 0;
  std::vector<Draw> draws;
};

// The application's model manager as the renderer reaches it.
class ManagerModelSource : public ModelSource {
 public:
  // Finds nothing by name; the tests reach their models through the manager below.
  Model* GetModel(const QString&, const QString&, bool) override { return nullptr; }
  ResMgr* GetModelMgr() override { return &models; }
  ResMgr models;
};

// A picture that is not the renderer's own.
class ForeignPicture : public PlanPicture {
 public:
  // The sizes are not zero, so a refused draw cannot be put down to an empty picture.
  int TextureWidth() const override { return 8; }
  int TextureHeight() const override { return 8; }
  int PictureWidth() const override { return 8; }
  int PictureHeight() const override { return 8; }
  bool IsPadded() const override { return false; }
  bool HasAlpha() const override { return false; }
};

// The format has an alpha channel, so the alpha in the colour is kept and a single pixel can be
// made transparent afterwards.
QImage Solid(int width, int height, QRgb colour) {
  QImage picture(width, height, QImage::Format_ARGB32);
  picture.fill(colour);
  return picture;
}

// A unit quad in the x-z plane with the texture over it.
PlanQuad UnitQuad() {
  PlanQuad quad;
  // The corners run round the edge, so two triangles sharing the diagonal 0-2 cover the quad. It
  // is centred on the origin, which lets a scaling matrix turn the unit size directly into width
  // and length.
  const Point3 corners[4] = {{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
  const Point2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    quad.position[i] = corners[i];
    quad.uv[i] = uvs[i];
  }
  return quad;
}

// Puts a recording device, render services and a freshly installed plan renderer in the global
// slots for one test, with the pictures they load written to the fake program folder. The former
// globals are kept and put back afterwards, so tests do not affect one another through them. Tests
// draw through the renderer pointer and then read what the device recorded.
class PlanRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 64 x 32 size matters: the picture test expects it for a missing file, which falls back
    // to this default texture.
    WritePicture("data/default/default.jpg", Solid(64, 32, 0xFF808080u), "JPG");
    WritePicture("data/pics/brick.png", Solid(64, 64, 0xFFA04020u), "PNG");
    previousServices_ = SetRenderServices(&services_);
    previousDevice_ = SetDevice(&device);
    device.SetViewport(ScreenRect(0, 0, 200, 100));
    // Empties the slot first, since an install over an existing registration leaves that one in
    // place.
    previousRenderer_ = SetPlanRenderer(nullptr);
    InstallPlanRenderer();
    InstallMaterialServices();
    renderer = GetPlanRenderer();
  }
  // Undoes SetUp in reverse. The globals must be put back here because the device and services are
  // members and are destroyed soon after.
  void TearDown() override {
    UninstallMaterialServices();
    UninstallPlanRenderer();
    SetPlanRenderer(previousRenderer_);
    SetDevice(previousDevice_);
    SetRenderServices(previousServices_);
  }

  // The assertion leaves this helper alone; the calling test is marked as failed but runs on.
  void WritePicture(const QString& relative, const QImage& picture, const char* format) {
    const QString path = app.programFolder + relative;
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(picture.save(path, format)) << relative.toStdString();
  }

  // A material of the brick picture repeating every `size` inches.
  std::unique_ptr<ObjectMaterial> Brick(float size) {
    auto material = std::make_unique<ObjectMaterial>();
    material->Init(4, QStringLiteral("data\\pics\\brick.png"), QString(), QString(), QString(), 0,
                   1, 0);
    // The property index starts from 4, the same number Init was given above. With size 72 the
    // texture coordinate grows by 1 for every 72 units in plan.
    material->SetProp(4 + ObjectMaterial::kSize, QString::number(size));
    return material;
  }

  // Declared before the services and the device, so it is destroyed after them.
  FakeApp app;
  DefaultRenderServices services_;
  FanDevice device;
  // Borrowed from the registration; it is not to be deleted and is no longer valid after TearDown.
  PlanRenderer* renderer = nullptr;

 private:
  RenderServices* previousServices_ = nullptr;
  Device* previousDevice_ = nullptr;
  PlanRenderer* previousRenderer_ = nullptr;
};

// ---- Registration.

TEST(PlanRendererInstall, InstallsOnceAndUninstalls) {
  // This test runs without the fixture, so it empties the global slot itself and puts the former
  // renderer back at the end.
  PlanRenderer* previous = SetPlanRenderer(nullptr);
  InstallPlanRenderer();
  PlanRenderer* ours = GetPlanRenderer();
  ASSERT_NE(ours, nullptr);
  InstallPlanRenderer();
  // The same pointer shows that the second install neither replaced nor recreated the renderer.
  EXPECT_EQ(GetPlanRenderer(), ours);
  UninstallPlanRenderer();
  EXPECT_EQ(GetPlanRenderer(), nullptr);
  SetPlanRenderer(previous);
}

// ---- Text.

TEST_F(PlanRendererTest, TextMeasuresAsTheTextManager) {
  if (!HaveFonts()) GTEST_SKIP() << "the font database needs a GUI application";
  // The frame time is shared by the whole process, so the test sets it back to 0 when it ends.
  ResMgr::SetCurrentFrameTime(1000);
  struct Case {
    const char* text;
    float height;
    int style;
  };
  // Styles 0 to 3 each come up once, and the cases include a line break and a height below 1.
  for (const Case& c : {Case{"North", 12.0f, 0}, Case{"Two\nlonger lines", 24.0f, 2},
                        Case{"x", 0.5f, 1}, Case{"Bed 3", 36.0f, 3}}) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    // The expected size is asked of the text manager itself, so the test does not depend on which
    // font the machine has.
    const TextExtent expected = GetTextMgr()->MeasureText(text, 0, c.height, c.style);
    const Point2 measured = renderer->MeasureText(text, 0, c.height, c.style);
    EXPECT_FLOAT_EQ(measured.x, expected.width);
    EXPECT_FLOAT_EQ(measured.y, expected.height);
    // The annotations' own measure goes through the registered renderer.
    const Point2 planMeasure = MeasurePlanText(text, 0, c.height, c.style);
    EXPECT_FLOAT_EQ(planMeasure.x, expected.width);
    EXPECT_GT(expected.width, 0.0f);
  }

  // A tall text measures as the text manager's largest font scaled up:
  // metrics grow with the height.
  const TextExtent tall = GetTextMgr()->MeasureText(QStringLiteral("Lawn"), 0, 1200.0f, 0);
  const Point2 measured = renderer->MeasureText(QStringLiteral("Lawn"), 0, 1200.0f, 0);
  // The tolerance is relative because the numbers are large: a width of 4000 may differ by 0.04.
  EXPECT_NEAR(measured.x, tall.width, tall.width * 1e-5f);
  EXPECT_NEAR(measured.y, tall.height, tall.height * 1e-5f);

  // Heights that no text has measure nothing.
  for (float height : {0.0f, -12.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()}) {
    // NaN is worth its own case: it compares false with everything, so a plain test for heights of
    // zero or less would let it through.
    const Point2 none = renderer->MeasureText(QStringLiteral("Lawn"), 0, height, 0);
    EXPECT_EQ(none.x, 0.0f) << height;
    EXPECT_EQ(none.y, 0.0f) << height;
  }
  ResMgr::SetCurrentFrameTime(0);
}

// ---- The view.

TEST_F(PlanRendererTest, ViewKindAndOffscreenFollowTheDevice) {
  RenderContext context;
  for (int mode : {0, 1, 2}) {
    // The same context serves for all three modes, so the kind has to be read from the device at
    // the time of the call.
    device.Settings().cameraMode = mode;
    EXPECT_EQ(renderer->GetViewKind(context), mode);
  }
  EXPECT_FALSE(renderer->IsRenderingOffscreen(context));
  device.SetOffscreen(true);
  EXPECT_TRUE(renderer->IsRenderingOffscreen(context));
  // Set back so that the device ends the test as it began.
  device.SetOffscreen(false);
}

// ---- Fills.

TEST_F(PlanRendererTest, FillContainsThePointsOfItsLoop) {
  std::unique_ptr<PlanFill> fill = renderer->CreateFill();
  // Built at a height and flattened: picked in plan, kept at 0.
  std::vector<Point3> raised = kEll;
  // Every corner is raised equally, so the outline in plan stays that of kEll and the points below
  // can be judged by x and z alone.
  for (Point3& p : raised) p.y = 50.0f;
  fill->BuildFromLoop(raised, true, true);
  ASSERT_TRUE(fill->IsFilled());
  for (const Point3& p : fill->Loop()) EXPECT_EQ(p.y, 0.0f);
  struct Case {
    Point3 point;
    bool inside;
  };
  // The first three points lie in the corner and in the two arms of the L. The point (8, 8) is
  // inside the bounding square but outside the outline, so a test against the bounds alone would
  // fail here.
  for (const Case& c : {Case{{2, 0, 2}, true}, Case{{8, 0, 2}, true}, Case{{2, 0, 8}, true},
                        Case{{8, 0, 8}, false},  // the cut-out corner
                        Case{{-1, 0, 5}, false}, Case{{5, 0, 11}, false}}) {
    EXPECT_EQ(fill->ContainsPoint(c.point), c.inside) << c.point.x << "," << c.point.z;
  }

  // An open outline is not filled and holds no point.
  fill->BuildFromLoop(kEll, false, true);
  // The fill held a closed outline before, so this also shows that building again replaces the
  // earlier state.
  EXPECT_FALSE(fill->IsFilled());
  EXPECT_FALSE(fill->ContainsPoint({2, 0, 2}));
  // Released: nothing left.
  fill->BuildFromLoop(kEll, true, true);
  // Released straight after a closed build, so that there is something to drop.
  fill->Release();
  EXPECT_TRUE(fill->Loop().empty());
  EXPECT_FALSE(fill->ContainsPoint({2, 0, 2}));
}

TEST_F(PlanRendererTest, FillDrawsInItsTextureAtItsOpacityAndElevation) {
  std::unique_ptr<PlanFill> fill = renderer->CreateFill();
  fill->BuildFromLoop(kEll, true, true);
  std::unique_ptr<ObjectMaterial> brick = Brick(72.0f);
  const BoundingBox bounds(Point3(0, 0, 0), Point3(10, 0, 10));
  RenderContext context;
  struct Case {
    const char* name;
    float opacity;
    float elevation;
    int kind;
    float lift;
    uint32_t alpha;
  };
  // Alpha is the opacity times 255 with the fraction cut off: 0.5 gives 127.5 and so 127, and 0.25
  // gives 63.75 and so 63, where rounding would give 64. Elevation 0 still counts as an elevation
  // and takes kind 89; kPlanNoElevation is a separate value that takes kind 88.
  const std::vector<Case> cases = {
      {"opaque, where built", 1.0f, kPlanNoElevation, 88, 0.0f, 255},
      {"half, at an elevation", 0.5f, 12.0f, 89, 12.0f, 127},
      {"at elevation 0", 0.25f, 0.0f, 89, 0.0f, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the counts below belong to this one draw.
    device.ClearCalls();
    renderer->DrawFillTextured(context, *fill, *brick, bounds, c.opacity, c.elevation);
    const std::vector<DeviceCall> draws = device.CallsNamed("DrawIndexedList");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].ints[2], 6);  // the L's corners
    // An outline of n corners without holes splits into n - 2 triangles, so six corners give four.
    EXPECT_EQ(draws[0].ints[3], 4);
    EXPECT_EQ(draws[0].floats[0], float(c.kind));
    // Element 13 is the y translation. The fill itself is kept at 0, so the lift equals the
    // elevation asked for.
    EXPECT_EQ(draws[0].matrix.m[13], c.lift);
    // The plan effects colour by the vertices.
    const std::vector<DeviceCall> streams = device.CallsNamed("SetStream24");
    ASSERT_EQ(streams.size(), 1u);
    // The recorded pointer refers to the fill's own buffer, so it has to be read while the fill is
    // still alive and before it is rebuilt.
    const auto* vertices = static_cast<const FillVertexBuffer*>(streams[0].buffer);
    ASSERT_EQ(vertices->Count(), 6u);
    for (const FillVertex& v : vertices->Items()) {
      // The top byte is the alpha. The remaining three bytes stay white so that the texture's
      // colours come through unchanged.
      EXPECT_EQ(v.colour >> 24, c.alpha);
      EXPECT_EQ(v.colour & 0xFFFFFFu, 0xFFFFFFu);
    }
    const std::vector<DeviceCall> textures = device.CallsNamed("SetTexture0");
    ASSERT_FALSE(textures.empty());
    // Cast to Texture before the comparison as a void pointer, because one object can have
    // different addresses when seen through different base classes.
    EXPECT_EQ(textures.back().buffer,
              static_cast<const void*>(dynamic_cast<Texture*>(brick->GetTexture())));
    // The opacity counts once: the effects multiply the vertex colour by
    // the diffuse colour, which stays opaque white.
    const std::vector<DeviceCall> diffuse = device.CallsNamed("SetDiffuseColor");
    ASSERT_FALSE(diffuse.empty());
    EXPECT_EQ(diffuse.back().floats[3], 1.0f);
    // The texture repeats every 72 inches along x in plan.
    const std::vector<DeviceCall> mappings = device.CallsNamed("SetWorldToUV");
    ASSERT_EQ(mappings.size(), 1u);
    // Only the difference between the two mapped points is checked. The mapping may start
    // anywhere, and the absolute value lets it run either way along x.
    const Point3 origin = Point3::Transform(Point3(0, 0, 0), mappings[0].matrix);
    const Point3 repeat = Point3::Transform(Point3(72, 0, 0), mappings[0].matrix);
    EXPECT_NEAR(std::fabs(repeat.x - origin.x), 1.0f, 1e-5f);
    EXPECT_NEAR(repeat.y - origin.y, 0.0f, 1e-5f);
    // The context's matrices are as they were.
    EXPECT_EQ(context.MatrixStackDepth(), 1u);
    EXPECT_EQ(context.WorldMatrix(), Matrix4());
  }
}

// A fill in a gradient draws with the gradient kinds, the gradient laid
// once over the bounds: their left side at u = 0, their right at u = 1.
TEST_F(PlanRendererTest, GradientFillTakesTheGradientKindsOverItsBounds) {
  std::unique_ptr<PlanFill> fill = renderer->CreateFill();
  fill->BuildFromLoop(kEll, true, true);
  ObjectMaterial gradient;
  // The gradient is given entirely by the material's name, so no picture is written for it.
  gradient.Init(4, QStringLiteral("Ramp*1*4278190080*4294967295"), QString(), QString(), QString(),
                0, 1, 0);
  const BoundingBox bounds(Point3(0, 0, 0), Point3(10, 0, 10));
  RenderContext context;
  // Both passes use opacity 0.5, so the change from kind 82 to 83 comes from the elevation alone.
  for (const auto& [elevation, kind] : {std::pair{kPlanNoElevation, 82}, std::pair{3.0f, 83}}) {
    SCOPED_TRACE(kind);
    device.ClearCalls();
    renderer->DrawFillTextured(context, *fill, gradient, bounds, 0.5f, elevation);
    const std::vector<DeviceCall> draws = device.CallsNamed("DrawIndexedList");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].floats[0], float(kind));
    const std::vector<DeviceCall> mappings = device.CallsNamed("SetWorldToUV");
    ASSERT_EQ(mappings.size(), 1u);
    // Both points have the same z, so the difference in u is due to x: it runs from 0 to 1 over
    // the 10 units of the bounds.
    EXPECT_NEAR(Point3::Transform(Point3(0, 0, 5), mappings[0].matrix).x, 0.0f, 1e-5f);
    EXPECT_NEAR(Point3::Transform(Point3(10, 0, 5), mappings[0].matrix).x, 1.0f, 1e-5f);
  }
}

TEST_F(PlanRendererTest, FillDrawsNothingWithoutTextureOpacityOrFill) {
  std::unique_ptr<PlanFill> fill = renderer->CreateFill();
  fill->BuildFromLoop(kEll, true, true);
  std::unique_ptr<PlanFill> open = renderer->CreateFill();
  open->BuildFromLoop(kEll, false, true);
  // A fill of the base class, closed and properly built, so it can be refused for no other reason
  // than not being made by this renderer.
  PlanFill foreign;
  foreign.BuildFromLoop(kEll, true, true);
  std::unique_ptr<ObjectMaterial> brick = Brick(36.0f);
  // Never initialised, so it has no texture to draw with.
  ObjectMaterial bare;
  const BoundingBox bounds(Point3(0, 0, 0), Point3(10, 0, 10));
  RenderContext context;
  // Five refusals follow, each with one thing wrong: no texture, opacity zero, opacity negative,
  // an open outline, and a fill that is not the renderer's own.
  device.ClearCalls();
  renderer->DrawFillTextured(context, *fill, bare, bounds, 1.0f, kPlanNoElevation);
  renderer->DrawFillTextured(context, *fill, *brick, bounds, 0.0f, kPlanNoElevation);
  renderer->DrawFillTextured(context, *fill, *brick, bounds, -1.0f, 5.0f);
  renderer->DrawFillTextured(context, *open, *brick, bounds, 1.0f, kPlanNoElevation);
  renderer->DrawFillTextured(context, foreign, *brick, bounds, 1.0f, kPlanNoElevation);
  EXPECT_TRUE(device.CallsNamed("DrawIndexedList").empty());
  // An early return has to leave the matrix stack balanced as well.
  EXPECT_EQ(context.MatrixStackDepth(), 1u);

  RecordingIdBuffer ids;
  // The id pass takes no opacity, so three of the refusals above remain to be checked.
  renderer->DrawFillIds(ids, *fill, bare, kPlanNoElevation);
  renderer->DrawFillIds(ids, *open, *brick, kPlanNoElevation);
  renderer->DrawFillIds(ids, foreign, *brick, kPlanNoElevation);
  EXPECT_TRUE(ids.draws.empty());
}

TEST_F(PlanRendererTest, FillGoesIntoTheIdPassInItsTextureAtItsElevation) {
  std::unique_ptr<PlanFill> fill = renderer->CreateFill();
  fill->BuildFromLoop(kEll, true, true);
  std::unique_ptr<ObjectMaterial> brick = Brick(36.0f);
  RecordingIdBuffer ids;
  // The same fill is drawn twice, first where it lies and then lifted, so the two records should
  // differ in the world matrix alone.
  renderer->DrawFillIds(ids, *fill, *brick, kPlanNoElevation);
  renderer->DrawFillIds(ids, *fill, *brick, 30.0f);
  ASSERT_EQ(ids.draws.size(), 2u);
  for (const RecordingIdBuffer::Draw& draw : ids.draws) {
    EXPECT_EQ(draw.vertexCount, 6);
    EXPECT_EQ(draw.triangleCount, 4);
    // The id pass has its own kind 0 in place of the 88 and 89 used on screen, and its colour
    // stays plain white.
    EXPECT_EQ(draw.material.RenderKind(), 0);
    EXPECT_EQ(draw.material.GetTexture(), brick->GetTexture());
    EXPECT_EQ(draw.material.Colour(), Color4(1, 1, 1, 1));
    EXPECT_EQ(draw.argument, 1);
    ASSERT_EQ(draw.vertices.size(), 6u);
    // The normals point straight up, as fits a shape lying flat in plan.
    for (const Vertex& v : draw.vertices) EXPECT_EQ(v.ny, 1.0f);
  }
  EXPECT_EQ(ids.draws[0].world, Matrix4());
  // The fill lies at y = 0, so an elevation of 30 becomes a translation by exactly 30.
  EXPECT_EQ(ids.draws[1].world, Matrix4::Translation(0, 30, 0));
}

// ---- Flat shapes and lines.

TEST_F(PlanRendererTest, ColourFanIsDrawnInWorldSpace) {
  RenderContext context;
  // Whatever the world matrix of the moment, the points are world points.
  context.PushMatrix(Matrix4::Translation(100, 0, 0), true);
  const std::vector<Point3> arrow = {{0, 0, 0}, {10, 0, -3}, {10, 0, 3}};
  // The colour carries an alpha of 0x80 in its top byte, and it must reach the vertices unchanged.
  renderer->DrawFlatColourFan(context, arrow, 0x80FF0000u);
  ASSERT_EQ(device.fans.size(), 1u);
  const FanDevice::Fan& fan = device.fans[0];
  EXPECT_EQ(fan.kind, 88);
  // If the pushed matrix were still in force, this would be the translation by 100 and the arrow
  // would land in the wrong place.
  EXPECT_EQ(fan.world, Matrix4());
  ASSERT_EQ(fan.vertices.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(fan.vertices[i].x, arrow[i].x);
    EXPECT_EQ(fan.vertices[i].z, arrow[i].z);
    EXPECT_EQ(fan.vertices[i].colour, 0x80FF0000u);
  }
  // The identity was in force for the draw only; the caller's own matrix must be back afterwards.
  EXPECT_EQ(context.WorldMatrix(), Matrix4::Translation(100, 0, 0));

  // Fewer than three points make no fan.
  renderer->DrawFlatColourFan(context, {{0, 0, 0}, {1, 0, 0}}, 0xFF000000u);
  // Still the one fan from before, since the list was not cleared in between.
  EXPECT_EQ(device.fans.size(), 1u);
}

TEST_F(PlanRendererTest, LinesLieAboveTheirPointsOrAtTheElevation) {
  device.Settings().cameraMode = 2;  // widths as given
  RenderContext context;
  PlanLineStyle style;
  style.type = 1;
  style.width = 2.0f;
  const std::vector<Point3> points = {{0, 5, 0}, {50, 5, 0}};
  struct Case {
    float elevation;
    float height;
  };
  // The points lie at y = 5. Without an elevation the line comes out at 7, two above them; an
  // elevation replaces their height instead of adding to it, so 20 gives 20 and 0 gives 0.
  for (const Case& c : {Case{kPlanNoElevation, 7.0f}, Case{20.0f, 20.0f}, Case{0.0f, 0.0f}}) {
    SCOPED_TRACE(c.elevation);
    device.ClearCalls();
    renderer->DrawPolyline(context, style, points, false, c.elevation);
    const std::vector<DeviceCall> strips = device.CallsNamed("DrawStrip");
    ASSERT_FALSE(strips.empty());
    uint32_t flag = 0;
    int first = 0;
    // The strip's vertices are not part of the recorded call, so they are read back from the ring
    // buffer the lines were written to.
    RawBuffer* ring = device.GetLineRing(0, &flag, &first);
    ASSERT_NE(ring, nullptr);
    // The first number of the recorded strip is its starting vertex in the ring and the second its
    // triangle count. A strip of n triangles uses n + 2 vertices, hence the loop's bound.
    const auto* v = reinterpret_cast<const Coloured*>(ring->Data()) + strips[0].ints[0];
    for (int i = 0; i < strips[0].ints[1] + 2; ++i) EXPECT_FLOAT_EQ(v[i].y, c.height);
  }
  // No line type: nothing.
  device.ClearCalls();
  style.type = 0;
  renderer->DrawPolyline(context, style, points, false, kPlanNoElevation);
  EXPECT_TRUE(device.CallsNamed("DrawStrip").empty());
}

// ---- Pictures.

TEST_F(PlanRendererTest, PicturesKnowTheirPaddedSizesAndAlpha) {
  QImage logo = Solid(48, 20, 0xFF2080C0u);
  // One fully transparent pixel is enough for the picture to count as having alpha.
  logo.setPixel(0, 0, 0x00000000u);
  WritePicture("data/pics/logo.png", logo, "PNG");
  WritePicture("data/pics/north.png", Solid(32, 16, 0xFF000000u), "PNG");
  WritePicture("data/pics/wide.png", Solid(300, 200, 0xFF3060C0u), "PNG");
  // alpha -1: not asked (the transparent padding of an opaque picture, or
  // the default texture, decide it).
  struct Case {
    const char* path;
    int options;
    int textureWidth, textureHeight, pictureWidth, pictureHeight;
    int alpha;
  };
  // Padding grows each side to the next power of two: 48 x 20 becomes 64 x 32, and 300 x 200
  // becomes 512 x 256. A picture of 32 x 16 fits already and keeps its size, yet still reports
  // itself as padded.
  const std::vector<Case> cases = {
      {"data\\pics\\logo.png", 9, 64, 32, 48, 20, 1},
      {"data\\pics\\north.png", 10, 32, 16, 32, 16, 0},
      {"data\\pics\\wide.png", 10, 512, 256, 300, 200, -1},
      // A missing picture is the default texture, never nothing.
      {"data\\pics\\missing.png", 9, 64, 32, 64, 32, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::shared_ptr<PlanPicture> picture =
        renderer->LoadPicture(QString::fromLatin1(c.path), c.options);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->TextureWidth(), c.textureWidth);
    EXPECT_EQ(picture->TextureHeight(), c.textureHeight);
    EXPECT_EQ(picture->PictureWidth(), c.pictureWidth);
    EXPECT_EQ(picture->PictureHeight(), c.pictureHeight);
    // Both option sets pad.
    EXPECT_TRUE(picture->IsPadded());
    if (c.alpha >= 0) {
      EXPECT_EQ(picture->HasAlpha(), c.alpha == 1);
    }
  }
  // Without padding the picture fills its texture.
  std::shared_ptr<PlanPicture> plain =
      renderer->LoadPicture(QStringLiteral("data\\pics\\brick.png"), 0);
  ASSERT_NE(plain, nullptr);
  // Option 0 asks for no padding, so texture and picture sizes have to agree.
  EXPECT_FALSE(plain->IsPadded());
  EXPECT_EQ(plain->PictureWidth(), plain->TextureWidth());
}

TEST_F(PlanRendererTest, PictureQuadIsWhiteAtItsOpacityWhereItLiesOrLifted) {
  std::shared_ptr<PlanPicture> picture =
      renderer->LoadPicture(QStringLiteral("data\\pics\\brick.png"), 9);
  ASSERT_NE(picture, nullptr);
  PlanQuad quad = UnitQuad();
  // Raised to 4 so that the vertices' own height can be told apart from the lift in the world
  // matrix.
  for (Point3& p : quad.position) p.y = 4.0f;
  RenderContext context;
  struct Case {
    float opacity;
    float elevation;
    float lift;
    int kind;
    Matrix4 world;
    uint32_t alpha;
  };
  // With no elevation the lift of 99 is ignored. With one, the lift moves the quad: from its
  // height of 4, a lift of 6 brings it to the elevation of 10. An opacity of 0.5 gives alpha 127,
  // as for fills.
  const std::vector<Case> cases = {
      {1.0f, kPlanNoElevation, 99.0f, 85, Matrix4(), 255},
      {0.5f, 10.0f, 6.0f, 86, Matrix4::Translation(0, 6, 0), 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The fans and the recorded calls are two separate lists, so both are cleared for each case.
    device.fans.clear();
    device.ClearCalls();
    renderer->DrawPicture(context, *picture, quad, c.opacity, c.elevation, c.lift);
    ASSERT_EQ(device.fans.size(), 1u);
    const FanDevice::Fan& fan = device.fans[0];
    EXPECT_EQ(fan.kind, c.kind);
    EXPECT_EQ(fan.world, c.world);
    ASSERT_EQ(fan.vertices.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(fan.vertices[i].x, quad.position[i].x);
      // The vertices keep their height of 4 even when lifted; the move is made by the world matrix
      // alone, or it would count twice.
      EXPECT_EQ(fan.vertices[i].y, quad.position[i].y);
      EXPECT_EQ(fan.vertices[i].z, quad.position[i].z);
      EXPECT_EQ(fan.vertices[i].u, quad.uv[i].x);
      EXPECT_EQ(fan.vertices[i].v, quad.uv[i].y);
      EXPECT_EQ(fan.vertices[i].colour, (c.alpha << 24) | 0xFFFFFFu);
    }
    const std::vector<DeviceCall> textures = device.CallsNamed("SetTexture0");
    ASSERT_FALSE(textures.empty());
    EXPECT_EQ(textures.back().text, QStringLiteral("data\\pics\\brick.png"));
    // As for fills, the opacity is the vertices' alone.
    const std::vector<DeviceCall> diffuse = device.CallsNamed("SetDiffuseColor");
    ASSERT_FALSE(diffuse.empty());
    EXPECT_EQ(diffuse.back().floats[3], 1.0f);
    EXPECT_EQ(context.WorldMatrix(), Matrix4());
    EXPECT_EQ(context.MatrixStackDepth(), 1u);
  }

  // Nothing at no opacity, nothing for a picture that is not ours.
  device.fans.clear();
  renderer->DrawPicture(context, *picture, quad, 0.0f, kPlanNoElevation, 0.0f);
  ForeignPicture foreign;
  renderer->DrawPicture(context, foreign, quad, 1.0f, kPlanNoElevation, 0.0f);
  EXPECT_TRUE(device.fans.empty());
}

TEST_F(PlanRendererTest, PictureQuadGoesIntoTheIdPass) {
  std::shared_ptr<PlanPicture> picture =
      renderer->LoadPicture(QStringLiteral("data\\pics\\brick.png"), 9);
  ASSERT_NE(picture, nullptr);
  PlanQuad quad = UnitQuad();
  RecordingIdBuffer ids;
  // No elevation is given, so the lift of 50 must have no effect; the first world matrix below
  // confirms it.
  renderer->DrawPictureIds(ids, *picture, quad, kPlanNoElevation, 50.0f);
  // The quad moved: the id pass takes its new corners.
  for (Point3& p : quad.position) p.x += 20.0f;
  renderer->DrawPictureIds(ids, *picture, quad, 3.0f, -2.0f);
  ForeignPicture foreign;
  renderer->DrawPictureIds(ids, foreign, quad, 3.0f, 0.0f);
  // Three calls but two draws, because the foreign picture is refused here too.
  ASSERT_EQ(ids.draws.size(), 2u);
  for (const RecordingIdBuffer::Draw& draw : ids.draws) {
    EXPECT_EQ(draw.vertexCount, 4);
    EXPECT_EQ(draw.triangleCount, 2);
    // The quad is split along the diagonal from corner 0 to corner 2.
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(draw.material.RenderKind(), 0);
    EXPECT_EQ(draw.material.Colour(), Color4(1, 1, 1, 1));
    ASSERT_NE(draw.material.GetTexture(), nullptr);
    EXPECT_EQ(draw.material.GetTexture()->GetName(), QStringLiteral("data\\pics\\brick.png"));
  }
  EXPECT_EQ(ids.draws[0].world, Matrix4());
  EXPECT_EQ(ids.draws[0].vertices[0].x, -0.5f);
  // The translation follows the lift of -2 and not the elevation of 3, whose part is to say that
  // there is a lift at all.
  EXPECT_EQ(ids.draws[1].world, Matrix4::Translation(0, -2, 0));
  // The corner at -0.5 moved by 20 gives 19.5. Corners kept from the first call would still show
  // -0.5.
  EXPECT_EQ(ids.draws[1].vertices[0].x, 19.5f);
  EXPECT_EQ(ids.draws[1].vertices[2].u, 1.0f);
}

// ---- Quad models.

class PlanModelTest : public PlanRendererTest {
 protected:
  // The base fixture comes first, so the renderer and device are in place before models can be
  // made; TearDown goes the other way.
  void SetUp() override {
    PlanRendererTest::SetUp();
    previousSource_ = SetModelSource(&source);
  }
  void TearDown() override {
    SetModelSource(previousSource_);
    PlanRendererTest::TearDown();
  }

  // Each call hands the caller a hold on the model, also when the name is already registered, and
  // each hold needs its own ReleaseModel.
  Model* MakeCompass(const QString& name) {
    return renderer->CreateQuadModel(name, UnitQuad(), QStringLiteral("data\\pics\\brick.png"), 10,
                                     15);
  }

  // Must outlive its registration as the global source, which is why TearDown puts the former one
  // back first.
  ManagerModelSource source;

 private:
  ModelSource* previousSource_ = nullptr;
};

TEST_F(PlanModelTest, QuadModelIsRegisteredWithOneTexturedQuad) {
  Model* model = MakeCompass(QStringLiteral("Compass1"));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(source.models.Find(QStringLiteral("Compass1")), model);
  // The manager's hold and the caller's.
  EXPECT_EQ(model->GetUseCount(), 2);
  std::vector<Mesh*> meshes;
  model->CollectMeshes(meshes);
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0]->VertexCount(), 4);
  EXPECT_EQ(meshes[0]->TriangleCount(), 2);
  // The kind passed to CreateQuadModel ends up on the mesh's material.
  EXPECT_EQ(meshes[0]->Material().RenderKind(), 15);
  ASSERT_NE(meshes[0]->Material().GetTexture(), nullptr);
  EXPECT_EQ(meshes[0]->Material().GetTexture()->GetName(), QStringLiteral("data\\pics\\brick.png"));
  for (const Vertex& v : meshes[0]->Vertices()->Items()) EXPECT_EQ(v.ny, 1.0f);

  // Made again under its name: the same model, still one quad.
  EXPECT_EQ(MakeCompass(QStringLiteral("Compass1")), model);
  // Emptied first so that the count is that of the second collection alone.
  meshes.clear();
  model->CollectMeshes(meshes);
  EXPECT_EQ(meshes.size(), 1u);
  // One release for each of the two creations. The use count had risen to 3, and the manager's
  // hold is what remains.
  renderer->ReleaseModel(model);
  renderer->ReleaseModel(model);
  EXPECT_EQ(model->GetUseCount(), 1);
}

TEST_F(PlanModelTest, BoundsFollowTheRootMatrixAndPicksHitTheQuad) {
  Model* model = MakeCompass(QStringLiteral("Compass2"));
  ASSERT_NE(model, nullptr);
  // 40 wide, 20 long, turned a quarter, 6 above (100, 50).
  const Matrix4 placement = Matrix4::Scaling(40, 1, 20) * Matrix4::RotationY(1.5707964f) *
                            Matrix4::Translation(100, 6, 50);
  // The scaling comes first and makes the unit quad reach 20 either way in x and 10 in z. The
  // quarter turn swaps these, and the translation then gives x from 90 to 110 and z from 30 to 70
  // at height 6.
  renderer->SetModelRootMatrix(*model, placement);
  const BoundingBox bounds = renderer->GetModelBounds(*model);
  EXPECT_NEAR(bounds.min.x, 90.0f, 1e-3f);
  EXPECT_NEAR(bounds.max.x, 110.0f, 1e-3f);
  EXPECT_NEAR(bounds.min.z, 30.0f, 1e-3f);
  EXPECT_NEAR(bounds.max.z, 70.0f, 1e-3f);
  EXPECT_NEAR(bounds.min.y, 6.0f, 1e-3f);
  EXPECT_NEAR(bounds.max.y, 6.0f, 1e-3f);

  struct Case {
    Point3 from;
    bool hit;
  };
  // These points tell whether the turn was applied. Unturned, the quad would cover x from 80 to
  // 120 and z from 40 to 60, so (100, 65) would miss and (115, 50) would hit.
  for (const Case& c : {Case{{100, 100, 65}, true}, Case{{108, 100, 50}, true},
                        Case{{100, 100, 75}, false}, Case{{115, 100, 50}, false}}) {
    SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.z);
    PickContext pick;
    // The ray runs straight down from y = 100 to y = -100. It meets the quad at y = 6, which gives
    // the distance of 94 below.
    pick.Init(c.from, Point3(c.from.x, -100, c.from.z), 0, nullptr, nullptr, nullptr, 0);
    renderer->PickModel(*model, pick);
    EXPECT_EQ(pick.hasHit, c.hit);
    if (c.hit) {
      EXPECT_NEAR(pick.bestDistance, 94.0f, 1e-3f);
    }
  }
  renderer->ReleaseModel(model);
}

TEST_F(PlanModelTest, QueuedModelIsDrawnWhenTheContextFlushes) {
  Model* model = MakeCompass(QStringLiteral("Compass3"));
  ASSERT_NE(model, nullptr);
  renderer->SetModelRootMatrix(*model, Matrix4::Scaling(40, 1, 20));
  Matrix4 view;
  Matrix4 projection;
  // The eye is set slightly off the vertical: looking straight down would be parallel to the up
  // vector (0, 1, 0) and leave the view's sideways axis undefined.
  MakeLookAtMatrix(view, Point3(0, 500, -1), Point3(0, 0, 0), Point3(0, 1, 0));
  PerspectiveFovMatrixLH(projection, 0.8f, 2.0f, 1.0f, 2000.0f);
  RenderContext context(view, projection);
  device.ClearCalls();
  renderer->QueueModelDraw(context, *model, 0.1f);
  // Queued, not drawn; the queue holds the model.
  EXPECT_EQ(context.DeferredCount(), 1u);
  EXPECT_TRUE(device.CallsNamed("DrawIndexedList").empty());
  // The manager, the caller and the queue hold one use each, so the model stays alive even if the
  // caller releases it before the flush.
  EXPECT_EQ(model->GetUseCount(), 3);
  // Draws the queue and gives up its hold, which is why the use count is back at 2 below.
  context.FlushDeferred();
  const std::vector<DeviceCall> draws = device.CallsNamed("DrawIndexedList");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].floats[0], 15.0f);
  // The model's root matrix arrives at the device as the world matrix.
  EXPECT_EQ(draws[0].matrix, Matrix4::Scaling(40, 1, 20));
  EXPECT_EQ(model->GetUseCount(), 2);
  renderer->ReleaseModel(model);
}

TEST_F(PlanRendererTest, QuadModelWithoutAManagerLivesUntilReleased) {
  // With no model source there is no manager to register with, so the caller's hold is the single
  // one.
  ModelSource* previous = SetModelSource(nullptr);
  Model* model = renderer->CreateQuadModel(QStringLiteral("Compass9"), UnitQuad(),
                                           QStringLiteral("data\\pics\\brick.png"), 10, 15);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetUseCount(), 1);
  renderer->SetModelRootMatrix(*model, Matrix4::Translation(5, 0, 5));
  EXPECT_NEAR(renderer->GetModelBounds(*model).Center().x, 5.0f, 1e-5f);
  // This gives up the last hold, so the model must not be used afterwards.
  renderer->ReleaseModel(model);
  SetModelSource(previous);
}

// ---- Without a device.

TEST_F(PlanRendererTest, NothingFailsWithoutADevice) {
  // Everything is made while the device is still installed, so what is tried without one is the
  // drawing.
  std::unique_ptr<PlanFill> fill = renderer->CreateFill();
  fill->BuildFromLoop(kEll, true, true);
  std::unique_ptr<ObjectMaterial> brick = Brick(36.0f);
  std::shared_ptr<PlanPicture> picture =
      renderer->LoadPicture(QStringLiteral("data\\pics\\brick.png"), 9);
  ASSERT_NE(picture, nullptr);
  Model* model = renderer->CreateQuadModel(QStringLiteral("Compass10"), UnitQuad(),
                                           QStringLiteral("data\\pics\\brick.png"), 10, 15);
  ASSERT_NE(model, nullptr);

  SetDevice(nullptr);
  {
    // The context has a scope of its own so that it is gone before the device is put back.
    RenderContext context;
    PlanLineStyle style;
    renderer->DrawPolyline(context, style, kEll, true, kPlanNoElevation);
    renderer->DrawFlatColourFan(context, kEll, 0xFF000000u);
    renderer->DrawFillTextured(context, *fill, *brick, BoundingBox(), 1.0f, 5.0f);
    renderer->DrawPicture(context, *picture, UnitQuad(), 1.0f, 5.0f, 1.0f);
    renderer->DrawText(context, Point2(10, 10), QStringLiteral("Patio"), 0, 12.0f, 0, 1,
                       0xFF000000u, 0.0f);
    // Queuing and flushing are both tried, since the model is drawn at the flush and not when it
    // is queued.
    renderer->QueueModelDraw(context, *model, 0.1f);
    context.FlushDeferred();
    EXPECT_FALSE(renderer->IsRenderingOffscreen(context));
    EXPECT_EQ(context.MatrixStackDepth(), 1u);
  }
  // Put back before the model is released and before TearDown, which both expect the fixture's
  // usual state.
  SetDevice(&device);
  renderer->ReleaseModel(model);
  // The device object still exists while it is not registered, so a fan reaching it through a
  // stale pointer would show here.
  EXPECT_TRUE(device.fans.empty());
}

// ---- On the OpenGL device.

void WriteRedPicture() {
  // The format has no alpha, so any blending seen in the picture comes from the opacity of the
  // draw. The file is encoded in memory because WriteProgramFile takes its bytes.
  QImage red(16, 16, QImage::Format_RGB32);
  red.fill(0xFFFF0000u);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/pics/red.png"), bytes);
}

// Draws with the real OpenGL device and reads the pixels back. The device and the render services
// are made once for the suite and shared by its tests, while the plan renderer and material
// services are installed afresh around each test. The services are set before the device is made
// and deleted after it is dropped, so the device never outlives them.
class GlPlanRendererTest : public GlDeviceFixture {
 protected:
  static void SetUpTestSuite() {
    services_ = new DefaultRenderServices;
    previousServices_ = SetRenderServices(services_);
    MakeDevice(&WriteRedPicture, 64, 64);
  }
  static void TearDownTestSuite() {
    DropDevice();
    SetRenderServices(previousServices_);
    delete services_;
    services_ = nullptr;
  }
  void SetUp() override {
    GlDeviceFixture::SetUp();
    // The slot is emptied before the install, as in the recording fixture, and the former renderer
    // returns in TearDown.
    previousRenderer_ = SetPlanRenderer(nullptr);
    InstallPlanRenderer();
    InstallMaterialServices();
  }
  void TearDown() override {
    UninstallMaterialServices();
    UninstallPlanRenderer();
    SetPlanRenderer(previousRenderer_);
  }

  // Looking down at the origin, one world unit per pixel.
  static std::unique_ptr<RenderContext> PlanContext() {
    Matrix4 view, projection;
    // The view looks straight down, so the up vector is taken along z, which is at right angles to
    // it.
    MakeLookAtMatrix(view, Point3(0, 100, 0), Point3(0, 0, 0), Point3(0, 0, 1));
    // The 32 is half of the visible height: 64 units fall on the 64 pixels of the viewport, so an
    // area in units can be compared with a count of pixels.
    MakeOrthoMatrix(projection, 32.0f, 1.0f, 1.0f, 1000.0f);
    return std::make_unique<RenderContext>(view, projection);
  }

  // Static because the suite's set-up and tear-down have no fixture object; the renderer kept
  // below belongs to a single test.
  static inline DefaultRenderServices* services_ = nullptr;
  static inline RenderServices* previousServices_ = nullptr;
  PlanRenderer* previousRenderer_ = nullptr;
};

TEST_F(GlPlanRendererTest, FillAndPictureCoverTheirAreaAtTheirOpacity) {
  HwDevice& device = Device();
  device.SetViewport(ScreenRect(0, 0, 64, 64));
  device.Settings().cameraMode = 0;
  PlanRenderer* renderer = GetPlanRenderer();
  // The square -24 ... 24 without one quarter: 1728 of its 2304 pixels;
  // facing up, as the plan shapes hand their loops over.
  const std::vector<Point3> ell = {{-24, 0, 24}, {0, 0, 24},   {0, 0, 0},
                                   {24, 0, 0},   {24, 0, -24}, {-24, 0, -24}};
  // Checks the test's own outline first, so a wrong winding is reported as such and not as missing
  // pixels.
  ASSERT_TRUE(IsPolygonFacingUp(ell));
  std::unique_ptr<PlanFill> fill = renderer->CreateFill();
  fill->BuildFromLoop(ell, true, true);
  ObjectMaterial red;
  red.Init(4, QStringLiteral("data\\pics\\red.png"), QString(), QString(), QString(), 0, 1, 0);
  std::shared_ptr<PlanPicture> picture =
      renderer->LoadPicture(QStringLiteral("data\\pics\\red.png"), 9);
  ASSERT_NE(picture, nullptr);
  PlanQuad quad = UnitQuad();
  // Scaled to 32 x 32 units, which is where the 1024 pixels expected of the picture come from.
  for (Point3& p : quad.position) p = Point3(p.x * 32.0f, 0.0f, p.z * 32.0f);

  struct Case {
    const char* name;
    bool isPicture;
    float opacity;
    int pixels;
    int red;
  };
  // At half opacity the red is 255 times 0.5 over black, so 127. An opacity counted twice would
  // give about 63, and a shape drawn twice about 191; both are well outside the tolerance.
  for (const Case& c : {Case{"fill, opaque", false, 1.0f, 1728, 255},
                        Case{"fill, half", false, 0.5f, 1728, 127},
                        Case{"picture, half", true, 0.5f, 1024, 127}}) {
    SCOPED_TRACE(c.name);
    // Cleared to opaque black, so any red that is read back comes from the draw.
    ASSERT_TRUE(device.BeginFrame(0xFF000000u));
    {
      // The context ends with this scope, before the frame does.
      auto context = PlanContext();
      if (c.isPicture) {
        renderer->DrawPicture(*context, *picture, quad, c.opacity, kPlanNoElevation, 0.0f);
      } else {
        renderer->DrawFillTextured(*context, *fill, red, BoundingBox(), c.opacity,
                                   kPlanNoElevation);
      }
    }
    device.EndFrame(nullptr);
    const QImage image = device.ReadBackBuffer();
    int covered = 0;
    int brightest = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const QRgb pixel = image.pixel(x, y);
        // The vertices are white, so a draw that lost its red texture would show up as green here.
        EXPECT_LT(qGreen(pixel), 8);
        // The threshold lies well below 127, so pixels covered at half opacity are counted too.
        if (qRed(pixel) > 60) ++covered;
        brightest = std::max(brightest, qRed(pixel));
      }
    }
    // The tolerance of 60 pixels leaves room for edges that fall on either side of a pixel's
    // centre.
    EXPECT_NEAR(covered, c.pixels, 60);
    EXPECT_NEAR(brightest, c.red, 6);
  }
  // A wrong OpenGL call can leave the picture looking right, so the error count is checked
  // separately.
  EXPECT_EQ(NewGlErrors(), 0u);
}

}  // namespace
