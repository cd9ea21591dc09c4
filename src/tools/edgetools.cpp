/*
 * Turns clicks on the outline edges of selected objects into undoable edits of an edge value.
 * Activate fixes the list of targets; each hover then searches them along the cursor ray and
 * stores the edge it finds, and a press acts on that stored edge without searching again. One
 * shared class does this work, steered by a traits record that the small builder functions fill in
 * for each tool. The tool classes at the end add little more than those traits and the kinds of
 * object they accept. Targets and edge are held as references and checked against the scene
 * whenever they are read.
 */
#include "tools/edgetools.h"

#include <algorithm>
#include <memory>

#include "app/view.h"
#include "core/commandhistory.h"
#include "core/object.h"
#include "core/scene.h"
#include "core/subobjectcmds.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"

namespace {

using Search = EdgeToolTraits::Search;
using Height = EdgeToolTraits::Height;

// The world ray under a client point of the main view; false without one.
bool RayAt(const QPoint& point, Point3& start, Point3& end) {
  // On false, start and end stay untouched, so callers must not use them.
  View* view = GetView();
  if (!view) return false;
  view->ClientToRay(ScreenPoint(point.x(), point.y()), start, end);
  return true;
}

// Every search begins here with a fresh context, so the segment pick and the surface pick share
// the same mask and pick kind.
void StartPick(PickContext& context, const Point3& start, const Point3& end) {
  context.Init(start, end, EdgeToggleTool::kPickMask, nullptr, nullptr, nullptr,
               EdgeToggleTool::kPickKind);
}

// The lowest height of the object's flattened outline; the bottom of its
// bounds when it has none. A pool's outline lies at its rim, a building's at
// its base.
float OutlineHeight(const Object& object) {
  // The empty check also protects front(), which needs at least one point. Outline heights of 120,
  // 96 and 110 give 96.
  const Shape* shape = object.GetShape();
  if (shape && !shape->outline.points.empty()) {
    float lowest = shape->outline.points.front().y;
    for (const Point3& p : shape->outline.points) lowest = std::min(lowest, p.y);
    return lowest;
  }
  return object.GetBounds().min.y;
}

// The edge value of a point; 0 when the object keeps no such value.
float EdgeValue(const Object& object, int32_t id, int item) {
  // The info is owned here and freed on return, so the value is copied out. The cast gives null
  // both for missing info and for info of another type; with the default threshold of 0, the
  // resulting 0 makes a Ctrl click choose ctrlValueElse.
  const std::unique_ptr<SubObjectInfo> info = object.GetSubObjectInfo(id);
  const auto* point = dynamic_cast<const ShapeSubObjectInfo*>(info.get());
  if (!point || item < 0 || item >= kCurvePointParams) return 0.0f;
  return point->point.params[item];
}

// The Ctrl numbers stay at their defaults: a clicked edge at 0 sets all edges to 1, and one above
// 0 sets them all to 0.
EdgeToolTraits CopingTraits() {
  EdgeToolTraits t;
  t.item = 0;
  t.search = Search::kSegmentsThenSurface;
  t.height = Height::kTop;
  t.fullUpdate = true;
  return t;
}

// Both modes switch value 1 of the same outline points, so a Ctrl click in one mode replaces what
// the other has set there. Coping mode keeps the default Ctrl numbers, 0 and 1.
EdgeToolTraits PoolTraits(bool copingMode) {
  EdgeToolTraits t;
  t.item = 1;
  t.search = Search::kSegmentsThenSurface;
  t.height = Height::kOutline;
  t.excludedParts[0] = PoolEdgeTool::kWaterPart;
  t.excludedParts[1] = PoolEdgeTool::kNegativeEdgePart;
  t.fullUpdate = true;
  if (copingMode) {
    t.cursor = 63;
  } else {
    // Infinity edges: kinds 1 to 4; Ctrl sets every edge to 2, or back to 1
    // when the clicked edge is already above 1.
    t.cursor = 64;
    t.ctrlThreshold = 1.0f;
    t.ctrlValueAbove = 1.0f;
    t.ctrlValueElse = 2.0f;
  }
  return t;
}

// Height and snapping are read by the surface search alone, so they need no setting here.
EdgeToolTraits SegmentTraits() {
  EdgeToolTraits t;
  t.search = Search::kSegments;
  return t;
}

EdgeToolTraits SurfaceTraits() {
  EdgeToolTraits t;
  t.search = Search::kSurface;
  t.height = Height::kHit;
  return t;
}

// Without snapping, the vertical probe starts straight above or below the surface hit, at outline
// height. The Ctrl numbers are never read because the variant is off.
EdgeToolTraits RoofTraits() {
  EdgeToolTraits t;
  t.search = Search::kSurfaceThenSegments;
  t.height = Height::kOutline;
  t.snapToOutline = false;
  t.ctrlVariant = false;
  return t;
}

}  // namespace

