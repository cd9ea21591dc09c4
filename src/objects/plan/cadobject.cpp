#include "objects/plan/cadobject.h"

#include "core/persist.h"
#include "core/scenequeries.h"
#include "geometry/clipflags.h"
#include "objects/plan/planrender.h"
#include "util/textutil.h"

namespace {

// The object flags that an annotation gives up: shadows both ways, drawing
// in the perspective view and listing in the materials list.
constexpr uint32_t kClearedFlags = kObjectCanReceiveShadows | kObjectCanCastShadows |
                                   kObjectCanDrawPerspective | kObjectCanListMaterials;

PlanRebuildScheduler gRebuildScheduler = nullptr;

bool IsEmpty(const BoundingBox& box) {
  return box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z;
}

}  // namespace

CadObject::CadObject(int id, uint32_t serial) : Object(id, serial) {
  SetFlags(kClearedFlags, false);
  // Never drawn in the perspective view; the top-down bit stays.
  SetAdvFlags(GetAdvFlags() & ~static_cast<uint32_t>(kAdvPerspective));
}

CadObject::~CadObject() = default;

void CadObject::Load(PersistStream& stream) {
  Object::Load(stream);
  stream.ReadUInt("RenderPriority", renderPriority_, renderPriority_);
  // A priority of another group (a damaged or foreign file) is pulled into
  // the annotation group; its place within the group stays.
  renderPriority_ = kRenderGroup | (renderPriority_ & ~kPriorityGroupMask);
}

void CadObject::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteUInt("RenderPriority", renderPriority_);
}

void CadObject::DrawIds(IdBuffer& buffer) { AddFillToBatch(buffer, kPlanNoElevation); }

int CadObject::EndUpdate() {
  const int count = Object::EndUpdate();
  // Also when no update was begun: the end of an edit always leaves the
  // derived state matching the points and properties.
  Rebuild();
  return count;
}

bool CadObject::ShowsSelectionOutline() const {
  // Members of a group or symbol are outlined by their owner.
  if (GetLinkedObject() != nullptr) return false;
  if (!InPlanCamera()) return false;
  if (IsUpdating()) {
    const ObjectScene* scene = GetObjectScene();
    return scene && scene->IsSubObjectMode();
  }
  return true;
}

void CadObject::AssignTopRenderPriority() { renderPriority_ = NextRenderPriority(kRenderGroup); }

int CadObject::MainViewKind() {
  if (const MainViewSource* view = GetMainView()) return view->ActiveCameraSlot();
  if (const ObjectScene* scene = GetObjectScene()) return scene->GetActiveViewKind();
  return kObjectViewPlan;
}

bool CadObject::InPlanCamera() { return MainViewKind() != kObjectViewPerspective; }

int CadObject::ViewKindOf(RenderContext& context) {
  if (PlanRenderer* renderer = GetPlanRenderer()) return renderer->GetViewKind(context);
  return MainViewKind();
}

bool CadObject::PlanScreenRect(ScreenRect& out) const {
  out = kEmptyGrowRect;
  if (!InPlanCamera() || IsEmpty(bounds_)) return false;
  const Point3 corners[2] = {bounds_.min, bounds_.max};
  ProjectPointsRect(kIdentityMatrix, corners, 2, 0, out);
  return out.left <= out.right && out.top <= out.bottom;
}

uint32_t NextRenderPriority(uint32_t base) {
  return NextScenePriority(base, PriorityKind::kRender);
}

PlanRebuildScheduler SetPlanRebuildScheduler(PlanRebuildScheduler scheduler) {
  PlanRebuildScheduler previous = gRebuildScheduler;
  gRebuildScheduler = scheduler;
  return previous;
}

void ScheduleDeferredRebuild() {
  if (gRebuildScheduler) gRebuildScheduler();
}
