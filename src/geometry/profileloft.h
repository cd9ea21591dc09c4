#pragma once
// Lofting a moulded strip (a coping and its shell edge, a step nosing, an
// edging) between two rails: at every pair of rail points the cross-section
// is stretched from the inner rail to the outer rail, and consecutive rings
// are joined by quads, one builder per profile segment (one material each).
//
// The profile lies in its own x-y plane, y up, x = 0 on the inner rail.
// Each ring turns the profile's +x axis to point from the outer rail
// towards the inner one and scales x by (rail distance / profile width), so
// a profile that reaches the outer rail runs from x = 0 to x = -width.
//
// Texture u runs along the strip by accumulated length, so strips lofted one
// after another continue their textures when the running lengths are passed
// on. At corners (flagged rail points) u and the normals follow the mitre.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/vertex.h"

class MeshBuilder;

// How a profile segment's texture u is measured.
enum class LoftTextureMode : int32_t {
  kInnerLength = 0,  // along the inner rail
  kOuterLength = 1,  // along the outer rail
  kMeanLength = 2,   // the mean of both
  kPlanar = 3,       // u, v = x, y of the position through the texture matrix
};

// One mesh group of the profile: the inclusive range of profile vertices
// whose consecutive pairs make its faces.
struct LoftSegment {
  std::string materialName;
  int32_t firstVertex = 0;
  int32_t lastVertex = 0;
  float textureScale = 1.0f;
  Matrix4 textureMatrix;
  // A LoftTextureMode value; any other value gives u = 0.
  int32_t textureMode = 0;
};

// The lengths run so far along the inner rail, the outer rail and their
// mean, handed from one strip to the next.
struct LoftRunningLengths {
  float inner = 0.0f;
  float outer = 0.0f;
  float mean = 0.0f;
};

// Lofts the profile between the rails. builders receives one welding
// builder per segment (in segment order; a segment without faces gets an
// empty one). cornerFlags holds one byte per rail point (missing bytes count
// as 0); a closed strip also joins the last ring to the first. nominalWidth
// 0 takes the profile's own width (|x of the last vertex - x of the first|),
// and widths up to 0.1 count as 0.1. runningLengths, when given, supplies
// the starting lengths and receives the lengths at the end.
//
// False, with no builders, when a rail has fewer than two points, the rails
// differ in length or the profile has fewer than two vertices. Segments
// whose vertex range lies outside the profile are left empty.
bool LoftProfileAlongPath(std::vector<std::unique_ptr<MeshBuilder>>& builders,
                          const std::vector<LoftSegment>& segments,
                          const std::vector<Vertex>& profile, const std::vector<Point3>& inner,
                          const std::vector<Point3>& outer,
                          const std::vector<uint8_t>& cornerFlags, bool closed,
                          float nominalWidth, LoftRunningLengths* runningLengths);
