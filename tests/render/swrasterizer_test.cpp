#include "render/swrasterizer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "render/devicetexture.h"
#include "render/renderstates.h"
#include "render/swclip.h"
#include "render/swraster_setup.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

// Stream layouts as the vertex programs read them.
struct VertexA {
  float x, y, z, nx, ny, nz, u, v;
};
struct VertexD {
  float x, y, z;
  uint32_t normal;
};
struct LineVertex {
  float x, y, z;
  uint32_t colour;  // 0xAARRGGBB: bytes B, G, R, A
};

constexpr uint32_t kBackground = 0xFF204060u;
constexpr uint32_t kFar = 0xFFFFFFFFu;

// Clip space from pixel coordinates (x right, y down) at depth z, w = 1:
// the projection gives the pixel coordinates back.
Matrix4 PixelSpace(int width, int height) {
  const float hw = width / 2.0f, hh = height / 2.0f;
  return Matrix4(1.0f / hw, 0, 0, 0, 0, -1.0f / hh, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1);
}

// A perspective camera at the origin looking along +z, clip z 0 .. w.
Matrix4 Perspective(float nearZ, float farZ) {
  const float q = farZ / (farZ - nearZ);
  return Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -nearZ * q, 0);
}

// The colour, depth and stencil buffers of one frame and a rasterizer
// drawing into them, in pixel coordinates unless a test sets a camera.
class Frame {
 public:
  Frame(int width, int height) : width_(width), height_(height) { Restart(); }

  void Restart() {
    raster.Reset();
    colour.assign(static_cast<size_t>(width_) * height_, kBackground);
    depth.assign(colour.size(), kFar);
    stencil.assign(colour.size(), 0);
    SwRasterState& s = raster.State();
    s.width = width_;
    s.height = height_;
    s.widthF = static_cast<float>(width_);
    s.heightF = static_cast<float>(height_);
    s.halfWidth = s.widthF / 2.0f;
    s.halfHeight = s.heightF / 2.0f;
    s.colourBits = colour.data();
    s.colourPitch = width_;
    s.depthBits = depth.data();
    s.depthPitch = width_;
    s.stencilBits = stencil.data();
    s.stencilPitch = width_;
    s.worldViewProjection = PixelSpace(width_, height_);
  }

  SwRasterState& State() { return raster.State(); }

  // Triangles from stream A (and the same positions as stream D).
  void DrawList(int kind, const std::vector<VertexA>& vertices,
                const std::vector<uint16_t>& indices) {
    SetStreams(vertices);
    SwRasterState& s = raster.State();
    s.renderKind = kind;
    s.indices = indices.data();
    s.indexCount = static_cast<int32_t>(indices.size());
    raster.SwDrawIndexedTriangleList();
  }
  void DrawStrip(int kind, const std::vector<VertexA>& vertices) {
    SetStreams(vertices);
    raster.State().renderKind = kind;
    raster.SwDrawTriangleStrip();
  }
  void DrawIndexedStrip(int kind, const std::vector<VertexA>& vertices,
                        const std::vector<uint16_t>& indices) {
    SetStreams(vertices);
    SwRasterState& s = raster.State();
    s.renderKind = kind;
    s.indices = indices.data();
    s.indexCount = static_cast<int32_t>(indices.size());
    raster.SwDrawIndexedTriangleStrip();
  }
  void DrawLines(const std::vector<LineVertex>& vertices, bool strip, bool is3d, bool writeDepth) {
    lineStream_ = vertices;
    SwRasterState& s = raster.State();
    s.renderKind = is3d ? (writeDepth ? 66 : 65) : 64;
    s.lineVertices = reinterpret_cast<const uint8_t*>(lineStream_.data());
    s.vertexCount = static_cast<int32_t>(vertices.size());
    if (strip)
      raster.SwDrawLineStrip(is3d, writeDepth);
    else
      raster.SwDrawLineList(is3d, writeDepth);
  }

  uint32_t& Pixel(int x, int y) { return colour[static_cast<size_t>(y) * width_ + x]; }
  uint32_t& Depth(int x, int y) { return depth[static_cast<size_t>(y) * width_ + x]; }
  uint8_t& Stencil(int x, int y) { return stencil[static_cast<size_t>(y) * width_ + x]; }

  // Pixels whose stencil entry holds the value.
  std::set<std::pair<int, int>> StencilPixels(uint8_t value) {
    raster.Flush();
    std::set<std::pair<int, int>> found;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (Stencil(x, y) == value) found.insert({x, y});
    return found;
  }
  std::set<std::pair<int, int>> ChangedPixels() {
    raster.Flush();
    std::set<std::pair<int, int>> found;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (Pixel(x, y) != kBackground) found.insert({x, y});
    return found;
  }

  SwRasterizer raster;
  std::vector<uint32_t> colour;
  std::vector<uint32_t> depth;
  std::vector<uint8_t> stencil;

 private:
  void SetStreams(const std::vector<VertexA>& vertices) {
    streamA_ = vertices;
    streamD_.clear();
    for (const VertexA& v : vertices) streamD_.push_back(VertexD{v.x, v.y, v.z, 0x80808080u});
    SwRasterState& s = raster.State();
    s.streamA = reinterpret_cast<const uint8_t*>(streamA_.data());
    s.streamD = reinterpret_cast<const uint8_t*>(streamD_.data());
    s.vertexCount = static_cast<int32_t>(vertices.size());
  }

  int width_, height_;
  std::vector<VertexA> streamA_;
  std::vector<VertexD> streamD_;
  std::vector<LineVertex> lineStream_;
};

VertexA At(float x, float y, float z = 0.5f, float u = 0.0f, float v = 0.0f) {
  return VertexA{x, y, z, 0.0f, 0.0f, 1.0f, u, v};
}

// Two triangles covering [x0, x1) x [y0, y1), both turning clockwise on
// the screen.
std::vector<VertexA> Quad(float x0, float y0, float x1, float y1, float z = 0.5f) {
  return {At(x0, y0, z, 0, 0), At(x1, y0, z, 1, 0), At(x0, y1, z, 0, 1), At(x1, y1, z, 1, 1)};
}
const std::vector<uint16_t> kQuadIndices = {0, 1, 2, 1, 3, 2};

using Pixels = std::set<std::pair<int, int>>;

std::set<std::pair<int, int>> Rect(int x0, int y0, int x1, int y1) {
  std::set<std::pair<int, int>> pixels;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) pixels.insert({x, y});
  return pixels;
}

// A texture of random texels on every level, held by a Texture as the
// device would bind it.
std::unique_ptr<Texture> MakeTexture(int width, int height, int levels, uint32_t format,
                                     uint32_t seed, const char* name = "swtest") {
  DeviceTexturePtr data = DeviceTexture::Create(width, height, levels, format, kPoolManaged);
  std::mt19937 random(seed);
  for (int level = 0; level < data->LevelCount(); ++level) {
    QImage picture(data->Width(level), data->Height(level), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, random());
    data->SetLevelImage(picture, level);
  }
  auto texture = std::make_unique<Texture>(QString::fromLatin1(name));
  texture->AttachD3DTexture(data);
  return texture;
}

