#pragma once
// The software rasterizer: the program's own drawing pipeline on the
// processor, used by the software device (swdevice.h). For every draw it
// runs the render kind's vertex program over the vertices (swvertexprograms.h),
// clips in homogeneous space (swclip.h), projects, assembles triangles or
// lines, scan-converts triangles with perspective-correct texture
// coordinates and hands each run of pixels of one row to a span routine
// (swspans.h) that does the per-pixel work.
//
// Arithmetic is fixed so that pictures are the same bit for bit on every
// machine and for every thread count: texture coordinates are 20.12 fixed
// point in texels of the selected level, perspective-correct every 32
// pixels and linear in between; depth (z/w) is unsigned 2.30 fixed point;
// colours are signed 16-bit lanes holding value * 64.
//
// The frame is drawn on worker threads. A draw is filed with a copy of the
// state and of the vertices and indices it reads (draws that read the same
// bytes of an unchanged buffer share one copy); the workers run its vertex
// program, clipping and projection and file its triangles and lines under
// the horizontal bands they touch, each draw by one thread, already while
// the caller files more. Once the draws are processed without a gap up to
// some point, the workers also draw bands up to it, each band by one thread
// at a time. Flush waits for the rest of that work, then draws what each
// band has left on the workers, the draws always in the order they were
// filed. A draw's processing depends on nothing but its copies, and a band
// reproduces everything a single thread computes for its rows, in parts or
// at once, so the pixels do not depend on the thread count.

#include <cstddef>
#include <cstdint>

#include "geometry/matrix4.h"
#include "geometry/point.h"

// ---- The data the stages share.

// A vertex after the vertex program: clip coordinates x, y, z, w; after
// projection x and y are pixel coordinates, z is z/w and w holds 1/w.
// r, g, b, a are 0 to 255. The layout is also the clipper's vertex.
struct SwVertex {
  float x, y, z, w;
  float s0, t0;  // stage 0, always interpolated
  float s1, t1;  // stage 1 (interpolant flag 1)
  float s2, t2;  // stage 2 (interpolant flag 2)
  float r, g, b, a;  // colour (interpolant flag 4)
};
static_assert(sizeof(SwVertex) == 56, "fourteen floats");

// Interpolant flags of a render kind's technique.
enum SwInterpolant : uint32_t {
  kSwInterpUv1 = 1,
  kSwInterpUv2 = 2,
  kSwInterpColour = 4,
};

// One mip level of a locked texture (32-bit texels for stages 0 and 1,
// 16-bit A4R4G4B4 texels for stage 2). Sides are powers of two: wrapping
// and clamping use the masks.
struct SwTextureLevel {
  const uint8_t* bits = nullptr;
  float width = 0.0f;
  float height = 0.0f;
  int32_t pitch = 0;        // bytes from one row to the next
  uint32_t widthMask = 0;   // width - 1
  uint32_t heightMask = 0;  // height - 1
  int32_t rowShift = 0;     // log2 of the pitch in texels
};

inline constexpr int kSwMaxLevels = 12;
inline constexpr int kSwMaxVertices = 65536;

// Stage 0: every level of the bound texture (0 levels = nothing bound).
struct SwStage0 {
  int levelCount = 0;
  bool hasAlpha = false;
  uint32_t format = 0;  // of level 0; kept, not used
  SwTextureLevel levels[kSwMaxLevels];
};

// Stages 1 and 2: level 0 only (null bits = nothing bound).
struct SwStage {
  SwTextureLevel level;
  bool hasAlpha = false;  // kept; no routine reads it
};

// What a span routine reads and advances: one run of at most 32 pixels of
// one row. SwDrawSpan sets it before each call; a routine leaves the
// running values behind its last pixel, so that the next segment of the
// same span carries on from there.
struct SwSpanState {
  uint32_t* colour = nullptr;   // 32-bit pixels, bytes B, G, R, A
  uint32_t* depth = nullptr;    // unsigned 2.30 depth
  uint8_t* stencil = nullptr;
  int count = 0;                // pixels of this segment, 1 to 32

