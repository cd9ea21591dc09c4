#pragma once
// Shared by the wildlife area (wildlife*.cpp): the animation file writer and
// the posing helpers that the birds, butterflies and fish are animated with.
//
// An animation file (.qva, little-endian, packed): a 20-byte header (magic
// 0xAAAAAAAA, version 101, duration in ms, a second time in ms, track
// count), then per track a 265-byte header (magic 0xBBBBBBBB, the part name
// NUL-terminated in 256 bytes, key count, mirror flag byte) followed by its
// 32-byte keys (time in ms, position x y z, rotation quaternion x y z w).
//
// A key's position is the part's local translation in its parent's space
// and its rotation the part's local rotation: the player writes both into
// the part's matrix. So every key carries the joint where the part hangs
// from its parent, as built into the model, plus any movement of the joint.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/matrix4.h"
#include "content/objectmodels_parts.h"
#include "geometry/point.h"

class ContentWriter;
class Part;
class RenderMaterial;

namespace wildlife {

// A rotation (x, y, z, w); the identity is (0, 0, 0, 1).
struct Quat {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 1;
};

// The rotation part of a row-vector matrix, as a unit quaternion whose
// rotation matrix is that matrix (the standard quaternion-to-matrix form of
// the player).
Quat QuatFromMatrix(const Matrix4& matrix);
// The same rotation seen in a mirror across the x = 0 plane: what the
// right-hand part does when the left-hand one does `q`.
inline Quat MirrorX(const Quat& q) { return {q.x, -q.y, -q.z, q.w}; }

struct AnimKey {
  uint32_t timeMs = 0;
  Point3 position;
  Quat rotation;
};

struct AnimTrack {
  QString part;
  bool mirror = false;
  std::vector<AnimKey> keys;
};

struct AnimClip {
  uint32_t durationMs = 0;
  uint32_t secondMs = 0;
  std::vector<AnimTrack> tracks;
};

// The file's bytes; part names are written as 8-bit text (the names used
// here are plain ASCII). Consecutive keys of a track are given rotations of
// the same sign, so that every blend between them takes the short way.
QByteArray AnimFileBytes(const AnimClip& clip);
void WriteAnim(ContentWriter& out, const QString& relative, const AnimClip& clip);

// ---- Posing.

// A joint of a rig: the part's name and where it hangs from its parent.
struct Joint {
  QString part;
  Point3 rest;
};

// One pose of a whole rig, one entry per joint in rig order: the joint's
// movement away from its rest place and its rotation.
struct Pose {
  std::vector<Point3> offset;
  std::vector<Matrix4> rotation;
  explicit Pose(size_t joints) : offset(joints), rotation(joints) {}
};

using PoseAt = std::function<void(double seconds, Pose& pose)>;

// Samples the pose every `stepMs` from 0 to the duration (the last key at
// the duration itself) into a clip with one track per joint, in rig order.
// A looping clip ends on the pose it starts with when the pose function is
// periodic over the duration.
AnimClip SampleClip(const std::vector<Joint>& rig, uint32_t durationMs, uint32_t stepMs,
                    const PoseAt& pose);

// Smooth step from 0 at `from` to 1 at `to` (clamped).
double Ease(double t, double from, double to);
// Linear blend.
inline double Mix(double a, double b, double k) { return a + (b - a) * k; }
// Degrees to radians.
inline float Deg(double degrees) { return static_cast<float>(degrees * 3.14159265358979323846 / 180.0); }

// ---- Shapes. Each triangle goes to the sketch that `paint` names for
// its centre (an index into `sketches`), so that one shape carries several
// colours.

using Paint = std::function<size_t(const Point3& centre)>;

// A ring of a lofted body: an ellipse round `centre` across the z axis; a
// ring of zero radii is a single point (a closed end).
struct Ring {
  Point3 centre;
  float rx = 0;
  float ry = 0;
};

// A closed smooth body through the rings (in order of z), `sides` points
// round each; texture u runs along the rings (0 at the first, 1 at the
// last, in proportion to z, or uFirst to uLast), v round them (0 and 1 on
// top, 0.5 underneath).
void Loft(std::vector<objectmodels::Sketch>& sketches, const std::vector<Ring>& rings, int sides,
          const Paint& paint, float uFirst = 0, float uLast = 1);
// A ball of the radius (x, y, z radii) at the centre.
void Ball(std::vector<objectmodels::Sketch>& sketches, const Point3& centre, const Point3& radii,
          int sides, const Paint& paint);
// A thin plate: the outline (x, z; star-shaped about `hub`) lying in the
// x/z plane, both faces, `thickness` apart, then moved by `placement`.
// Texture coordinates: u = (x - u0) / uSpan, v = (z - v0) / vSpan.
struct PlateMapping {
  float u0 = 0, uSpan = 1, v0 = 0, vSpan = 1;
};
void Plate(std::vector<objectmodels::Sketch>& sketches, const std::vector<objectmodels::Flat>& outline,
           objectmodels::Flat hub, float thickness, const Matrix4& placement,
           const PlateMapping& mapping, const Paint& paint);
// Every sketch that is not empty as a mesh of the part, with the material
// of the same index.
void AddSketches(Part* part, const std::vector<objectmodels::Sketch>& sketches,
                 const std::vector<RenderMaterial>& materials);

}  // namespace wildlife

// The area's groups, one per source file (wildlife_birds.cpp,
// wildlife_butterflies.cpp, wildlife_fish.cpp).
void GenerateBirds(ContentWriter& out);
void GenerateButterflies(ContentWriter& out);
void GenerateFish(ContentWriter& out);