class SwRasterizerTest : public testing::Test {
 protected:
  FakeApp app;
  Frame frame{64, 32};
};

// ---- Coverage: which rows and pixels a triangle draws.

TEST_F(SwRasterizerTest, RowsAreThoseWhoseCentreLiesInside) {
  struct Case {
    float top, bottom;
    int firstRow, lastRow;
  };
  const Case cases[] = {
      {2.5f, 10.5f, 3, 10},  // centres on the edges: the top one is out, the bottom one in
      {2.4f, 10.6f, 2, 10},
      {2.6f, 10.4f, 3, 9},
  };
  for (const Case& c : cases) {
    frame.Restart();
    frame.State().stencilRef = 7;
    frame.DrawList(133, Quad(4.0f, c.top, 20.0f, c.bottom), kQuadIndices);
    EXPECT_EQ(frame.StencilPixels(7), Rect(4, c.firstRow, 20, c.lastRow + 1))
        << c.top << " .. " << c.bottom;
  }
}

TEST_F(SwRasterizerTest, PixelsAreThoseWhoseCentreLiesInside) {
  struct Case {
    float left, right;
    int first, last;
  };
  const Case cases[] = {
      {10.5f, 12.5f, 10, 11},
      {10.5f, 12.6f, 10, 12},
      {10.4f, 12.5f, 10, 11},
      {10.6f, 12.5f, 11, 11},
  };
  for (const Case& c : cases) {
    frame.Restart();
    frame.State().stencilRef = 7;
    frame.DrawList(133, Quad(c.left, 4.0f, c.right, 8.0f), kQuadIndices);
    EXPECT_EQ(frame.StencilPixels(7), Rect(c.first, 4, c.last + 1, 8))
        << c.left << " .. " << c.right;
  }
}

TEST_F(SwRasterizerTest, OnlyClockwiseTrianglesDrawAndTheCullFlagMirrors) {
  const std::vector<VertexA> triangle = {At(4, 4), At(20, 4), At(4, 20)};  // clockwise
  struct Case {
    std::vector<uint16_t> order;
    bool cull;
    bool drawn;
  };
  const Case cases[] = {
      {{0, 1, 2}, false, true}, {{1, 2, 0}, false, true}, {{0, 2, 1}, false, false},
      {{0, 1, 2}, true, false}, {{0, 2, 1}, true, true},
  };
  for (const Case& c : cases) {
    frame.Restart();
    frame.State().stencilRef = 1;
    frame.State().cull = c.cull;
    frame.DrawList(133, triangle, c.order);
    EXPECT_EQ(!frame.StencilPixels(1).empty(), c.drawn)
        << c.order[0] << c.order[1] << c.order[2] << " cull " << c.cull;
  }
}

TEST_F(SwRasterizerTest, StripsSwapOddTrianglesSoBothHalvesOfAQuadDraw) {
  // Strip order of a quad: top left, top right, bottom left, bottom right.
  const std::vector<VertexA> strip = {At(2, 2), At(30, 2), At(2, 20), At(30, 20)};
  for (const bool indexed : {false, true}) {
    for (const bool cull : {false, true}) {
      frame.Restart();
      frame.State().stencilRef = 3;
      frame.State().cull = cull;
      if (indexed)
        frame.DrawIndexedStrip(133, strip, {0, 1, 2, 3});
      else
        frame.DrawStrip(133, strip);
      const std::set<std::pair<int, int>> expected = cull ? Pixels() : Rect(2, 2, 30, 20);
      EXPECT_EQ(frame.StencilPixels(3), expected) << "indexed " << indexed << " cull " << cull;
    }
  }
}

// ---- Techniques: what each kind writes, and kinds that draw nothing.

TEST_F(SwRasterizerTest, RenderKindsPickTheirRoutinesFromTheBoundTextures) {
  const std::unique_ptr<Texture> texture = MakeTexture(16, 16, 0, kFormatX8R8G8B8, 5);
  struct Case {
    int kind;
    bool textured;
    bool colour, depth, stencil;
  };
  const Case cases[] = {
      {25, false, false, true, false},  // modelwritez: depth only
      {25, true, false, true, false},
      {41, false, true, false, false},   // plan border: colour without a texture
      {133, false, false, false, true},  // pool mask: stencil only
      {0, true, true, true, false},      // model: textured colour and depth
      {0, false, false, false, false},   // ... and nothing without its texture
      {2, true, false, false, false},    // no routine at all
      {-1, true, false, false, false},   // no kind set
      {136, true, false, false, false},
  };
  for (const Case& c : cases) {
    frame.Restart();
    frame.State().stencilRef = 9;
    frame.State().diffuse[3] = 1.0f;
    if (c.textured) frame.raster.SwBindTexture0(texture.get());
    frame.DrawList(c.kind, Quad(4, 4, 12, 12), kQuadIndices);
    if (c.textured) frame.raster.SwUnbindTexture0(texture.get());
    frame.raster.Flush();
    EXPECT_EQ(frame.Pixel(6, 6) != kBackground, c.colour) << "kind " << c.kind;
    EXPECT_EQ(frame.Depth(6, 6) != kFar, c.depth) << "kind " << c.kind;
    EXPECT_EQ(frame.Stencil(6, 6) == 9, c.stencil) << "kind " << c.kind;
    EXPECT_EQ(frame.Pixel(20, 20), kBackground) << "kind " << c.kind;
  }
}

TEST_F(SwRasterizerTest, DepthIsWrittenAsTwoThirtyFixedPoint) {
  frame.DrawList(25, Quad(0, 0, 8, 8, 0.25f), kQuadIndices);
  frame.raster.Flush();
  EXPECT_EQ(frame.Depth(3, 3), 1u << 28);
  // A nearer surface wins, a farther one does not.
  frame.DrawList(25, Quad(0, 0, 4, 8, 0.125f), kQuadIndices);
  frame.DrawList(25, Quad(4, 0, 8, 8, 0.5f), kQuadIndices);
  frame.raster.Flush();
  EXPECT_EQ(frame.Depth(1, 3), 1u << 27);
  EXPECT_EQ(frame.Depth(6, 3), 1u << 28);
}

// ---- Clipping.

