#pragma once
// The curb ramps attached to a host that has a band along a path: a
// sidewalk or a curb (CurbRampMgr) or a road, whose band is the sidewalk
// and curb along its outline (RoadRampMgr, road.h).
//
// The manager lives inside its host and keeps weak references to the
// ramps attached to it. It answers what a ramp asks about the band, finds
// the place on the host's path nearest to a point, re-finds a ramp's place
// after the path changed, builds the ramp's plan outline, lists the ramps
// as spans along the path for the host's mesh builder, and copies a road's
// ramps onto the sidewalks the road builds.

#include <vector>

#include "core/control.h"
#include "geometry/point.h"
#include "objects/paving/sidewalkmesh.h"

class CurbRamp;
class Object;
struct PickContext;
class Polyline;
class PersistStream;

// A ramp's place on its host's path: the host, the id of the curve point
// whose segment carries the ramp, the fraction (0 to 1) of that segment's
// plan length at the ramp's centre and the centre itself (y always 0).
// Point id -1: the place is to be found again by position.
struct PathAttachment {
  ControlRef host;
  int32_t pointId = 0;
  float fraction = 0.0f;
  Point3 position;

  // No host, position (0, 0, 0), point id 0, fraction 0.
  void Clear() { *this = PathAttachment(); }
  // The host reference ("Index", "Magic"), "ID" ("%d"), "Dist" ("%.6f") and
  // "Pos" ("%.6f,%.6f,%.6f"). Load reads them in the same order with 0 for
  // what is missing and leaves the host reference as stored (the caller
  // maps it through the controls of the load).
  void Save(PersistStream& stream) const;
  void Load(PersistStream& stream);
};

// A ramp along the host's path: the ramp and the plan distance at which
// its gap begins.
struct RampSpan {
  CurbRamp* ramp = nullptr;
  float distance = 0.0f;
};

class CurbRampMgrBase {
 public:
  // What FindRampPoint answers when no place lies within reach.
  static constexpr float kNoPlace = 9999999.0f;

  CurbRampMgrBase() = default;
  CurbRampMgrBase(const CurbRampMgrBase&) = delete;
  CurbRampMgrBase& operator=(const CurbRampMgrBase&) = delete;
  // Frees the list; the ramps themselves are not touched.
  virtual ~CurbRampMgrBase();

  virtual void SetHost(Object* host) = 0;
  // The band's whole width and its height above the path.
  virtual float GetBandWidth() const = 0;
  virtual float GetBandHeight() const = 0;
  virtual float GetHeightOffset() const { return 0.0f; }
  // Whether the band lies on the path's other side.
  virtual bool IsSideSwitched() const { return false; }
  // The host rebuilds its band at its next update.
  virtual void MarkHostDirty() = 0;
  // Picks parts of the host that are no scene objects (a road's sidewalks).
  virtual void HitTestHostParts(PickContext& pick) {}

  Object* GetHost() const { return host_; }
  const std::vector<ControlRef>& GetRampRefs() const { return ramps_; }

  // False when the ramp is listed already; else appends it and, when
  // neither the host nor the ramp is updating, marks the host dirty.
  bool AddRamp(CurbRamp* ramp);
  // False when the ramp is not listed; else removes it (order kept) and,
  // when neither is updating, marks the host dirty.
  bool RemoveRamp(CurbRamp* ramp);
  // Rebuilds every live ramp.
  void RebuildRamps();
  // Every live ramp finds its place by position at its next rebuild.
  void ResetRampPointIds();
  // With index -1: appends every live, attached ramp not in the list yet.
  void CollectRamps(std::vector<Object*>& list, int index);
  // The place on the host's path nearest to the point for a ramp of the
  // width: its 3-D distance from the point, or kNoPlace when none lies
  // within maxDistance. Either output may be null.
  float FindRampPoint(const Point3& point, float width, PathAttachment* outAttachment,
                      int snapFlags, Point3* outPoint, float maxDistance);
  // Appends the flattened path points of the segment that starts at the
  // curve point and the first point of the next segment.
  void GetSegmentPoints(int curvePointIndex, std::vector<Point3>& out) const;
  // The attachment's position on the path as it is now.
  void ResolveAttachment(PathAttachment& attachment, CurbRamp* ramp);
  // The ramp's closed plan outline and the stretch of path it covers.
  void BuildRampGeometry(Polyline& outline, Polyline& edge, const PathAttachment& attachment,
                         float width);
  // The ramps as spans along the path, sorted by distance; a ramp across
  // the start of a closed path is listed at both ends.
  void GetRampSpans(std::vector<RampSpan>& out);
  // The same spans as the band's mesh builder takes them.
  std::vector<SidewalkRampSpan> GetMeshRampSpans();
  // Copies every ramp lying on the new host's path onto it; the copies
  // (no scene objects) are appended to ownerList.
  void CloneRampsOnto(Object* newHost, std::vector<CurbRamp*>& ownerList);

 protected:
  Object* host_ = nullptr;

 private:
  std::vector<ControlRef> ramps_;
};

// The manager of a sidewalk or a curb.
class CurbRampMgr final : public CurbRampMgrBase {
 public:
  void SetHost(Object* host) override { host_ = host; }
  float GetBandWidth() const override;
  float GetBandHeight() const override;
  bool IsSideSwitched() const override;
  void MarkHostDirty() override;
};

// The manager of a sidewalk, a curb or a road; null for anything else.
CurbRampMgrBase* GetCurbRampMgr(Object* host);