// ---- EdgeToggleTool.

EdgeToggleTool::EdgeToggleTool(int id, uint32_t serial, const EdgeToolTraits& traits)
    : Tool(id, serial), traits_(traits) {}

void EdgeToggleTool::Update() {
  if (traits_.fullUpdate) {
    Tool::Update();
    return;
  }
  // A view that moves under a resting pointer can bring another edge beneath it, so the search is
  // repeated at the last cursor position.
  if (NavigateStep()) Hover(cursor_);
}

bool EdgeToggleTool::OnLButtonDown(const QPoint& point) {
  if (Tool::OnLButtonDown(point)) return true;
  // The edge comes from the last hover; the press point itself is not searched.
  if (!GetEdge().first) return false;
  ToggleEdge();
  return true;
}

bool EdgeToggleTool::OnLButtonUp(const QPoint& point) {
  if (Tool::OnLButtonUp(point)) return true;
  if (!IsCaptured()) return false;
  EndCapture();
  return true;
}

bool EdgeToggleTool::OnMouseMove(const QPoint& point) {
  if (Tool::OnMouseMove(point)) return true;
  Hover(point);
  return true;
}

void EdgeToggleTool::Activate() {
  // Old targets and the old edge are dropped before the scene check, so nothing from an earlier
  // activation survives an early return.
  targets_.clear();
  edgeObject_ = ControlRef();
  edgeId_ = -1;
  Scene* scene = GetScene();
  if (!scene) return;
  std::vector<Object*> selected;
  scene->CollectSelected(selected, true);
  for (Object* object : selected) {
    if (object && IsTargetKind(*object)) targets_.emplace_back(object);
  }
}

void EdgeToggleTool::Cancel() {
  Tool::Cancel();
  PostToolSwitch(0);
}

std::vector<Object*> EdgeToggleTool::GetTargets() const {
  // The targets are kept by reference: an object deleted or taken out of
  // the scene while the tool is current is no longer edited.
  std::vector<Object*> out;
  Scene* scene = GetScene();
  for (const ControlRef& ref : targets_) {
    Object* object = ref.GetObject();
    if (object && scene && scene->GetObjectList().Contains(object)) out.push_back(object);
  }
  return out;
}

// Checked on every call, because the object can leave the scene between the hover and the click.
SubObjectRef EdgeToggleTool::GetEdge() const {
  Object* object = edgeObject_.GetObject();
  Scene* scene = GetScene();
  if (!object || !scene || !scene->GetObjectList().Contains(object)) return {nullptr, -1};
  return {object, edgeId_};
}

void EdgeToggleTool::Hover(const QPoint& point) {
  FindEdge(point);
  SetAppCursor(GetEdge().first ? traits_.cursor : kCursorNoEdge);
}

