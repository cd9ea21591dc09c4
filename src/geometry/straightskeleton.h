#pragma once
// The weighted straight skeleton of closed plan outlines, and the roof faces
// read from it. Every outline edge rises into the outline at its own slope,
// so the skeleton is the ridge-and-valley plan of a roof with one plane per
// edge. Outlines lie in the ground plane (x and z); y is a height.
//
// The computation is event driven: the corners of the outline move along
// their (slope-weighted) bisectors as the roof rises, and edge events (two
// neighbouring corners meet), split events (a reflex corner runs into an
// opposite edge) and peak events (a ring of three corners closes) are taken
// from a queue in order of height. All arithmetic is in doubles.
//
// Usage: Compute(outline), then BuildFaces(outline), then read each face
// with ReadFace. The skeleton owns every vertex and arc; arcs refer to
// vertices and to each other by their positions in the skeleton's lists,
// so the skeleton must outlive the reading of its faces.
//
// An outline that cannot be solved (too few points, values that are not
// finite or out of range, a slope outside (0, pi/2], a wavefront that does
// not close, faces that do not link or do not tile the outline) gives an
// empty face list and a failure that names the reason; it never yields
// vertices at infinity or faces made of garbage.

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/point.h"

// One outline corner; `slope` is the slope in radians of the edge from this
// corner to the next one. A slope of exactly pi/2 makes a gable: the edge
// rises as a vertical wall and its neighbours meet above it.
struct SkeletonPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double slope = 0.0;
};

// A bisector, an edge line or an auxiliary ray. The unit direction
// (cos angle, sin angle) is kept beside the angle, and the tangent of the
// slope beside the slope.
struct SkeletonRay {
  Point3d origin;
  double angle = 0.0;
  double slope = 0.0;
  double tangent = 0.0;
  bool isRay = true;
  double dirX = 1.0;
  double dirZ = 0.0;

  static SkeletonRay Make(const Point3d& origin, double angle, double slope, bool isRay);
  // The same line pointing the other way, as a ray.
  SkeletonRay Reversed() const;
  // True when `p` lies on the ray's origin or in its direction.
  bool PointsAt(const Point3d& p) const;
  // Where two rays meet (the point at infinity when they do not).
  Point3d Intersect(const SkeletonRay& other) const;
  // Where the two lines cross, or where two rays facing each other on one
  // line meet at one height.
  Point3d IntersectLines(const SkeletonRay& other) const;
};

// A wavefront vertex. References are positions in the skeleton's vertex
// list; -1 stands for none.
struct SkeletonVertex {
  Point3d position;
  SkeletonRay bisector;
  SkeletonRay leftEdge;
  SkeletonRay rightEdge;
  int32_t next = -1;
  int32_t prev = -1;
  int32_t successor = -1;
  bool processed = false;
  int32_t index = -1;
  // The outline edges of leftEdge and rightEdge, numbered as the input
  // corners they start from (-1 for none).
  int32_t leftId = -1;
  int32_t rightId = -1;
};

struct SkeletonEvent {
  Point3d point;
  int32_t leftVertex = -1;
  int32_t rightVertex = -1;
  double height = 0.0;
  int32_t kind = 0;  // 0 edge event, 1 split event
  // For a split event: the outline edge whose wavefront the vertex reaches.
  int32_t edge = -1;
  // Queue order among events of exactly equal height: first queued first.
  uint64_t sequence = 0;
};

// One straight piece of the skeleton, or one outline edge. Vertex
// references are positions in the vertex list, arc references positions in
// the arc list (after BuildFaces); -1 stands for none.
struct SkeletonArc {
  int32_t lower = -1;
  int32_t nextAtLower = -1;
  int32_t prevAtLower = -1;
  int32_t higher = -1;
  int32_t prevAtHigher = -1;
  int32_t nextAtHigher = -1;
  int32_t index = -1;
};

enum class SkeletonFailure {
  kNone,
  kTooFewPoints,
  kInvalidInput,
  kEventLimit,
  kUnsolved,
  kFacesNotLinked,
  kFacesDoNotTile,
};

