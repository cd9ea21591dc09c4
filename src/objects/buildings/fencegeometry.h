#pragma once
// The board fence's geometry, worked out without any model: the fence line
// is cut into bays (spans) no longer than the post spacing, openings are
// left for the gates, and every post, cap, rail and board gets the matrix
// that places its part model. The rendering layer turns the placements
// into meshes (render/bodies/fence_maker.h); tests and the bench read them as they
// are.
//
// Part models the placements are made for: a board 6 wide (x from -3 to 3)
// and 72 high, a post 72 high centred on its axis, a rail 72 long along x
// from x = 0 and centred on y and z. A post counts as 3.5 wide: 1.75 is
// kept free on each side of its centre.
//
// Lengths are inches, y is up. Ground heights come from the ground function
// given with the input (the scene's surface under a plan position).

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class MeshBuilder;

// The part models' sizes the placements scale from.
inline constexpr float kFenceBoardModelWidth = 6.0f;
inline constexpr float kFencePartModelHeight = 72.0f;
inline constexpr float kFenceRailModelLength = 72.0f;
inline constexpr float kFencePostWidth = 3.5f;
inline constexpr float kFenceHalfPost = 1.75f;
// How far the boards stand from the post line.
inline constexpr float kFenceBoardStandOff = 1.25f;
// A remainder of the line this short gets no post of its own.
inline constexpr float kFenceShortPiece = 8.0f;
// The smallest post spacing a fence is built with.
inline constexpr float kFenceMinPostSpacing = 12.0f;
// However long a line a (damaged) design holds, a fence is laid out in at
// most this many bays, with at most this many boards, and the ground under
// a bay is sampled at most this many times: the posts are spread wider and
// the boards stop rather than the program running out of time and memory.
inline constexpr int kFenceMostSpans = 20000;
inline constexpr int kFenceMostBoards = 250000;
inline constexpr int kFenceMostGroundSamples = 4096;

// One bay between two posts: the post positions at its ends (y the ground
// there), the highest ground along it (stepped fences only, else 0) and
// whether it is left open for a gate.
struct FenceSpan {
  Point3 start;
  Point3 end;
  float top = 0.0f;
  bool opening = false;
};

// A gate's opening: the index of the line point its segment starts at, its
// centre as a fraction of that segment (0 at the point, 1 at the next) and
// the gate's width.
struct FenceOpening {
  int segment = 0;
  float position = 0.0f;
  float width = 0.0f;
};

// Ground height under a plan position.
using FenceGround = std::function<float(const Point3&)>;

struct FenceModelInput {
  // The fence line in world coordinates (the first curve's points through
  // the outline's transform).
  std::vector<Point3> points;
  std::vector<FenceOpening> openings;
  float postHeight = 72.0f;
  float boardWidth = 6.0f;
  float boardHeight = 72.0f;
  float boardSpacing = 1.0f;
  float boardOffset = 0.0f;
  // At least kFenceMinPostSpacing is used.
  float postSpacing = 96.0f;
  float railOffset = 8.0f;
  int railStyle = 0;  // 1: ranch rails, no boards
  int numRails = 2;
  bool stepped = false;
  bool switchSides = false;
  bool shadowBox = false;
  // Whether the posts carry caps (a cap placement per post).
  bool caps = false;
  // Null: flat ground at height 0.
  FenceGround ground;
};

// The parts of one span: the matrices that place the post, rail and board
// models (before the fence's elevation is added).
struct FenceSpanParts {
  std::vector<Matrix4> posts;
  std::vector<Matrix4> rails;
  std::vector<Matrix4> boards;
};

struct FenceLayout {
  std::vector<FenceSpan> spans;
  // One per span, in the same order.
  std::vector<FenceSpanParts> parts;
  // A cap's frame per post (turned with the post, at its top), when caps
  // were asked for.
  std::vector<Matrix4> caps;
  // The pick shape follows these: the start of every span and the end of
  // the last one, with the post height used there.
  std::vector<Point3> pickFeet;
  std::vector<float> pickHeights;
  // Plan length of the spans that are not openings.
  float builtLength = 0.0f;
  // Whether the line closes on itself (last point on the first).
  bool closed = false;

  int PostCount() const;
  int BoardCount() const;
  int RailCount() const;
};

// The line with the gates' openings inserted: each opening is the gate's
// width plus half a post on each side, cut at the segment's ends; flags
// gets one byte per point of the new line, 1 where the piece to the next
// point is an opening. Openings on segments that are not in the line, or
// on segments without length, are skipped.
void InsertGateOpenings(const std::vector<FenceOpening>& openings, std::vector<Point3>& points,
                        std::vector<uint8_t>& flags);

// Cuts the line into spans of the post spacing, counted from where the
// previous span ended; openings are single spans. A piece of 8 or less
// before an ordinary point gets no span of its own.
void SplitIntoFenceSpans(const std::vector<Point3>& points, std::vector<FenceSpan>& spans,
                         float spacing, bool stepped, bool closed,
                         const std::vector<uint8_t>& flags, const FenceGround& ground);

// The spacing a line is cut with: the given one, or wider when the line
// would otherwise need more than kFenceMostSpans bays.
float BoundedSpanLength(const std::vector<Point3>& points, bool closed, float spacing);

// The highest ground between two plan positions, sampled every inch from
// the start (evenly, kFenceMostGroundSamples times, over longer bays); the
// end contributes its own y.
float MaxGroundAlong(const Point3& start, const Point3& end, const FenceGround& ground);

// The whole layout of a fence.
void BuildFenceModel(const FenceModelInput& input, FenceLayout& out);

// The fence's simplified pick shape: both faces of a wall from each foot up
// to its post height and a strip 24 wide along the top. Raised by the
// elevation.
void BuildFencePickMesh(const FenceLayout& layout, float elevation, MeshBuilder& out);

// The box of every part the layout places, raised by the elevation; an
// empty box for an empty layout.
BoundingBox FenceLayoutBounds(const FenceLayout& layout, float elevation);
