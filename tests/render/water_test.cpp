// The water surface: its grid and strip, the cells under points, the
// disturbance of the waves, the outline mask (water inside the first
// polygon, none inside the later ones), the bounds, and what a draw hands
// to the device (queued by key, limited to its stencil id outside the
// walkthrough, left out on a disabled layer).
#include "render/water.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "geometry/matrix4.h"
#include "geometry/plane.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "render/texture.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "util/framevalues.h"

namespace {

class WaterTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device_); }
  void TearDown() override { SetDevice(previous_); }

  // A grid over (0, 0) - (width, depth) at the level, filled as a pool
  // fills it, with bounds.
  static void Fill(Water& water, float width, float depth, float level) {
    std::vector<Vertex>& vertices = water.Vertices()->Edit();
    const int n = water.Columns();
    const int m = water.Rows();
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < n; ++i) {
        const float x = i * width / (n - 1);
        const float z = j * depth / (m - 1);
        vertices[static_cast<size_t>(j) * n + i] = {x, level, z, 0, 1, 0, x / 48, z / 48};
      }
    water.SetLevel(level);
    water.UpdateBounds();
  }

  static std::vector<Point3> Square(float x0, float z0, float x1, float z1) {
    return {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
  }

  FakeApp app_;
  NullDevice device_;
  Device* previous_ = nullptr;
};

TEST_F(WaterTest, ANewWaterIsAtRestWithItsDefaults) {
  Water water;
  EXPECT_EQ(water.StencilId(), 0);
  EXPECT_FLOAT_EQ(water.DeferredKey(), 9999999.0f);
  EXPECT_FLOAT_EQ(water.RippleStrength(), 0.0f);
  EXPECT_FLOAT_EQ(water.NightGlow(), 1.0f);
  EXPECT_TRUE(water.AnimationOn());
  EXPECT_TRUE(water.AtRest());
  EXPECT_FALSE(water.Bounds().IsValid());
  EXPECT_EQ(water.Vertices(), nullptr);
}

// The strip has (2 rows - 2) columns + 2 rows - 4 indices, every run of
// it joins two neighbouring rows, and no triangle of it is both non-empty
// and made of vertices from rows that are not neighbours.
TEST_F(WaterTest, TheGridStripCoversEveryCellOnce) {
  struct Case {
    int columns, rows;
  };
  for (const Case& c : {Case{16, 16}, Case{2, 2}, Case{5, 3}, Case{180, 90}}) {
    Water water;
    water.Setup(c.columns, c.rows, 0, false, nullptr, nullptr);
    ASSERT_EQ(water.VertexCount(), c.columns * c.rows);
    const std::vector<uint16_t>& strip = water.Indices()->Items();
    ASSERT_EQ(static_cast<int>(strip.size()), (2 * c.rows - 2) * c.columns + 2 * c.rows - 4)
        << c.columns << " x " << c.rows;
    int area = 0;
    for (size_t k = 0; k + 2 < strip.size(); ++k) {
      const int a = strip[k], b = strip[k + 1], d = strip[k + 2];
      if (a == b || b == d || a == d) continue;
      const int rowLow = std::min({a, b, d}) / c.columns;
      const int rowHigh = std::max({a, b, d}) / c.columns;
      EXPECT_EQ(rowHigh - rowLow, 1) << "triangle " << k;
      ++area;
    }
    // Two triangles a cell.
    EXPECT_EQ(area, 2 * (c.columns - 1) * (c.rows - 1));
  }
}

// The strip's indices are 16-bit: a grid asked for beyond them is made
// coarser rather than drawn with indices that wrap round.
TEST_F(WaterTest, AGridTooLargeForItsIndicesIsMadeCoarser) {
  Water water;
  water.Setup(400, 300, 0, false, nullptr, nullptr);
  ASSERT_LE(water.VertexCount(), 65536);
  ASSERT_GE(water.Columns(), 2);
  ASSERT_GE(water.Rows(), 2);
  int largest = 0;
  for (uint16_t index : water.Indices()->Items()) largest = std::max<int>(largest, index);
  EXPECT_EQ(largest, water.VertexCount() - 1);
}

TEST_F(WaterTest, SetupKeepsTheGridWhenItsSizeIsTheSameAndMakesColoursOnlyWithoutPolygons) {
  Water water;
  water.Setup(16, 16, 0, false, nullptr, nullptr);
  const VertexBuffer* first = water.Vertices();
  ASSERT_NE(water.Colours(), nullptr);
  EXPECT_EQ(water.Material().RenderKind(), kWaterVertexAlphaKind);
  const std::vector<std::vector<Point3>> polygons{Square(0, 0, 100, 100)};
  water.Setup(16, 16, 0, true, &polygons, nullptr);
  EXPECT_EQ(water.Vertices(), first);
  EXPECT_EQ(water.Colours(), nullptr);
  EXPECT_EQ(water.Material().RenderKind(), kWaterMaskKind);
  EXPECT_TRUE(water.Improved());
  water.Setup(20, 16, 0, false, nullptr, nullptr);
  EXPECT_EQ(water.VertexCount(), 320);
  EXPECT_EQ(water.Waves().size(), 320u);
}