TEST_F(SwRasterizerTest, ClippedTrianglesCoverTheirPixelsOnce) {
  // Blending at half alpha shows a pixel drawn twice (pieces of a fan that
  // overlap) or not at all (a gap).
  frame.State().diffuse[0] = 1.0f;
  frame.State().diffuse[1] = 1.0f;
  frame.State().diffuse[2] = 1.0f;
  frame.State().diffuse[3] = 0.5f;
  struct Case {
    const char* what;
    std::vector<VertexA> triangle;
  };
  const Case cases[] = {
      // Beyond the left and top edges: a pentagon, drawn as three triangles.
      {"pentagon", {At(-20, 10), At(30, -24), At(20, 28)}},
      {"beyond three edges", {At(-40, -10), At(120, 14), At(10, 60)}},
      {"inside", {At(3, 3), At(40, 10), At(8, 28)}},
  };
  for (const Case& c : cases) {
    frame.Restart();
    frame.State().diffuse[3] = 0.5f;
    frame.DrawList(41, c.triangle, {0, 1, 2});
    frame.raster.Flush();
    uint32_t once = 0;
    int inside = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) {
        // Edge functions of the triangle at the pixel centre, in doubles;
        // centres close to an edge are left out.
        const double px = x + 0.5, py = y + 0.5;
        double minDistance = 1e9;
        bool in = true;
        for (int e = 0; e < 3; ++e) {
          const VertexA& a = c.triangle[e];
          const VertexA& b = c.triangle[(e + 1) % 3];
          const double ex = b.x - a.x, ey = b.y - a.y;
          const double side = (ex * (py - a.y) - ey * (px - a.x)) / std::hypot(ex, ey);
          minDistance = std::min(minDistance, std::fabs(side));
          if (side < 0) in = false;
        }
        if (minDistance < 0.01) continue;
        const uint32_t pixel = frame.Pixel(x, y);
        if (!in) {
          EXPECT_EQ(pixel, kBackground) << c.what << " " << x << "," << y;
          continue;
        }
        ++inside;
        if (once == 0) once = pixel;
        EXPECT_NE(pixel, kBackground) << c.what << " " << x << "," << y;
        EXPECT_EQ(pixel, once) << c.what << " " << x << "," << y;
      }
    }
    EXPECT_GT(inside, 50) << c.what;
  }
}

TEST_F(SwRasterizerTest, ClippedOddStripTrianglesKeepTheirFacing) {
  // The second triangle of the strip reaches past the right edge; its
  // clipped pieces face the way it does and are drawn.
  const std::vector<VertexA> strip = {At(2, 2), At(50, 2), At(2, 20), At(90, 20)};
  frame.State().stencilRef = 5;
  frame.DrawStrip(133, strip);
  const auto drawn = frame.StencilPixels(5);
  EXPECT_TRUE(drawn.count({60, 18}));  // only in the clipped second triangle
  EXPECT_TRUE(drawn.count({4, 4}));
}

TEST_F(SwRasterizerTest, TrianglesBehindTheEyeAreClippedAtTheNearPlane) {
  frame.State().worldViewProjection = Perspective(1.0f, 100.0f);
  frame.State().stencilRef = 2;
  // A floor under the camera running from behind it into the distance.
  const std::vector<VertexA> floor = {At(-10, -2, -5), At(10, -2, -5), At(-10, -2, 50),
                                      At(10, -2, 50)};
  frame.DrawIndexedStrip(133, floor, {0, 2, 1, 3});
  frame.DrawIndexedStrip(133, floor, {0, 1, 2, 3});  // the same floor seen from below
  const auto drawn = frame.StencilPixels(2);
  EXPECT_FALSE(drawn.empty());
  for (const auto& [x, y] : drawn) EXPECT_GE(y, 16) << "the floor stays below the horizon";
}

TEST_F(SwRasterizerTest, IndicesPastTheVerticesDrawNothing) {
  frame.State().stencilRef = 4;
  std::vector<uint16_t> indices = kQuadIndices;
  indices.insert(indices.end(), {0, 1, 60000});
  frame.DrawList(133, Quad(2, 2, 10, 10), indices);
  EXPECT_EQ(frame.StencilPixels(4), Rect(2, 2, 10, 10));
}

// ---- Triangle and span set-up, through a routine that records its spans.

std::vector<SwSpanState>* g_spans = nullptr;

void RecordSpan(SwSpanState& span) {
  g_spans->push_back(span);
  span.colour += span.count;
  span.depth += span.count;
  span.stencil += span.count;
  span.z += static_cast<uint32_t>(span.zStep * span.count);
}

class SwSpanSetupTest : public testing::Test {
 protected:
  SwSpanSetupTest() : colour(64 * 1024), depth(64 * 1024), stencil(64 * 1024) {
    g_spans = &spans;
    draw.routine = RecordSpan;
    draw.colourBits = colour.data();
    draw.colourPitch = 64;
    draw.depthBits = depth.data();
    draw.depthPitch = 64;
    draw.stencilBits = stencil.data();
    draw.stencilPitch = 64;
    draw.width = 64;
    draw.height = 1024;
  }
  ~SwSpanSetupTest() override { g_spans = nullptr; }

  static SwVertex Projected(float x, float y, float z = 0.5f, float rhw = 1.0f) {
    SwVertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = rhw;
    return v;
  }
  void SetUpTriangle(const SwVertex& a, const SwVertex& b, const SwVertex& c) {
    SwSetupTriangle(draw, a, b, c, 0, draw.height);
  }

  std::vector<uint32_t> colour, depth;
  std::vector<uint8_t> stencil;
  std::vector<SwSpanState> spans;
  SwDrawRecord draw;
};

TEST_F(SwSpanSetupTest, TheSmallestAreaDrawnIsTwiceOneHundredThousandth) {
  // A sliver 2^-20 rows tall around the centre of row 5: its doubled area
  // is its width times 2^-20.
  const float width = 0.00001f * 1048576.0f;
  const float above = 5.5f - 1.0f / 2097152.0f, below = 5.5f + 1.0f / 2097152.0f;
  struct Case {
    const char* what;
    float right;
    bool drawn;
  };
  const Case cases[] = {
      {"exactly 0.00001", width, true},
      {"just below", std::nextafter(width, 0.0f), false},
  };
  for (const Case& c : cases) {
    spans.clear();
    const SwVertex a = Projected(0, above), b = Projected(c.right, above), d = Projected(0, below);
    ASSERT_EQ(SwTriangleArea2(a, b, d) == 0.00001f, c.drawn) << c.what;
    SetUpTriangle(a, b, d);
    EXPECT_EQ(!spans.empty(), c.drawn) << c.what;
  }
  // Facing away, and all on one line.
  spans.clear();
  SetUpTriangle(Projected(0, 0), Projected(0, 10), Projected(10, 0));
  SetUpTriangle(Projected(0, 0), Projected(5, 5), Projected(10, 10));
  EXPECT_TRUE(spans.empty());
}

TEST_F(SwSpanSetupTest, SpansRunInSegmentsOf32WithTheDivisionAtEachEnd) {
  // One texel a pixel along x (64 texels over 64 pixels), so that the true
  // coordinate at the centre of pixel i is i + 0.5.
  std::vector<uint32_t> texels(64 * 64);
  draw.stage0.levelCount = 1;
  SwTextureLevel& level = draw.stage0.levels[0];
  level.bits = reinterpret_cast<const uint8_t*>(texels.data());
  level.width = level.height = 64.0f;
  level.pitch = 256;
  level.widthMask = level.heightMask = 63;
  level.rowShift = 6;
  SwVertex a = Projected(0, 0), b = Projected(64, 0), c = Projected(0, 1024);
  b.s0 = 1.0f;
  // Row 490 reaches x = 33.34: 33 pixels.
  SwSetupTriangle(draw, a, b, c, 490, 491);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].count, 32);
  EXPECT_EQ(spans[0].colour, colour.data() + 490 * 64);
  EXPECT_EQ(spans[0].s0, 2048);  // 0.5 texels
  EXPECT_EQ(spans[0].ds0, 4096);
  EXPECT_EQ(spans[1].count, 1);
  EXPECT_EQ(spans[1].colour, colour.data() + 490 * 64 + 32);
  EXPECT_EQ(spans[1].s0, 133120);  // 32.5 texels
  EXPECT_EQ(spans[1].ds0, 4096);
}

