/*
 * Ties a ramp to a place on its host's path and derives its position, outline, edge and bounds
 * from that place through the host's manager. A new place arrives through SetAttachment, which
 * leaves the old list, stores the record, joins the new list and then rebuilds; Load registers by
 * itself with a stored host and searches for another when that host is gone. Rebuild makes the
 * geometry and, outside an update, also marks the host dirty. Drawing and picking work from the
 * stored outline, edge and bounds, so they show the state of the last rebuild.
 */
#include "objects/paving/curbramp.h"

#include <cmath>

#include "core/objectiterator.h"
#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/walkthroughstate.h"
#include "geometry/drawsink.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "objects/paving/pavingprops.h"
#include "platform/stringtable.h"

namespace {

constexpr int kNameId = 8305;     // "Curb Ramp"
constexpr int kOptionsId = 6229;  // "Options"
constexpr int kWidthId = 6425;    // "Width"

// A search result counts as a place only when it is below this value; passed as a limit it means
// no limit.
constexpr float kNoPlace = CurbRampMgrBase::kNoPlace;
// How far a place found for a copy on another host may lie from the ramp.
constexpr float kCopyReach = 0.5f;
// How far a hit on the ramp is moved back towards the eye, over the band.
constexpr float kHitLift = 2.0f;

QString Text(int id) { return platform::LoadString(id); }
QString ClassName() { return QStringLiteral("CurbRamp"); }

PropRecord OptionsRecord() {
  return paving::Group(CurbRamp::kPropOptionsGroup, Text(kOptionsId), true, ClassName());
}

bool IsFinite(const Point3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Gives null for a reference that no longer resolves as well as for a control that is not an
// object, so callers need one test.
Object* AsObject(Control* control) {
  return control && control->IsObject() ? static_cast<Object*>(control) : nullptr;
}

}  // namespace

// ---- Life cycle.

CurbRamp::CurbRamp(int id, uint32_t serial) : Object(id, serial) {
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows, false);
}

CurbRamp::~CurbRamp() { Detach(); }

void CurbRamp::InitDefaults() {
  const float width = ClassPropList().GetFloat(kPropWidth, kDefaultWidth);
  if (std::isfinite(width)) width_ = width;
}

// The host's list is not touched here, so a copy takes part in a host's band only after
// SetAttachment registers it.
CurbRamp& CurbRamp::operator=(const CurbRamp& other) {
  if (this == &other) return *this;
  width_ = other.width_;
  matrix_ = other.matrix_;
  outline_ = other.outline_;
  edge_ = other.edge_;
  bounds_ = other.bounds_;
  return *this;
}

// ---- The host.

Object* CurbRamp::GetHost() const { return AsObject(attachment_.host.Get()); }

CurbRampMgrBase* CurbRamp::GetHostManager() const { return GetCurbRampMgr(GetHost()); }

const PathAttachment* CurbRamp::GetAttachment() const {
  return IsAttached() ? &attachment_ : nullptr;
}

// Searches from the ramp's present position. With a manager, out is cleared first, so it holds a
// place only when the result is true.
bool CurbRamp::FindPointOnHost(Object* host, PathAttachment& out) {
  CurbRampMgrBase* manager = GetCurbRampMgr(host);
  if (!manager) return false;
  return manager->FindRampPoint(attachment_.position, width_, &out, 0, nullptr, kCopyReach) <
         kNoPlace;
}

// A record whose host has no manager is refused before Detach, so a failed call leaves the ramp
// where it was.
void CurbRamp::SetAttachment(const PathAttachment& record) {
  const Point3 kept = attachment_.position;
  CurbRampMgrBase* oldManager = GetHostManager();
  CurbRampMgrBase* newManager = GetCurbRampMgr(AsObject(record.host.Get()));
  if (!newManager) return;
  Detach();
  attachment_ = record;
  newManager->AddRamp(this);
  // With the same manager and an unmoved position the outline is kept and only the index is
  // refreshed. A ramp returning to the scene on its old host takes this branch.
  if (newManager == oldManager && attachment_.position.IsNear(kept, 0.00001f))
    UpdateIndex();
  else
    Rebuild();
}

