#pragma once
// The software vertex programs: the processor's counterparts of the
// hardware techniques' vertex shaders. Each reads vertex `index` (counted
// from the draw's base vertex) from the bound streams of the state and
// writes the clip-space position, the texture coordinates its render kind
// interpolates and the colour (0 to 255 a channel) of `out`; fields a
// program does not write keep what they held.

#include "render/swraster.h"

using SwVertexProgram = void (*)(const SwRasterState& state, SwVertex& out, int index);

void VpPosition(const SwRasterState& state, SwVertex& out, int index);
void VpPositionBiased(const SwRasterState& state, SwVertex& out, int index);
void VpTexTransform(const SwRasterState& state, SwVertex& out, int index);
void VpColoredTexTransform(const SwRasterState& state, SwVertex& out, int index);
void VpLitUv(const SwRasterState& state, SwVertex& out, int index);
void VpUv(const SwRasterState& state, SwVertex& out, int index);
void VpVertexColor(const SwRasterState& state, SwVertex& out, int index);
void VpFullLit(const SwRasterState& state, SwVertex& out, int index);
void VpGlass(const SwRasterState& state, SwVertex& out, int index);
void VpVertexColorAlpha(const SwRasterState& state, SwVertex& out, int index);
void VpWaterSheet(const SwRasterState& state, SwVertex& out, int index);
void VpTerrainFlat(const SwRasterState& state, SwVertex& out, int index);
void VpScreen(const SwRasterState& state, SwVertex& out, int index);
void VpScreenDiffuse(const SwRasterState& state, SwVertex& out, int index);
void VpDiffuseUv(const SwRasterState& state, SwVertex& out, int index);
void VpColoredProjected(const SwRasterState& state, SwVertex& out, int index);
void VpColored(const SwRasterState& state, SwVertex& out, int index);
void VpColoredFar(const SwRasterState& state, SwVertex& out, int index);
void VpColoredShadow(const SwRasterState& state, SwVertex& out, int index);
void VpModelShadow(const SwRasterState& state, SwVertex& out, int index);
void VpLine(const SwRasterState& state, SwVertex& out, int index);
void VpModel(const SwRasterState& state, SwVertex& out, int index);
void VpAccent(const SwRasterState& state, SwVertex& out, int index);
void VpShadowReceiver(const SwRasterState& state, SwVertex& out, int index);
void VpColoredShadowReceiver(const SwRasterState& state, SwVertex& out, int index);
void VpGradient(const SwRasterState& state, SwVertex& out, int index);
void VpModelVertexAlpha(const SwRasterState& state, SwVertex& out, int index);
void VpWater(const SwRasterState& state, SwVertex& out, int index);
void VpWaterMask(const SwRasterState& state, SwVertex& out, int index);
void VpTerrain(const SwRasterState& state, SwVertex& out, int index);
void VpTerrainMasked(const SwRasterState& state, SwVertex& out, int index);
void VpAccentMasked(const SwRasterState& state, SwVertex& out, int index);
void VpModelMasked(const SwRasterState& state, SwVertex& out, int index);

// The sources of the state a program reads (the rasterizer copies them when
// it files a draw, since the caller's buffers may change before it is drawn).
enum SwStreamBits : uint32_t {
  kSwStreamA = 1,
  kSwStreamB = 2,
  kSwStreamC = 4,
  kSwStreamD = 8,
  kSwStreamE = 16,
  kSwStreamColour = 32,
  kSwStreamTexCoord = 64,
  kSwStreamLine = 128,
  kSwStreamAll = 255,
};
// Bytes per vertex of each source, in the order of the bits above.
inline constexpr int kSwStreamStrides[8] = {32, 24, 28, 16, 12, 4, 8, 16};
// What the program reads; every source for a program not listed.
uint32_t SwProgramStreams(SwVertexProgram program);

// ---- The steps the programs are built from (p x M, row vectors).

// (p, 1) x world-view-projection into x, y, z, w.
void VpTransformPosition(const SwRasterState& state, const Point3& p, SwVertex& out);
// Per channel (diffuse light * 255 + ambient) * diffuse colour, at most 255;
// alpha diffuse alpha * 255, not limited.
void VpLightFull(const SwRasterState& state, SwVertex& out);
// A 32-bit colour (bytes B, G, R, A) times the diffuse colour, each channel
// at most 255, alpha included.
void VpApplyVertexColor(const SwRasterState& state, const uint8_t* bgra, SwVertex& out);
// The normal through world-view, lit by the light direction (directional)
// or the terrain light direction (terrain): per channel (diffuse light * f *
// 255 + ambient) * diffuse colour, at most 255; alpha at most 255.
void VpLightDirectional(const SwRasterState& state, const Point3& normal, SwVertex& out);
void VpLightTerrain(const SwRasterState& state, const Point3& normal, SwVertex& out);
// s0, t0 from the reflection of the view ray from the eye to the position
// (both as stored in the stream) about the normal.
void VpEnvironmentUv(const SwRasterState& state, const Point3& position, const Point3& normal,
                     SwVertex& out);
// A view-space position pulled towards the eye: 2 units at depth 6 or
// less, growing to 12 units at depth 120 or more.
Point3 VpBendTowardEye(const Point3& q);