TEST_F(SwSpanSetupTest, PerspectiveIsCorrectAtSegmentEnds) {
  // Depth doubles from left to right: 1/w halves. The true coordinate at
  // the start of each segment is exact; in between it is linear.
  std::vector<uint32_t> texels(64 * 64);
  draw.stage0.levelCount = 1;
  SwTextureLevel& level = draw.stage0.levels[0];
  level.bits = reinterpret_cast<const uint8_t*>(texels.data());
  level.width = level.height = 64.0f;
  level.pitch = 256;
  level.widthMask = level.heightMask = 63;
  level.rowShift = 6;
  SwVertex a = Projected(0, 0, 0.5f, 1.0f), b = Projected(64, 0, 0.5f, 0.5f),
           c = Projected(0, 64, 0.5f, 1.0f), d = Projected(64, 64, 0.5f, 0.5f);
  b.s0 = d.s0 = 1.0f;
  SwSetupTriangle(draw, a, b, c, 10, 11);
  SwSetupTriangle(draw, b, d, c, 10, 11);
  double covered = 0;
  for (const SwSpanState& span : spans) {
    // s at screen x of a perspective-correct ramp from 0 (rhw 1) to 64
    // (rhw 0.5): s / 64 = (x/64 * 0.5) / (1 - x/64 * 0.5).
    const double x = static_cast<double>(span.colour - colour.data() - 10 * 64) + 0.5;
    const double f = x / 64.0;
    const double s = 64.0 * (f * 0.5) / (1.0 - f * 0.5);
    EXPECT_NEAR(span.s0 / 4096.0, s, 0.01) << "at x " << x;
    covered += span.count;
  }
  EXPECT_EQ(covered, 64);
}

TEST_F(SwSpanSetupTest, InterpolantsFollowTheFlags) {
  SwVertex a = Projected(0, 0), b = Projected(40, 0), c = Projected(0, 40);
  for (SwVertex* v : {&a, &b, &c}) {
    v->s1 = v->t1 = 3.0f;
    v->s2 = v->t2 = 5.0f;
    v->r = v->g = v->b = v->a = 200.0f;
  }
  const uint32_t flags[] = {0u, kSwInterpUv1, kSwInterpUv2, kSwInterpColour,
                            kSwInterpUv1 | kSwInterpUv2 | kSwInterpColour};
  for (const uint32_t f : flags) {
    spans.clear();
    draw.interpolants = f;
    SwSetupTriangle(draw, a, b, c, 5, 6);
    ASSERT_FALSE(spans.empty());
    const SwSpanState& span = spans.front();
    EXPECT_EQ(span.s1 != 0, (f & kSwInterpUv1) != 0) << f;
    EXPECT_EQ(span.s2 != 0, (f & kSwInterpUv2) != 0) << f;
    EXPECT_EQ(span.colour16[0], (f & kSwInterpColour) ? 200 * 64 : 0) << f;
    EXPECT_EQ(span.colour16[3], (f & kSwInterpColour) ? 200 * 64 : 0) << f;
  }
}

TEST(SwMipLevelTest, FollowsTheTexelToPixelRatioInStepsOfFour) {
  struct Case {
    float ratio;
    int levels;
    int expected;
  };
  const Case cases[] = {
      {1.0f, 8, 0},  {2.9f, 8, 0},  {3.0f, 8, 1},  {11.0f, 8, 1}, {12.0f, 8, 2},
      {47.0f, 8, 2}, {48.0f, 8, 3}, {48.0f, 3, 2}, {1e12f, 8, 7}, {5.0f, 1, 0},
  };
  for (const Case& c : cases) {
    // An 8 x 8 pixel triangle whose s runs over `ratio` times as many texels.
    SwVertex a{}, b{}, d{};
    b.x = 8.0f;
    d.y = 8.0f;
    b.s0 = 8.0f;
    d.t0 = 8.0f;
    EXPECT_EQ(SwSelectMipLevel(a, b, d, c.ratio, 1.0f, c.levels), c.expected) << c.ratio;
  }
  // No screen area: the last level.
  SwVertex a{}, b{}, d{};
  b.x = d.x = 8.0f;
  EXPECT_EQ(SwSelectMipLevel(a, b, d, 1.0f, 1.0f, 6), 5);
}

// ---- Lines.

TEST_F(SwRasterizerTest, LinesWalkWithoutTheirLastPoint) {
  struct Case {
    float x0, y0, x1, y1;
    std::set<std::pair<int, int>> pixels;
  };
  const Case cases[] = {
      {2, 5, 8, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}},
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {5, 6, 5, 1, {{5, 6}, {5, 5}, {5, 4}, {5, 3}, {5, 2}}},
      {3.2f, 3.4f, 3.4f, 2.6f, {}},  // both ends on one pixel
  };
  for (const Case& c : cases) {
    frame.Restart();
    frame.DrawLines({{c.x0, c.y0, 0.5f, 0xFFFF0000u}, {c.x1, c.y1, 0.5f, 0xFF00FF00u}}, false,
                    false, false);
    EXPECT_EQ(frame.ChangedPixels(), c.pixels) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    for (const auto& [x, y] : c.pixels) EXPECT_EQ(frame.Pixel(x, y), 0xFFFF0000u);
  }
}

TEST_F(SwRasterizerTest, LinesBlendBelowAlpha099) {
  struct Case {
    uint32_t alpha;
    bool blends;
  };
  const Case cases[] = {{255, false}, {253, false}, {252, true}, {128, true}, {0, true}};
  for (const Case& c : cases) {
    frame.Restart();
    frame.DrawLines({{1, 1, 0.5f, (c.alpha << 24) | 0x00F08010u}, {5, 1, 0.5f, 0}}, true, false,
                    false);
    frame.raster.Flush();
    uint32_t expected = 0xFFF08010u;
    if (c.blends) {
      const float a = static_cast<float>(c.alpha) / 255.0f;
      expected = 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const int old = (kBackground >> shift) & 0xFF, line = (0xF08010u >> shift) & 0xFF;
        expected |= static_cast<uint32_t>(static_cast<int>(old + (line - old) * a)) << shift;
      }
    }
    EXPECT_EQ(frame.Pixel(2, 1), expected) << "alpha " << c.alpha;
  }
}