void EdgeToggleTool::FindEdge(const QPoint& point) {
  // Cleared first: the searches write the edge only on success, so every early return leaves none.
  edgeObject_ = ControlRef();
  edgeId_ = -1;
  Point3 start;
  Point3 end;
  if (!RayAt(point, start, end)) return;
  const std::vector<Object*> targets = GetTargets();
  if (targets.empty()) return;
  switch (traits_.search) {
    case Search::kSegments:
      SearchSegments(start, end, targets);
      break;
    case Search::kSegmentsThenSurface:
      if (!SearchSegments(start, end, targets)) SearchSurface(start, end, targets);
      break;
    case Search::kSurface:
    // Shares the surface call because its fallback to segments needs the object that was hit,
    // which only SearchSurface knows.
    case Search::kSurfaceThenSegments:
      SearchSurface(start, end, targets);
      break;
  }
}

bool EdgeToggleTool::SearchSegments(const Point3& start, const Point3& end,
                                    const std::vector<Object*>& targets) {
  PickContext context;
  StartPick(context, start, end);
  // One context collects the hits of all targets, so they compete and a single result remains.
  for (Object* target : targets) target->PickSegments(context);
  if (!context.hasHit || !context.hitObject || context.hitSubObject == -1) return false;
  edgeObject_.Set(context.hitObject);
  edgeId_ = context.hitSubObject;
  return true;
}

bool EdgeToggleTool::PickEdgeOf(Object& object, const Point3& start, const Point3& end) {
  PickContext context;
  StartPick(context, start, end);
  // An outline segment reports the gap between the ray and the segment as
  // its distance; a short probe must not refuse a segment for lying more
  // than its own length away. The pick's screen tolerance decides.
  context.range = kFarValue;
  object.PickSegments(context);
  if (!context.hasHit || !context.hitObject || context.hitSubObject == -1) return false;
  edgeObject_.Set(context.hitObject);
  edgeId_ = context.hitSubObject;
  return true;
}

// Example with kTop: a hit at (30, 4, 7) on an object whose bounds end at height 10 becomes (30,
// 10, 7). If the nearest outline point is (30, 10, 0), the probe runs from there to (30, 11, 0)
// and picks the segment.
bool EdgeToggleTool::SearchSurface(const Point3& start, const Point3& end,
                                   const std::vector<Object*>& targets) {
  PickContext context;
  StartPick(context, start, end);
  for (Object* target : targets) target->HitTest(context);
  Object* hit = context.hitObject;
  if (!context.hasHit || !hit || !IsTargetKind(*hit)) return false;
  for (int part : traits_.excludedParts) {
    // Zero slots are skipped, so a tool that leaves both at 0 excludes nothing, even for a hit
    // kind of 0.
    if (part != 0 && context.hitKind == part) return false;
  }

  Point3 point = context.hitPoint;
  switch (traits_.height) {
    case Height::kHit: break;
    case Height::kTop: point.y = hit->GetBounds().max.y; break;
    case Height::kOutline: point.y = OutlineHeight(*hit); break;
  }
  if (traits_.snapToOutline) {
    const Shape* shape = hit->GetShape();
    if (shape && !shape->outline.points.empty()) {
      Point3 nearest;
      int segment = 0;
      shape->outline.NearestPointOut(point, nearest, segment);
      point = nearest;
    }
  }
  // Only the object that was hit is probed, so a neighbour's edge at the same place cannot be
  // chosen.
  if (PickEdgeOf(*hit, point, point + Point3(0.0f, 1.0f, 0.0f))) return true;
  // A click on a building's wall above its base: the wall's segment along
  // the cursor ray.
  if (traits_.search == Search::kSurfaceThenSegments) return PickEdgeOf(*hit, start, end);
  return false;
}

void EdgeToggleTool::ToggleEdge() {
  const SubObjectRef edge = GetEdge();
  if (!edge.first) return;
  const int nameId = GetCommandId();
  if (traits_.ctrlVariant && IsKeyDown(kKeyControl)) {
    // The comparison is strict. With the infinity edge numbers, a clicked edge at 1 sets all edges
    // to 2, while one at 3 sets them all to 1.
    const float value = EdgeValue(*edge.first, edge.second, traits_.item) > traits_.ctrlThreshold
                            ? traits_.ctrlValueAbove
                            : traits_.ctrlValueElse;
    ExecuteCmd(std::make_unique<SetShapeDataCmd>(edge.first, traits_.item, value, nameId));
    return;
  }
  // Takes the object and point together, where the command above takes only the object and so
  // reaches all its edges.
  ExecuteCmd(std::make_unique<ToggleSubObjectDataCmd>(edge, traits_.item, nameId));
}

