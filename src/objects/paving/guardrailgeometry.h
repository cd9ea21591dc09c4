#pragma once
// The guardrail's geometry, made on the CPU: the rail cross-section shared
// by every guardrail, where the posts stand along the path, and the
// triangles of the posts, spacer blocks, bolts and rail. The rendering
// layer only turns the filled builders into meshes.
//
// Conventions: the path runs on the ground; a point's normal is the
// ground-plane perpendicular of the path there (the mean of its segments'),
// and the frame of a point turns local +z onto the normal and local x
// along the path. The rail lies on the -z side of the path, the posts on
// the +z side.

#include <QString>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/point.h"

// The rail cross-section: an open line in the plane x = 0, 12 inches tall
// (y from -6 to 6), its back edge on z = 0 and the rest towards -z, with a
// normal per point.
struct GuardrailProfile {
  std::vector<Point3> points;
  std::vector<Point3> normals;

  bool IsEmpty() const { return points.size() < 2; }
  void Clear() {
    points.clear();
    normals.clear();
  }
};

// The program's one profile, loaded by the first guardrail made.
GuardrailProfile& SharedGuardrailProfile();

// The profile from a line drawn in plan (x-z: height along z, the back
// towards +x): scaled to 12 inches tall and stood upright as described
// above. False, with the profile cleared, for fewer than two points.
bool MakeGuardrailProfile(const std::vector<Point3>& line, GuardrailProfile& out);

// Reads the shape file and makes the shared profile from its line. A file
// that cannot be read, or holds fewer than two points, is logged and leaves
// the profile empty, so the next guardrail tries again.
bool LoadGuardrailProfile(const QString& path);

// Where one post stands.
struct GuardrailPost {
  Point3 position;   // on the path
  Point3 normal;     // ground-plane normal of the post line there
  float shift = 0;   // how far it moved away from the rail on an inside bend
  float depth = 0;   // how far the path lies above the ground behind it
  Matrix4 frame;     // local post space to the scene
};

// What one build of a guardrail makes: posts and blocks (one builder), the
// bolts, and the rail.
struct GuardrailGeometry {
  std::vector<GuardrailPost> posts;
  MeshBuilder postMesh{true};
  MeshBuilder boltMesh{true};
  MeshBuilder railMesh{true};
};

// Corners turning by more than this (35 degrees) always get a post.
inline constexpr float kGuardrailSharpAngle = 0.61086524f;
// Below this spacing the posts would never reach the end of the path.
inline constexpr float kGuardrailLeastSpacing = 1.0f;
// The most post intervals one path is laid out with: a damaged line miles
// long would otherwise get posts without bound, and far enough out a small
// step no longer moves the walk on at all.
inline constexpr float kGuardrailMostIntervals = 4096.0f;

// The post positions along the path: every `spacing` inches in plan, a post
// at each end and at every sharp corner (the count restarts there), posts
// closer than half the spacing merged (a sharp one and the last one stay).
// A path longer than kGuardrailMostIntervals spacings is spaced wider; one
// too long to measure gets its two end posts.
std::vector<Point3> GuardrailPostPositions(const std::vector<Point3>& path, float spacing);

// Builds everything along the path (already on the ground; reversed by the
// caller to switch sides). `height` is the post tops above the path. The
// post bottoms reach 8 inches below the ground 12 inches behind the rail
// (surface kind 1, the terrain). Texture offsets come from the program's
// random generator, which the caller seeds.
void BuildGuardrailGeometry(const std::vector<Point3>& path, float height, float spacing,
                            const GuardrailProfile& profile, GuardrailGeometry& out);
