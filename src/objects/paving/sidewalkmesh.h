#pragma once
// The band builder of sidewalks and curbs, made on the CPU.
//
// A sidewalk is two bands laid side by side along its path: the curb band
// next to the path (when it has a curb type) and the walk band beyond it
// (not for a curb). Each band is assembled from cross-section pieces of the
// shared piece library: the pieces are laid out in runs along the band's
// centre line, stretched to length, width and height, bent along the path
// segment by segment and lifted onto the ground. The builder also makes the
// joint lines and their decals, the end caps, the plan outline, the curb
// line and the top height. The rendering layer only turns the filled
// builders into meshes.
//
// Piece space: a piece lies along +x from the origin, its height along +y
// and its width along +z, the path side at z = 0. Its vertices come in
// cross-section slices of equal size at increasing x.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/meshstorage.h"
#include "geometry/point.h"
#include "geometry/vertex.h"

// The piece kinds of the library, in library order.
enum SidewalkPieceKind : int {
  kSidewalkStraight = 0,
  kSidewalkDriveLeft = 1,
  kSidewalkDriveRamp = 2,
  kSidewalkDriveRight = 3,
  kSidewalkWalkRamp = 4,
};
inline constexpr int kSidewalkPieceKinds = 5;
inline constexpr int kSidewalkCurbTypes = 4;
// Whether a band of the curb type has a curb: types 1 to 3; 0 and types
// the pieces do not know (a damaged design's) have none.
inline constexpr bool SidewalkHasCurb(int curbType) {
  return curbType >= 1 && curbType < kSidewalkCurbTypes;
}
inline constexpr int kSidewalkCurbBand = 0;
inline constexpr int kSidewalkWalkBand = 1;

// "straight", "drive_left", "drive_ramp", "drive_right", "walk_ramp".
const char* SidewalkPieceKindName(int kind);

// One piece made ready for tiling: its extent (length x, height y, width
// z), its slices ordered by x, and the surface group of each cross-section
// edge (edge k runs from vertex k to vertex k + 1 of a slice).
struct SidewalkTiling {
  Point3 extent;
  std::vector<float> sliceX;
  std::vector<std::vector<Vertex>> slices;
  // One flag per group: its edges face up.
  std::vector<uint8_t> groupFacesUp;
  std::vector<int> edgeGroup;

  bool IsEmpty() const { return slices.empty(); }
  void Clear();
};

// The record of a piece's vertices (already moved to start at the origin):
// the vertices are sorted into slices by their x, keeping their order within
// a slice. False, with the record cleared, when they do not make at least
// two slices of the same size of at least two vertices.
bool MakeSidewalkTiling(const std::vector<Vertex>& vertices, SidewalkTiling& out);

// The records of the whole library, by curb type (0-3), piece kind and
// band. Curb type 0 has no curb records.
class SidewalkPieceLibrary {
 public:
  // An empty record for indices out of range.
  const SidewalkTiling& Record(int curbType, int kind, int band) const;
  SidewalkTiling& EditRecord(int curbType, int kind, int band);
  bool IsLoaded() const { return loaded_; }
  void SetLoaded(bool loaded) { loaded_ = loaded; }
  void Clear();
  // The width of the straight curb piece of the type: 0 for type 0 and for
  // types outside the library.
  float CurbWidthOf(int curbType) const;

 private:
  std::array<SidewalkTiling, kSidewalkCurbTypes * kSidewalkPieceKinds * 2> records_;
  bool loaded_ = false;
};

// The program's one library, loaded on first need (LoadSidewalkPieces,
// sidewalk.h) and kept.
SidewalkPieceLibrary& SharedSidewalkPieces();

// A ramp along the band: where it starts (a plan distance along the path)
// and how long it is.
struct SidewalkRampSpan {
  float start = 0.0f;
  float length = 0.0f;
};

// A stretch of the band made of one piece kind.
struct SidewalkRun {
  float start = 0.0f;
  float end = 0.0f;
  int kind = kSidewalkStraight;
};

