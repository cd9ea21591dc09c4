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
  // The user clip planes, one bit each from here up (kOutUser << i for
  // plane i): outside when a x + b y + c z + d w < 0.
  kOutUser = 0x40,
};

// The user clip planes of the draws (the software device sets them around
// each draw from its own): up to six planes (a, b, c, d) in clip space, the
// ones whose bit is set in the mask enabled. Outcodes, triangle and line
// clipping take them in besides the view volume. Shared state of the
// drawing thread (each thread has its own), as the attribute flags are;
// none at start.
inline constexpr int kMaxUserClipPlanes = 6;
struct UserClipPlanes {
  float planes[kMaxUserClipPlanes][4] = {};
  uint32_t mask = 0;
};
void SetUserClipPlanes(const UserClipPlanes& planes);
const UserClipPlanes& GetUserClipPlanes();

// The work space of one clipping thread: the vertices clipping creates and
// the second pointer array of the passes. A triangle needs at most 12 new
// vertices and 9 pointers for the six planes of the view volume, at most
// 24 and 15 with the six user planes as well.
struct ClipWorkspace {
  static constexpr int kPool = 32;
  ClipVertex pool[kPool] = {};
  int used = 0;
  const ClipVertex* spare[kPool] = {};
  uint32_t attributes = 0;  // SwInterpolant bits of the draw
};

// A polygon to clip: points at an array of vertex pointers with room for
// ClipWorkspace::kPool; after clipping it points at the array holding the
// result.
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
// the order near, left, right, top, bottom, far, then the user planes. The
// vertex count, 0 when fewer than 3 remain.
int ClipPolygonToFrustum(ClipWorkspace& work, ClipTriangle& triangle, uint32_t flags);
// Clips the segment in place; false when nothing of it lies inside.
bool ClipLineToFrustum(ClipVertex& a, ClipVertex& b, uint32_t attributes);