void CurbRamp::AttachTo(const Point3& point, int snapKinds, float maxDistance,
                        const std::vector<Object*>* candidates) {
  // The point may be the ramp's own position, which detaching clears.
  const Point3 at = point;
  // From here the ramp has no host; when no candidate is near enough it stays unattached with a
  // cleared attachment.
  Detach();
  std::vector<Object*> all;
  if (!candidates) {
    // Sidewalks and curbs first, then roads, each in scene order.
    for (int hostClass : {kClassSidewalk, kClassRoad}) {
      SceneObjectIterator it;
      while (Object* object = it.Next())
        if (object->IsKindOf(hostClass)) all.push_back(object);
    }
    candidates = &all;
  }
  float best = maxDistance;
  PathAttachment kept;
  for (Object* candidate : *candidates) {
    CurbRampMgrBase* manager = GetCurbRampMgr(candidate);
    if (!manager) continue;
    PathAttachment scratch;
    // The best distance so far goes in as the limit and shrinks with each find, so a later
    // candidate must be strictly nearer and a tie keeps the earlier one.
    const float distance = manager->FindRampPoint(at, width_, &scratch, snapKinds, nullptr, best);
    if (distance < kNoPlace && distance < best) {
      best = distance;
      kept = scratch;
    }
  }
  if (best < maxDistance) SetAttachment(kept);
}

// The manager is found through the attachment, so the ramp must leave the list before the
// attachment is cleared.
void CurbRamp::Detach() {
  if (CurbRampMgrBase* manager = GetHostManager()) manager->RemoveRamp(this);
  attachment_.Clear();
}

void CurbRamp::ReattachToHost() {
  matrix_ = Matrix4::Translation(attachment_.position.x, attachment_.position.y,
                                 attachment_.position.z);
  Object* host = GetHost();
  if (!GetCurbRampMgr(host)) return;
  // The host is held here because AttachTo detaches before it searches; as the single candidate it
  // keeps the ramp from changing hosts.
  const std::vector<Object*> only{host};
  AttachTo(attachment_.position, 0, kNoPlace, &only);
}

void CurbRamp::Rebuild() {
  CurbRampMgrBase* manager = GetHostManager();
  if (!manager) return;
  manager->ResolveAttachment(attachment_, this);
  attachment_.position.y = 0.0f;
  matrix_ = Matrix4::Translation(attachment_.position.x, 0.0f, attachment_.position.z);
  manager->BuildRampGeometry(outline_, edge_, attachment_, width_);
  bounds_ = outline_.bounds;
  if (outline_.points.empty()) bounds_ = BoundingBox();
  // While the ramp is being moved its own outline and edge follow, but the host's band waits for
  // the rebuild in EndUpdate.
  if (IsUpdating()) return;
  manager->MarkHostDirty();
  SetFlags(kObjectTransientMarks, false);
  UpdateIndex();
}

// ---- Object.

void CurbRamp::Update() {
  if (!WalkthroughRunningInScene() && HasFlags(kObjectTerrainChanged)) Rebuild();
}