// The centre of a surface where a single disturbance is easy to follow.
constexpr int kGrid = 9;
constexpr int kMiddle = 4 * kGrid + 4;

// One wave step is the wave equation the surfaces have always followed:
// the speed moves towards twice the pull to the neighbourhood's weighted
// mean plus 0.98 of itself, the height follows the speed.
TEST_F(WaterTest, OneStepFollowsTheWaveEquationAndSpeedsStayWithinTwo) {
  Water water;
  water.Setup(kGrid, kGrid, 0, false, nullptr, nullptr);
  Fill(water, 80, 80, 0.0f);
  water.Disturb(kMiddle, 1.0f);
  water.StepWaves();
  EXPECT_FLOAT_EQ(water.Waves()[kMiddle].speed, -0.98f);
  EXPECT_FLOAT_EQ(water.WaveHeight(kMiddle), -0.98f);
  water.StepWaves();
  // Edges -0.49 (weight 1/6 each), corners -0.245 (1/12 each).
  const float mean = 4 * -0.49f * 0.16666667f + 4 * -0.245f * 0.083333336f;
  const float speed = 2 * (mean + 0.98f) + 0.98f * -0.98f;
  EXPECT_NEAR(water.Waves()[kMiddle].speed, speed, 1e-5f);
  EXPECT_NEAR(water.WaveHeight(kMiddle), -0.98f + speed, 1e-5f);

  Water stormy;
  stormy.Setup(kGrid, kGrid, 0, false, nullptr, nullptr);
  Fill(stormy, 80, 80, 0.0f);
  for (int k = 0; k < 5; ++k) stormy.Disturb(kMiddle + (k % 2), 100.0f);
  for (int step = 0; step < 20; ++step) {
    stormy.StepWaves();
    for (const Water::WaveState& wave : stormy.Waves()) {
      ASSERT_LE(wave.speed, 2.0f);
      ASSERT_GE(wave.speed, -2.0f);
    }
  }
}

// The waves run only in the walkthrough, once a frame, at most 30 times a
// second of the frame clock, and not at all on a surface at rest: a
// surface never disturbed is never touched (its vertices keep their
// generation and their straight normals).
TEST_F(WaterTest, TheAnimationStepsOncePerFrameAtMostThirtyTimesASecondInTheWalkthrough) {
  FrameValuesWriter::Reset();
  device_.Settings().walkthroughRunning = true;
  Water calm;
  calm.Setup(kGrid, kGrid, 0, false, nullptr, nullptr);
  Fill(calm, 80, 80, 0.0f);
  const uint64_t untouched = calm.Vertices()->Generation();
  for (int frame = 0; frame < 5; ++frame) {
    FrameValuesWriter::AdvanceFrame(0.1f);
    calm.Animate();
  }
  EXPECT_EQ(calm.Vertices()->Generation(), untouched);
  EXPECT_TRUE(calm.AtRest());

  struct Case {
    const char* what;
    bool walkthrough;
    float step;        // frame step before the second Animate
    bool sameFrame;    // the second Animate in the first one's frame
    bool secondSteps;  // the second Animate advanced the waves
  };
  const Case cases[] = {
      {"a later frame", true, 0.05f, false, true},
      {"the same frame", true, 0.05f, true, false},
      {"too soon", true, 0.02f, false, false},
      {"outside the walkthrough", false, 0.05f, false, false},
  };
  for (const Case& c : cases) {
    device_.Settings().walkthroughRunning = c.walkthrough;
    Water water;
    water.Setup(kGrid, kGrid, 0, false, nullptr, nullptr);
    Fill(water, 80, 80, 0.0f);
    water.Disturb(kMiddle, 1.0f);
    FrameValuesWriter::AdvanceFrame(0.1f);
    water.Animate();
    const float first = water.WaveHeight(kMiddle);
    EXPECT_EQ(first != 0.0f, c.walkthrough) << c.what;
    if (!c.sameFrame) FrameValuesWriter::AdvanceFrame(c.step);
    water.Animate();
    EXPECT_EQ(water.WaveHeight(kMiddle) != first, c.secondSteps) << c.what;
  }
  device_.Settings().walkthroughRunning = false;
  FrameValuesWriter::Reset();
}

