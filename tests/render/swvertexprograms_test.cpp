// The software vertex programs: lighting and its limits, the accent's bend
// towards the eye, the flattened far and shadow programs, the water sheet,
// screen-space vertices back to clip space, environment coordinates and the
// texture projections, each read from the vertex streams as the device
// binds them.
#include "render/swvertexprograms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/matrix4.h"
#include "objects/terrain/terrain.h"
#include "render/swraster.h"

namespace {

// Vertex layouts of the streams.
struct StreamAVertex {
  float px, py, pz, nx, ny, nz, u, v;
};
static_assert(sizeof(StreamAVertex) == 32);
struct StreamBVertex {
  float px, py, pz;
  uint8_t b, g, r, a;
  float u, v;
};
static_assert(sizeof(StreamBVertex) == 24);
struct StreamCVertex {
  float sx, sy, sz, rhw;
  uint8_t b, g, r, a;
  float u, v;
};
static_assert(sizeof(StreamCVertex) == 28);
struct StreamDVertex {
  float px, py, pz;
  uint32_t normal;
};
static_assert(sizeof(StreamDVertex) == 16);

constexpr float kSentinel = -777.0f;

SwVertex SentinelVertex() {
  SwVertex v;
  float* f = &v.x;
  for (int i = 0; i < 14; ++i) f[i] = kSentinel;
  return v;
}

// The state with its reset values and one vertex of interest at index 1
// (index 0 holds garbage), so that a program must step by its stride.
class SwVertexProgramsTest : public ::testing::Test {
 protected:
  void BindA(const StreamAVertex& vertex) {
    a_ = {StreamAVertex{9e9f, 9e9f, 9e9f, 0, 0, 0, 9e9f, 9e9f}, vertex};
    state_.streamA = reinterpret_cast<const uint8_t*>(a_.data());
  }
  void BindColour(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    colours_ = {0x11, 0x22, 0x33, 0x44, b, g, r, a};
    state_.colourStream = colours_.data();
  }
  void BindB(const StreamBVertex& vertex) {
    b_ = {StreamBVertex{9e9f, 9e9f, 9e9f, 1, 2, 3, 4, 9e9f, 9e9f}, vertex};
    state_.streamB = reinterpret_cast<const uint8_t*>(b_.data());
  }
  void BindC(const StreamCVertex& vertex) {
    c_ = {StreamCVertex{9e9f, 9e9f, 9e9f, 1, 1, 2, 3, 4, 9e9f, 9e9f}, vertex};
    state_.streamC = reinterpret_cast<const uint8_t*>(c_.data());
  }
  void BindD(const StreamDVertex& vertex) {
    d_ = {StreamDVertex{9e9f, 9e9f, 9e9f, 0}, vertex};
    state_.streamD = reinterpret_cast<const uint8_t*>(d_.data());
  }
  SwVertex Run(SwVertexProgram program) {
    SwVertex out = SentinelVertex();
    program(state_, out, 1);
    return out;
  }