TEST_F(SwRasterizerTest, LinesIn3DWinAgainstASurfaceAtTheirOwnDepth) {
  const uint32_t surface = 1u << 29;  // z 0.5
  struct Case {
    uint32_t stored;
    bool writeDepth;
    bool drawn;
  };
  const Case cases[] = {
      {surface, false, true},
      {surface - 1000, false, false},  // strictly nearer than the pulled-in line
      {surface - 999, true, true},
      {kFar, true, true},
  };
  for (const Case& c : cases) {
    frame.Restart();
    std::fill(frame.depth.begin(), frame.depth.end(), c.stored);
    frame.DrawLines({{1, 3, 0.5f, 0xFF0000FFu}, {9, 3, 0.5f, 0xFF0000FFu}}, false, true,
                    c.writeDepth);
    frame.raster.Flush();
    EXPECT_EQ(frame.Pixel(4, 3) == 0xFF0000FFu, c.drawn) << c.stored;
    const uint32_t depthAfter = c.drawn && c.writeDepth ? surface - 1000 : c.stored;
    EXPECT_EQ(frame.Depth(4, 3), depthAfter) << c.stored;
    EXPECT_EQ(frame.Pixel(4, 4), kBackground);
  }
}

TEST_F(SwRasterizerTest, LinesAreClippedToTheView) {
  frame.DrawLines({{-30, 4, 0.5f, 0xFFFFFFFFu},
                   {100, 4, 0.5f, 0xFFFFFFFFu},
                   {-30, 9, 0.5f, 0xFFFFFFFFu},
                   {-10, 9, 0.5f, 0xFFFFFFFFu}},
                  false, false, false);
  // Clipped at x = 64 and limited to the last column, which the walk does
  // not reach.
  EXPECT_EQ(frame.ChangedPixels(), Rect(0, 4, 63, 5));
}

// ---- Textures.

TEST_F(SwRasterizerTest, BindingFillsTheStagesFromTheTexture) {
  const std::unique_ptr<Texture> texture = MakeTexture(32, 8, 0, kFormatA8R8G8B8, 1);
  frame.raster.SwBindTexture0(texture.get());
  const SwStage0& stage0 = frame.State().stage0;
  ASSERT_EQ(stage0.levelCount, 6);
  EXPECT_TRUE(stage0.hasAlpha);
  const int expected[6][2] = {{32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(stage0.levels[i].width, expected[i][0]) << i;
    EXPECT_EQ(stage0.levels[i].height, expected[i][1]) << i;
    EXPECT_EQ(stage0.levels[i].widthMask, static_cast<uint32_t>(expected[i][0] - 1)) << i;
    EXPECT_EQ(stage0.levels[i].heightMask, static_cast<uint32_t>(expected[i][1] - 1)) << i;
    EXPECT_EQ(1 << stage0.levels[i].rowShift, expected[i][0]) << i;
  }
  EXPECT_TRUE(texture->GetD3DTexture()->IsLevelLocked(5));
  frame.raster.SwUnbindTexture0(texture.get());
  EXPECT_EQ(frame.State().stage0.levelCount, 0);
  EXPECT_FALSE(texture->GetD3DTexture()->IsLevelLocked(0));
  EXPECT_FALSE(texture->GetD3DTexture()->IsLevelLocked(5));
}

TEST_F(SwRasterizerTest, StageTwoReadsSixteenBitTexels) {
  const std::unique_ptr<Texture> texture = MakeTexture(8, 4, 1, kFormatA8R8G8B8, 2);
  QImage picture(8, 4, QImage::Format_ARGB32);
  picture.fill(0x80FF4010u);
  texture->GetD3DTexture()->SetLevelImage(picture);
  frame.raster.SwBindTexture2(texture.get());
  const SwTextureLevel& level = frame.State().stage2.level;
  ASSERT_NE(level.bits, nullptr);
  EXPECT_EQ(level.rowShift, 3);
  EXPECT_EQ(level.pitch, 16);
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(level.bits)[8 * 3 + 7], 0x8F41);
  // A new picture makes a new copy.
  picture.fill(0xF0123456u);
  frame.raster.SwUnbindTexture2(texture.get());
  texture->GetD3DTexture()->SetLevelImage(picture);
  frame.raster.SwBindTexture2(texture.get());
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(frame.State().stage2.level.bits)[0], 0xF135);
  frame.raster.SwUnbindTexture2(texture.get());
}

TEST_F(SwRasterizerTest, CompressedTexturesAreReadDecoded) {
  auto data = DeviceTexture::Create(8, 8, 1, kFormatDxt1, kPoolManaged);
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(0xFF00FF00u);
  data->SetLevelImage(picture);
  Texture texture(QStringLiteral("swtest_dxt"));
  texture.AttachD3DTexture(data);
  frame.raster.SwBindTexture0(&texture);
  const SwTextureLevel& level = frame.State().stage0.levels[0];
  ASSERT_EQ(frame.State().stage0.levelCount, 1);
  EXPECT_EQ(level.rowShift, 3);
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(level.bits)[9], data->LevelImage(0).pixel(1, 1));
  frame.raster.SwUnbindTexture0(&texture);
}

TEST_F(SwRasterizerTest, TexturesWhoseSidesAreNotPowersOfTwoAreNotRead) {
  const std::unique_ptr<Texture> texture = MakeTexture(24, 16, 1, kFormatX8R8G8B8, 3);
  for (const int kind : {0, 25}) {
    frame.Restart();
    frame.raster.SwBindTexture0(texture.get());
    frame.DrawList(kind, Quad(2, 2, 10, 10), kQuadIndices);
    frame.raster.SwUnbindTexture0(texture.get());
    frame.raster.Flush();
    EXPECT_EQ(frame.Pixel(5, 5), kBackground) << kind;
    EXPECT_EQ(frame.Depth(5, 5) != kFar, kind == 25) << kind;  // depth reads no texel
  }
}

TEST_F(SwRasterizerTest, DrawsReadTheTexelsTheyWereGiven) {
  // Kind 61 copies texels: a change to the texture after the draw, before
  // the flush, must not reach the picture.
  const std::unique_ptr<Texture> texture = MakeTexture(4, 4, 1, kFormatX8R8G8B8, 4);
  QImage picture(4, 4, QImage::Format_ARGB32);
  picture.fill(0xFF112233u);
  texture->GetD3DTexture()->SetLevelImage(picture);
  frame.raster.SwBindTexture0(texture.get());
  frame.DrawList(61, Quad(0, 0, 8, 8), kQuadIndices);
  frame.raster.SwUnbindTexture0(texture.get());
  picture.fill(0xFF445566u);
  texture->GetD3DTexture()->SetLevelImage(picture);
  uint8_t* bits = nullptr;
  texture->GetD3DTexture()->LockRect(0, &bits, nullptr, 0);
  std::memset(bits, 0, 64);
  texture->GetD3DTexture()->UnlockRect(0);
  frame.raster.Flush();
  EXPECT_EQ(frame.Pixel(3, 3), 0xFF112233u);
}