// An object of the scene that updates its water surfaces as ponds do, and
// notes the first surface's wave at every update.
class WaterOwner : public Object {
 public:
  static constexpr int kClassId = kClassBoxObj;
  WaterOwner(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  BoundingBox GetBounds() const override { return {Point3(), Point3(1, 1, 1)}; }
  void Update() override {
    for (Water* water : waters) water->Update();
    if (!waters.empty()) waves.push_back(waters.front()->WaveHeight(kMiddle));
  }
  std::vector<Water*> waters;
  std::vector<float> waves;
};

// Update moves the waves only while the walkthrough start runs its
// simulated frames (one step each); otherwise the draw animates them. A
// surface whose animation is off stays at rest even then.
TEST_F(WaterTest, UpdateStepsOnlyDuringTheWalkthroughStartsSimulatedFrames) {
  FrameValuesWriter::Reset();
  device_.Settings().walkthroughRunning = true;
  CreatorRegistry registry;
  ClassCreator<WaterOwner> ownerCreator;
  registry.Register(GetCreatorScene());
  registry.Register(&ownerCreator);
  TestToolCreator moveTool(kClassMoveTool);
  registry.Register(&moveTool);
  ControlTable table(registry);
  ControlTable* previousTable = ControlTable::SetCurrent(&table);
  auto* scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  auto* owner = static_cast<WaterOwner*>(table.CreateControl(WaterOwner::kClassId));
  scene->AddObject(*owner, true);

  Water water;
  water.Setup(kGrid, kGrid, 0, false, nullptr, nullptr);
  Fill(water, 80, 80, 0.0f);
  water.Disturb(kMiddle, 1.0f);
  Water still;
  still.Setup(kGrid, kGrid, 0, false, nullptr, nullptr);
  Fill(still, 80, 80, 0.0f);
  still.SetAnimationOn(false);
  still.Disturb(kMiddle, 1.0f);
  FrameValuesWriter::AdvanceFrame(0.1f);
  water.Update();
  EXPECT_EQ(water.WaveHeight(kMiddle), 0.0f) << "no start, no step";
  EXPECT_FALSE(IsWaterPreRolling());

  owner->waters = {&water, &still};
  ASSERT_TRUE(scene->Walkthrough().StartLivewalk(true, nullptr));
  EXPECT_FALSE(IsWaterPreRolling()) << "the simulated frames are over";
  // Four warm-up rounds before the lightmaps, then 120 simulated frames: the
  // waves move only in the latter, frame by frame until they settle.
  ASSERT_GE(owner->waves.size(), 124u);
  const size_t first = owner->waves.size() - 120;
  for (size_t i = 0; i < first; ++i) EXPECT_EQ(owner->waves[i], 0.0f) << "round " << i;
  EXPECT_NE(owner->waves[first], 0.0f);
  EXPECT_NE(owner->waves[first + 1], owner->waves[first]);
  EXPECT_EQ(still.WaveHeight(kMiddle), 0.0f);

  // Once walking, the update leaves the waves to the draw.
  water.Disturb(kMiddle, 1.0f);
  const float settled = water.WaveHeight(kMiddle);
  FrameValuesWriter::AdvanceFrame(0.1f);
  water.Update();
  EXPECT_EQ(water.WaveHeight(kMiddle), settled);

  owner->waters.clear();
  scene->Walkthrough().StopLivewalk();
  table.DestroyAll();
  ControlTable::SetCurrent(previousTable);
  device_.Settings().walkthroughRunning = false;
  FrameValuesWriter::Reset();
}

// A flowing surface carries its waves one row on at each shift: at every
// step with flow speed 1, at most every 0.05 s with 0.5, never with 0.
TEST_F(WaterTest, AFlowingSurfaceCarriesItsWavesOneRowOnAtItsPace) {
  constexpr int kColumns = 9;
  constexpr int kRows = 24;
  // The mean row of the waves, weighted by their heights and speeds.
  const auto meanRow = [&](const Water& water) {
    double sum = 0.0, weight = 0.0;
    for (int k = 0; k < kColumns * kRows; ++k) {
      const double h = std::fabs(water.WaveHeight(k)) + std::fabs(water.Waves()[k].speed);
      sum += h * (k / kColumns);
      weight += h;
    }
    return weight > 0.0 ? sum / weight : 0.0;
  };
  struct Case {
    float flowSpeed;
    float steps[4];  // frame clock advance before each step
    int shifts;
  };
  const Case cases[] = {
      {1.0f, {0.04f, 0.04f, 0.04f, 0.04f}, 4},
      {0.5f, {0.04f, 0.04f, 0.02f, 0.06f}, 3},  // shifts at the 1st, 3rd and 4th
      {0.0f, {0.04f, 0.04f, 0.04f, 0.04f}, 0},
  };
  for (const Case& c : cases) {
    FrameValuesWriter::Reset();
    Water water;
    water.Setup(kColumns, kRows, c.flowSpeed, false, nullptr, nullptr);
    Fill(water, 80, 230, 0.0f);
    water.Disturb(10 * kColumns + 4, 1.0f);
    int shifts = 0;
    for (float advance : c.steps) {
      FrameValuesWriter::AdvanceFrame(advance);
      const double before = meanRow(water);
      water.StepWaves();
      if (meanRow(water) - before > 0.5) ++shifts;
    }
    EXPECT_EQ(shifts, c.shifts) << "flow speed " << c.flowSpeed;
  }
  FrameValuesWriter::Reset();
}

// A stream linked into a pond hands the waves at its cell to the pond's
// cell and keeps none of them there; the pond wakes.
TEST_F(WaterTest, ARippleLinkHandsTheWavesAtItsCellToTheOtherSurface) {
  Water stream;
  Water pond;
  for (Water* water : {&stream, &pond}) {
    water->Setup(kGrid, kGrid, 0, false, nullptr, nullptr);
    Fill(*water, 80, 80, 0.0f);
  }
  const int streamCell = 2 * kGrid + 4;
  const int pondCell = 6 * kGrid + 3;
  stream.AddRippleSource(&pond, pondCell, static_cast<float>(streamCell));
  stream.Disturb(streamCell, 1.0f);
  ASSERT_TRUE(pond.AtRest());
  stream.StepWaves();
  EXPECT_EQ(stream.WaveHeight(streamCell), 0.0f);
  EXPECT_EQ(stream.Waves()[streamCell].speed, 0.0f);
  EXPECT_FLOAT_EQ(pond.WaveHeight(pondCell), -0.98f);
  EXPECT_FLOAT_EQ(pond.Waves()[pondCell].speed, -0.98f);
  EXPECT_FALSE(pond.AtRest());
  // A link to a cell beyond the other surface is passed over.
  Water other;
  other.Setup(kGrid, kGrid, 0, false, nullptr, nullptr);
  other.AddRippleSource(&pond, 10000, static_cast<float>(kMiddle));
  other.Disturb(kMiddle, 1.0f);
  other.StepWaves();
  EXPECT_NE(other.WaveHeight(kMiddle), 0.0f);
}

// The waves never move the owner's positions: a stream's surface falls
// along its bed and keeps doing so through waves and resets.
TEST_F(WaterTest, WavesAndResetsKeepTheOwnersHeights) {
  Water water;
  water.Setup(kGrid, kGrid, 0.0f, false, nullptr, nullptr);
  Fill(water, 80, 80, 0.0f);
  std::vector<Vertex>& vertices = water.Vertices()->Edit();
  for (size_t k = 0; k < vertices.size(); ++k)
    vertices[k].y = -0.5f * static_cast<float>(k / kGrid);
  water.Disturb(kMiddle, 1.0f);
  water.StepWaves();
  water.ResetWaves(true);
  for (size_t k = 0; k < vertices.size(); ++k)
    EXPECT_FLOAT_EQ(water.CellHeightAt(static_cast<int>(k)), -0.5f * static_cast<float>(k / kGrid));
}

TEST_F(WaterTest, TheFadeAndTheNightGlow) {
  struct Fade {
    float distance, fade;
  };
  // The defaults: from 36 feet to 48 feet.
  for (const Fade& c : {Fade{0, 1}, Fade{432, 1}, Fade{500, 1 - 68.0f / 144.0f},
                        Fade{576, 0}, Fade{5000, 0}}) {
    EXPECT_NEAR(WaterFadeFactor(c.distance, 432, 576), c.fade, 1e-5f) << c.distance;
  }
  EXPECT_FLOAT_EQ(WaterFadeFactor(100, 200, 200), 1.0f);
  EXPECT_FLOAT_EQ(WaterFadeFactor(300, 200, 200), 0.0f);

  struct Glow {
    bool walkthrough, daylight;
    float sunRed, factor, glow;
  };
  const Glow glows[] = {
      {false, false, 0.2f, 1.6f, 1.0f},  // not in the walkthrough
      {true, true, 0.2f, 1.6f, 1.0f},    // full daylight
      {true, false, 0.2f, 1.6f, 1.48f},  // 1 + 0.8 x 0.6
      {true, false, 1.0f, 2.0f, 1.0f},   // a white sun adds nothing
      {true, false, -2.0f, 2.0f, 2.0f},  // never beyond 2
  };
  for (const Glow& c : glows) {
    EXPECT_NEAR(WaterGlowValue(c.walkthrough, c.daylight, c.sunRed, c.factor), c.glow, 1e-5f)
        << c.walkthrough << c.daylight << " " << c.sunRed;
  }
}

// The walkthrough's reflection renderer, as the water asks it: records the
// order of the requests and hands out its pictures (or none).
class RecordingReflections : public WaterReflectionRenderer {
 public:
  void BuildClipPlanes(RenderContext&, float level, const std::vector<Point3>&,
                       std::vector<Plane>& planes) override {
    asked += "planes ";
    planes = {Plane(0, -1, 0, level)};
  }
  Texture* RenderRefraction(RenderContext&, const std::vector<Plane>& planes, float) override {
    asked += planes.size() == 1 ? "refraction " : "refraction? ";
    return pictures ? &refraction : nullptr;
  }
  Texture* RenderReflection(RenderContext&, const std::vector<Plane>&, float) override {
    asked += "reflection ";
    return pictures ? &reflection : nullptr;
  }
  std::string asked;
  bool pictures = true;
  Texture refraction{QStringLiteral("refraction")};
  Texture reflection{QStringLiteral("reflection")};
};

// A reflective surface draws with the scene's pictures while the renderer
// exists and improved water is on: the reflecting kind alone when near,
// blended over the plain water as it fades, the plain water alone far away
// (without asking for pictures) or when a picture is missing. Nothing of
// it is drawn in the passes that make the pictures.
TEST_F(WaterTest, AReflectiveSurfaceDrawsWithTheScenesPicturesAndFadesWithDistance) {
  RecordingReflections renderer;
  struct Case {
    const char* what;
    bool reflective, renderer, improved, pictures;
    float eyeDistance;  // from the water's bounds, along x
    std::string asked;
    std::vector<int> kinds;  // of the strips drawn
  };
  const Case cases[] = {
      {"near", true, true, true, true, 100, "planes refraction reflection ", {55}},
      {"fading", true, true, true, true, 500, "planes refraction reflection ", {53, 55}},
      {"far", true, true, true, true, 700, "", {53}},
      {"no pictures", true, true, true, false, 100, "planes refraction reflection ", {53}},
      {"not reflective", false, true, true, true, 100, "", {53}},
      {"no renderer", true, false, true, true, 100, "", {53}},
      {"improved water off", true, true, false, true, 100, "", {53}},
  };
  device_.Settings().walkthroughRunning = true;
  for (const Case& c : cases) {
    renderer.asked.clear();
    renderer.pictures = c.pictures;
    WaterReflectionRenderer* previous =
        SetWaterReflectionRenderer(c.renderer ? &renderer : nullptr);
    GetWaterSettings().improvedWater = c.improved;
    Water water;
    const std::vector<std::vector<Point3>> polygons{Square(0, 0, 160, 160)};
    water.Setup(16, 16, 0, c.reflective, &polygons, nullptr);
    Fill(water, 160, 160, -4);
    // The eye level with the water, beyond its +x side.
    Matrix4 view;
    const Point3 eye(150 + c.eyeDistance, -4, 80);
    MakeLookAtMatrix(view, eye, Point3(80, -4, 80), Point3(0, 1, 0));
    Matrix4 projection;
    PerspectiveFovMatrixLH(projection, 0.8f, 1.0f, 1, 5000);
    RenderContext context(view, projection);
    water.Draw(context);
    device_.ClearCalls();
    context.FlushDeferred();
    std::vector<int> kinds;
    float alpha = -1.0f;
    int kind = -1;
    for (const DeviceCall& call : device_.calls) {
      if (call.name == "SetRenderKind") kind = call.ints[0];
      if (call.name == "SetWater2Alpha") alpha = call.floats[0];
      if (call.name == "DrawIndexedStrip") kinds.push_back(kind);
    }
    EXPECT_EQ(renderer.asked, c.asked) << c.what;
    EXPECT_EQ(kinds, c.kinds) << c.what;
    if (std::string(c.what) == "fading") {
      EXPECT_NEAR(alpha, 1 - 68.0f / 144.0f, 0.01f);
    }
    if (std::string(c.what) == "near") {
      EXPECT_FLOAT_EQ(alpha, 1.0f);
    }
    SetWaterReflectionRenderer(previous);
  }
  GetWaterSettings().improvedWater = true;

  // The passes themselves draw no water.
  SetWaterReflectionRenderer(&renderer);
  Water water;
  water.Setup(16, 16, 0, true, nullptr, nullptr);
  Fill(water, 160, 160, -4);
  Matrix4 view;
  MakeLookAtMatrix(view, Point3(80, 300, -200), Point3(80, 0, 80), Point3(0, 1, 0));
  Matrix4 projection;
  PerspectiveFovMatrixLH(projection, 0.8f, 1.0f, 1, 5000);
  for (int pass : {RenderContext::kPassRefraction, RenderContext::kPassReflection}) {
    RenderContext context(view, projection, pass);
    water.Draw(context);
    EXPECT_EQ(context.DeferredCount(), 0u) << "pass " << pass;
  }
  SetWaterReflectionRenderer(nullptr);
  device_.Settings().walkthroughRunning = false;
}

// The mask is square, a power of two of about a texel per unit of the
// outline's width (4 to 512) with 8 texels of margin, its alpha the sharp
// outline and its red a blurred band that rises from the shore: 0 on the
// outline, full well inside a wide outline.
TEST_F(WaterTest, TheMaskIsSizedByTheOutlinesWidthWithAMarginAndABlurredRedBand) {
  struct Case {
    float width, depth;
    int side;
    bool redFillsTheMiddle;
  };
  for (const Case& c : {Case{100, 60, 128, true}, Case{100, 300, 128, true},
                        Case{30, 30, 64, false}, Case{2, 5, 32, false},
                        Case{1000, 200, 512, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.depth));
    Water water;
    const std::vector<std::vector<Point3>> polygons{Square(40, -20, 40 + c.width, -20 + c.depth)};
    water.Setup(16, 16, 0, false, &polygons, nullptr);
    Texture* mask = water.MaskTexture();
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(mask->TextureWidth(), c.side);
    ASSERT_EQ(mask->TextureHeight(), c.side);
    // The box's near corner lies 8 texels in; it is scaled by
    // 1 / (size x (1 + 16 / side)), so its far corner stays inside the
    // texture too, 8 texels from its side for a wide mask and at least 2
    // for the smallest.
    const Matrix4& toMask = water.WorldToMask();
    const Point3 low = TransformCoord(Point3(40, 0, -20), toMask);
    const Point3 high = TransformCoord(Point3(40 + c.width, 0, -20 + c.depth), toMask);
    EXPECT_NEAR(low.x * c.side, 8.0f, 0.01f);
    EXPECT_NEAR(low.y * c.side, 8.0f, 0.01f);
    const float far = 8.0f + c.side * c.side / (c.side + 16.0f);
    EXPECT_NEAR(high.x * c.side, far, 0.01f);
    EXPECT_NEAR(high.y * c.side, far, 0.01f);
    EXPECT_LE(high.x * c.side, c.side - 2.0f);

    int pitch = 0;
    const uint8_t* bits = mask->LockLevel(1, &pitch, 0);
    ASSERT_NE(bits, nullptr);
    const auto texel = [&](int x, int y) {
      return reinterpret_cast<const uint32_t*>(bits + static_cast<ptrdiff_t>(y) * pitch)[x];
    };
    const int middle = static_cast<int>((low.x + high.x) * 0.5f * c.side);
    const int middleV = static_cast<int>((low.y + high.y) * 0.5f * c.side);
    const uint32_t centre = texel(middle, middleV);
    EXPECT_EQ(centre >> 24, 0xFFu) << "the outline's inside is water";
    EXPECT_EQ(texel(2, 2) >> 24, 0u) << "the margin is not";
    EXPECT_EQ(texel(middle, 2) >> 24, 0u);
    // Red: (almost) nothing on the outline, rising inwards, and never more
    // than the sharp alpha.
    const auto red = [&](int y) { return (texel(middle, y) >> 16) & 0xFFu; };
    EXPECT_LE(red(8), 0x22u);
    for (int y = 0; y < c.side; y += 3)
      for (int x = 0; x < c.side; x += 3)
        EXPECT_LE((texel(x, y) >> 16) & 0xFFu, texel(x, y) >> 24) << x << ", " << y;
    if (c.redFillsTheMiddle) {
      EXPECT_LT(red(8), red(16));
      EXPECT_LT(red(16), red(24));
      EXPECT_GT((centre >> 16) & 0xFFu, 0xC0u);
    }
    mask->UnlockLevel(0);
  }
}

// The first polygon is water, the later ones (pools laid over this one)
// are cut out of it; nothing outside the first.
TEST_F(WaterTest, TheMaskShowsTheFirstPolygonLessTheOthers) {
  Water water;
  const std::vector<std::vector<Point3>> polygons{Square(0, 0, 200, 100),
                                                  Square(120, 20, 180, 80)};
  water.Setup(16, 16, 0, false, &polygons, nullptr);
  ASSERT_NE(water.MaskTexture(), nullptr);
  struct Case {
    float x, z;
    bool water;
  };
  for (const Case& c : {Case{50, 50, true}, Case{110, 10, true}, Case{150, 50, false},
                        Case{-20, 50, false}, Case{250, 50, false}, Case{100, 130, false}}) {
    EXPECT_EQ(water.MaskCovers(c.x, c.z), c.water) << c.x << ", " << c.z;
  }
  // A pool without an outline gives an empty list: no water anywhere, and
  // none drawn.
  const std::vector<std::vector<Point3>> none;
  water.Setup(16, 16, 0, false, &none, nullptr);
  Fill(water, 200, 100, -4);
  EXPECT_FALSE(water.MaskCovers(50, 50));
  Matrix4 view;
  MakeLookAtMatrix(view, Point3(100, 300, -200), Point3(100, 0, 50), Point3(0, 1, 0));
  Matrix4 projection;
  PerspectiveFovMatrixLH(projection, 0.8f, 1.0f, 1, 5000);
  RenderContext context(view, projection);
  water.Draw(context);
  device_.ClearCalls();
  context.FlushDeferred();
  EXPECT_TRUE(device_.CallsNamed("DrawIndexedStrip").empty());
}

TEST_F(WaterTest, SetLevelMovesTheOutlineAndBoundsLeaveOutTheOuterRing) {
  Water water;
  const std::vector<Point3> outline = Square(0, 0, 150, 90);
  water.Setup(16, 10, 0, false, nullptr, &outline);
  Fill(water, 150, 90, -4.15f);
  for (const Point3& p : water.Outline()) EXPECT_FLOAT_EQ(p.y, -4.15f);
  const BoundingBox& box = water.Bounds();
  EXPECT_FLOAT_EQ(box.min.x, 10.0f);
  EXPECT_FLOAT_EQ(box.max.x, 140.0f);
  EXPECT_FLOAT_EQ(box.min.z, 10.0f);
  EXPECT_FLOAT_EQ(box.max.z, 80.0f);
  EXPECT_NEAR(box.min.y, -4.25f, 1e-5f);
  EXPECT_NEAR(box.max.y, -4.05f, 1e-5f);
}

TEST_F(WaterTest, CellAtFindsInnerCellsOnly) {
  Water water;
  water.Setup(16, 16, 0, false, nullptr, nullptr);
  const BoundingBox bounds(Point3(0, -10, 0), Point3(160, 0, 320));
  // Cells are 10 wide and 20 deep.
  struct Case {
    Point3 point;
    int cell;
  };
  const Case cases[] = {
      {{15, -5, 25}, 1 * 16 + 1},    // first inner cell
      {{155, -5, 25}, -1},           // last column
      {{5, -5, 100}, -1},            // first column
      {{75, -5, 300}, -1},           // last row
      {{75, -5, 10}, -1},            // first row
      {{75, -5, 150}, 7 * 16 + 7},
      {{75, -16.5f, 150}, -1},       // more than 6 below
      {{75, 6.5f, 150}, -1},         // more than 6 above
      {{75, 5.5f, 150}, 7 * 16 + 7}, // within 6 above
      {{-1e30f, -5, 150}, -1},       // far outside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(water.CellAt(bounds, c.point), c.cell)
        << c.point.x << ", " << c.point.y << ", " << c.point.z;
  }
  Water empty;
  EXPECT_EQ(empty.CellAt(bounds, Point3(75, -5, 150)), -1);
}

TEST_F(WaterTest, DisturbPushesTheCellAndItsRingAndIgnoresTheEdgeRows) {
  Water water;
  water.Setup(8, 8, 0, false, nullptr, nullptr);
  const int cell = 3 * 8 + 3;
  water.Disturb(cell, 2.0f);
  EXPECT_FALSE(water.AtRest());
  const auto speed = [&](int i, int j) { return water.Waves()[static_cast<size_t>(j) * 8 + i].speed; };
  EXPECT_FLOAT_EQ(speed(3, 3), -2.0f);
  EXPECT_FLOAT_EQ(speed(2, 3), -1.0f);
  EXPECT_FLOAT_EQ(speed(3, 4), -1.0f);
  EXPECT_FLOAT_EQ(speed(4, 4), -0.5f);
  EXPECT_FLOAT_EQ(speed(2, 2), -0.5f);
  EXPECT_FLOAT_EQ(speed(5, 3), 0.0f);

  water.ResetWaves(false);
  EXPECT_TRUE(water.AtRest());
  for (int ignored : {2, 7 * 8 + 3, -1, 64, 1000}) water.Disturb(ignored, 1.0f);
  EXPECT_TRUE(water.AtRest());
  // A cell at the grid's side does not reach round into the next row.
  water.Disturb(3 * 8 + 0, 1.0f);
  EXPECT_FLOAT_EQ(speed(7, 2), 0.0f);
  EXPECT_FLOAT_EQ(speed(7, 3), 0.0f);
}

// The waves bend the normals of the flat surface; they spread, die out, and
// once every height is below 0.005 the surface is at rest again with its
// normals straight up.
TEST_F(WaterTest, TheWavesSpreadAndComeToRest) {
  Water water;
  water.Setup(12, 12, 0, false, nullptr, nullptr);
  Fill(water, 110, 110, 0.0f);
  water.Disturb(6 * 12 + 6, 1.0f);
  water.StepWaves();
  water.StepWaves();
  EXPECT_LT(water.WaveHeight(6 * 12 + 6), 0.0f);
  EXPECT_NE(water.WaveHeight(6 * 12 + 8), 0.0f) << "the wave reached two cells away";
  // The surface stays flat; beside the dip (on its +x side) the normal
  // tilts as the slope rising away from it does, towards -x.
  EXPECT_FLOAT_EQ(water.CellHeightAt(6 * 12 + 6), 0.0f);
  const Vertex& beside = water.Vertices()->Items()[6 * 12 + 7];
  EXPECT_LT(beside.nx, 0.0f);
  EXPECT_FLOAT_EQ(beside.ny, 1.0f);
  int steps = 0;
  float largest = 0.0f;
  while (!water.AtRest() && steps < 10000) {
    largest = water.StepWaves();
    ++steps;
  }
  EXPECT_TRUE(water.AtRest());
  EXPECT_LT(largest, 0.005f);
  for (const Water::WaveState& wave : water.Waves()) {
    EXPECT_EQ(wave.height, 0.0f);
    EXPECT_EQ(wave.speed, 0.0f);
  }
  for (const Vertex& v : water.Vertices()->Items()) {
    EXPECT_EQ(v.nx, 0.0f);
    EXPECT_EQ(v.ny, 1.0f);
    EXPECT_EQ(v.nz, 0.0f);
  }
  EXPECT_FLOAT_EQ(water.CellHeightAt(6 * 12 + 6), 0.0f);
}

TEST_F(WaterTest, RippleSourcesAreRecordedOncePerSourceAndKey) {
  Water water;
  Water other;
  water.AddRippleSource(&other, 5, 1.0f);
  water.AddRippleSource(&other, 5, 2.0f);
  water.AddRippleSource(&other, 6, 2.0f);
  water.AddRippleSource(nullptr, 5, 2.0f);
  EXPECT_EQ(water.RippleSources().size(), 3u);
  water.ResetWaves(true);
  EXPECT_TRUE(water.RippleSources().empty());
}

// Outside the walkthrough the water waits in the deferred list under its
// key and then draws limited to its stencil id; in the walkthrough it is
// not limited; a disabled layer's water is not drawn; a water whose owner
// let it go before the flush draws nothing.
TEST_F(WaterTest, DrawingQueuesUnderTheKeyAndLimitsToTheStencilIdOutsideTheWalkthrough) {
  Matrix4 view;
  MakeLookAtMatrix(view, Point3(80, 300, -200), Point3(80, 0, 80), Point3(0, 1, 0));
  Matrix4 projection;
  PerspectiveFovMatrixLH(projection, 0.8f, 1.0f, 1, 5000);

  struct Case {
    bool walkthrough;
    bool grey;
    bool drawn;
    bool limited;
  };
  for (const Case& c : {Case{false, false, true, true}, Case{true, false, true, false},
                        Case{false, true, false, false}}) {
    device_.Settings().walkthroughRunning = c.walkthrough;
    device_.SetGreyFlag(c.grey);
    Water water;
    const std::vector<std::vector<Point3>> polygons{Square(0, 0, 160, 160)};
    water.Setup(16, 16, 0, false, &polygons, nullptr);
    Fill(water, 160, 160, -4);
    water.SetStencilId(7);
    water.SetDeferredKey(10000999.0f + 4.0f);
    RenderContext context(view, projection);
    device_.ClearCalls();
    water.Draw(context);
    EXPECT_EQ(context.DeferredCount(), c.drawn ? 1u : 0u);
    EXPECT_TRUE(device_.CallsNamed("DrawIndexedStrip").empty()) << "drawn before the flush";
    device_.SetGreyFlag(false);
    context.FlushDeferred();
    const std::vector<DeviceCall> draws = device_.CallsNamed("DrawIndexedStrip");
    ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u);
    const std::vector<DeviceCall> stencil = device_.CallsNamed("SetStencil");
    if (c.limited) {
      ASSERT_EQ(stencil.size(), 2u);
      EXPECT_EQ(stencil[0].ints[0], 1);
      EXPECT_EQ(stencil[0].ints[1], 3);  // equal
      EXPECT_EQ(stencil[0].ints[2], 1);  // keep
      EXPECT_EQ(stencil[0].ints[3], 7);
      EXPECT_EQ(stencil[1].ints[0], 0);
    } else {
      EXPECT_TRUE(stencil.empty());
    }
  }
  device_.Settings().walkthroughRunning = false;

