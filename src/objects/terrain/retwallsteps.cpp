/*
 * Cuts a stepped wall's top line into level runs that can be swept one by one. SplitSteppedWall
 * walks the line once, ends a piece where the height steps, levels it, and then lets ExtendStart
 * and ExtendEnd shift its end vertices along the path by a distance taken from the corner's angle
 * and the wall's width. The vertex normals come from a flattened copy of the line, so heights do
 * not affect those angles.
 */
#include "objects/terrain/retwallsteps.h"

#include <algorithm>
#include <cmath>

#include "geometry/polyline.h"

namespace {

constexpr float kStepTolerance = 0.05f;
constexpr float kWrapRaise = 0.1f;
// Corners sharper than this (radians, about 45.1 degrees between the path
// and the vertex normal) use the tangent rule; flatter than one degree
// nothing moves.
constexpr float kSteepAngle = 0.7871435f;
constexpr float kFlatAngle = 0.017453292f;

// Points that coincide in plan give the zero vector. Its dot product is 0, which both extend
// functions treat as a right angle that moves nothing.
Point3 PlanUnit(const Point3& from, const Point3& to) {
  const float dx = to.x - from.x, dz = to.z - from.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  if (length < 0.00001f) return Point3();
  return Point3(dx / length, 0.0f, dz / length);
}

float PlanDot(const Point3& a, const Point3& b) { return a.x * b.x + a.z * b.z; }

// Rounding can push the dot product of two unit vectors just past 1, where acos would return NaN.
float ClampedAcos(float value) { return std::acos(std::clamp(value, -1.0f, 1.0f)); }

// Moves the piece's first vertex so that it reaches past a corner (or stops
// short of it) by the distance the corner's angle asks for.
void ExtendStart(RetWallPiece& piece, const Point3& normal, float width) {
  Point3& first = piece.points.front();
  const Point3& second = piece.points[1];
  const Point3 dir = PlanUnit(first, second);
  const float dot = PlanDot(normal, dir);
  // A negative distance means no move; it stays so when no rule below applies.
  float d = -1.0f;
  float sign = 0.0f;
  if (dot < 0.0f) {
    // A normal pointing against the path moves the start backwards and lengthens the piece. At 60
    // degrees and width 12 that is 12 / tan(60) = 6.93.
    const float a = ClampedAcos(-dot);
    if (a >= kSteepAngle)
      d = width / std::tan(a);
    else if (a > kFlatAngle)
      d = width / std::tan(2.0f * a);
    sign = -1.0f;
  } else {
    const float a = ClampedAcos(dot);
    if (a < kSteepAngle && a > kFlatAngle) d = width / std::tan(2.0f * a);
    sign = 1.0f;
  }
  // Shallow angles ask for long moves: 5 degrees at width 12 gives 12 / tan(10) = 68, over the
  // limit of 48, so the vertex stays.
  if (d < 0.0f || d >= 4.0f * width) return;
  const Point3 moved = first + dir * (sign * d);
  // A forward move could pass the second vertex and turn the segment round; such a move is
  // dropped.
  if (PlanDot(PlanUnit(moved, second), dir) > 0.0f) first = Point3(moved.x, first.y, moved.z);
}

// Mirrors ExtendStart: here a positive dot product lengthens the piece. Shallow angles divide by
// the sine, not the tangent, so 30 degrees at width 12 moves 13.86 where the start would move
// 6.93.
void ExtendEnd(RetWallPiece& piece, const Point3& normal, float width) {
  Point3& last = piece.points.back();
  const Point3& before = piece.points[piece.points.size() - 2];
  const Point3 dir = PlanUnit(before, last);
  const float dot = PlanDot(normal, dir);
  float d = -1.0f;
  float sign = 0.0f;
  if (dot > 0.0f) {
    const float a = ClampedAcos(dot);
    if (a >= kSteepAngle)
      d = width / std::tan(a);
    else if (a > kFlatAngle)
      d = width / std::sin(2.0f * a);
    sign = 1.0f;
  } else {
    const float a = ClampedAcos(-dot);
    if (a < kSteepAngle && a > kFlatAngle) d = width / std::sin(2.0f * a);
    sign = -1.0f;
  }
  if (d < 0.0f || d >= 4.0f * width) return;
  const Point3 moved = last + dir * (sign * d);
  if (PlanDot(PlanUnit(before, moved), dir) > 0.0f) last = Point3(moved.x, last.y, moved.z);
}

}  // namespace