// A short English text for the failure, for logs and messages.
std::string_view SkeletonFailureText(SkeletonFailure failure);

// The event queue's order: true when `a` is taken after `b`. Heights are
// compared exactly (a strict weak order, as the heap needs); equal heights
// keep the order in which the events were queued.
bool SkeletonEventAfter(const SkeletonEvent& a, const SkeletonEvent& b);
// The second order the skeleton may run with: heights rounded to
// millionths, and at one rounded height split events before edge events
// (then as above). Also a strict weak order.
bool SkeletonEventAfterSplitsFirst(const SkeletonEvent& a, const SkeletonEvent& b);

class CStraightSkeleton {
 public:
  CStraightSkeleton();
  virtual ~CStraightSkeleton();
  CStraightSkeleton(const CStraightSkeleton&) = delete;
  CStraightSkeleton& operator=(const CStraightSkeleton&) = delete;

  // Computes the skeleton of one closed contour (no repeated closing point;
  // interior on the right of each edge when x points right and z up, that
  // is clockwise). Returns the skeleton arcs.
  const std::pmr::vector<SkeletonArc>& Compute(const std::vector<SkeletonPoint>& outline);

  // The same for several contours: the first is the outline, the others
  // holes running the other way. Consecutive duplicate points are removed
  // from `contours` in place.
  void ProcessEvents(std::vector<std::vector<SkeletonPoint>>& contours);

  // Merges coincident created vertices, drops zero-length arcs, renumbers
  // the arcs and links them into one face per edge of `outline` (the
  // outline given to Compute). Returns the arcs (outline edges first), or
  // an empty list on failure.
  std::vector<SkeletonArc> BuildFaces(const std::vector<SkeletonPoint>& outline);

  // The corners (x, height, z) of the face of outline edge `edge`, read
  // from the arcs BuildFaces returned. False when the face cannot be read.
  bool ReadFace(const std::vector<SkeletonArc>& arcs, const std::vector<SkeletonPoint>& outline,
                int edge, std::vector<Point3d>& corners) const;

  SkeletonFailure Failure() const { return failure_; }
  bool Failed() const { return failure_ != SkeletonFailure::kNone; }

  const std::pmr::vector<SkeletonVertex>& Vertices() const { return vertices_; }
  const SkeletonVertex& Vertex(int32_t index) const { return vertices_[index]; }
  const std::pmr::vector<SkeletonArc>& Arcs() const { return arcs_; }
  int32_t ContourVertexCount() const { return contourVertexCount_; }

  // Inputs are refused when a coordinate is larger than this.
  static constexpr double kMaxCoordinate = 1.0e8;

 private:
  // An outline edge's line, its inward normal and how far its wavefront
  // moves in plan per unit of height (the cotangent of its slope).
  struct EdgeLine {
    double ox, oz;  // a point of the line
    double dx, dz;  // unit direction
    double nx, nz;  // unit normal toward the interior
    double run;
  };
  // A split candidate: the vertex reaches `edge`'s wavefront line at
  // `point` (y holds the height).
  struct SplitHit {
    Point3d point;
    int32_t edge = -1;
  };

