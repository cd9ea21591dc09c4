#pragma once
// The hedge's geometry, made on the CPU from the strip along its line: the
// body (one ring of ten profile vertices per strip point, closed by a
// rounded cap at each end), the blend layer that fades the top picture out
// over the rounded edges and the caps, and the leaf cards scattered over
// the body. The rendering layer only turns the filled lists into the
// model's meshes (hedgebody.h).
//
// Conventions: the strip holds, per point of the centre line, the left and
// the right top edge points (left as BuildPolylineStroke names it); across
// runs from left to right. Texture coordinates tile every 24 inches.

#include <cstdint>
#include <vector>

#include "geometry/meshstorage.h"
#include "geometry/point.h"

// The strip a hedge is built on.
struct HedgeStrip {
  std::vector<Point3> left;    // the left top edge, one point per centre-line point
  std::vector<Point3> right;   // the right top edge, as many points
  std::vector<std::vector<Point3>> loops;  // the strip's outline loops (the footprint)
  float base = 0.0f;           // the height the sides come down to
};

// Vertices per profile ring and per end cap.
inline constexpr int kHedgeRingSize = 10;
inline constexpr int kHedgeCapSize = 24;
// The most strip points and the most leaves one hedge is built with.
inline constexpr int kHedgeMostPoints = 4000;
inline constexpr int kHedgeMostLeaves = 4000;
// Fewer leaves than this make no leaf cards at all.
inline constexpr int kHedgeLeastLeaves = 10;
// Texture tiling of the body, in inches.
inline constexpr float kHedgeTextureTile = 24.0f;

// The blend layer's vertex colours: opaque at the top edges, clear where
// the layer fades out.
inline constexpr uint32_t kHedgeBlendOpaque = 0xFFFFFFFFu;
inline constexpr uint32_t kHedgeBlendClear = 0x00FFFFFFu;

// What one build of a hedge makes.
struct HedgeGeometry {
  float radius = 0.0f;  // the corner radius the body was built with
  int rings = 0;        // rings in the body (the strip points used)
  // Rings first (kHedgeRingSize vertices each), then the start cap and the
  // end cap (kHedgeCapSize vertices each); no welding.
  MeshBuilder body{false};
  // The cap bands and the edge strips, with one colour per vertex.
  MeshBuilder blend{false};
  // The leaf cards: three vertices per leaf, 16-bit indices (three or six
  // per leaf).
  std::vector<Vertex> leafVertices;
  std::vector<uint16_t> leafIndices;

  int LeafCount() const { return static_cast<int>(leafVertices.size() / 3); }
};

// The rounding of the top edges: from min(0.4 x width, 24, 3) at roundness
// 0 to min(0.4 x width, 24) at roundness 100.
float HedgeCornerRadius(float width, float roundness);

// How many leaves a body of `ringVertices` ring vertices carries at the
// density (percent): 0 below kHedgeLeastLeaves, at most kHedgeMostLeaves.
int HedgeLeafCount(float density, int ringVertices);

// Keeps at most kHedgeMostPoints points of both sides; returns the count
// the strip had (more than kHedgeMostPoints when it was cut).
int TruncateHedgeStrip(HedgeStrip& strip);

// The body and the blend layer of the strip with the corner radius. A
// strip of fewer than two points builds nothing.
void BuildHedgeBody(const HedgeStrip& strip, float radius, HedgeGeometry& out);

// Scatters the leaves over the built body with the program's random
// generator, which the caller seeds (and restores). Nothing without at
// least two rings or below kHedgeLeastLeaves leaves.
void BuildHedgeLeaves(float density, HedgeGeometry& geometry);

// The cap leaf table: the corners of each of its fifteen quads, as vertex
// numbers within a cap.
inline constexpr int kHedgeCapLeafQuads[15][4] = {
    {0, 1, 11, 10},  {1, 2, 12, 11},   {2, 3, 13, 12},   {4, 5, 15, 14},   {6, 7, 17, 16},
    {7, 8, 18, 17},  {8, 9, 19, 18},   {10, 11, 21, 20}, {11, 12, 21, 21}, {12, 13, 21, 21},
    {14, 15, 22, 21}, {15, 17, 22, 22}, {17, 18, 22, 22}, {18, 19, 23, 22}, {20, 21, 22, 23}};