// A joint across the band at a distance along the centre line.
struct SidewalkJointPosition {
  float distance = 0.0f;
  bool isFalse = false;
  bool operator==(const SidewalkJointPosition&) const = default;
};

// A joint line in plan, from the path side to the far side.
struct SidewalkJoint {
  float startX = 0.0f;
  float startZ = 0.0f;
  float endX = 0.0f;
  float endZ = 0.0f;
  bool isFalse = false;
};

// The slab length the layout works with: at least 1 inch, and long enough
// that a band has at most kSidewalkMostSlabs slabs (a damaged value would
// otherwise never finish or make joints without bound).
inline constexpr float kSidewalkMostSlabs = 20000.0f;
float SidewalkSlabLengthFor(float slabLength, float bandLength);

// The runs of a band `length` long: plain runs between the ramps, a ramp
// run over each ramp (sorted by start). With `joints` (when given and
// still empty) also the joint positions: expansion joints every slab
// length from the start of each run (not at 0 on an open path, none within
// 0.35 slab lengths before the end of a closed one), a false joint in the
// middle of every slab longer than 0.9 slab lengths and at 30 % and 70 %
// of every ramp.
void LayoutSidewalkRuns(float length, bool closed, float slabLength,
                        const std::vector<SidewalkRampSpan>& ramps,
                        std::vector<SidewalkRun>& runs,
                        std::vector<SidewalkJointPosition>* joints);

// The ground height under a plan point; null is flat ground at the base
// elevation.
using SidewalkGround = std::function<float(float x, float z)>;

// What one build is asked to make.
struct SidewalkBuildInput {
  // The path's outline points and, one per point, whether it is one of the
  // path's own points (not one that curve tessellation added).
  std::vector<Point3> path;
  std::vector<uint8_t> corners;
  bool closed = false;
  bool isCurb = false;
  // 0 none, 1 standard, 2 with gutter, 3 rounded; others build as 0.
  int curbType = 3;
  float width = 60.0f;
  float height = 6.0f;
  float slabLength = 120.0f;
  float curbWidth = 12.0f;
  // 0 none, 1 expansion, 2 expansion and false joints.
  int jointType = 2;
  bool switchSides = false;
  float baseElevation = 0.0f;
  std::vector<SidewalkRampSpan> ramps;
  // Which joint textures there are: decals are made only for those.
  bool walkJointTexture = true;
  bool walkFalseJointTexture = true;
  bool curbJointTexture = true;
  // Whether the plan shows the line between curb and walk.
  bool withCurbLine = false;
  SidewalkGround ground;
};

// The meshes of one band: one builder per surface group of its pieces,
// and one per end cap.
struct SidewalkBandMeshes {
  bool built = false;
  std::vector<std::unique_ptr<MeshBuilder>> groups;
  std::vector<std::unique_ptr<MeshBuilder>> caps;
};

// Everything one build makes.
struct SidewalkGeometry {
  std::array<SidewalkBandMeshes, 2> bands;  // curb band, walk band
  // Joint decals: walk expansion joints, walk false joints, curb joints.
  MeshBuilder walkJointDecals{true};
  MeshBuilder walkFalseJointDecals{true};
  MeshBuilder curbJointDecals{true};
  std::vector<SidewalkJoint> joints;
  std::vector<SidewalkJointPosition> jointPositions;
  std::vector<SidewalkRun> runs;
  // The path side and the far side of the band, point by point.
  std::vector<Point3> inner;
  std::vector<Point3> outer;
  float centreLength = 0.0f;
  float totalWidth = 0.0f;
  // The plan outline (closed) and the line between curb and walk.
  std::vector<Point3> outline;
  std::vector<Point3> curbLine;
  float topHeight = 0.0f;
};

// The width of the whole band: the curb's with a curb type, plus the walk's
// unless it is a curb.
float SidewalkTotalWidth(const SidewalkBuildInput& input);

void BuildSidewalkGeometry(const SidewalkBuildInput& input, const SidewalkPieceLibrary& pieces,
                           SidewalkGeometry& out);