  // Runs the contours with events of one height in the order found, and
  // again with splits first when that leaves the wavefront unsolved.
  template <class Contours>
  void RunBothOrders(Contours& contours);
  template <class Contours>
  void RunContours(Contours& contours);
  // ReadFace on any list of arcs.
  template <class Arcs>
  bool ReadFaceIn(const Arcs& arcs, const std::vector<SkeletonPoint>& outline, int edge,
                  std::vector<Point3d>& corners) const;
  int32_t Store(const SkeletonVertex& vertex);
  // Vertices made in place: room for `count` more taken first (so that
  // references to stored vertices held while they are made stay valid),
  // each appended as a default vertex, filled, and then kept (filed under
  // its edge) in the order of the list.
  void RoomForVertices(size_t count);
  SkeletonVertex& AppendVertex();
  int32_t Keep(int32_t index);
  // Appends the vertex an event at `point` makes of vertices `left` and
  // `right`, made in place; null (with nothing appended) when it is not
  // finite.
  SkeletonVertex* AppendFromEvent(const Point3d& point, int32_t left, int32_t right);
  // Appends `vertex` to the vertices whose right edge is `edge`.
  void AddOwner(int32_t edge, int32_t vertex);
  void AppendArc(int32_t lower, int32_t higher);
  void Queue(const SkeletonEvent& event);
  // Queues the vertex's next edge event and/or its next split candidate.
  // Split candidates are taken in the order (height, edge); `after` is the
  // candidate that proved void, so the search continues past it.
  void QueueEvents(int32_t v, bool edges, bool splits, const SkeletonEvent* after = nullptr);
  // Where `v`, moving on, meets the wavefront line of outline edge `edge`;
  // false when it never does.
  bool HitEdgeLine(int32_t v, int32_t edge, SplitHit& hit) const;
  static double MeetHeight(double px, double pz, double h0, double ux, double uz,
                           const EdgeLine& e);
  // The first split candidate of `v` after `after` (any, when null).
  bool NextSplit(int32_t v, const SkeletonEvent* after, SplitHit& hit) const;
  // The plan position of active vertex `u` at `height`.
  Point3d PositionAt(int32_t u, double height) const;
  // The active vertex w whose segment (w, w.next) of the split's edge holds
  // the split point at the split's height, or -1 when none does.
  int32_t SplitSegment(const SkeletonEvent& event) const;
  bool EdgeAlive(int32_t edge) const;
  bool IsSplitBlocked(int32_t v, const SkeletonEvent& event) const;
  // How far from its origin a vertex's bisector can take part in a blocked
  // split (see IsSplitBlocked), or the infinity value when that is not
  // bounded.
  static double BlockingReach(const SkeletonVertex& v);
  bool RunEvents();
  bool HandleEdgeEvent(const SkeletonEvent& event);
  // True when active vertex `u` reaches plan point `p` at `height`.
  bool ReachesAt(int32_t u, const Point3d& p, double height) const;
  // True when every vertex of the ring of `first` reaches `p` at `height`.
  bool RingClosesAt(int32_t first, const Point3d& p, double height) const;
  // Closes the ring of `first` with one peak vertex at `p`.
  void ClosePeak(int32_t first, const Point3d& p);
  // An edge event, together with the neighbours that reach its point at
  // its height.
  bool HandleGroupEvent(const SkeletonEvent& event);
  // Closes a ring left with two vertices (the created one and `other`)
  // by an arc between them, or queues the created vertex's events.
  void CloseOrQueue(int32_t created, int32_t other, bool closes);
  void HandlePeakEvent(const SkeletonEvent& event);
  bool HandleSplitEvent(const SkeletonEvent& event);
  void MergeCreatedVertices();
  // Merges, cleans and links the faces once; false (with the failure set)
  // when they do not link or do not tile the outline.
  bool LinkOnce(const std::vector<SkeletonPoint>& outline);
  bool LinkFaces(const std::vector<SkeletonPoint>& outline);
  // The arcs around the point of one vertex, built on first use while the
  // faces are linked: `count` arcs from `begin` of fanArcs_ (in list order)
  // with their far ends in fanFar_, and for a large fan its entries sorted
  // by direction in fanAngles_ from `angleBegin` (direction, entry).
  struct Fan {
    int32_t begin = -1;  // -1 until built
    int32_t count = 0;
    int32_t angleBegin = 0;
    int32_t angleCount = 0;
  };
  Fan FanAt(int32_t endVertex) const;
  // Sorts a fan of many arcs by direction.
  void SortLargeFan(Fan& fan, const Point3d& end) const;
  // Builds at once, when scanArcs_, the fans of the arc ends whose points
  // no other end's point is similar to.
  void BuildLoneFans();
  int32_t NextArcAround(int32_t r, int32_t endVertex, const Point3d& other) const;
  bool FacesTile(const std::vector<SkeletonPoint>& outline) const;
  // Calls visit(arc) for arcs among which are all those with an end
  // similar to (x, z), in list order when scanArcs_ (an arc may come twice
  // otherwise).
  template <class Visit>
  void ForArcsNear(double x, double z, Visit&& visit) const;