  // Queued, then gone before the flush.
  RenderContext context(view, projection);
  {
    Water water;
    water.Setup(16, 16, 0, false, nullptr, nullptr);
    Fill(water, 160, 160, -4);
    water.Draw(context);
    ASSERT_EQ(context.DeferredCount(), 1u);
  }
  device_.ClearCalls();
  context.FlushDeferred();
  EXPECT_TRUE(device_.CallsNamed("DrawIndexedStrip").empty());
}

// Drawn at once (as the plan draws its ponds' water over their beds): no
// deferred entry, the strip drawn there and then, the caller's world matrix
// kept; a disabled layer's water is still left out.
TEST_F(WaterTest, DrawNowDrawsAtOnceAndKeepsTheWorldMatrix) {
  Matrix4 view;
  MakeLookAtMatrix(view, Point3(80, 600, 80), Point3(80, 0, 80), Point3(0, 0, 1));
  Matrix4 projection;
  PerspectiveFovMatrixLH(projection, 0.8f, 1.0f, 1, 5000);
  Water water;
  water.Setup(16, 16, 0, false, nullptr, nullptr);
  Fill(water, 160, 160, -4);
  for (bool grey : {false, true}) {
    SCOPED_TRACE(grey ? "disabled layer" : "shown");
    RenderContext context(view, projection);
    const Matrix4 world = Matrix4::Translation(5, 6, 7);
    context.SetWorldMatrix(world);
    device_.SetGreyFlag(grey);
    device_.ClearCalls();
    water.DrawNow(context);
    EXPECT_EQ(context.DeferredCount(), 0u);
    EXPECT_EQ(device_.CallsNamed("DrawIndexedStrip").size(), grey ? 0u : 1u);
    EXPECT_EQ(context.WorldMatrix(), world);
  }
  device_.SetGreyFlag(false);
}

// Lower pools' water is drawn first: the key is larger for a lower top.
TEST_F(WaterTest, LargerKeysDrawFirst) {
  Matrix4 view;
  MakeLookAtMatrix(view, Point3(80, 300, -200), Point3(80, 0, 80), Point3(0, 1, 0));
  Matrix4 projection;
  PerspectiveFovMatrixLH(projection, 0.8f, 1.0f, 1, 5000);
  Water high;
  Water low;
  for (Water* water : {&high, &low}) {
    water->Setup(16, 16, 0, false, nullptr, nullptr);
    Fill(*water, 160, 160, -4);
  }
  high.SetDeferredKey(10000999.0f - 30.0f);
  low.SetDeferredKey(10000999.0f - 0.0f);
  RenderContext context(view, projection);
  high.Draw(context);
  low.Draw(context);
  device_.ClearCalls();
  context.FlushDeferred();
  const std::vector<DeviceCall> streams = device_.CallsNamed("SetStream32");
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].buffer, low.Vertices());
  EXPECT_EQ(streams[1].buffer, high.Vertices());
}

}  // namespace