  uint32_t z = 0;               // 2.30 depth
  int32_t zStep = 0;
  int16_t colour16[4] = {};     // blue, green, red, alpha lanes, value * 64
  int16_t colourStep[4] = {};

  // Stage 0 (the selected level), stage 1 (32-bit) and stage 2 (16-bit):
  // coordinates in 20.12 fixed point texels and their per-pixel steps.
  const uint8_t* tex0 = nullptr;
  uint32_t tex0WidthMask = 0, tex0HeightMask = 0;
  int32_t tex0Shift = 0;
  int32_t s0 = 0, t0 = 0, ds0 = 0, dt0 = 0;

  const uint8_t* tex1 = nullptr;
  uint32_t tex1WidthMask = 0, tex1HeightMask = 0;
  int32_t tex1Shift = 0;
  int32_t s1 = 0, t1 = 0, ds1 = 0, dt1 = 0;

  const uint8_t* tex2 = nullptr;
  uint32_t tex2WidthMask = 0, tex2HeightMask = 0;
  int32_t tex2Shift = 0;
  int32_t s2 = 0, t2 = 0, ds2 = 0, dt2 = 0;

  uint8_t stencilRef = 0;
  uint32_t objectId = 0;
  uint32_t shadowColour = 0;  // the packed diffuse colour, A8R8G8B8
};

using SwSpanRoutine = void (*)(SwSpanState& span);

// The state the software device fills and every stage reads.
struct SwRasterState {
  int32_t renderKind = -1;

  int32_t width = 0, height = 0;
  float widthF = 0.0f, heightF = 0.0f;
  float halfWidth = 0.0f, halfHeight = 0.0f;

  Matrix4 world, worldView, worldViewProjection, projection;
  Matrix4 modelUV, worldToUV, worldToMaskUV, worldToDetailUV, worldToLMapUV;

  Point3 eye;
  float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // r, g, b, a
  uint32_t diffusePacked = 0xFFFFFFFFu;
  Point3 lightDir{0.0f, 0.0f, 1.0f};         // stored negated by the device
  Point3 terrainLightDir{0.0f, 0.0f, 1.0f};  // likewise
  float ambient[3] = {0.0f, 0.0f, 0.0f};     // kept multiplied by 255
  float diffuseLight[3] = {1.0f, 1.0f, 1.0f};

  // The shaders' time in seconds and whether it runs (ShaderSimTime and
  // ShaderTimeRuns: the walkthrough, or always in the photo edition; read by
  // the water-sheet program).
  float elapsedTime = 0.0f;
  bool walkthroughRunning = false;

  uint32_t* colourBits = nullptr;
  int32_t colourPitch = 0;  // in pixels
  uint32_t* depthBits = nullptr;
  int32_t depthPitch = 0;
  uint8_t* stencilBits = nullptr;
  int32_t stencilPitch = 0;

  bool stencilEnable = false;
  uint8_t stencilRef = 0;
  bool cull = false;  // reverse each triangle (cull mode clockwise)
  uint32_t objectId = 0;

  SwStage0 stage0;
  SwStage stage1;
  SwStage stage2;

  // Vertex sources, already offset to the draw's first vertex; indices
  // offset to its first index.
  const uint8_t* streamA = nullptr;  // 32 bytes: position, normal, u, v
  const uint8_t* streamB = nullptr;  // 24 bytes: position, colour, u, v
  const uint8_t* streamC = nullptr;  // 28 bytes: screen x, y, z, rhw, colour, u, v
  const uint8_t* streamD = nullptr;  // 16 bytes: position, packed normal
  const uint8_t* streamE = nullptr;  // 12 bytes: position
  const uint8_t* colourStream = nullptr;    // 4 bytes B, G, R, A
  const uint8_t* texCoordStream = nullptr;  // 8 bytes
  const uint16_t* indices = nullptr;
  const uint8_t* lineVertices = nullptr;    // 16 bytes: position, colour

  int32_t vertexCount = 0;
  int32_t indexCount = 0;
  int32_t baseVertex = 0;
  int32_t startIndex = 0;

  uint32_t interpolants = 0;  // SwInterpolant bits of the current draw
};