int CurbRamp::EndUpdate() {
  // Ended before the rebuild, because Rebuild stops short of marking the host while IsUpdating
  // holds.
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

void CurbRamp::AddToIndex() {
  Object::AddToIndex();
  // Passed as a copy, since SetAttachment clears attachment_ through Detach before it stores the
  // record.
  const PathAttachment copy = attachment_;
  SetAttachment(copy);
}

void CurbRamp::RemoveFromIndex() {
  Object::RemoveFromIndex();
  if (CurbRampMgrBase* manager = GetHostManager()) manager->RemoveRamp(this);
}

void CurbRamp::SetMatrix(const Matrix4& matrix) {
  // Only the translation is used; rotation and scale in the matrix have no effect.
  Point3 at = matrix.GetTranslation();
  if (!IsFinite(at)) return;
  at.y = 0.0f;
  attachment_.position = at;
  ReattachToHost();
}

void CurbRamp::BakeTransform(const Matrix4& matrix) { SetMatrix(matrix_ * matrix); }

// A fraction of 0.25 becomes 0.75 on the same segment. Position and outline follow at the next
// Rebuild, which resolves the new fraction.
void CurbRamp::Flip() { attachment_.fraction = 1.0f - attachment_.fraction; }

bool CurbRamp::SnapPoint(Point3& out, const Point3& point, int mode) {
  Point3 nearest;
  CurbRampMgrBase* manager = GetHostManager();
  if (manager && manager->FindRampPoint(point, width_, nullptr, mode, &nearest, kNoPlace) < kNoPlace)
    out = nearest;
  else
    out = point;
  return true;
}

PanelRequest CurbRamp::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// ---- Drawing and picking.

void CurbRamp::Draw(RenderContext* context) {
  Object* host = GetHost();
  ObjectRenderer* renderer = GetObjectRenderer();
  if (context && renderer && host && !host->IsUpdating() && IsUpdating() && GetLink().IsNone() &&
      !WalkthroughRunningInScene()) {
    // Pictures and prints rendered off-screen never show the moving line.
    const DrawTarget* target = GetDrawTarget(*context);
    if (!target || !target->IsOffscreen()) {
      // Drawn from the largest key down: just over the host's band.
      const float depthKey = renderer->GetCameraHeight(*context) - (host->GetDrapeOffset() + 1.0f);
      renderer->QueueDeferred(*context, depthKey, *this, false, true);
    }
  }
  Object::Draw(context);
}

void CurbRamp::DrawFootprint(RenderContext& context) { DrawHighlight(context, IsUpdating()); }

void CurbRamp::DrawHighlight(RenderContext& context, bool flag) {
  if (!flag || !GetHost() || edge_.points.size() < 2) return;
  DrawTarget* target = GetDrawTarget(context);
  if (!target) return;
  const std::vector<Point3>& line = edge_.points;
  for (size_t i = 0; i + 1 < line.size(); ++i)
    target->DrawBand(line[i], line[i + 1], kHighlightWidth, kHighlightColour);
}

bool CurbRamp::GetScreenRect(ScreenRect& out, int) { return outline_.GetScreenRect(out, nullptr); }

void CurbRamp::HitTest(PickContext& context) {
  if (!context.Accepts(this) || context.viewKind != 1) return;
  if (!bounds_.IsValid() ||
      !IntersectRayBox(bounds_, context.origin, context.direction, context.range))
    return;

  // The ground under the ray: the terrain, else the plane y = 0.
  bool found = false;
  Point3 ground;
  Point3 normal(0.0f, 1.0f, 0.0f);
  Scene* scene = GetScene();
  if (Object* terrain = scene ? scene->GetTerrain() : nullptr) {
    PickContext terrainPick;
    terrainPick.Init(context.origin, context.end, PickContext::kGround | PickContext::kWantNormal,
                     nullptr, nullptr, nullptr, context.viewKind);
    terrain->HitTest(terrainPick);
    if (terrainPick.hasHit) {
      ground = terrainPick.hitPoint;
      normal = terrainPick.hitNormal;
      found = true;
    }
  }
  // A ray nearly level with the plane is skipped to avoid dividing by almost zero. From height 100
  // with a direction of -0.5 in y the plane is met at t = 200.
  if (!found && std::fabs(context.direction.y) > 1e-6f) {
    const float t = -context.origin.y / context.direction.y;
    if (t >= 0.0f && t <= context.range) {
      ground = context.origin + context.direction * t;
      found = true;
    }
  }
  if (!found || outline_.points.size() < 3) return;

  CurbRampMgrBase* manager = GetHostManager();
  if (outline_.ContainsPoint(ground)) {
    // With a band 6 high the hit moves 8 towards the eye, so that the ramp can win over the band
    // it is part of.
    const float lift = manager ? manager->GetBandHeight() + kHitLift : kHitLift;
    const Point3 at = ground - context.direction * lift;
    context.ReportHit(this, at, normal, at.Distance(context.origin), -1, 0);
  }
  if (!manager) return;
  // A click on a road's sidewalk over the ramp selects the ramp.
  const float before = context.bestDistance;
  manager->HitTestHostParts(context);
  // Only a host hit that has just become the nearest counts; when something nearer was already
  // found, the context stays as it is.
  if (context.hasHit && context.bestDistance < before && context.hitObject != this) {
    const Point3 hit = context.hitPoint;
    if (!outline_.ContainsPoint(hit)) return;
    const Point3 at = hit - context.direction * kHitLift;
    const Point3 hitNormal = context.hitNormal;
    context.ReportHit(this, at, hitNormal, at.Distance(context.origin), -1, 0);
  }
}

// ---- Properties.

void CurbRamp::GetProps(PropRecordList& list) {
  paving::AddTitle(list, kPropTitle, false, Text(kNameId));
  list.Add(OptionsRecord());
  Props().AddRecords(*this, list);
}

const PropTable<CurbRamp>& CurbRamp::Props() {
  // The limits run from 24 to 720 but the sliders end at 360. A changed width rebuilds the ramp,
  // which also marks the host dirty outside an update.
  static const PropTable<CurbRamp> table(
      {PropRow<CurbRamp>::Field(kPropWidth, "Width", &CurbRamp::width_, kDefaultWidth)
           .Limits(PropFinite(kMinWidth, kMaxWidth))
           .Panel(
               PropPanel::Number(kWidthId, ValueKind::Length).Sliders(kMinWidth, kSliderMaxWidth))
           .Missing(PropMissing::kZero)
           .Changed([](CurbRamp& ramp) { ramp.Rebuild(); })},
      {.versionKey = "Version", .version = kVersion});
  return table;
}

void CurbRamp::GetProp(int propertyId, QString& out, BlobList*) const {
  Props().Get(*this, propertyId, out);
}

void CurbRamp::SetProp(int propertyId, const QString& text, const BlobList*) {
  Props().Set(*this, propertyId, text);
}

PropRecordList& CurbRamp::ClassPropList() {
  // One list for the whole class, filled at the first call. InitDefaults reads the width from it,
  // so a value written into the returned list applies to ramps set up later.
  static PropRecordList list;
  if (list.IsEmpty()) {
    paving::AddTitle(list, kPropTitle, true, Text(kNameId));
    list.Add(OptionsRecord());
    Props().AddDefaultRecords(list);
  }
  return list;
}

// ---- Keys.

void CurbRamp::Save(PersistStream& stream) {
  Object::Save(stream);
  Props().Save(*this, stream);
  attachment_.Save(stream);
}

void CurbRamp::Load(PersistStream& stream) {
  Object::Load(stream);
  Props().Load(*this, stream);
  PathAttachment stored;
  stored.Load(stream);
  // The stored host is the one this load made for the stored reference; a
  // host that is not in the file is none.
  Control* host = stored.host.IsNone() ? nullptr : stream.LookupLoadedControl(stored.host);
  stored.host = host ? ControlRef(host) : ControlRef();
  attachment_ = stored;
  // A host that was loaded keeps the stored point id and fraction; otherwise the nearest place at
  // any distance from the stored position is taken.
  if (CurbRampMgrBase* manager = GetHostManager()) {
    manager->AddRamp(this);
  } else {
    const Point3 at = attachment_.position;
    AttachTo(at, 0, kNoPlace, nullptr);
  }
  Rebuild();
}

ControlCreator* GetCreatorCurbRamp() {
  static CreatorCurbRamp creator;
  return &creator;
}
