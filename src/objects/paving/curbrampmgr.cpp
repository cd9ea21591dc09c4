/*
 * Keeps a host's list of ramps and converts a ramp's place between three forms: a point, a curve
 * point id with a fraction of its segment, and a distance along the path. The path is read afresh
 * from the host's shape in each query and is not kept between calls. FindRampPoint makes an
 * attachment from a point, ResolveAttachment turns it back into a position after the path changed,
 * and BuildRampGeometry draws the outline around that position. GetRampSpans works from the stored
 * id and fraction, so an id the path has lost must be resolved again before the mesh is built.
 */
#include "objects/paving/curbrampmgr.h"

#include <algorithm>
#include <cmath>

#include "core/controltable.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/offsetter.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/paving/curbramp.h"
#include "objects/paving/road.h"
#include "objects/paving/sidewalk.h"

namespace {

// The terrain alone: ramps follow the ground as their band does.
constexpr int kSurfaceTerrain = 1;
// A segment shorter than this counts as 1 long when interpolating.
constexpr float kTinySegment = 0.00001f;

float PlanDistance(const Point3& a, const Point3& b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The host's path as the manager sees it: the flattened points of the
// shape's first curve and, for each, the index of the curve point whose
// segment produced it.
struct HostPath {
  std::vector<Point3> points;
  std::vector<int> curvePoints;
  const Curve* curve = nullptr;
  bool closed = false;

  int Count() const { return static_cast<int>(points.size()); }
  // The persistent id of the curve point that produced point i.
  int32_t IdAt(int i) const { return curve->points[static_cast<size_t>(curvePoints[i])].id; }
  // Cumulative plan distances: one per point and one more for the end (the
  // closing segment on a closed path, the last distance again on an open
  // one).
  std::vector<float> Distances() const {
    // A closed square of side 100 gives 0, 100, 200, 300, 400; the same points left open give 0,
    // 100, 200, 300, 300. The extra entry lets callers read index n as the end of the last
    // segment.
    const int n = Count();
    std::vector<float> d(static_cast<size_t>(n) + 1, 0.0f);
    for (int i = 1; i < n; ++i) d[i] = d[i - 1] + PlanDistance(points[i - 1], points[i]);
    if (n > 0) d[n] = d[n - 1] + (closed && n > 1 ? PlanDistance(points[n - 1], points[0]) : 0.0f);
    return d;
  }
  float PlanLength() const { return Count() > 0 ? Distances().back() : 0.0f; }
  int FirstOfId(int32_t id) const {
    for (int i = 0; i < Count(); ++i)
      if (IdAt(i) == id) return i;
    return -1;
  }
};

bool ReadHostPath(const Object* host, HostPath& out) {
  out = HostPath();
  const Shape* shape = host ? host->GetShape() : nullptr;
  if (!shape || shape->curves.empty() || !shape->curves[0]) return false;
  const Curve& curve = *shape->curves[0];
  const Polyline& outline = shape->outline;
  out.curve = &curve;
  out.closed = curve.closed;
  for (int i = 0; i < outline.Count(); ++i) {
    const int32_t tag = outline.GetAttribute(i);
    if (tag < 0) continue;  // a bridge to another curve
    int32_t curveIndex = 0, pointIndex = 0;
    SplitSubObjectId(tag, curveIndex, pointIndex);
    if (curveIndex != 0 || pointIndex >= curve.Count()) continue;
    out.points.push_back(outline.points[static_cast<size_t>(i)]);
    out.curvePoints.push_back(pointIndex);
  }
  return !out.points.empty();
}

// The plan distance along the points at the point nearest to p (in plan).
float DistanceAt(const std::vector<Point3>& points, bool closed, const Point3& p) {
  if (points.size() < 2) return 0.0f;
  Point3 nearest;
  int segment = 0;
  float t = 0.0f;
  NearestPointOnPolyline(nearest, p, points, closed, nullptr, &segment, &t, true);
  if (segment < 0) return 0.0f;
  float walked = 0.0f;
  for (int i = 0; i < segment; ++i)
    walked += PlanDistance(points[i], points[(i + 1) % points.size()]);
  const Point3& a = points[static_cast<size_t>(segment)];
  const Point3& b = points[(static_cast<size_t>(segment) + 1) % points.size()];
  // With segments of 100 and 200 and the nearest point at t = 0.25 on the second, the result is
  // 100 + 50 = 150.
  return walked + std::clamp(t, 0.0f, 1.0f) * PlanDistance(a, b);
}

// The point at the plan distance along the points; a closed path wraps, an
// open one stops at its ends.
Point3 PointAt(const std::vector<Point3>& points, bool closed, float distance) {
  if (points.empty()) return Point3();
  const size_t n = points.size();
  const size_t segments = closed ? n : n - 1;
  if (segments == 0) return points.front();
  if (closed) {
    const float total = PlanPolylineLengthOf(points, true);
    if (total > 0.0f) {
      // fmod keeps the sign, so on a path 400 long -30 stays -30 and becomes 370 by adding the
      // total.
      distance = std::fmod(distance, total);
      if (distance < 0.0f) distance += total;
    }
  }
  if (distance <= 0.0f) return points.front();
  float walked = 0.0f;
  for (size_t i = 0; i < segments; ++i) {
    const Point3& a = points[i];
    const Point3& b = points[(i + 1) % n];
    float length = PlanDistance(a, b);
    if (length < kTinySegment) length = 1.0f;
    if (walked + length >= distance) return a + (b - a) * ((distance - walked) / length);
    walked += length;
  }
  return closed ? points.front() : points.back();
}

}  // namespace

// ---- The attachment record.

void PathAttachment::Save(PersistStream& stream) const {
  host.Write(stream);
  stream.WriteInt("ID", pointId);
  stream.WriteFloat("Dist", fraction);
  stream.WritePoint3("Pos", position);
}

void PathAttachment::Load(PersistStream& stream) {
  host.Read(stream);
  stream.ReadInt("ID", pointId, 0);
  stream.ReadFloat("Dist", fraction, 0.0f);
  // A NaN would pass through the clamp in ResolveAttachment and into the position, so it is
  // replaced here.
  if (!std::isfinite(fraction)) fraction = 0.0f;
  stream.ReadPoint3("Pos", position, Point3());
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
    position = Point3();
}

// ---- The list.

CurbRampMgrBase::~CurbRampMgrBase() = default;

namespace {

// A list entry is a reference that may outlive its ramp; null tells the callers to skip it.
CurbRamp* LiveRamp(const ControlRef& ref) {
  Control* control = ref.Get();
  if (!control || !control->IsKindOf(kClassCurbRamp)) return nullptr;
  return static_cast<CurbRamp*>(control);
}

}  // namespace

// Registering twice leaves one entry: the second call returns false and does not mark the host.
// For a ramp in an update the marking comes later, from the rebuild in its EndUpdate.
bool CurbRampMgrBase::AddRamp(CurbRamp* ramp) {
  if (!ramp) return false;
  const ControlRef ref(ramp);
  if (std::find(ramps_.begin(), ramps_.end(), ref) != ramps_.end()) return false;
  ramps_.push_back(ref);
  if (!(host_ && host_->IsUpdating()) && !ramp->IsUpdating()) MarkHostDirty();
  return true;
}

bool CurbRampMgrBase::RemoveRamp(CurbRamp* ramp) {
  if (!ramp) return false;
  const auto found = std::find(ramps_.begin(), ramps_.end(), ControlRef(ramp));
  if (found == ramps_.end()) return false;
  ramps_.erase(found);
  if (!(host_ && host_->IsUpdating()) && !ramp->IsUpdating()) MarkHostDirty();
  return true;
}

void CurbRampMgrBase::RebuildRamps() {
  // A rebuild may change the list (a ramp leaving its host): walk a copy.
  const std::vector<ControlRef> refs = ramps_;
  for (const ControlRef& ref : refs)
    if (CurbRamp* ramp = LiveRamp(ref)) ramp->Rebuild();
}

// Takes effect at the next rebuild: an id of -1 sends ResolveAttachment to a search by position,
// so the stored positions must still lie near the changed path.
void CurbRampMgrBase::ResetRampPointIds() {
  for (const ControlRef& ref : ramps_)
    if (CurbRamp* ramp = LiveRamp(ref)) ramp->ResetPointId();
}

void CurbRampMgrBase::CollectRamps(std::vector<Object*>& list, int index) {
  if (index != -1 || ramps_.empty()) return;
  for (const ControlRef& ref : ramps_) {
    CurbRamp* ramp = LiveRamp(ref);
    if (!ramp || !ramp->GetHost()) continue;
    if (std::find(list.begin(), list.end(), ramp) == list.end()) list.push_back(ramp);
  }
}

// ---- Places on the path.

float CurbRampMgrBase::FindRampPoint(const Point3& point, float width,
                                     PathAttachment* outAttachment, int snapFlags,
                                     Point3* outPoint, float maxDistance) {
  // Cleared up front, so a failing return leaves an attachment without a host. The point comes in
  // by reference and must therefore not be the position inside the same record.
  if (outAttachment) outAttachment->Clear();
  HostPath path;
  if (!ReadHostPath(host_, path)) return kNoPlace;
  const std::vector<Point3>& points = path.points;

  Point3 target = point;
  bool adjusted = false;
  Point3 q;
  int segment = 0;
  // Runs at most twice: the first pass finds the nearest place, and one too close to an open end
  // is searched again from a target moved inward.
  for (;;) {
    float d = kNoPlace;
    NearestPointOnPolyline(q, target, points, path.closed, &d, &segment);
    if (segment < 0 || d >= kNoPlace || d > maxDistance) return kNoPlace;

    SceneSnapper* snapper = GetSceneSnapper();
    if (snapper && snapFlags != 0 && snapper->IsSnapEnabled()) {
      // One snap query at most; a place moved inside an open path is not
      // snapped again.
      if (adjusted) break;
      const float radius = static_cast<float>(snapper->GetSnapTolerance());
      const uint32_t kinds = static_cast<uint32_t>(snapFlags) & snapper->GetEnabledSnapKinds();
      SnapQuery& query = snapper->BeginQuery(q, radius * radius, kinds, 0);
      Polyline candidates;
      candidates.SetPoints(points, path.closed, nullptr);
      candidates.AddSnapCandidates(query);
      snapper->TestGrid(query);
      snapper->KeepAsLast(query);
      Point3 snapped;
      if (snapper->Result(query, snapped)) {
        int snappedSegment = 0;
        // The snap result may lie off the path, so it is projected back and the ramp's place stays
        // on the path.
        NearestPointOnPolyline(q, snapped, points, path.closed, nullptr, &snappedSegment);
        if (snappedSegment >= 0) segment = snappedSegment;
      }
    } else if (adjusted) {
      break;
    }
    // With a distance limit the nearest place stands even if half the width overhangs an open end;
    // BuildRampGeometry shifts the stretch in that case.
    if (path.closed || maxDistance != kNoPlace) break;

    // An open path without a distance limit keeps the ramp inside it.
    const float length = path.PlanLength();
    // On a path 500 long a ramp 120 wide at 30 would cover -30 to 90; it becomes 0 to 120 with its
    // centre at 60. At 480 it becomes 380 to 500, centre 440. On a path shorter than the ramp the
    // centre goes to the middle.
    float start = DistanceAt(points, false, q) - width * 0.5f;
    float end = start + width;
    if (start < 0.0f) {
      start = 0.0f;
      end = width;
    } else if (end <= length) {
      break;
    }
    if (end > length) {
      end = length;
      start = length - width;
    }
    if (start < 0.0f) {
      start = 0.0f;
      end = length;
    }
    target = PointAt(points, false, (start + end) * 0.5f);
    adjusted = true;
  }

  const int curveIndex = path.curvePoints[static_cast<size_t>(segment)];
  std::vector<Point3> segmentPoints;
  GetSegmentPoints(curveIndex, segmentPoints);
  const float segmentLength = PlanPolylineLengthOf(segmentPoints, false);
  float fraction = 0.0f;
  // A place 80 along a segment 200 long gives 0.4. A segment with almost no length keeps 0, which
  // avoids dividing by nearly zero.
  if (segmentLength > kTinySegment)
    fraction = std::clamp(DistanceAt(segmentPoints, false, q) / segmentLength, 0.0f, 1.0f);

  if (outAttachment) {
    outAttachment->host = ControlRef(host_);
    outAttachment->position = q;
    outAttachment->pointId = path.curve->points[static_cast<size_t>(curveIndex)].id;
    outAttachment->fraction = fraction;
  }
  if (outPoint) *outPoint = q;
  // Measured from the caller's point, not from the moved target, so a shift inward counts as
  // distance.
  return point.Distance(q);
}

// Appends to out without clearing it, and adds nothing for an index the path lacks. Points tagged
// 0, 0, 0, 1 give four points for index 0: its own three and the start of the next segment,
// without which the last piece would be lost. The last curve point of an open path has just its
// own points.
void CurbRampMgrBase::GetSegmentPoints(int curvePointIndex, std::vector<Point3>& out) const {
  HostPath path;
  if (!ReadHostPath(host_, path)) return;
  const int n = path.Count();
  int i = 0;
  while (i < n && path.curvePoints[i] != curvePointIndex) ++i;
  if (i == n) return;
  while (i < n && path.curvePoints[i] == curvePointIndex) out.push_back(path.points[i++]);
  if (i < n)
    out.push_back(path.points[i]);
  else if (path.closed)
    out.push_back(path.points[0]);
}

// The id and fraction describe the place and the position is derived from them, so a ramp travels
// with its segment when the path is edited. A fraction of 0.25 on a segment 200 long puts it 50
// along.
void CurbRampMgrBase::ResolveAttachment(PathAttachment& attachment, CurbRamp* ramp) {
  HostPath path;
  const bool hasPath = ReadHostPath(host_, path);
  const int first = hasPath ? path.FirstOfId(attachment.pointId) : -1;
  if (first >= 0 && attachment.pointId != -1) {
    std::vector<Point3> segmentPoints;
    GetSegmentPoints(path.curvePoints[static_cast<size_t>(first)], segmentPoints);
    const float length = PlanPolylineLengthOf(segmentPoints, false);
    const float fraction = std::clamp(attachment.fraction, 0.0f, 1.0f);
    attachment.position = PointAt(segmentPoints, false, fraction * length);
    return;
  }
  // The point went (or the ramp was told to look again): found again by
  // position. A host without a path leaves the place as it was rather
  // than losing the ramp's host.
  PathAttachment found;
  const float width = ramp ? ramp->GetWidth() : 0.0f;
  if (FindRampPoint(attachment.position, width, &found, 0, nullptr, kNoPlace) < kNoPlace)
    attachment = found;
}

void CurbRampMgrBase::BuildRampGeometry(Polyline& outline, Polyline& edge,
                                        const PathAttachment& attachment, float width) {
  outline.Clear();
  edge.Clear();
  HostPath path;
  if (!ReadHostPath(host_, path) || path.Count() < 2) return;
  const std::vector<Point3>& points = path.points;
  const bool closed = path.closed;
  const std::vector<float> distances = path.Distances();
  const float length = distances.back();
  const int n = path.Count();

  // The stretch of path the ramp covers.
  std::vector<Point3> stretch;
  // A ramp as wide as the path, to within 0.01, covers it whole; its position then plays no part.
  if (length - 0.01f <= width) {
    stretch = points;
    if (closed) stretch.push_back(points.front());
  } else {
    float start = DistanceAt(points, closed, attachment.position) - width * 0.5f;
    // On a closed path 400 long, a ramp 120 wide centred at 20 starts at -40, which becomes 360,
    // and ends at 480; PointAt wraps that end to 80. On an open path the start is held at 0
    // instead.
    if (start < 0.0f) start = closed ? start + length : 0.0f;
    float end = start + width;
    if (!closed && end > length) {
      start = std::max(length - width, 0.0f);
      end = length;
    }
    stretch.push_back(PointAt(points, closed, start));
    // Every path point strictly inside, in path order; on a closed path a
    // second lap covers a stretch across the first point.
    const int laps = closed && end > length ? 2 : 1;
    for (int lap = 0; lap < laps; ++lap)
      for (int i = 0; i <= n; ++i) {
        if (i == n && !closed) break;
        const float d = distances[static_cast<size_t>(i)] + static_cast<float>(lap) * length;
        if (d > start + kTinySegment && d < end - kTinySegment) stretch.push_back(points[i % n]);
      }
    stretch.push_back(PointAt(points, closed, end));
  }

  // The band's outer edge along the stretch.
  const float bandWidth = GetBandWidth();
  const float offset = IsSideSwitched() ? -bandWidth : bandWidth;
  std::vector<Point3> outer;
  PolylineOffsetter offsetter(32.0);
  offsetter.Compute(stretch, offset, false, 1.0f);
  offsetter.GetPoints(outer);

  const float lift = GetBandHeight() + 1.0f - GetHeightOffset();
  auto onGround = [lift](std::vector<Point3>& line) {
    for (Point3& p : line) p.y = CurveSurfaceHeight(Point3(p.x, 0.0f, p.z), kSurfaceTerrain) + lift;
  };
  onGround(stretch);
  onGround(outer);

  edge.SetPoints(stretch, false, nullptr);
  // Out along the path and back along the outer edge in reverse order, so the two lines join into
  // one ring without crossing over at the ends.
  std::vector<Point3> ring = stretch;
  ring.insert(ring.end(), outer.rbegin(), outer.rend());
  outline.SetPoints(ring, true, nullptr);
}

void CurbRampMgrBase::GetRampSpans(std::vector<RampSpan>& out) {
  out.clear();
  std::vector<Object*> collected;
  CollectRamps(collected, -1);
  if (collected.empty()) return;
  HostPath path;
  if (!ReadHostPath(host_, path)) return;
  const std::vector<float> distances = path.Distances();
  const float total = distances.back();
  const int n = path.Count();

  std::vector<RampSpan> spans;
  for (Object* object : collected) {
    if (!object->IsKindOf(kClassCurbRamp)) continue;
    auto* ramp = static_cast<CurbRamp*>(object);
    const PathAttachment* attachment = ramp->GetAttachment();
    if (!attachment) continue;
    const int j = path.FirstOfId(attachment->pointId);
    // An id the path no longer has gives no span; the ramp is left out until ResolveAttachment
    // finds it a new place.
    if (j < 0) continue;
    int k = j + 1;
    while (k < n && path.curvePoints[k] == path.curvePoints[j]) ++k;
    const float dj = distances[static_cast<size_t>(j)];
    const float dk = distances[static_cast<size_t>(k)];
    // The span starts half a width before the centre. With a segment from 100 to 300, a fraction
    // of 0.25 and a width of 120, the centre is at 150 and the span starts at 90.
    spans.push_back({ramp, dj + attachment->fraction * (dk - dj) - ramp->GetWidth() * 0.5f});
  }
  out = spans;
  // On a closed path 400 long a span from -30 is listed at 370 as well, and one from 350 with a
  // width of 120 also at -50.
  if (path.closed) {
    // A ramp across the path's start is listed at both ends.
    for (const RampSpan& span : spans) {
      if (span.distance < 0.0f)
        out.push_back({span.ramp, span.distance + total});
      else if (span.distance + span.ramp->GetWidth() > total)
        out.push_back({span.ramp, span.distance - total});
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const RampSpan& a, const RampSpan& b) { return a.distance < b.distance; });
}

std::vector<SidewalkRampSpan> CurbRampMgrBase::GetMeshRampSpans() {
  std::vector<RampSpan> spans;
  GetRampSpans(spans);
  std::vector<SidewalkRampSpan> out;
  out.reserve(spans.size());
  for (const RampSpan& span : spans) out.push_back({span.distance, span.ramp->GetWidth()});
  return out;
}

void CurbRampMgrBase::CloneRampsOnto(Object* newHost, std::vector<CurbRamp*>& ownerList) {
  ControlTable* table = ControlTable::Current();
  if (!newHost || !table) return;
  const std::vector<ControlRef> refs = ramps_;
  for (const ControlRef& ref : refs) {
    CurbRamp* source = LiveRamp(ref);
    if (!source) continue;
    PathAttachment place;
    // Searches from the source's own position, so a ramp more than 0.5 from the new host's path
    // gets no copy.
    if (!source->FindPointOnHost(newHost, place)) continue;
    Control* control = table->CreateControl(kClassCurbRamp);
    if (!control) continue;
    if (!control->IsKindOf(kClassCurbRamp)) {
      table->DestroyControl(control);
      continue;
    }
    auto* copy = static_cast<CurbRamp*>(control);
    *copy = *source;
    // Comes after the assignment, which brings the width that Rebuild needs but no host. The copy
    // has no manager yet, so its geometry is built anew on the new host.
    copy->SetAttachment(place);
    ownerList.push_back(copy);
  }
}

// ---- The sidewalk's and the curb's manager.

namespace {

Sidewalk* SidewalkOf(Object* host) {
  return host && host->IsKindOf(kClassSidewalk) ? static_cast<Sidewalk*>(host) : nullptr;
}

}  // namespace

float CurbRampMgr::GetBandWidth() const {
  Sidewalk* sidewalk = SidewalkOf(host_);
  if (!sidewalk) return 0.0f;
  // A curb 6 wide with a walk of 48 gives 54; a host that is a curb alone gives 6, and a sidewalk
  // whose type has no curb gives 48.
  float total = SidewalkHasCurb(sidewalk->GetCurbType()) ? sidewalk->GetCurbWidth() : 0.0f;
  if (!sidewalk->IsCurb()) total += sidewalk->GetWidth();
  return total;
}

float CurbRampMgr::GetBandHeight() const {
  Sidewalk* sidewalk = SidewalkOf(host_);
  return sidewalk ? sidewalk->GetHeight() : 0.0f;
}

bool CurbRampMgr::IsSideSwitched() const {
  Sidewalk* sidewalk = SidewalkOf(host_);
  return sidewalk && sidewalk->GetSwitchSides();
}

void CurbRampMgr::MarkHostDirty() {
  if (Sidewalk* sidewalk = SidewalkOf(host_)) sidewalk->MarkDirty();
}

// Null means that the object cannot carry ramps, and callers use it as that test. The manager
// belongs to the host, so the pointer must not be kept beyond the host's life.
CurbRampMgrBase* GetCurbRampMgr(Object* host) {
  if (!host) return nullptr;
  if (host->IsKindOf(kClassSidewalk)) return &static_cast<Sidewalk*>(host)->GetRampManager();
  if (host->IsKindOf(kClassRoad)) return &static_cast<Road*>(host)->GetRampManager();
  return nullptr;
}
