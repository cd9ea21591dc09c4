/*
 * Finds where a segment first hits a stored triangle by walking nested boxes instead of testing
 * the whole set. AddTriangle prepares each record's edge products and lists it in late_. Build
 * then hands the records to BuildNode, which reorders order_ in place so that a node owns one
 * contiguous range of it. IntersectSegment cuts the segment into pieces at the split planes, keeps
 * them on stack_ and passes candidate records to TestRecord, which updates the shared best-hit
 * members. Before a Build the root is an empty leaf and queries still work, because the root tests
 * late_ one record at a time.
 */
#include "geometry/csgboxtree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

constexpr double kBoxMargin = static_cast<double>(0.1f);
// Serves as two limits: a node with fewer records is not split, and records across a plane get a
// child of their own from this number on.
constexpr size_t kLeafRecords = 8;
constexpr int kMaxDepth = 16;
constexpr double kNoHit = kFarValue;
// The square of 9999999 as a float.
constexpr double kNoHitSquared = static_cast<double>(kFarValue * kFarValue);

double Coordinate(const Point3d& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

// The stretch [*enter, *leave] of the ray origin + t * direction (t >= 0)
// inside the box; false when the ray misses it. inverse holds 1 / direction
// per axis (infinite for a zero component).
bool RayInBox(const BoundingBox3d& box, const Point3d& origin, const double inverse[3],
              double* enter, double* leave) {
  const double lo[3] = {box.min.x, box.min.y, box.min.z};
  const double hi[3] = {box.max.x, box.max.y, box.max.z};
  const double o[3] = {origin.x, origin.y, origin.z};
  // Starting at 0 rather than at minus infinity drops the part of the line behind the origin, so a
  // box wholly behind it ends with out < in.
  double in = 0.0;
  double out = std::numeric_limits<double>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    // A ray parallel to this pair of faces never crosses them, so only the origin's position
    // decides. Multiplying by the infinite inverse could give 0 * infinity, which is not a number.
    if (std::isinf(inverse[axis])) {
      if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
      continue;
    }
    double t0 = (lo[axis] - o[axis]) * inverse[axis];
    double t1 = (hi[axis] - o[axis]) * inverse[axis];
    // With a negative direction the upper face is met first. For faces at 2 and 4, origin 6 and
    // direction -1, t0 is 4 and t1 is 2 before the swap.
    if (t0 > t1) std::swap(t0, t1);
    in = std::max(in, t0);
    out = std::min(out, t1);
  }
  *enter = in;
  *leave = out;
  // Equality counts, so a ray that only touches an edge or corner of the box still enters it.
  return in <= out;
}

// Uses the same tolerance as RecordSide, so that the side of a segment end and the side a record
// was filed under agree near the split plane.
int SideOf(double value) {
  if (value < -kCsgSideTolerance) return -1;
  if (value > kCsgSideTolerance) return 1;
  return 0;
}

}  // namespace

Plane3d Plane3d::FromPoints(const Point3d& a, const Point3d& b, const Point3d& c) {
  Plane3d plane;
  // Equal to (b - a) x (c - a): corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1). Swapping two
  // corners turns the normal round.
  plane.normal = (c - a).Cross(a - b);
  plane.normal.Normalize();
  plane.d = -plane.normal.Dot(a);
  return plane;
}

void BoundingBox3d::Extend(const Point3d& p) {
  min.x = std::min(min.x, p.x);
  min.y = std::min(min.y, p.y);
  min.z = std::min(min.z, p.z);
  max.x = std::max(max.x, p.x);
  max.y = std::max(max.y, p.y);
  max.z = std::max(max.z, p.z);
}

void BoundingBox3d::Extend(const BoundingBox3d& box) {
  // The empty box holds its extremes reversed. Taking its minimum of +9999999 as a point would
  // stretch this box out to there.
  if (box.IsEmpty()) return;
  Extend(box.min);
  Extend(box.max);
}

void BoundingBox3d::Grow(double margin) {
  const Point3d m(margin, margin, margin);
  min = min - m;
  max = max + m;
}