// ---- The tools.

CopingTool::CopingTool(int id, uint32_t serial) : ToolOfKind(id, serial, CopingTraits()) {}

// Asked twice: in Activate to filter the selection, and in SearchSurface to accept the object that
// was hit.
bool CopingTool::IsTargetKind(const Object& object) const {
  return object.IsKindOf(kClassPatio) || object.IsKindOf(kClassPoolDecking) ||
         object.IsKindOf(kClassPoolWall);
}

// The base is built before copingMode_, so the traits must be chosen from the parameter, not from
// the member.
PoolEdgeTool::PoolEdgeTool(int id, uint32_t serial, bool copingMode)
    : EdgeToggleTool(id, serial, PoolTraits(copingMode)), copingMode_(copingMode) {}

bool PoolEdgeTool::IsTargetKind(const Object& object) const { return object.IsKindOf(kClassPool); }

PoolCopingTool::PoolCopingTool(int id, uint32_t serial) : PoolEdgeTool(id, serial, true) {}

PoolNegEdgeTool::PoolNegEdgeTool(int id, uint32_t serial) : PoolEdgeTool(id, serial, false) {}

DeckRailingTool::DeckRailingTool(int id, uint32_t serial)
    : ToolOfKind(id, serial, SegmentTraits()) {}

bool DeckRailingTool::IsTargetKind(const Object& object) const {
  return object.IsKindOf(kClassDeck);
}

RockBorderTool::RockBorderTool(int id, uint32_t serial)
    : ToolOfKind(id, serial, SegmentTraits()) {}

bool RockBorderTool::IsTargetKind(const Object& object) const {
  return object.IsKindOf(kClassStream) || object.IsKindOf(kClassPond);
}

RegionBorderTool::RegionBorderTool(int id, uint32_t serial)
    : ToolOfKind(id, serial, SurfaceTraits()) {}

bool RegionBorderTool::IsTargetKind(const Object& object) const {
  return object.IsKindOf(kClassRegion);
}

SidewalkTool::SidewalkTool(int id, uint32_t serial) : ToolOfKind(id, serial, SurfaceTraits()) {}

bool SidewalkTool::IsTargetKind(const Object& object) const { return object.IsKindOf(kClassRoad); }

RoofTypeTool::RoofTypeTool(int id, uint32_t serial) : ToolOfKind(id, serial, RoofTraits()) {}

bool RoofTypeTool::IsTargetKind(const Object& object) const {
  return object.IsKindOf(kClassBuilding);
}

// ---- Creators.

void AppendEdgeToolCreators(std::vector<ControlCreator*>& out) {
  // Static, because the list receives plain pointers that must outlive this call. A second call
  // would append the same creators again.
  static CreatorCopingTool coping;
  static CreatorPoolEdgeTool poolEdge;
  static CreatorPoolCopingTool poolCoping;
  static CreatorPoolNegEdgeTool poolNegEdge;
  static CreatorDeckRailingTool deckRailing;
  static CreatorRockBorderTool rockBorder;
  static CreatorRegionBorderTool regionBorder;
  static CreatorSidewalkTool sidewalk;
  static CreatorRoofTypeTool roofType;
  out.push_back(&coping);
  out.push_back(&poolEdge);
  out.push_back(&poolCoping);
  out.push_back(&poolNegEdge);
  out.push_back(&deckRailing);
  out.push_back(&rockBorder);
  out.push_back(&regionBorder);
  out.push_back(&sidewalk);
  out.push_back(&roofType);
}