  SwRasterState state_;
  std::vector<StreamAVertex> a_;
  std::vector<StreamBVertex> b_;
  std::vector<StreamCVertex> c_;
  std::vector<StreamDVertex> d_;
  std::vector<uint8_t> colours_;
};

// ---- Lighting.

TEST_F(SwVertexProgramsTest, DirectionalLightFollowsTheNormalInViewSpace) {
  // Light as stored (already towards the light): +z of view space.
  struct Case {
    const char* name;
    Point3 normal;
    Matrix4 worldView;
    float ambient;  // of 1
    float diffuseRed;
    float expectedRed;
    float expectedGreen;
  };
  const float c60 = 0.5f, s60 = std::sqrt(3.0f) / 2.0f;
  const Case cases[] = {
      {"facing the light", {0, 0, 1}, Matrix4(), 0.0f, 1.0f, 255.0f, 255.0f},
      {"facing away", {0, 0, -1}, Matrix4(), 0.0f, 1.0f, 0.0f, 0.0f},
      {"edge on", {1, 0, 0}, Matrix4(), 0.0f, 1.0f, 0.0f, 0.0f},
      {"at sixty degrees", {s60, 0, c60}, Matrix4(), 0.0f, 1.0f, 127.5f, 127.5f},
      // The normal is turned by the world-view: +x becomes +z.
      {"turned by the view",
       {1, 0, 0},
       Matrix4::RotationY(-1.5707963f),
       0.0f,
       1.0f,
       255.0f,
       255.0f},
      // A scaled world-view does not brighten: the normal is normalised.
      {"scaled view", {0, 0, 1}, Matrix4::Scaling(0.25f, 0.25f, 0.25f), 0.0f, 1.0f, 255.0f, 255.0f},
      {"ambient away from the light", {0, 0, -1}, Matrix4(), 0.2f, 0.5f, 25.5f, 51.0f},
      {"ambient on the lit side", {0, 0, 1}, Matrix4(), 0.2f, 0.5f, 153.0f, 255.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state_ = SwRasterState();
    state_.worldView = c.worldView;
    for (float& a : state_.ambient) a = c.ambient * 255.0f;
    state_.diffuse[0] = c.diffuseRed;
    BindA({0, 0, 5, c.normal.x, c.normal.y, c.normal.z, 0, 0});
    const SwVertex v = Run(VpModel);
    EXPECT_NEAR(v.r, c.expectedRed, 0.01f);
    EXPECT_NEAR(v.g, c.expectedGreen, 0.01f);
    EXPECT_NEAR(v.b, c.expectedGreen, 0.01f);
    EXPECT_EQ(v.a, 255.0f);
  }
}

TEST_F(SwVertexProgramsTest, TerrainLightUsesItsOwnDirection) {
  // The model light points sideways, the terrain light down onto the
  // upward normal.
  state_.lightDir = Point3(1, 0, 0);
  state_.terrainLightDir = Point3(0, 1, 0);
  BindA({0, 0, 5, 0, 1, 0, 0, 0});
  EXPECT_EQ(Run(VpModel).r, 0.0f);
  EXPECT_EQ(Run(VpAccent).r, 255.0f);
  BindD({0, 0, 5, PackTerrainNormal(Point3(0, 1, 0))});
  EXPECT_NEAR(Run(VpTerrain).g, 255.0f, 0.01f);
  EXPECT_NEAR(Run(VpTerrainMasked).g, 255.0f, 0.01f);
}

TEST_F(SwVertexProgramsTest, FullLightLimitsTheColourButNotTheAlpha) {
  for (float& a : state_.ambient) a = 0.5f * 255.0f;  // 255 + 127.5 before the limit
  state_.diffuse[1] = 0.5f;
  state_.diffuse[3] = 1.5f;
  BindA({0, 0, 5, 0, 0, 1, 0, 0});
  const SwVertex full = Run(VpFullLit);
  EXPECT_EQ(full.r, 255.0f);
  EXPECT_EQ(full.g, 191.25f);
  EXPECT_EQ(full.b, 255.0f);
  EXPECT_EQ(full.a, 382.5f);
  EXPECT_EQ(Run(VpLitUv).a, 382.5f);
  // The directional light limits its alpha; glass sets its own.
  EXPECT_EQ(Run(VpModel).a, 255.0f);
  EXPECT_EQ(Run(VpGlass).a, 191.25f);
  EXPECT_EQ(Run(VpGlass).r, 255.0f);
}

TEST_F(SwVertexProgramsTest, VertexColourIsScaledByTheDiffuseColourAndLimited) {
  state_.diffuse[0] = 2.0f;
  state_.diffuse[1] = 1.0f;
  state_.diffuse[2] = 0.5f;
  state_.diffuse[3] = 0.5f;
  BindB({0, 0, 5, /*b*/ 10, /*g*/ 20, /*r*/ 200, /*a*/ 255, 0.25f, 0.75f});
  const SwVertex v = Run(VpColored);
  EXPECT_EQ(v.r, 255.0f);
  EXPECT_EQ(v.g, 20.0f);
  EXPECT_EQ(v.b, 5.0f);
  EXPECT_EQ(v.a, 127.5f);
  EXPECT_EQ(v.s0, 0.25f);
  EXPECT_EQ(v.t0, 0.75f);

  // Programs that take the alpha byte of the colour stream unchanged.
  BindA({0, 0, 5, 0, 0, 1, 0, 0});
  BindColour(10, 20, 200, 240);
  EXPECT_EQ(Run(VpVertexColorAlpha).a, 240.0f);
  EXPECT_EQ(Run(VpModelVertexAlpha).a, 240.0f);
}

// The colour stream of the vertex-lit kinds holds baked light at half
// strength: VpVertexColor doubles red, green and blue (after the diffuse
// colour, limited to 255) but not the alpha. VpVertexColorAlpha carries
// real colours and takes them as they are.
TEST_F(SwVertexProgramsTest, BakedVertexLightIsDoubledRealColoursAreNot) {
  BindA({0, 0, 5, 0, 0, 1, 0, 0});
  struct Case {
    const char* name;
    SwVertexProgram program;
    float diffuse[4];
    uint8_t b, g, r, a;
    float wantR, wantG, wantB, wantA;
  };
  const Case cases[] = {
      {"baked light, white diffuse", VpVertexColor, {1, 1, 1, 1}, 30, 64, 100, 200,
       200, 128, 60, 200},
      {"baked light above half is limited", VpVertexColor, {1, 1, 1, 1}, 127, 128, 255, 255,
       255, 255, 254, 255},
      {"baked light times the diffuse colour", VpVertexColor, {2, 1, 0.5f, 0.5f}, 10, 20, 200,
       240, 255, 40, 10, 120},
      {"real colours", VpVertexColorAlpha, {1, 1, 1, 1}, 30, 64, 100, 200, 100, 64, 30, 200},
      {"real colours times the diffuse colour", VpVertexColorAlpha, {2, 1, 0.5f, 0.5f}, 10, 20,
       200, 240, 255, 20, 5, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 4; ++i) state_.diffuse[i] = c.diffuse[i];
    BindColour(c.b, c.g, c.r, c.a);
    const SwVertex v = Run(c.program);
    EXPECT_EQ(v.r, c.wantR);
    EXPECT_EQ(v.g, c.wantG);
    EXPECT_EQ(v.b, c.wantB);
    EXPECT_EQ(v.a, c.wantA);
  }
}

TEST_F(SwVertexProgramsTest, DiffuseColourIsNotLimited) {
  state_.diffuse[0] = 2.0f;
  state_.diffuse[3] = 0.25f;
  BindB({0, 0, 5, 1, 2, 3, 4, 0, 0});
  const SwVertex v = Run(VpDiffuseUv);
  EXPECT_EQ(v.r, 510.0f);
  EXPECT_EQ(v.g, 255.0f);
  EXPECT_EQ(v.a, 63.75f);
}

// ---- Positions.

TEST_F(SwVertexProgramsTest, BendTowardsTheEyeGrowsWithDepth) {
  struct Case {
    float depth;
    float pull;
  };
  const Case cases[] = {{2, 2}, {6, 2}, {63, 7}, {120, 12}, {400, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    // Off the axis: the point moves along the ray to the eye.
    const Point3 q(0.75f * c.depth, 0.0f, c.depth);
    const Point3 bent = VpBendTowardEye(q);
    const float length = 1.25f * c.depth;
    const float bentLength = std::sqrt(bent.x * bent.x + bent.y * bent.y + bent.z * bent.z);
    EXPECT_NEAR(length - bentLength, c.pull, 1e-4f * length);
    EXPECT_NEAR(bent.x / bent.z, 0.75f, 1e-5f);  // still on the ray
  }
}

TEST_F(SwVertexProgramsTest, AccentPullsAPointAtDepth63BySevenUnits) {
  // Object space (0, 0, 3) through a world-view that moves it to depth 63,
  // then through a projection that doubles x and y and keeps depth in w.
  state_.worldView = Matrix4::Translation(0, 0, 60);
  state_.projection = Matrix4(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);
  state_.worldViewProjection = Matrix4();  // not used by the accent
  BindA({0, 0, 3, 0, 1, 0, 0.5f, 0.5f});
  for (SwVertexProgram program : {VpAccent, VpAccentMasked}) {
    const SwVertex v = Run(program);
    EXPECT_FLOAT_EQ(v.z, 56.0f);
    EXPECT_FLOAT_EQ(v.w, 56.0f);
    EXPECT_EQ(v.x, 0.0f);
  }
}

TEST_F(SwVertexProgramsTest, FlattenedProgramsSitAtAFixedDepth) {
  Matrix4 projection;
  PerspectiveFovMatrixLH(projection, 0.8f, 1.5f, 1.0f, 1000.0f);
  state_.worldViewProjection = projection;
  struct Case {
    SwVertexProgram program;
    float z;
  };
  const Case cases[] = {{VpColoredFar, 1.0f}, {VpColoredShadow, 0.999f}, {VpModelShadow, 0.999f}};
  for (float depth : {2.0f, 50.0f, 900.0f}) {
    BindA({3, -2, depth, 0, 0, 1, 0.25f, 0.5f});
    BindB({3, -2, depth, 1, 2, 3, 4, 0.25f, 0.5f});
    for (const Case& c : cases) {
      SCOPED_TRACE(depth);
      const SwVertex v = Run(c.program);
      const SwVertex plain = Run(VpColored);
      EXPECT_EQ(v.z / v.w, c.z);
      EXPECT_EQ(v.w, 1.0f);
      EXPECT_FLOAT_EQ(v.x, plain.x / plain.w);
      EXPECT_FLOAT_EQ(v.y, plain.y / plain.w);
      EXPECT_EQ(v.s0, 0.25f);
    }
  }
}

TEST_F(SwVertexProgramsTest, BiasedPositionMovesClipDepthForward) {
  state_.worldViewProjection = Matrix4::Translation(1, 2, 3);
  BindA({1, 1, 1, 0, 0, 1, 0, 0});
  const SwVertex v = Run(VpPositionBiased);
  EXPECT_EQ(v.x, 2.0f);
  EXPECT_EQ(v.y, 3.0f);
  EXPECT_FLOAT_EQ(v.z, 3.9f);
  EXPECT_EQ(v.w, 1.0f);
  EXPECT_EQ(v.s0, kSentinel);  // a position program writes nothing else
  EXPECT_EQ(v.r, kSentinel);
}

TEST_F(SwVertexProgramsTest, ScreenVerticesGoBackToTheirClipPosition) {
  state_.halfWidth = 640.0f;
  state_.halfHeight = 360.0f;
  struct Case {
    float x, y, z, w;
  };
  const Case cases[] = {{0, 0, 0.5f, 1}, {-3, 2, 4, 5}, {10, -10, 0, 10}, {0.25f, 0.5f, 1, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    // Projected as the rasterizer projects.
    const float sx = (c.x / c.w + 1.0f) * state_.halfWidth;
    const float sy = (1.0f - c.y / c.w) * state_.halfHeight;
    BindC({sx, sy, c.z / c.w, 1.0f / c.w, /*b*/ 30, /*g*/ 60, /*r*/ 90, /*a*/ 200, 0.5f, 2.0f});
    state_.diffuse[0] = 1.0f;
    const SwVertex v = Run(VpScreen);
    EXPECT_NEAR(v.x, c.x, 1e-4f * c.w);
    EXPECT_NEAR(v.y, c.y, 1e-4f * c.w);
    EXPECT_NEAR(v.z, c.z, 1e-5f * c.w);
    EXPECT_NEAR(v.w, c.w, 1e-5f * c.w);
    EXPECT_EQ(v.s0, 0.5f);
    EXPECT_EQ(v.t0, 2.0f);
    EXPECT_EQ(v.r, 90.0f);
    EXPECT_EQ(v.b, 30.0f);
    EXPECT_EQ(v.a, 200.0f);
    state_.diffuse[0] = 0.5f;
    const SwVertex diffuse = Run(VpScreenDiffuse);
    EXPECT_EQ(diffuse.x, v.x);
    EXPECT_EQ(diffuse.r, 127.5f);
  }
}

// ---- Texture coordinates.

TEST_F(SwVertexProgramsTest, ModelUvAndProjectionsUseTheirTranslationRows) {
  // Model UV: third row is the translation. Projections: the fourth.
  state_.modelUV = Matrix4(2, 0, 0, 0, 0, 3, 0, 0, 0.25f, 0.5f, 1, 0, 9, 9, 9, 1);
  state_.worldToUV = Matrix4(0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0.25f, 0, 0, 1, 2, 0, 1);
  state_.worldToMaskUV = Matrix4(0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 4, 0, 1);
  state_.worldToDetailUV = Matrix4(0.125f, 0, 0, 0, 0, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 0, 1);
  state_.world = Matrix4::Translation(100, 0, -100);
  BindA({8, 6, 4, 0, 1, 0, 1, 1});
  BindB({8, 6, 4, 1, 2, 3, 4, 1, 1});
  BindD({8, 6, 4, PackTerrainNormal(Point3(0, 1, 0))});

  const SwVertex model = Run(VpModelMasked);
  EXPECT_EQ(model.s0, 2.25f);
  EXPECT_EQ(model.t0, 3.5f);
  EXPECT_EQ(model.s2, 9.0f);  // y + 3
  EXPECT_EQ(model.t2, 8.0f);  // z + 4
  EXPECT_EQ(model.s1, kSentinel);
  EXPECT_EQ(Run(VpTexTransform).s0, 2.25f);
  EXPECT_EQ(Run(VpColoredTexTransform).t0, 3.5f);

  const SwVertex gradient = Run(VpGradient);
  EXPECT_EQ(gradient.s0, 5.0f);  // 8 * 0.5 + 1
  EXPECT_EQ(gradient.t0, 3.0f);  // 4 * 0.25 + 2
  EXPECT_EQ(Run(VpColoredProjected).s0, 5.0f);

  // Shadow receivers project the world-space position.
  for (SwVertexProgram program : {VpShadowReceiver, VpColoredShadowReceiver}) {
    const SwVertex v = Run(program);
    EXPECT_EQ(v.s0, 2.25f);
    EXPECT_EQ(v.s1, 55.0f);   // 108 * 0.5 + 1
    EXPECT_EQ(v.t1, -22.0f);  // -96 * 0.25 + 2
    EXPECT_EQ(v.r, kSentinel);
  }

  const SwVertex terrain = Run(VpTerrain);
  EXPECT_EQ(terrain.s0, 1.0f);
  EXPECT_EQ(terrain.t0, 0.5f);
  const SwVertex masked = Run(VpTerrainMasked);
  EXPECT_EQ(masked.s0, 5.0f);
  EXPECT_EQ(masked.s2, 9.0f);
  const SwVertex flat = Run(VpTerrainFlat);
  EXPECT_EQ(flat.s0, 0.0f);
  EXPECT_EQ(flat.t0, 0.0f);
  EXPECT_EQ(flat.r, 255.0f);
}

TEST_F(SwVertexProgramsTest, WaterSheetAlphaAndFlow) {
  state_.modelUV = Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  state_.elapsedTime = 2.5f;
  BindA({0, 0, 5, 0, 1, 0, 0.5f, 2.0f});
  struct Case {
    float diffuseAlpha;
    bool running;
    float alpha;
    float t0;
  };
  const Case cases[] = {
      {0.0f, false, 60.0f, 2.0f},
      {1.0f, false, 180.0f, 2.0f},
      {0.5f, false, 120.0f, 2.0f},
      {1.0f, true, 180.0f, 1.5f},  // 2 * 0.25 + 0.4 * 2.5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.diffuseAlpha);
    state_.diffuse[3] = c.diffuseAlpha;
    state_.walkthroughRunning = c.running;
    const SwVertex v = Run(VpWaterSheet);
    EXPECT_FLOAT_EQ(v.a, c.alpha);
    EXPECT_FLOAT_EQ(v.t0, c.t0);
    EXPECT_EQ(v.s0, 0.5f);
    EXPECT_EQ(v.r, 255.0f);
  }
}

TEST_F(SwVertexProgramsTest, EnvironmentCoordinatesReflectTheViewRay) {
  state_.eye = Point3(5, 5, 5);
  struct Case {
    const char* name;
    Point3 position;
    Point3 normal;  // as stored: need not be of length 1
    float s0, t0;
  };
  const Case cases[] = {
      // Straight back from a surface facing the eye.
      {"head on", {5, 5, 15}, {0, 0, -3}, 0.5f, 0.0f},
      // Along +x onto a 45-degree wall: reflected to +z.
      {"at 45 degrees", {15, 5, 5}, {-2, 0, 2}, 0.5f, 1.0f},
      // Grazing a floor: the ray goes on.
      {"grazing", {5, 4, 15}, {0, 1, 0}, 0.5f, 0.5f + 0.5f * 0.99503719f},
  };
  BindColour(0, 0, 0, 255);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BindA({c.position.x, c.position.y, c.position.z, c.normal.x, c.normal.y, c.normal.z, 7, 7});
    for (SwVertexProgram program : {VpWater, VpWaterMask}) {
      const SwVertex v = Run(program);
      EXPECT_NEAR(v.s0, c.s0, 1e-5f);
      EXPECT_NEAR(v.t0, c.t0, 1e-5f);
    }
  }
}

TEST_F(SwVertexProgramsTest, EnvironmentCoordinatesStayFiniteWithoutADirection) {
  // A vertex at the eye, or one stored without a normal, keeps finite
  // coordinates rather than handing NaN to the rasterizer.
  state_.eye = Point3(1, 2, 3);
  BindColour(0, 0, 0, 255);
  for (const StreamAVertex& vertex :
       {StreamAVertex{1, 2, 3, 0, 1, 0, 0, 0}, StreamAVertex{4, 2, 3, 0, 0, 0, 0, 0}}) {
    BindA(vertex);
    const SwVertex v = Run(VpWater);
    EXPECT_TRUE(std::isfinite(v.s0));
    EXPECT_TRUE(std::isfinite(v.t0));
  }
  EXPECT_TRUE(std::isfinite(VpBendTowardEye(Point3(0, 0, 0)).z));
}

TEST_F(SwVertexProgramsTest, LineVerticesCarryPositionAndColour) {
  struct LineVertex {
    float x, y, z;
    uint8_t b, g, r, a;
  };
  const LineVertex lines[] = {{0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 40, 80, 120, 160}};
  state_.lineVertices = reinterpret_cast<const uint8_t*>(lines);
  state_.worldViewProjection = Matrix4::Scaling(2, 2, 2);
  state_.diffuse[3] = 0.5f;
  const SwVertex v = Run(VpLine);
  EXPECT_EQ(v.x, 2.0f);
  EXPECT_EQ(v.z, 6.0f);
  EXPECT_EQ(v.w, 1.0f);
  EXPECT_EQ(v.r, 120.0f);
  EXPECT_EQ(v.b, 40.0f);
  EXPECT_EQ(v.a, 80.0f);
  EXPECT_EQ(v.s0, kSentinel);
}

}  // namespace