bool SegmentHitsPlane(const Point3d& a, const Point3d& b, const Plane3d& plane,
                      Point3d* crossing) {
  const Point3d direction = b - a;
  const double denominator = plane.normal.Dot(direction);
  if (std::fabs(denominator) < kCsgSideTolerance) return false;
  // Solves normal . (a + t * direction) + d = 0. For the plane z = 0 with a at z = 2 and b at z =
  // -2 this is -2 / -4 = 0.5, the middle of the segment.
  const double t = (-plane.d - plane.normal.Dot(a)) / denominator;
  // Both ends belong to the segment, so one that starts or stops exactly on the plane hits it.
  if (t < 0.0 || t > 1.0) return false;
  if (crossing) *crossing = a + direction * t;
  return true;
}

bool PointInTriangle3d(const Point3d& p, const Point3d& c0, const Point3d& c1,
                       const Point3d& c2) {
  const Point3d e21 = c2 - c1;
  // The two cross products point the same way when p and the opposite corner lie on the same side
  // of the edge. A zero product means p is on the edge's line, which counts as inside.
  if (e21.Cross(c0 - c1).Dot(e21.Cross(p - c1)) < 0.0) return false;
  const Point3d e20 = c2 - c0;
  if (e20.Cross(c1 - c0).Dot(e20.Cross(p - c0)) < 0.0) return false;
  const Point3d e10 = c1 - c0;
  return e10.Cross(c2 - c0).Dot(e10.Cross(p - c0)) >= 0.0;
}

CsgBoxTree::CsgBoxTree() { Reset(); }

CsgBoxTree::~CsgBoxTree() = default;

void CsgBoxTree::Reset() {
  records_.clear();
  order_.clear();
  late_.clear();
  nodes_.clear();
  // The root must exist at all times: AddTriangle and RootBox take nodes_.front() without a check.
  nodes_.emplace_back();
}

void CsgBoxTree::AddTriangle(const Point3d& a, const Point3d& b, const Point3d& c,
                             const Plane3d& plane) {
  Record record;
  record.corners[0] = a;
  record.corners[1] = b;
  record.corners[2] = c;
  // The plane is stored as given and not derived from the corners. TestRecord takes the crossing
  // from the plane but the edge limits from the corners, so the two must describe the same
  // triangle.
  record.plane = plane;
  // For p in the plane, ((b - a) x (c - a)) . ((b - a) x (p - a)) >= 0 is
  // (m x (b - a)) . (p - a) >= 0 with m = (b - a) x (c - a): one dot product
  // per edge at query time.
  const int edges[3][3] = {{1, 2, 0}, {0, 2, 1}, {0, 1, 2}};
  for (int k = 0; k < 3; ++k) {
    const Point3d& from = record.corners[edges[k][0]];
    const Point3d along = record.corners[edges[k][1]] - from;
    const Point3d m = along.Cross(record.corners[edges[k][2]] - from);
    // Lies in the triangle's plane, at right angles to the edge and pointing towards the opposite
    // corner. For (0,0,0), (2,0,0), (0,2,0) and the edge between the first two, m is (0,0,4) and
    // this is (0,8,0). The point (0.5,0.25,0) gives 2, and times the scale 1/8 that is its
    // distance 0.25 from the edge.
    record.edge[k] = m.Cross(along);
    record.offset[k] = record.edge[k].Dot(from);
    const double size = record.edge[k].Length();
    // An edge vector of zero length gets scale 0, which avoids a division by zero and makes its
    // distance count as 0.
    record.edgeScale[k] = size > 0.0 ? 1.0 / size : 0.0;
  }
  for (int axis = 0; axis < 3; ++axis) {
    record.low[axis] = std::min({Coordinate(a, axis), Coordinate(b, axis), Coordinate(c, axis)});
    record.high[axis] = std::max({Coordinate(a, axis), Coordinate(b, axis), Coordinate(c, axis)});
  }
  // Keep the root's box around records added after a build, so that they
  // are still reached.
  BoundingBox3d& rootBox = nodes_.front().box;
  for (const Point3d& corner : record.corners) {
    const Point3d margin(kBoxMargin, kBoxMargin, kBoxMargin);
    rootBox.Extend(corner - margin);
    rootBox.Extend(corner + margin);
  }
  // Taken before the push_back below, so the size is the index the new record is about to get.
  late_.push_back(static_cast<uint32_t>(records_.size()));
  records_.push_back(record);
}