TEST_F(SwRasterizerTest, DrawsKeepTheirTexelsWhenTheTextureLetsGoOfThem) {
  const std::unique_ptr<Texture> texture = MakeTexture(4, 4, 1, kFormatX8R8G8B8, 6);
  QImage picture(4, 4, QImage::Format_ARGB32);
  picture.fill(0xFF778899u);
  texture->GetD3DTexture()->SetLevelImage(picture);
  frame.raster.SwBindTexture0(texture.get());
  frame.DrawList(61, Quad(0, 0, 8, 8), kQuadIndices);
  frame.raster.SwUnbindTexture0(texture.get());
  EXPECT_FALSE(texture->Unload());
  frame.raster.Flush();
  EXPECT_EQ(frame.Pixel(3, 3), 0xFF778899u);
}

TEST_F(SwRasterizerTest, ClearsTakeTheirPlaceAmongTheDraws) {
  frame.State().stencilRef = 6;
  frame.DrawList(25, Quad(0, 0, 16, 16, 0.25f), kQuadIndices);
  frame.DrawList(133, Quad(0, 0, 16, 16, 0.25f), kQuadIndices);
  frame.raster.ClearDepthStencil(4, 4, 8, 8, true, true);
  frame.DrawList(25, Quad(0, 0, 6, 6, 0.5f), kQuadIndices);
  frame.raster.ClearDepthStencil(-5, 12, 100, 14, false, true);
  frame.raster.Flush();
  EXPECT_EQ(frame.Stencil(2, 2), 6);
  EXPECT_EQ(frame.Stencil(5, 5), 0);
  EXPECT_EQ(frame.Stencil(5, 11), 6);
  EXPECT_EQ(frame.Stencil(5, 12), 0);
  EXPECT_EQ(frame.Depth(2, 2), 1u << 28);   // the nearer first surface stays
  EXPECT_EQ(frame.Depth(5, 5), 1u << 29);   // cleared, then drawn
  EXPECT_EQ(frame.Depth(7, 7), kFar);       // cleared
  EXPECT_EQ(frame.Depth(5, 12), 1u << 28);  // only the stencil cleared
}

// ---- Threads and bands.

// A frame of random triangles over several kinds, textures, lines and
// clears, seen through a perspective camera so that clipping takes part.
void DrawRandomScene(Frame& frame, Texture& opaque, Texture& alpha) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> across(-30.0f, 30.0f), deep(-3.0f, 60.0f), unit(0.0f, 1.0f);
  SwRasterState& s = frame.State();
  s.worldViewProjection = Perspective(1.0f, 100.0f);
  auto triangles = [&](int count, float size) {
    std::vector<VertexA> vertices;
    std::vector<uint16_t> indices;
    for (int i = 0; i < count; ++i) {
      const float cx = across(random), cy = across(random) * 0.6f, cz = deep(random);
      for (int k = 0; k < 3; ++k) {
        vertices.push_back(VertexA{cx + (unit(random) - 0.5f) * size,
                                   cy + (unit(random) - 0.5f) * size,
                                   cz + (unit(random) - 0.5f) * size, 0.0f, 0.0f, 1.0f,
                                   unit(random) * 4.0f, unit(random) * 4.0f});
        indices.push_back(static_cast<uint16_t>(vertices.size() - 1));
      }
      // Either facing: half the triangles face away.
    }
    return std::make_pair(vertices, indices);
  };
  const struct {
    int kind;
    Texture* texture;
    float size;
  } passes[] = {{25, nullptr, 12},  {0, &opaque, 10},  {0, &alpha, 6},  {16, &opaque, 14},
                {133, nullptr, 20}, {41, nullptr, 16}, {36, &alpha, 3}, {16, &alpha, 40}};
  int pass = 0;
  for (const auto& p : passes) {
    s.stencilRef = static_cast<uint8_t>(pass + 1);
    s.diffuse[3] = 0.6f;
    s.cull = (pass & 1) != 0;
    if (p.texture) frame.raster.SwBindTexture0(p.texture);
    auto [vertices, indices] = triangles(60, p.size);
    frame.DrawList(p.kind, vertices, indices);
    frame.DrawStrip(p.kind, vertices);
    if (p.texture) frame.raster.SwUnbindTexture0(p.texture);
    if (pass == 3) frame.raster.ClearDepthStencil(20, 30, 140, 77, true, pass == 3);
    ++pass;
  }
  std::vector<LineVertex> lines;
  for (int i = 0; i < 80; ++i)
    lines.push_back(
        LineVertex{across(random), across(random), deep(random), static_cast<uint32_t>(random())});
  frame.DrawLines(lines, true, false, false);
  frame.DrawLines(lines, false, true, true);
  frame.raster.Flush();
}

TEST_F(SwRasterizerTest, PicturesDoNotDependOnThreadsOrBands) {
  const std::unique_ptr<Texture> opaque = MakeTexture(64, 64, 0, kFormatX8R8G8B8, 11, "opaque");
  const std::unique_ptr<Texture> alpha = MakeTexture(32, 32, 0, kFormatA8R8G8B8, 12, "alpha");
  struct Setting {
    int threads, bandRows;
  };
  const Setting settings[] = {{1, 16}, {8, 16}, {8, 7}, {3, 1}, {2, 200}};
  std::unique_ptr<Frame> reference;
  for (const Setting& setting : settings) {
    auto frame160 = std::make_unique<Frame>(160, 120);
    frame160->raster.SetThreadCount(setting.threads);
    frame160->raster.SetBandHeight(setting.bandRows);
    DrawRandomScene(*frame160, *opaque, *alpha);
    if (!reference) {
      reference = std::move(frame160);
      // The scene leaves a picture worth comparing.
      int changed = 0;
      for (const uint32_t pixel : reference->colour) changed += pixel != kBackground;
      EXPECT_GT(changed, 3000);
      int stencilled = 0;
      for (const uint8_t entry : reference->stencil) stencilled += entry != 0;
      EXPECT_GT(stencilled, 500);
      continue;
    }
    EXPECT_TRUE(frame160->colour == reference->colour)
        << setting.threads << " threads, bands of " << setting.bandRows;
    EXPECT_TRUE(frame160->depth == reference->depth)
        << setting.threads << " threads, bands of " << setting.bandRows;
    EXPECT_TRUE(frame160->stencil == reference->stencil)
        << setting.threads << " threads, bands of " << setting.bandRows;
  }
}

