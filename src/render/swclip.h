#pragma once
// Clipping for the software rasterizer, in homogeneous clip space: inside
// means -w <= x <= w, -w <= y <= w and 0 <= z <= w. Triangles are clipped
// plane by plane (Sutherland-Hodgman), lines end point by end point. The
// clipped vertex is SwVertex: x, y, z, w, two values every vertex carries
// (s0, t0), then the groups the attribute flags name (SwInterpolant: 1 s1,
// t1; 2 s2, t2; 4 r, g, b, a). Absent groups are neither read nor written.

#include <cstdint>

#include "render/swraster.h"

using ClipVertex = SwVertex;

// Outcode bits: the planes a vertex lies outside of.
enum ClipOutcode : uint32_t {
  kOutLeft = 0x01,    // x < -w
  kOutRight = 0x02,   // x > w
  kOutTop = 0x04,     // y > w
  kOutBottom = 0x08,  // y < -w
  kOutNear = 0x10,    // z < 0
  kOutFar = 0x20,     // z > w
};

// The work space of one clipping thread: the vertices clipping creates and
// the second pointer array of the passes. A triangle needs at most 12 new
// vertices and 9 pointers for all six planes.
struct ClipWorkspace {
  static constexpr int kPool = 16;
  ClipVertex pool[kPool] = {};
  int used = 0;
  const ClipVertex* spare[kPool] = {};
  uint32_t attributes = 0;  // SwInterpolant bits of the draw
};

// A polygon to clip: points at an array of vertex pointers with room for
// 16; after clipping it points at the array holding the result.
struct ClipTriangle {
  const ClipVertex** vertices;
};

uint32_t ComputeOutcode(const ClipVertex& v);
// out = a + t (b - a) for x, y, z, w, s0, t0 and the groups the flags
// name; out may be a itself.
void LerpClipVertex(ClipVertex& out, const ClipVertex& a, const ClipVertex& b, float t,
                    uint32_t attributes);
// Clip a polygon against z >= 0, or against w - sign * coordinate[axis] >=
// 0 (axis 0 x, 1 y, 2 z); new vertices come from the pool. The new count.
int ClipPolygonNear(ClipWorkspace& work, const ClipVertex* const* in, int count,
                    const ClipVertex** out);
int ClipPolygonPlane(ClipWorkspace& work, const ClipVertex* const* in, int count,
                     const ClipVertex** out, int axis, float sign);
// Clips the triangle against the planes named in flags (outcode bits), in
// the order near, left, right, top, bottom, far. The vertex count, 0 when
// fewer than 3 remain.
int ClipPolygonToFrustum(ClipWorkspace& work, ClipTriangle& triangle, uint32_t flags);
// Clips the segment in place; false when nothing of it lies inside.
bool ClipLineToFrustum(ClipVertex& a, ClipVertex& b, uint32_t attributes);