void CsgBoxTree::Reserve(size_t count) {
  records_.reserve(count);
  late_.reserve(count);
}

void CsgBoxTree::Build() {
  // Rebuilding starts again from every record at the root.
  order_.resize(records_.size());
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<uint32_t>(i);
  late_.clear();
  nodes_.clear();
  nodes_.emplace_back();
  nodes_.front().count = static_cast<uint32_t>(order_.size());
  BuildNode(0, 0);
}

int CsgBoxTree::RecordSide(const Record& record, int axis, double value) const {
  // A corner is below when its coordinate is more than the tolerance below
  // the plane, above when more than the tolerance above it.
  const bool below = record.low[axis] - value < -kCsgSideTolerance;
  const bool above = record.high[axis] - value > kCsgSideTolerance;
  // A record that straddles the plane has both flags set, and one lying within the tolerance of it
  // has neither. Both cases fall through to 0.
  if (below && !above) return -1;
  if (above && !below) return 1;
  return 0;
}

void CsgBoxTree::BuildNode(int index, int depth) {
  nodes_[index].depth = depth;
  // These iterators stay valid through the recursion because order_ is only permuted, never
  // resized. nodes_ does grow, so a node is reached by index or by a freshly taken pointer.
  const auto begin = order_.begin() + nodes_[index].first;
  const auto end = begin + nodes_[index].count;
  BoundingBox3d box;
  for (auto r = begin; r != end; ++r) {
    const Record& record = records_[*r];
    box.Extend(Point3d(record.low[0], record.low[1], record.low[2]));
    box.Extend(Point3d(record.high[0], record.high[1], record.high[2]));
  }
  // The margin gives flat boxes some thickness, such as that of triangles all lying in one axis
  // plane, so rounding in RayInBox does not lose them.
  if (begin != end) box.Grow(kBoxMargin);
  nodes_[index].box = box;
  const size_t count = nodes_[index].count;
  if (count < kLeafRecords || depth >= kMaxDepth) return;

  const Point3d centre = box.Center();
  const long half = static_cast<long>(count / 2);
  int bestAxis = -1;
  long bestScore = 0;
  long bestBelow = 0;
  long bestAbove = 0;
  for (int axis = 0; axis < 3; ++axis) {
    long below = 0;
    long above = 0;
    const double value = Coordinate(centre, axis);
    for (auto r = begin; r != end; ++r) {
      const int side = RecordSide(records_[*r], axis, value);
      below += side < 0;
      above += side > 0;
    }
    // The worse deviation from an even split; lower is better. With 10 records, 5 below and 4
    // above score 1, while 2 below and 3 above score 3. On a tie the earlier axis stays.
    const long score = std::max(std::labs(above - half), std::labs(below - half));
    if (bestAxis < 0 || score < bestScore) {
      bestAxis = axis;
      bestScore = score;
      bestBelow = below;
      bestAbove = above;
    }
  }
  // With one side empty the split would separate too little, so the node remains a leaf with all
  // its records. This also guarantees that the across child is smaller than its parent.
  if (bestBelow == 0 || bestAbove == 0) return;

  // Below, then above, then across, each a range of the node's records.
  const double value = Coordinate(centre, bestAxis);
  const auto aboveBegin = std::partition(begin, end, [&](uint32_t r) {
    return RecordSide(records_[r], bestAxis, value) < 0;
  });
  const auto acrossBegin = std::partition(aboveBegin, end, [&](uint32_t r) {
    return RecordSide(records_[r], bestAxis, value) > 0;
  });
  const uint32_t first = nodes_[index].first;
  const uint32_t belowCount = static_cast<uint32_t>(aboveBegin - begin);
  const uint32_t aboveCount = static_cast<uint32_t>(acrossBegin - aboveBegin);
  const uint32_t acrossCount = static_cast<uint32_t>(end - acrossBegin);

  const int positiveIndex = static_cast<int>(nodes_.size());
  const int negativeIndex = positiveIndex + 1;
  nodes_.emplace_back();
  nodes_.emplace_back();
  // With first 0 and 7 records below, 4 above and 9 across, the negative child owns [0, 7), the
  // positive one [7, 11), and the 9 across go to a third child at [11, 20).
  nodes_[negativeIndex].first = first;
  nodes_[negativeIndex].count = belowCount;
  nodes_[positiveIndex].first = first + belowCount;
  nodes_[positiveIndex].count = aboveCount;
  int acrossIndex = -1;
  Node* node = &nodes_[index];
  node->first = first + belowCount + aboveCount;
  node->count = acrossCount;
  if (acrossCount >= kLeafRecords) {
    acrossIndex = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    nodes_[acrossIndex].first = first + belowCount + aboveCount;
    nodes_[acrossIndex].count = acrossCount;
    // The emplace_back may have moved the nodes, so the pointer is taken again. The count becomes
    // 0 because the across child now owns those records.
    node = &nodes_[index];
    node->count = 0;
  }
  node->splitAxis = bestAxis;
  node->splitOffset = -value;
  node->positive = positiveIndex;
  node->negative = negativeIndex;
  node->across = acrossIndex;
  BuildNode(positiveIndex, depth + 1);
  BuildNode(negativeIndex, depth + 1);
  // Fewer records than here, as some went below and some above.
  if (acrossIndex >= 0) BuildNode(acrossIndex, depth + 1);
}