// Large triangles whose edges and corners cross the bands the threads draw
// (corners exactly on a band's first row, on the row centres beside it and
// between), many small draws the threads process apart and draw in order
// (equal depths and blending, where order shows), and a draw clipped by a
// user plane that is gone again before the flush: one band on one thread
// is the reference that no boundary crosses.
void DrawAcrossBands(Frame& frame, Texture& opaque, Texture& alpha) {
  SwRasterState& s = frame.State();
  // Keeps the right half (x >= 0 in clip space) of a strip along the top
  // rows, which nothing else draws on; the planes are the caller's again
  // before the flush.
  UserClipPlanes planes;
  planes.planes[0][0] = 1.0f;
  planes.mask = 1;
  SetUserClipPlanes(planes);
  frame.DrawList(41, {At(0, 0, 0.1f), At(256, 0, 0.1f), At(0, 4, 0.1f)}, {0, 1, 2});
  SetUserClipPlanes(UserClipPlanes());
  frame.raster.SwBindTexture0(&opaque);
  frame.DrawList(0, {At(4, 16, 0.6f, 0, 0), At(120, 32, 0.6f, 3, 0), At(20, 95, 0.6f, 0, 3)},
                 {0, 1, 2});
  frame.DrawList(0, {At(60, 15.5f, 0.4f, 0, 0), At(62, 16.5f, 0.4f, 1, 0), At(30, 80, 0.4f, 0, 2),
                     At(126, 47.5f, 0.4f, 2, 2)},
                 {0, 1, 2, 1, 3, 2});
  frame.raster.SwUnbindTexture0(&opaque);
  // Slivers one to three rows high astride the boundaries of bands of 16
  // and of 5 rows.
  for (int band = 1; band < 6; ++band) {
    const float y = 16.0f * band;
    frame.DrawList(41, {At(2, y - 0.6f), At(126, y - 0.4f), At(2, y + 1.7f)}, {0, 1, 2});
    frame.DrawList(41, {At(5.0f * band, y + 2.5f), At(120, 5.0f * band + 0.5f), At(40, 5.0f * band)},
                   {0, 1, 2});
  }
  // Overlapping squares at one depth, each its own draw: the first drawn
  // keeps each pixel; then blended ones over them.
  frame.raster.SwBindTexture0(&opaque);
  for (int i = 0; i < 24; ++i) {
    const float x = 3.0f + 4.5f * i, y = 2.0f + 3.7f * i;
    frame.DrawList(0, Quad(x, y, x + 22, y + 19, 0.3f), kQuadIndices);
  }
  frame.raster.SwUnbindTexture0(&opaque);
  frame.raster.SwBindTexture0(&alpha);
  s.diffuse[3] = 0.5f;
  for (int i = 0; i < 12; ++i) {
    const float x = 100.0f - 7.0f * i, y = 3.0f + 7.1f * i;
    frame.DrawList(36, Quad(x, y, x + 30, y + 13, 0.2f), kQuadIndices);
  }
  frame.raster.SwUnbindTexture0(&alpha);
  // Stencil marks across the boundaries, then a clear of part of them.
  s.stencilRef = 7;
  frame.DrawList(133, {At(10, 10), At(110, 60), At(30, 90)}, {0, 1, 2});
  frame.raster.ClearDepthStencil(40, 14, 90, 51, true, true);
  frame.raster.Flush();
}

TEST_F(SwRasterizerTest, TrianglesAcrossBandBoundariesDrawTheSamePixelsOnAnyThreadCount) {
  const std::unique_ptr<Texture> opaque = MakeTexture(32, 32, 0, kFormatX8R8G8B8, 21, "opaque");
  const std::unique_ptr<Texture> alpha = MakeTexture(16, 16, 0, kFormatA8R8G8B8, 22, "alpha");
  struct Setting {
    int threads, bandRows;
  };
  const Setting settings[] = {{1, 96}, {1, 16}, {2, 16}, {6, 16}, {6, 5}, {2, 1}};
  std::unique_ptr<Frame> reference;
  for (const Setting& setting : settings) {
    auto frame = std::make_unique<Frame>(128, 96);
    frame->raster.SetThreadCount(setting.threads);
    frame->raster.SetBandHeight(setting.bandRows);
    DrawAcrossBands(*frame, *opaque, *alpha);
    if (!reference) {
      reference = std::move(frame);
      // The user plane clipped the first draw on the left, and the clear
      // left stencil marks around it.
      EXPECT_NE(reference->Pixel(100, 1), kBackground);
      EXPECT_EQ(reference->Pixel(20, 1), kBackground);
      EXPECT_EQ(reference->Stencil(60, 30), 0);
      EXPECT_EQ(reference->Stencil(30, 60), 7);
      continue;
    }
    SCOPED_TRACE(testing::Message() << setting.threads << " threads, bands of "
                                    << setting.bandRows);
    EXPECT_TRUE(frame->colour == reference->colour);
    EXPECT_TRUE(frame->depth == reference->depth);
    EXPECT_TRUE(frame->stencil == reference->stencil);
  }
}

// Draws of one frame that name the same buffer range share one copy of it
// while the buffer keeps its generation: a range rewritten in place under a
// new generation, another range of the same buffer, new indices over the
// same vertices, and a draw that names no buffer at all must each draw what
// the memory held when it was filed, as one thread (which copies nothing)
// draws it.
TEST_F(SwRasterizerTest, DrawsShareSourceCopiesOnlyOfUnchangedBufferRanges) {
  constexpr uint64_t kVertexBuffer = 7, kIndexBuffer = 8;
  const int settings[] = {1, 2, 4};
  std::unique_ptr<Frame> reference;
  for (const int threads : settings) {
    auto frame = std::make_unique<Frame>(128, 64);
    frame->raster.SetThreadCount(threads);
    SwRasterState& s = frame->State();
    s.renderKind = 133;  // stencil marks of the reference value
    std::vector<VertexA> vertices = Quad(0, 0, 16, 16);
    const std::vector<VertexA> second = Quad(20, 0, 36, 16);
    vertices.insert(vertices.end(), second.begin(), second.end());
    std::vector<uint16_t> indices = kQuadIndices;
    // Draws the quad at `first` with the reference value; the identities
    // name the buffers' generations, or nothing for a generation of 0.
    auto draw = [&](int first, uint64_t vertexGeneration, uint64_t indexGeneration, int mark) {
      s.stencilRef = static_cast<uint8_t>(mark);
      s.streamA = reinterpret_cast<const uint8_t*>(vertices.data() + first);
      s.vertexCount = 4;
      s.indices = indices.data();
      s.indexCount = static_cast<int32_t>(indices.size());
      if (vertexGeneration != 0) frame->raster.SetSourceIdentity(0, kVertexBuffer, vertexGeneration);
      if (indexGeneration != 0)
        frame->raster.SetSourceIdentity(SwRasterizer::kSourceIndices, kIndexBuffer,
                                        indexGeneration);
      frame->raster.SwDrawIndexedTriangleList();
    };
    draw(0, 1, 1, 1);
    // The first quad rewritten in place: a new generation.
    const std::vector<VertexA> moved = Quad(40, 20, 56, 36);
    std::copy(moved.begin(), moved.end(), vertices.begin());
    draw(0, 2, 1, 2);
    draw(4, 2, 1, 3);  // the other range of the same generation
    // Only the first triangle, over the same vertices as the second draw.
    indices = {0, 1, 2, 0, 1, 2};
    draw(0, 2, 2, 4);
    // The second quad rewritten, and drawn without naming its buffer.
    const std::vector<VertexA> last = Quad(80, 40, 96, 56);
    std::copy(last.begin(), last.end(), vertices.begin() + 4);
    draw(4, 0, 0, 5);
    frame->raster.Flush();
    SCOPED_TRACE(testing::Message() << threads << " threads");
    EXPECT_EQ(frame->Stencil(8, 8), 1);
    EXPECT_EQ(frame->Stencil(28, 8), 3);
    EXPECT_EQ(frame->Stencil(42, 22), 4);
    EXPECT_EQ(frame->Stencil(54, 34), 2);
    EXPECT_EQ(frame->Stencil(84, 44), 5);
    if (!reference) {
      reference = std::move(frame);
      continue;
    }
    EXPECT_TRUE(frame->stencil == reference->stencil);
  }
}