  // Storage for the working lists inside the object, so that a fresh
  // skeleton of a small outline takes none of them from the heap. Lists
  // that do not fit, or outgrow it, come from the heap; a piece given back
  // is reused only when it was the last one handed out, so the arena never
  // holds more than its own size however often the skeleton is used.
  class InlineArena : public std::pmr::memory_resource {
   private:
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* p, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
      return this == &other;
    }
    static constexpr size_t kBytes = 24 * 1024;
    alignas(std::max_align_t) unsigned char buffer_[kBytes];
    size_t used_ = 0;
  };
  // Declared before the lists that use it, so that it outlives them.
  InlineArena arena_;
  std::pmr::vector<SkeletonEvent> queue_{&arena_};
  // True while queue_ is a heap (see Queue); a short queue is not.
  bool queueHeap_ = false;
  std::pmr::vector<SkeletonVertex> vertices_{&arena_};
  std::pmr::vector<SkeletonArc> arcs_{&arena_};
  std::pmr::vector<SkeletonArc> contourArcs_{&arena_};
  int32_t contourVertexCount_ = 0;
  std::pmr::vector<EdgeLine> edges_{&arena_};
  // The vertices whose right edge is each outline edge, in creation order:
  // a list through ownerNext_ (indexed by vertex) from ownerFirst_ to
  // ownerLast_ (indexed by edge); -1 ends it.
  std::pmr::vector<int32_t> ownerFirst_{&arena_};
  std::pmr::vector<int32_t> ownerLast_{&arena_};
  std::pmr::vector<int32_t> ownerNext_{&arena_};
  // Every stored vertex's origin with its blocking reach, for a quick
  // filter in IsSplitBlocked (which notes them as it needs them).
  struct Reach {
    double x, z, reach;
    int32_t vertex;
  };
  mutable std::pmr::vector<Reach> reaches_{&arena_};
  uint64_t sequence_ = 0;
  bool splitsFirst_ = false;
  // The contours of the last run (without consecutive duplicates), for a
  // second run in the other event order.
  std::pmr::vector<std::pmr::vector<SkeletonPoint>> contours_{&arena_};
  // The plan box of the input corners.
  Point3d boxMin_;
  Point3d boxMax_;
  SkeletonFailure failure_ = SkeletonFailure::kNone;
  // Arc ends sorted by plan grid cell, built for the face linking.
  struct EndCell {
    int64_t cx;
    int64_t cz;
    int32_t arc;
  };
  std::pmr::vector<EndCell> endCells_{&arena_};
  // The plan ends of each arc, in list order, when scanArcs_.
  struct ArcEnds {
    double lowerX, lowerZ, higherX, higherZ;
  };
  std::pmr::vector<ArcEnds> arcEnds_{&arena_};
  // True when the face linking looks at every arc instead of endCells_.
  bool scanArcs_ = false;
  std::pmr::vector<int32_t> keptAs_{&arena_};
  std::pmr::vector<uint8_t> crowdedScratch_{&arena_};
  std::pmr::vector<double> slopeTangents_{&arena_};
  mutable std::vector<Point3d> ringScratch_;
  std::pmr::vector<int32_t> faceStart_{&arena_};
  mutable std::pmr::vector<int32_t> candidates_{&arena_};
  mutable std::pmr::vector<Fan> fans_{&arena_};
  mutable std::pmr::vector<int32_t> fanArcs_{&arena_};
  mutable std::pmr::vector<int32_t> fanFar_{&arena_};
  mutable std::pmr::vector<std::pair<double, int32_t>> fanAngles_{&arena_};
  mutable std::pmr::vector<size_t> windowScratch_{&arena_};
};
