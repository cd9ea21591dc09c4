#pragma once
// The cross-sections that the profile sweeper lays along a path: a flat
// strip, a quarter round, an eased (slightly rounded) square edge and a
// bullnose, each of the last two on one or both sides.
//
// A profile lies in its own plane: x runs across the swept band from its
// back line (x = 0) towards its front line and beyond, y is up, z is 0.
// After finishing, the top of a profile lies at y = 0 and its bottom at
// y = -height (the flat strip stays at y = 0).

#include <cstdint>
#include <vector>

#include "geometry/vertex.h"

struct SweepProfile {
  // The profile points in order: position (x, y, 0), unit normal (nx, ny, 0)
  // and texture coordinates (0, 0).
  std::vector<Vertex> vertices;
  // The length of the polyline through the vertex positions.
  float length = 0.0f;
  // First vertex of the top face.
  int32_t topStart = 0;
  // First and last vertex of the front edge (the rounded nose or corner);
  // -1 when the profile has none.
  int32_t frontStart = 0;
  int32_t frontEnd = 0;
  // First and last vertex of the back edge of two-sided profiles; -1 when
  // there is none.
  int32_t backStart = -1;
  int32_t backEnd = -1;
  // The small rounded corner of the eased edges; 0 otherwise.
  float cornerRadius = 0.0f;
  // The horizontal radius of the bullnose; 0 otherwise.
  float noseRadius = 0.0f;

  bool HasFrontRange() const { return frontStart >= 0 && frontEnd >= 0; }
};

// The profile codes the sweeper chooses from.
enum class SweepProfileCode : int {
  kNone = 0,
  kEasedEdge = 1,
  kDoubleEasedEdge = 2,
  kBullnose = 3,
  kDoubleBullnose = 4,
  kQuarterRound = 5,
  kFlat = 6,
  kFlatBullnose = 7,
  kDoubleFlatBullnose = 8,
};

// Appends the vertices of the code's shape to the profile (nothing is
// cleared), sets its indices and radii and finishes it. Codes outside 1 to 8
// add nothing. Sizes are in inches.
void BuildSweepProfile(int code, SweepProfile& profile, float width, float height, float depth);

// Lowers every vertex by `drop` and sets the profile's length.
void FinishProfile(SweepProfile& profile, float drop);

// The builders behind BuildSweepProfile.
void BuildFlatProfile(SweepProfile& profile, float width);
void BuildQuarterRoundProfile(SweepProfile& profile, float width, float height);
void BuildEasedEdgeProfile(SweepProfile& profile, float width, float height, float depth);
void BuildDoubleEasedEdgeProfile(SweepProfile& profile, float width, float height, float depth);
void BuildBullnoseProfile(SweepProfile& profile, float width, float height, float depth,
                          bool flattened);
void BuildDoubleBullnoseProfile(SweepProfile& profile, float width, float height, float depth,
                                bool flattened);