std::vector<RetWallPiece> SplitSteppedWall(const std::vector<Point3>& topLine,
                                           const std::vector<uint8_t>& cornerKinds, bool closed,
                                           bool switchedSides, float width) {
  std::vector<RetWallPiece> pieces;
  const int n = static_cast<int>(topLine.size());
  if (n < 2) return pieces;
  auto kindAt = [&](int i) -> uint8_t {
    // Vertices beyond a short kind list count as 0 and so never end a piece.
    return i < static_cast<int>(cornerKinds.size()) ? cornerKinds[static_cast<size_t>(i)] : 0;
  };

  std::vector<Point3> flat = topLine;
  for (Point3& p : flat) p.y = 0.0f;
  std::vector<Point3> normals;
  ComputePolylineNormals(flat, nullptr, normals, nullptr, nullptr, closed);
  normals.resize(static_cast<size_t>(n));

  // The height a step at vertex j is measured against.
  auto referenceY = [&](int j) {
    if (!switchedSides) return topLine[static_cast<size_t>(j - 1)].y;
    if (j + 1 < n) return topLine[static_cast<size_t>(j + 1)].y;
    // An open line's last vertex is compared with itself, so with switched sides it never counts
    // as a step.
    return closed ? topLine[0].y : topLine[static_cast<size_t>(j)].y;
  };

  // A closed line runs to n, because a step at the last vertex still leaves a piece from there to
  // vertex 0.
  for (int s = 0; s < (closed ? n : n - 1);) {
    RetWallPiece piece;
    piece.first = s;
    int j = s + 1;
    for (; j < n; ++j) {
      // With control points at heights 60, 60, 48, 48 on an open line, the pieces are 0 to 2 at 60
      // and 2 to 3 at 48; with switched sides they are 0 to 1 and 1 to 3.
      if (kindAt(j) != 0 &&
          std::fabs(topLine[static_cast<size_t>(j)].y - referenceY(j)) >= kStepTolerance)
        break;
    }
    const bool reachesEnd = j >= n;
    const int end = reachesEnd ? n - 1 : j;
    for (int k = s; k <= end; ++k) {
      piece.points.push_back(topLine[static_cast<size_t>(k)]);
      piece.cornerKinds.push_back(kindAt(k));
    }
    piece.last = end;

    if (closed && s == 0 && reachesEnd) {
      // One level all round: a single closed piece as it stands.
      piece.closed = true;
      pieces.push_back(std::move(piece));
      return pieces;
    }
    if (closed && reachesEnd) {
      piece.points.push_back(topLine[0]);
      piece.cornerKinds.push_back(kindAt(0));
      piece.last = 0;
      if (std::fabs(piece.points.front().y - topLine[0].y) < kStepTolerance) {
        // Both ends are raised because the level below is read from one or the other, depending on
        // the side.
        piece.points.front().y += kWrapRaise;
        piece.points.back().y += kWrapRaise;
      }
    }

    const float level = switchedSides ? piece.points.back().y : piece.points.front().y;
    for (Point3& p : piece.points) p.y = level;
    // An open wall's first vertex joins no earlier piece and stays where it was drawn.
    if (piece.first != 0 || closed)
      ExtendStart(piece, normals[static_cast<size_t>(piece.first)], width);
    if (piece.last >= 1 || closed)
      ExtendEnd(piece, normals[static_cast<size_t>(piece.last)], width);
    pieces.push_back(std::move(piece));
    if (reachesEnd) break;
    s = end;
  }
  return pieces;
}
