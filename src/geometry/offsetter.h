#pragma once
// Offsetting of open and closed polylines sideways in the ground plane.
//
// The line advances like a wavefront: every vertex travels along its mitre
// direction, and whenever an edge of the moving line shrinks to nothing the
// vertex that starts it is retired and the mitres of its neighbours are
// recomputed, so inner corners never fold over themselves. The work is done
// in double precision on x and z; the input heights are put back at the end.
// The result has exactly as many points as the input (a retired vertex sits
// on a surviving neighbour), so callers can keep per-point data in step.

#include <cstdint>
#include <vector>

#include "geometry/point.h"

class PolylineOffsetter {
 public:
  // The offset distance at which the edge leaving `point` vanishes.
  struct CollapseEvent {
    int32_t point = 0;
    double distance = 0.0;
  };

  // An empty offsetter. mitreLimit caps the mitre scale at outer corners
  // (callers pass 32).
  explicit PolylineOffsetter(double mitreLimit);
  ~PolylineOffsetter();
  PolylineOffsetter(const PolylineOffsetter&) = delete;
  PolylineOffsetter& operator=(const PolylineOffsetter&) = delete;

  // Offsets the points by the distance: a positive distance moves the line
  // to the side its edge perpendiculars (-dz, 0, dx) point to, a negative one
  // to the other side. An offset smaller than minimumDistance is done at
  // minimumDistance. Fewer than two points come back unmoved at height 0.
  void Compute(const std::vector<Point3>& points, float distance, bool closed,
               float minimumDistance);

  // The result in input order, one point per input point.
  void GetPoints(std::vector<Point3>& out) const;

  // The source points and their offset points after crowded points near
  // sharp corners are removed and the outside corners are rounded with arcs
  // about the source corners. sharpFlags (one byte per input point, non-zero
  // for a sharp corner) is edited in step with the two lists; removedOut and
  // insertedOut receive the index of every removal and insertion, each index
  // valid in the list as it was at that moment (in input order).
  void GetPointsWithInfo(std::vector<Point3>& sourceOut, std::vector<Point3>& offsetOut,
                         std::vector<uint8_t>& sharpFlags, std::vector<int32_t>& removedOut,
                         std::vector<int32_t>& insertedOut) const;

 private:
  struct QueuedEvent;

  bool IsLive(int32_t i) const { return collapsed_[i] == 0; }
  // The next or previous live point of a live point; -1 when there is no
  // other live point that way.
  int32_t NextLive(int32_t i) const;
  int32_t PreviousLive(int32_t i) const;
  // The same for any point, retired ones included (follows and shortens the
  // links that retired points keep).
  int32_t FindNextLive(int32_t i);
  int32_t FindPreviousLive(int32_t i);
  void Retire(int32_t i);
  // The working position of point i at the current offset.
  Point3d PositionOf(int32_t i) const;

  void MarkCoincidentPoints();
  void ComputeEdgeNormals();
  void ComputeMitres();
  void UpdateMitre(int32_t i);
  void FindCollapseEvents(std::vector<CollapseEvent>& events) const;
  bool FindCollapseEvent(int32_t p, double remaining, double& t) const;
  void AdvanceInEvents();
  void Advance(double step);
  void UpdateMitresAround(const std::vector<int32_t>& retired, std::vector<int32_t>& changed);
  void GatherResult();

  static void RemoveCrowdedPoints(std::vector<Point3>& sourceOut, std::vector<Point3>& offsetOut,
                                  std::vector<uint8_t>& sharpFlags, bool closed,
                                  std::vector<int32_t>& removedOut);
  static void RoundOutsideCorners(std::vector<Point3>& sourceOut, std::vector<Point3>& offsetOut,
                                  std::vector<uint8_t>& sharpFlags, bool closed, float distance,
                                  std::vector<int32_t>& insertedOut);

  // Working positions: x and z of the input, y = 0. A live point moves
  // along its mitre; its position at offset T is
  // positions_[i] + mitres_[i] * (T - positionOffsets_[i]).
  std::vector<Point3d> positions_;
  // The output, one point per input point, heights restored.
  std::vector<Point3d> result_;
  // The input (reversed for a negative distance).
  std::vector<Point3> source_;
  // Unit perpendicular of each point's outgoing edge.
  std::vector<Point3d> normals_;
  // Displacement of each point per unit of offset.
  std::vector<Point3d> mitres_;
  // Non-zero once a point is retired.
  std::vector<uint8_t> collapsed_;
  bool closed_ = false;
  int32_t count_ = 0;
  bool negative_ = false;
  // The offset distance actually used.
  double distance_ = 0.0;
  double mitreLimit_ = 0.0;

  // The offset reached so far, and the offset at which each working position
  // was last taken.
  double offset_ = 0.0;
  std::vector<double> positionOffsets_;
  // Links of the live points in line order (wrapping on a closed line, -1
  // past the ends of an open one). A retired point keeps the links it had
  // when it was retired.
  std::vector<int32_t> next_;
  std::vector<int32_t> previous_;
  // Bumped whenever a point's collapse event has to be found again.
  std::vector<uint32_t> eventStamps_;
  // For a point retired because it coincided with another, that point;
  // -1 otherwise.
  std::vector<int32_t> sameAs_;
};

// Appends the points of an arc about `centre` at `radius` from startAngle to
// endAngle (radians, 0 towards +z and pi/2 towards +x), about 5 degrees
// apart, at least two points; the last point is exactly at endAngle. A radius
// below 0.00001 is taken as 1.
void AppendArcPoints(const Point3& centre, std::vector<Point3>& list, float startAngle,
                     float endAngle, float radius);

// Reverses the order of the points in place.
void ReversePoints3d(std::vector<Point3d>& points);