int CsgBoxTree::Depth() const {
  int depth = 0;
  for (const Node& node : nodes_) depth = std::max(depth, node.depth);
  return depth;
}

void CsgBoxTree::TestRecord(uint32_t index, const Point3d& start, const Point3d& end) {
  Record& record = records_[index];
  if (record.stamp == queryStamp_) return;
  record.stamp = queryStamp_;
  Point3d crossing;
  if (!SegmentHitsPlane(start, end, record.plane, &crossing)) return;
  const Point3d offset = crossing - start;
  const double squared = offset.Dot(offset);
  // A hit must be strictly nearer to replace the best, so of two equally distant ones the first
  // tested stays. Checking this first also saves the edge tests for farther records.
  if (squared >= bestDistanceSquared_) return;
  if (edgeSlack_ == 0.0) {
    if (record.edge[0].Dot(crossing) < record.offset[0] ||
        record.edge[1].Dot(crossing) < record.offset[1] ||
        record.edge[2].Dot(crossing) < record.offset[2]) {
      return;
    }
  } else {
    for (int k = 0; k < 3; ++k) {
      if ((record.edge[k].Dot(crossing) - record.offset[k]) * record.edgeScale[k] < -edgeSlack_) {
        return;
      }
    }
  }
  bestDistanceSquared_ = squared;
  bestPoint_ = crossing;
  bestPlane_ = record.plane;
  bestRecord_ = index;
}