// A long frame of small draws whose order shows (squares at one depth,
// where the first drawn keeps a pixel, blended squares that a second
// drawing would show, clears among them): the workers draw bands while the draws are still being filed, and
// the flush draws the rest of each band, so every band is drawn in parts.
// Halfway a texture the filed draws read changes, which draws everything
// filed so far in the middle of the frame. Every thread count draws what
// one thread draws.
TEST_F(SwRasterizerTest, BandsDrawnWhileDrawsAreFiledKeepTheFilingOrder) {
  const int settings[] = {1, 2, 6};
  std::unique_ptr<Frame> reference;
  for (const int threads : settings) {
    // Each run changes the texture: made anew.
    const std::unique_ptr<Texture> opaque = MakeTexture(32, 32, 0, kFormatX8R8G8B8, 31, "opaque");
    const std::unique_ptr<Texture> alpha = MakeTexture(16, 16, 0, kFormatA8R8G8B8, 32, "alpha");
    auto frame = std::make_unique<Frame>(128, 96);
    frame->raster.SetThreadCount(threads);
    SwRasterState& s = frame->State();
    std::mt19937 random(77);
    std::uniform_real_distribution<float> across(-8.0f, 120.0f), down(-8.0f, 90.0f);
    for (int i = 0; i < 800; ++i) {
      if (i == 400) {
        // Texels of a texture the filed draws read change.
        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(0xFF3060A0u);
        opaque->GetD3DTexture()->SetLevelImage(picture);
      }
      const float x = across(random), y = down(random);
      if (i % 97 == 96) {
        frame->raster.ClearDepthStencil(static_cast<int>(x), static_cast<int>(y),
                                        static_cast<int>(x) + 30, static_cast<int>(y) + 20, true,
                                        true);
        continue;
      }
      const bool blended = i % 3 == 2;
      Texture* texture = i % 3 == 1 ? alpha.get() : opaque.get();
      frame->raster.SwBindTexture0(texture);
      s.diffuse[3] = blended ? 0.5f : 1.0f;
      s.stencilRef = static_cast<uint8_t>(i);
      // Blended squares test no depth: each blends over what is there.
      frame->DrawList(blended ? 41 : i % 3 == 1 ? 36 : 0,
                      Quad(x, y, x + 9 + i % 13, y + 7 + i % 11, 0.3f), kQuadIndices);
      frame->raster.SwUnbindTexture0(texture);
    }
    frame->raster.Flush();
    if (!reference) {
      reference = std::move(frame);
      int changed = 0;
      for (const uint32_t pixel : reference->colour) changed += pixel != kBackground;
      EXPECT_GT(changed, 6000);
      continue;
    }
    SCOPED_TRACE(testing::Message() << threads << " threads");
    EXPECT_TRUE(frame->colour == reference->colour);
    EXPECT_TRUE(frame->depth == reference->depth);
    EXPECT_TRUE(frame->stencil == reference->stencil);
  }
}


// Tall triangles filed among many small draws, so that the threads draw
// bands while the caller still files: each tall one reaches from the top
// band to the bottom one (its last rows on the frame's last rows, its
// corners on band boundaries and beside them), and thin slivers lie astride
// the boundaries, covering two bands each. A band must draw every filed
// draw that reaches into it, in filing order, whichever thread draws it and
// however many draws it skips: every setting draws what one thread draws.
TEST_F(SwRasterizerTest, DrawsReachingIntoBandsDrawnDuringFilingAreDrawnThere) {
  struct Setting {
    int threads, bandRows;
  };
  const Setting settings[] = {{1, 16}, {2, 16}, {3, 5}, {6, 16}, {6, 1}, {4, 96}};
  std::unique_ptr<Frame> reference;
  for (const Setting& setting : settings) {
    auto frame = std::make_unique<Frame>(128, 96);
    frame->raster.SetThreadCount(setting.threads);
    frame->raster.SetBandHeight(setting.bandRows);
    SwRasterState& s = frame->State();
    std::mt19937 random(91);
    std::uniform_real_distribution<float> across(0.0f, 118.0f), down(0.0f, 88.0f);
    for (int i = 0; i < 900; ++i) {
      s.stencilRef = static_cast<uint8_t>(i);
      const float x = across(random), y = down(random);
      if (i % 7 == 3) {
        // From the top row to the bottom one, five pixels wide at one end
        // and coming to a point at the other.
        const float top = static_cast<float>(i % 3) * 0.5f;
        const float point = x + 2.0f - static_cast<float>(i % 11);
        if (i % 2 == 0)
          frame->DrawList(133, {At(x, top), At(x + 5.0f, top), At(point, 96.0f)}, {0, 1, 2});
        else
          frame->DrawList(133, {At(point, top), At(x + 5.0f, 96.0f), At(x, 96.0f)}, {0, 1, 2});
      } else if (i % 7 == 5) {
        // A sliver of one or two rows astride a boundary of bands of 16.
        const float boundary = 16.0f * static_cast<float>(1 + i % 5);
        frame->DrawList(133, {At(x, boundary - 0.7f), At(x + 9.0f, boundary - 0.6f),
                              At(x, boundary + 0.8f)},
                        {0, 1, 2});
      } else {
        frame->DrawList(133, Quad(x, y, x + 3.0f + i % 5, y + 2.0f + i % 4), kQuadIndices);
      }
    }
    frame->raster.Flush();
    if (!reference) {
      reference = std::move(frame);
      // The last draw to reach a pixel marks it: the tall triangles show
      // on the top and the bottom rows, the slivers on both sides of a
      // boundary.
      int top = 0, bottom = 0, above = 0, below = 0;
      for (int x = 0; x < 128; ++x) {
        top += reference->Stencil(x, 0) != 0;
        bottom += reference->Stencil(x, 95) != 0;
        above += reference->Stencil(x, 31) != 0;
        below += reference->Stencil(x, 32) != 0;
      }
      EXPECT_GT(top, 20);
      EXPECT_GT(bottom, 20);
      EXPECT_GT(above, 20);
      EXPECT_GT(below, 20);
      continue;
    }
    SCOPED_TRACE(testing::Message() << setting.threads << " threads, bands of "
                                    << setting.bandRows);
    EXPECT_TRUE(frame->stencil == reference->stencil);
  }
}

}  // namespace