bool CsgBoxTree::IntersectSegment(const Point3d& start, const Point3d& end, double* distance,
                                  Point3d* point, Plane3d* plane, double* edgeDistance,
                                  double edgeSlack) {
  bestDistanceSquared_ = kNoHitSquared;
  edgeSlack_ = edgeSlack > 0.0 ? edgeSlack : 0.0;
  if (++queryStamp_ == 0) {
    // The stamp went round: forget the old stamps so no record is skipped.
    for (Record& record : records_) record.stamp = 0;
    // New records carry stamp 0, so a running query must never use 0, or they would be skipped as
    // already tested.
    queryStamp_ = 1;
  }
  Point3d direction = end - start;
  // A segment too short to be normalised keeps its own length as the unit.
  const double measured = direction.Normalize();
  const double length = measured > 0.00001 ? measured : 1.0;
  const double inverse[3] = {
      direction.x != 0.0 ? 1.0 / direction.x : std::numeric_limits<double>::infinity(),
      direction.y != 0.0 ? 1.0 / direction.y : std::numeric_limits<double>::infinity(),
      direction.z != 0.0 ? 1.0 / direction.z : std::numeric_limits<double>::infinity()};
  const double from[3] = {start.x, start.y, start.z};
  const double along[3] = {direction.x, direction.y, direction.z};

  // Nodes are visited nearest piece first, so a hit found early lets the
  // nodes that the segment only enters beyond it be skipped: every record
  // below a node lies inside the node's box.
  stack_.clear();
  stack_.push_back({0, 0.0, length});
  while (!stack_.empty()) {
    // A copy, since the pushes below reuse or reallocate the stack's storage.
    const Piece piece = stack_.back();
    stack_.pop_back();
    const Node& node = nodes_[piece.node];
    const bool leaf = node.positive < 0 && node.negative < 0 && node.across < 0;
    // A root that stayed a leaf tests its records directly; every other node
    // is entered only when its piece of the segment meets its box.
    if (!(leaf && piece.node == 0)) {
      double enter = 0.0;
      double leave = 0.0;
      // enter and leave are measured from the segment's start, as are the piece's t0 and t1, so
      // they compare directly. With a unit direction enter is also a distance, which is why its
      // square is held against the best squared distance.
      if (node.box.IsEmpty() || !RayInBox(node.box, start, inverse, &enter, &leave) ||
          enter > piece.t1 || leave < piece.t0 || enter * enter > bestDistanceSquared_) {
        continue;
      }
    }
    if (!leaf) {
      const int axis = node.splitAxis;
      const double startValue = from[axis] + along[axis] * piece.t0 + node.splitOffset;
      const double endValue = from[axis] + along[axis] * piece.t1 + node.splitOffset;
      const int startSide = SideOf(startValue);
      const int endSide = SideOf(endValue);
      auto push = [this](int child, double t0, double t1) {
        if (child >= 0) stack_.push_back({child, t0, t1});
      };
      // The far piece goes on the stack first, then the records across the
      // plane, so that the near piece is taken first.
      const auto pushAcross = [&]() { push(node.across, piece.t0, piece.t1); };
      // A record filed below reaches at most the tolerance above the plane. A piece with both ends
      // farther up than that cannot touch it, so the negative child is left out.
      if (startSide > 0 && endSide > 0) {
        pushAcross();
        push(node.positive, piece.t0, piece.t1);
      } else if (startSide < 0 && endSide < 0) {
        pushAcross();
        push(node.negative, piece.t0, piece.t1);
      } else if (startSide != 0 && endSide != 0) {
        // The signed distance runs linearly along the piece. From 3 at t0 = 0 to -1 at t1 = 8 it
        // is zero at 0 + 8 * (3 / 4) = 6, so the positive child gets [0, 6] and the negative one
        // [6, 8].
        const double crossing =
            piece.t0 + (piece.t1 - piece.t0) * (startValue / (startValue - endValue));
        const int nearChild = startSide > 0 ? node.positive : node.negative;
        const int farChild = startSide > 0 ? node.negative : node.positive;
        push(farChild, crossing, piece.t1);
        pushAcross();
        push(nearChild, piece.t0, crossing);
      } else {
        // An end within the tolerance of the plane gives no reliable cut, so both children receive
        // the whole piece.
        pushAcross();
        push(node.negative, piece.t0, piece.t1);
        push(node.positive, piece.t0, piece.t1);
      }
    }
    // Inner nodes have records here too: those across their plane when too few for a child.
    for (uint32_t i = node.first; i < node.first + node.count; ++i) {
      TestRecord(order_[i], start, end);
    }
    if (piece.node == 0) {
      for (uint32_t r : late_) TestRecord(r, start, end);
    }
  }

  if (!(bestDistanceSquared_ < kNoHitSquared)) return false;
  const double best = std::sqrt(bestDistanceSquared_);
  // The squared limit is rounded to a float, so the distance itself is checked as well. On every
  // false return the outputs keep their old values.
  if (!(best < kNoHit)) return false;
  if (distance) *distance = best;
  if (point) *point = bestPoint_;
  if (plane) *plane = bestPlane_;
  if (edgeDistance) {
    const Record& record = records_[bestRecord_];
    double nearest = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k) {
      nearest = std::min(nearest, (record.edge[k].Dot(bestPoint_) - record.offset[k]) *
                                      record.edgeScale[k]);
    }
    *edgeDistance = std::max(nearest, 0.0);
  }
  return true;
}
