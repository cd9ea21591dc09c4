#include "tools/addshapetools.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/app.h"
#include "app/settings.h"
#include "core/boxobj.h"
#include "core/controltable.h"
#include "core/object.h"
#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "core/scenequeries.h"
#include "geometry/box.h"
#include "geometry/curve.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/buildings/building.h"
#include "objects/buildings/deck.h"
#include "objects/general/livewalkcamera.h"
#include "objects/paving/edging.h"
#include "objects/paving/roadstripe.h"
#include "objects/paving/guardrail.h"
#include "objects/paving/patio.h"
#include "objects/paving/patiostairs.h"
#include "objects/plan/cadshape.h"
#include "objects/terrain/areagrader.h"
#include "objects/terrain/region.h"
#include "objects/terrain/contour.h"
#include "objects/terrain/lotboundary.h"
#include "tools/placement.h"
#include "objects/terrain/retwall.h"
#include "render/rendercontext.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Below this a coordinate difference counts as none.
constexpr float kSquareTolerance = 0.00001f;
constexpr float kLoopTolerance = 0.00001f;

// The plan shapes' curve-type option ("Curve type") of the CadShape list.
constexpr int kCadShapeCurveTypeProp = 17;
// The rounded rectangle's corner radius of the CadRoundRect list.
constexpr int kRoundRectRadiusProp = 23;
constexpr float kDefaultCornerRadius = 36.0f;

// Pick masks: ground tools pick the terrain, structure tools also paving,
// the primitives also decks, stairs and pools.
constexpr uint32_t kPickGroundPlane = 0;
constexpr uint32_t kShapePickTerrain = 0x10000;
constexpr uint32_t kPickRaised = 0x40000;
constexpr uint32_t kShapePickPaving = 0x20000;

PropRecordList& CadShapeList() { return CadShape::KindPropList(kClassCadShape); }
PropRecordList& CadCurveList() { return CadShape::KindPropList(kClassCadCurve); }
PropRecordList& CadLineList() { return CadShape::KindPropList(kClassCadLine); }
PropRecordList& CadRectList() { return CadShape::KindPropList(kClassCadRect); }
PropRecordList& CadRoundRectList() { return CadShape::KindPropList(kClassCadRoundRect); }
PropRecordList& BoxList() { return BoxObj::ClassPropList(); }
PropRecordList& RetWallList() { return RetWall::ClassPropList(); }
PropRecordList& DeckList() { return Deck::ClassPropList(); }
PropRecordList& PatioList() { return Patio::ClassPropList(); }
PropRecordList& EdgingList() { return Edging::ClassPropList(); }
PropRecordList& RoadStripeList() { return RoadStripe::ClassPropList(); }
PropRecordList& GuardrailList() { return Guardrail::ClassPropList(); }
PropRecordList& PatioStairsList() { return PatioStairs::ClassPropList(); }
PropRecordList& BuildingList() { return Building::ClassPropList(); }
PropRecordList& AreaGraderList() { return AreaGrader::ClassPropList(); }
PropRecordList& RegionList() { return Region::ClassPropList(); }
PropRecordList& ContourList() { return Contour::ClassPropList(); }
PropRecordList& LotBoundaryList() { return LotBoundary::ClassPropList(); }
PropRecordList& LivewalkCameraList() { return LivewalkCamera::ClassPropList(); }

// The members' rows. Plan shapes: mask 0 (the ground plane), the options
// panel over the kind's own list with no help topic, the CadShape list
// for the tool's defaults and for the curve type of new points.
const OutlineToolRow kCadShapeRow = {
    kClassAddCadShapeTool, 1586, 56, kClassCadShape, &CadShapeList,
    &CadShapeList, kClassCadShape, 0, kPickGroundPlane, OutlinePreview::kFlat,
    &CadShapeList, kCadShapeCurveTypeProp, 2, OutlineSetup::kFlattened, true, false};
const OutlineToolRow kCadCurveRow = {
    kClassAddCadCurveTool, 1580, 49, kClassCadShape, &CadShapeList,
    &CadCurveList, kClassCadCurve, 0, kPickGroundPlane, OutlinePreview::kFlat,
    &CadShapeList, kCadShapeCurveTypeProp, 2, OutlineSetup::kOpenOrClosed, true, false};
// The line's own preview is the flat two-point outline.
const OutlineToolRow kCadLineRow = {
    kClassAddCadLineTool, 1579, 48, kClassCadShape, &CadShapeList,
    &CadLineList, kClassCadLine, 0, kPickGroundPlane, OutlinePreview::kFlat,
    &CadShapeList, kCadShapeCurveTypeProp, 2, OutlineSetup::kOwn, true, true};
const OutlineToolRow kCadRectRow = {
    kClassAddCadRectTool, 1583, 54, kClassCadShape, &CadShapeList,
    &CadRectList, kClassCadRect, 0, kPickGroundPlane, OutlinePreview::kOwn,
    nullptr, 0, 2, OutlineSetup::kOwn, false, true};
const OutlineToolRow kCadRoundRectRow = {
    kClassAddCadRoundRectTool, 1584, 55, kClassCadShape, &CadShapeList,
    &CadRoundRectList, kClassCadRoundRect, 0, kPickGroundPlane, OutlinePreview::kOwn,
    nullptr, 0, 2, OutlineSetup::kOwn, false, true};
const OutlineToolRow kBoxRow = {
    kClassAddBoxTool, 1558, 73, kClassBoxObj, &BoxList,
    &BoxList, kClassBoxObj, 699, kPickRaised, OutlinePreview::kOwn,
    nullptr, 0, 2, OutlineSetup::kOwn, false, true};
// The wall's panel names its own help topic; new points take the options'
// curve type.
const OutlineToolRow kRetWallRow = {
    kClassAddRetWallTool, 1529, 27, kClassRetWall, &RetWallList,
    &RetWallList, kClassRetWall, PanelRequest::kOwnPanelId, kShapePickTerrain, OutlinePreview::kTerrain,
    &RetWallList, RetWall::kPropCurveType, 2, OutlineSetup::kOpenOrClosed, true, false};
// A deck's outline is always closed; its points fall on the ground and on
// paving; new points take the options' curve type.
const OutlineToolRow kDeckRow = {
    kClassAddDeckTool, 1505, 23, kClassDeck, &DeckList,
    &DeckList, kClassDeck, PanelRequest::kOwnPanelId, kShapePickPaving, OutlinePreview::kPaving,
    &DeckList, Deck::kPropCurveType, 3, OutlineSetup::kClosedOutline, true, false};
// A patio's outline is always closed; its points fall on the ground; new
// points take the options' curve type.
const OutlineToolRow kPatioRow = {
    kClassAddPatioTool, 1522, 47, kClassPatio, &PatioList,
    &PatioList, kClassPatio, PanelRequest::kOwnPanelId, kShapePickTerrain, OutlinePreview::kTerrain,
    &PatioList, Patio::kPropCurveType, 3, OutlineSetup::kClosedOutline, true, false};
// An edging runs along an open or closed path on the ground and on paving;
// new points take the options' curve type.
const OutlineToolRow kEdgingRow = {
    kClassAddEdgingTool, 1509, 35, kClassEdging, &EdgingList,
    &EdgingList, kClassEdging, PanelRequest::kOwnPanelId, kShapePickPaving, OutlinePreview::kPaving,
    &EdgingList, Edging::kPropCurveType, 2, OutlineSetup::kOpenOrClosed, true, false};
// A road stripe runs along an open or closed path on the ground and on
// what is raised on it; new points take the options' curve type.
const OutlineToolRow kRoadStripeRow = {
    kClassAddRoadStripeTool, 1570, 85, kClassRoadStripe, &RoadStripeList,
    &RoadStripeList, kClassRoadStripe, PanelRequest::kOwnPanelId, kPickRaised,
    OutlinePreview::kRaised, &RoadStripeList, RoadStripe::kPropCurveType, 2,
    OutlineSetup::kOpenOrClosed, true, false};
// A guardrail runs along an open line on the ground and on paving; closing
// it repeats the first point; new points take the options' curve type.
const OutlineToolRow kGuardrailRow = {
    kClassAddGuardrailTool, 1576, 87, kClassGuardrail, &GuardrailList,
    &GuardrailList, kClassGuardrail, PanelRequest::kOwnPanelId, kShapePickPaving,
    OutlinePreview::kPaving, &GuardrailList, Guardrail::kPropCurveType, 2,
    OutlineSetup::kLoopByRepetition, true, false};
// Patio stairs run along an open or closed top edge on the ground; new
// points take the options' curve type.
const OutlineToolRow kPatioStairsRow = {
    kClassAddPatioStairsTool, 1523, 72, kClassPatioStairs, &PatioStairsList,
    &PatioStairsList, kClassPatioStairs, PanelRequest::kOwnPanelId, kShapePickTerrain,
    OutlinePreview::kTerrain, &PatioStairsList, PatioStairs::kPropCurveType, 2,
    OutlineSetup::kOpenOrClosed, true, false};
// A house's outline is always closed and made of straight walls, whatever
// the curve type was; its points fall on the ground and on paving.
const OutlineToolRow kBuildingRow = {
    kClassAddBuildingTool, 1502, 20, kClassBuilding, &BuildingList,
    &BuildingList, kClassBuilding, PanelRequest::kOwnPanelId, kShapePickPaving, OutlinePreview::kPaving,
    nullptr, 0, 3, OutlineSetup::kClosedOutline, true, false};
// The grader's outline is always closed, its points on the terrain; its
// panel names its own help topic.
const OutlineToolRow kAreaGraderRow = {
    kClassAddAreaGraderTool, 1501, 45, kClassAreaGrader, &AreaGraderList,
    &AreaGraderList, kClassAreaGrader, PanelRequest::kOwnPanelId, kShapePickTerrain,
    OutlinePreview::kTerrain, &AreaGraderList, AreaGrader::kPropCurveType, 3,
    OutlineSetup::kClosedOutline, true, false};
// A ground area's outline is always closed, its points on the terrain; its
// panel names its own help topic.
const OutlineToolRow kRegionRow = {
    kClassAddRegionTool, 1528, 45, kClassRegion, &RegionList,
    &RegionList, kClassRegion, PanelRequest::kOwnPanelId, kShapePickTerrain,
    OutlinePreview::kTerrain, &RegionList, Region::kPropCurveType, 3,
    OutlineSetup::kClosedOutline, true, false};
// Contour lines and the lot boundary are drawn on the terrain, open or
// closed; their panels name their own help topics and new points take the
// options' curve type.
const OutlineToolRow kContourRow = {
    kClassAddContourTool, 1566, 31, kClassContour, &ContourList,
    &ContourList, kClassContour, PanelRequest::kOwnPanelId, kShapePickTerrain,
    OutlinePreview::kTerrain, &ContourList, Contour::kPropCurveType, 2,
    OutlineSetup::kOpenOrClosed, true, false};
const OutlineToolRow kLotBoundaryRow = {
    kClassAddLotBoundaryTool, 1518, 32, kClassLotBoundary, &LotBoundaryList,
    &LotBoundaryList, kClassLotBoundary, PanelRequest::kOwnPanelId, kShapePickTerrain,
    OutlinePreview::kTerrain, &LotBoundaryList, LotBoundary::kPropCurveType, 2,
    OutlineSetup::kOpenOrClosed, true, false};
// A camera path is drawn on the terrain like a wall; its own panel names
// its help topic and new points take the options' curve type.
const OutlineToolRow kLivewalkCameraRow = {
    kClassAddLivewalkCameraTool, 1527, 41, kClassLivewalkCamera, &LivewalkCameraList,
    &LivewalkCameraList, kClassLivewalkCamera, PanelRequest::kOwnPanelId, kShapePickTerrain,
    OutlinePreview::kTerrain, &LivewalkCameraList, LivewalkCamera::kPropCurveType, 2,
    OutlineSetup::kOpenOrClosed, true, false};

// The drape mode of each preview variant (kNone and kOwn: none).
int DrapeModeOf(OutlinePreview preview) {
  switch (preview) {
    case OutlinePreview::kTerrain: return kSurfaceTerrain;
    case OutlinePreview::kPaving: return kSurfacePaving;
    case OutlinePreview::kRaised: return kSurfaceWalkable;
    case OutlinePreview::kFlat: return kSurfaceZero;
    case OutlinePreview::kSurfaceHeight: return kSurfaceOwnHeight;
    case OutlinePreview::kNone:
    case OutlinePreview::kOwn: break;
  }
  return -1;
}

// Evaluates the preview outline in the drape mode; mode 0 puts every
// point at the height.
void EvaluatePreview(Shape& shape, int drapeMode, float height) {
  shape.UpdateOutline(drapeMode, drapeMode == kSurfaceOwnHeight ? height : 0.0f, kFarValue, false,
                      kFarValue);
}

std::vector<int32_t> KindsOf(const std::vector<int>& curveTypes) {
  return std::vector<int32_t>(curveTypes.begin(), curveTypes.end());
}

// The raised surface straight below the point (terrain, paving and the
// objects one can stand on).
float SurfaceHeightUnder(const Point3& point) { return GetSurfaceHeight(point, kSurfaceWalkable); }

bool AutoDimOn() {
  const Settings* settings = GetSettings();
  return settings && settings->autoDim;
}

// A plan shape made through the registry and set up by `setUp`; null when
// no CadShape could be made.
template <class SetUp>
Object* NewCadShape(SetUp setUp) {
  ControlTable* table = ControlTable::Current();
  if (table == nullptr) return nullptr;
  Control* control = table->CreateControl(kClassCadShape);
  auto* shape = dynamic_cast<CadShape*>(control);
  if (shape == nullptr) {
    if (control) table->DestroyControl(control);
    return nullptr;
  }
  setUp(*shape);
  return shape;
}

}  // namespace

// ---- The set-up patterns.

OutlineSetupPoints PrepareOutlineSetup(OutlineSetup setup, const std::vector<Point3>& points,
                                       const std::vector<int>& curveTypes, bool closed) {
  OutlineSetupPoints out{points, curveTypes, closed};
  // One curve type per point, whatever the caller kept.
  out.curveTypes.resize(out.points.size(), 0);
  switch (setup) {
    case OutlineSetup::kClosedOutline:
      out.closed = true;
      break;
    case OutlineSetup::kOpenOrClosed:
    case OutlineSetup::kOwn:
      break;
    case OutlineSetup::kLoopByRepetition:
      // Closing ends the polyline where it began; it stays open.
      if (closed && !out.points.empty()) {
        const Point3 first = out.points.front();
        const Point3 last = out.points.back();
        if (std::fabs(last.x - first.x) >= kLoopTolerance ||
            std::fabs(last.y - first.y) >= kLoopTolerance ||
            std::fabs(last.z - first.z) >= kLoopTolerance) {
          out.points.push_back(first);
          out.curveTypes.push_back(out.curveTypes.front());
        }
      }
      out.closed = false;
      break;
    case OutlineSetup::kOpenOnly:
      out.closed = false;
      break;
    case OutlineSetup::kFlattened:
      for (Point3& p : out.points) p.y = 0.0f;
      break;
  }
  return out;
}

// ---- OutlineTool.

OutlineTool::OutlineTool(int id, uint32_t serial, const OutlineToolRow& row)
    : AddShapeTool(id, serial), row_(row) {}

void OutlineTool::SetCursor() { SetAppCursor(row_.cursor); }

void OutlineTool::ShowOptions() {
  PropRecordList* list = row_.panelList ? &row_.panelList() : nullptr;
  // The type's panel in the list form over the row's list, naming the row's
  // help topic (context help opens it while the tool, which names none, is
  // current).
  ShowOptionsPanel(PanelRequest::ForList(row_.objectClassId, list, row_.panelClassId,
                                         row_.panelHelpTopic));
}

PropRecordList* OutlineTool::GetDefaultProps() {
  return row_.defaults ? &row_.defaults() : nullptr;
}

int OutlineTool::GetNewPointCurveType() {
  if (row_.curveTypeList == nullptr) return row_.curveType;
  return row_.curveTypeList().GetInt(row_.curveType, 0);
}

void OutlineTool::OnPointAdded() {
  if (row_.createsAtLastPoint) CreateObject(false);
}

void OutlineTool::CreateObject(bool closed) {
  // Too few points: drawing goes on with the points as they are.
  if (points_.size() < static_cast<size_t>(row_.minPoints)) return;
  const OutlineSetupPoints setup = PrepareOutlineSetup(row_.setup, points_, curveTypes_, closed);
  Object* object = BuildObject(setup);
  if (object == nullptr) return;
  AddObject(object, GetCommandId());
  ClearPoints();
}

void OutlineTool::BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                                    const std::vector<int>& curveTypes) {
  const int mode = DrapeModeOf(row_.preview);
  if (mode < 0 || points.empty()) return;
  std::vector<int32_t> kinds = KindsOf(curveTypes);
  kinds.resize(points.size(), 0);
  shape.SetFromPoints(kIdentityMatrix, points, kinds, false);
  const float height =
      row_.preview == OutlinePreview::kSurfaceHeight ? SurfaceHeightUnder(points.front()) : 0.0f;
  EvaluatePreview(shape, mode, height);
}

// ---- The plan shape members.

AddCadShapeTool::AddCadShapeTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kCadShapeRow) {}

Object* AddCadShapeTool::BuildObject(const OutlineSetupPoints& setup) {
  return NewCadShape([&setup](CadShape& shape) {
    shape.InitFromPoints(setup.points, KindsOf(setup.curveTypes), setup.closed, &CadShapeList());
  });
}

AddCadCurveTool::AddCadCurveTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kCadCurveRow) {}

Object* AddCadCurveTool::BuildObject(const OutlineSetupPoints& setup) {
  return NewCadShape([&setup](CadShape& shape) {
    shape.InitFromPoints(setup.points, KindsOf(setup.curveTypes), setup.closed, &CadCurveList());
  });
}

AddCadLineTool::AddCadLineTool(int id, uint32_t serial) : OutlineTool(id, serial, kCadLineRow) {}

Object* AddCadLineTool::BuildObject(const OutlineSetupPoints& setup) {
  const std::vector<int32_t> lineKinds(setup.points.size(), kPointLine);
  return NewCadShape([&setup, &lineKinds](CadShape& shape) {
    shape.InitFromPoints(setup.points, lineKinds, false, &CadLineList());
  });
}

// ---- The rectangle members.

Point3 RectDragTool::SquaredCorner(const Point3& first, const Point3& second) {
  if (!IsKeyDown(kKeyShift)) return second;
  Point3 d = second - first;
  d.y = 0.0f;
  const float sign = d.z < -kSquareTolerance ? -1.0f : (d.z > kSquareTolerance ? 1.0f : 0.0f);
  d.z = std::fabs(d.x) * sign;
  return first + d;
}

BoundingBox RectDragTool::PlanRect(const Point3& first, const Point3& second) {
  return BoundingBox(Point3(std::min(first.x, second.x), 0.0f, std::min(first.z, second.z)),
                     Point3(std::max(first.x, second.x), 0.0f, std::max(first.z, second.z)));
}

std::vector<Point3> RectDragTool::PlanCorners(const BoundingBox& rect) {
  return {Point3(rect.min.x, 0.0f, rect.min.z), Point3(rect.min.x, 0.0f, rect.max.z),
          Point3(rect.max.x, 0.0f, rect.max.z), Point3(rect.max.x, 0.0f, rect.min.z)};
}

RectDragTool::RectDragTool(int id, uint32_t serial, const OutlineToolRow& row)
    : OutlineTool(id, serial, row) {}

void RectDragTool::UpdateRulerMarks() {
  if (points_.empty()) {
    ShowToolRulerMarks(nullptr, current_);
    return;
  }
  const Point3& first = points_.front();
  ShowToolRulerMarks(&first, SquaredCorner(first, current_));
}

bool RectDragTool::RectOf(const std::vector<Point3>& points, BoundingBox& out) {
  if (points.size() < 2) return false;
  out = PlanRect(points[0], SquaredCorner(points[0], points[1]));
  return true;
}

void RectDragTool::DrawRectDimensions(RenderContext* context, const BoundingBox& rect,
                                      float height) {
  if (context == nullptr || !AutoDimOn()) return;
  // Two sides: the depth along max x, the width along max z.
  const std::vector<Point3> sides = {Point3(rect.max.x, height, rect.min.z),
                                     Point3(rect.max.x, height, rect.max.z),
                                     Point3(rect.min.x, height, rect.max.z)};
  Shape dimensions(0);
  dimensions.SetFromPoints(kIdentityMatrix, sides, std::vector<int32_t>(sides.size(), kPointLine),
                           false);
  EvaluatePreview(dimensions, kSurfaceOwnHeight, height);
  dimensions.DrawAutoDims(*context, 1.0f, false);
}

void RectDragTool::DrawPointMarker(RenderContext* context, const Point3& point) {
  App* app = App::Get();
  Texture* picture =
      app ? app->Resources().GetInterfaceTexture(AppResources::kTexCtrlPoint) : nullptr;
  if (context == nullptr || picture == nullptr) return;
  const float half = kMarkerSize * 0.5f;
  context->DrawBillboard(point, picture, half, half, kRenderKindScreenQuad, kWhite, 0.0f, true);
}

// Rectangle.

AddCadRectTool::AddCadRectTool(int id, uint32_t serial)
    : RectDragTool(id, serial, kCadRectRow) {}

void AddCadRectTool::BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                                       const std::vector<int>&) {
  BoundingBox rect;
  if (points.size() != 2 || !RectOf(points, rect)) return;
  shape.SetFromPoints(kIdentityMatrix, PlanCorners(rect), std::vector<int32_t>(4, kPointLine), true);
  EvaluatePreview(shape, kSurfaceZero, 0.0f);
}

void AddCadRectTool::DrawPoints(RenderContext* context, Shape&, const std::vector<Point3>& points) {
  BoundingBox rect;
  if (context == nullptr || !RectOf(points, rect)) return;
  DrawPointMarker(context, points[0]);
  DrawPointMarker(context, points[1]);
  DrawRectDimensions(context, rect, 0.0f);
}

Object* AddCadRectTool::BuildObject(const OutlineSetupPoints& setup) {
  BoundingBox rect;
  if (!RectOf(setup.points, rect)) return nullptr;
  const std::vector<Point3> corners = PlanCorners(rect);
  return NewCadShape([&corners](CadShape& shape) {
    shape.InitFromPoints(corners, std::vector<int32_t>(corners.size(), kPointLine), true,
                         &CadRectList());
  });
}

// Rounded rectangle.

AddCadRoundRectTool::AddCadRoundRectTool(int id, uint32_t serial)
    : RectDragTool(id, serial, kCadRoundRectRow) {}

bool AddCadRoundRectTool::BuildCurve(const std::vector<Point3>& points, Curve& out) {
  BoundingBox rect;
  if (!RectOf(points, rect)) {
    radius_ = 0.0f;
    return false;
  }
  const float wanted = CadRoundRectList().GetFloat(kRoundRectRadiusProp, kDefaultCornerRadius);
  radius_ = MakeRoundedRectShape(rect, std::isfinite(wanted) ? wanted : kDefaultCornerRadius, out);
  return true;
}

void AddCadRoundRectTool::BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                                            const std::vector<int>&) {
  Curve curve;
  if (points.size() != 2 || !BuildCurve(points, curve)) return;
  shape.SetFromCurve(kIdentityMatrix, curve, true, kFacingUp);
  EvaluatePreview(shape, kSurfaceZero, 0.0f);
}

void AddCadRoundRectTool::DrawPoints(RenderContext* context, Shape&,
                                     const std::vector<Point3>& points) {
  if (context == nullptr) return;
  for (const Point3& point : points) DrawPointMarker(context, point);
  BoundingBox rect;
  if (RectOf(points, rect)) DrawRectDimensions(context, rect, 0.0f);
}

void AddCadRoundRectTool::UpdateRulerMarks() {
  // Without a second point there is no rectangle and so no radius.
  if (points_.empty()) radius_ = 0.0f;
  RectDragTool::UpdateRulerMarks();
}

Object* AddCadRoundRectTool::BuildObject(const OutlineSetupPoints& setup) {
  Curve curve;
  if (!BuildCurve(setup.points, curve)) return nullptr;
  return NewCadShape([&curve](CadShape& shape) {
    shape.InitFromCurve(curve, true, &CadRoundRectList());
  });
}

// Solid primitives on the raised surface.

void RectDragTool::BuildSurfacePreview(Shape& shape, const std::vector<Point3>& points) {
  BoundingBox rect;
  if (points.size() != 2 || !RectOf(points, rect)) return;
  shape.SetFromPoints(kIdentityMatrix, PlanCorners(rect), std::vector<int32_t>(4, kPointLine), true);
  EvaluatePreview(shape, kSurfaceOwnHeight, SurfaceHeightUnder(points.front()));
}

void RectDragTool::DrawSurfaceRect(RenderContext* context, const std::vector<Point3>& points) {
  if (context == nullptr || points.empty()) return;
  BoundingBox rect;
  if (!RectOf(points, rect)) {
    DrawPointMarker(context, points.back());
    return;
  }
  DrawRectDimensions(context, rect, SurfaceHeightUnder(points.front()));
}

bool RectDragTool::SurfaceRectOf(const std::vector<Point3>& points, Point3& centre, Point3& size) {
  BoundingBox rect;
  if (!RectOf(points, rect)) return false;
  // The object stands where its preview was shown: on the surface under
  // the first click, whether or not Shift squared it.
  centre = rect.Center();
  centre.y = SurfaceHeightUnder(points.front());
  size = rect.Size();
  return true;
}

// Box.

AddBoxTool::AddBoxTool(int id, uint32_t serial) : RectDragTool(id, serial, kBoxRow) {}

void AddBoxTool::BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                                   const std::vector<int>&) {
  BuildSurfacePreview(shape, points);
}

void AddBoxTool::DrawPoints(RenderContext* context, Shape&, const std::vector<Point3>& points) {
  DrawSurfaceRect(context, points);
}

Object* AddBoxTool::BuildObject(const OutlineSetupPoints& setup) {
  Point3 centre, size;
  if (!SurfaceRectOf(setup.points, centre, size)) return nullptr;
  auto* box = CreateObjectOf<BoxObj>(kClassBoxObj);
  if (box == nullptr) return nullptr;
  box->InitAt(centre, size.x, size.z);
  return box;
}

// ---- Retaining walls.

AddRetWallTool::AddRetWallTool(int id, uint32_t serial) : OutlineTool(id, serial, kRetWallRow) {}

Object* AddRetWallTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* wall = CreateObjectOf<RetWall>(kClassRetWall);
  if (wall == nullptr) return nullptr;
  wall->InitFromPoints(setup.points, KindsOf(setup.curveTypes), setup.closed, RetWallList());
  return wall;
}

AddLivewalkCameraTool::AddLivewalkCameraTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kLivewalkCameraRow) {}

Object* AddLivewalkCameraTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* camera = CreateObjectOf<LivewalkCamera>(kClassLivewalkCamera);
  if (camera == nullptr) return nullptr;
  camera->SetPathPoints(setup.points, KindsOf(setup.curveTypes), setup.closed);
  return camera;
}

// ---- Area graders.

AddAreaGraderTool::AddAreaGraderTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kAreaGraderRow) {}

Object* AddAreaGraderTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* grader = CreateObjectOf<AreaGrader>(kClassAreaGrader);
  if (grader == nullptr) return nullptr;
  grader->InitFromPoints(setup.points, KindsOf(setup.curveTypes));
  return grader;
}

// ---- Ground areas.

AddRegionTool::AddRegionTool(int id, uint32_t serial) : OutlineTool(id, serial, kRegionRow) {}

Object* AddRegionTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* region = CreateObjectOf<Region>(kClassRegion);
  if (region == nullptr) return nullptr;
  region->InitFromPoints(setup.points, KindsOf(setup.curveTypes));
  return region;
}

// ---- Contour lines and the lot boundary.

AddContourTool::AddContourTool(int id, uint32_t serial) : OutlineTool(id, serial, kContourRow) {}

Object* AddContourTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* contour = CreateObjectOf<Contour>(kClassContour);
  if (contour == nullptr) return nullptr;
  contour->InitFromPoints(setup.points, KindsOf(setup.curveTypes), setup.closed);
  return contour;
}

AddLotBoundaryTool::AddLotBoundaryTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kLotBoundaryRow) {}

Object* AddLotBoundaryTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* lot = CreateObjectOf<LotBoundary>(kClassLotBoundary);
  if (lot == nullptr) return nullptr;
  lot->InitFromPoints(setup.points, KindsOf(setup.curveTypes), setup.closed);
  return lot;
}

// ---- Decks.

AddDeckTool::AddDeckTool(int id, uint32_t serial) : OutlineTool(id, serial, kDeckRow) {}

Object* AddDeckTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* deck = CreateObjectOf<Deck>(kClassDeck);
  if (deck == nullptr) return nullptr;
  deck->InitFromPoints(setup.points, KindsOf(setup.curveTypes));
  return deck;
}

// ---- Patios.

AddPatioTool::AddPatioTool(int id, uint32_t serial) : OutlineTool(id, serial, kPatioRow) {}

Object* AddPatioTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* patio = CreateObjectOf<Patio>(kClassPatio);
  if (patio == nullptr) return nullptr;
  patio->InitFromPoints(setup.points, KindsOf(setup.curveTypes), PatioList());
  return patio;
}

// ---- Edgings.

AddEdgingTool::AddEdgingTool(int id, uint32_t serial) : OutlineTool(id, serial, kEdgingRow) {}

Object* AddEdgingTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* edging = CreateObjectOf<Edging>(kClassEdging);
  if (edging == nullptr) return nullptr;
  edging->InitFromPoints(setup.points, KindsOf(setup.curveTypes), setup.closed, EdgingList());
  return edging;
}

// ---- Road stripes.

AddRoadStripeTool::AddRoadStripeTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kRoadStripeRow) {}

Object* AddRoadStripeTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* stripe = CreateObjectOf<RoadStripe>(kClassRoadStripe);
  if (stripe == nullptr) return nullptr;
  stripe->InitFromPoints(setup.points, KindsOf(setup.curveTypes), setup.closed, RoadStripeList());
  return stripe;
}

// ---- Guardrails.

AddGuardrailTool::AddGuardrailTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kGuardrailRow) {}

Object* AddGuardrailTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* guardrail = CreateObjectOf<Guardrail>(kClassGuardrail);
  if (guardrail == nullptr) return nullptr;
  guardrail->InitFromPoints(setup.points, KindsOf(setup.curveTypes), GuardrailList());
  return guardrail;
}

// ---- Patio stairs.

AddPatioStairsTool::AddPatioStairsTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kPatioStairsRow) {}

Object* AddPatioStairsTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* stairs = CreateObjectOf<PatioStairs>(kClassPatioStairs);
  if (stairs == nullptr) return nullptr;
  stairs->InitFromPoints(setup.points, KindsOf(setup.curveTypes), setup.closed, PatioStairsList());
  return stairs;
}

// ---- Houses.

AddBuildingTool::AddBuildingTool(int id, uint32_t serial) : OutlineTool(id, serial, kBuildingRow) {}

Object* AddBuildingTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* house = CreateObjectOf<Building>(kClassBuilding);
  if (house == nullptr) return nullptr;
  // The points alone: a house has straight walls.
  house->InitFromPoints(setup.points, BuildingList());
  return house;
}

// ---- Creators.

void AppendOutlineToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddCadShapeTool shape;
  static CreatorAddCadCurveTool curve;
  static CreatorAddCadLineTool line;
  static CreatorAddCadRectTool rect;
  static CreatorAddCadRoundRectTool roundRect;
  static CreatorAddBoxTool box;
  static CreatorAddRetWallTool retWall;
  static CreatorAddLivewalkCameraTool livewalkCamera;
  static CreatorAddAreaGraderTool areaGrader;
  static CreatorAddRegionTool region;
  static CreatorAddDeckTool deck;
  static CreatorAddPatioTool patio;
  static CreatorAddEdgingTool edging;
  static CreatorAddRoadStripeTool roadStripe;
  static CreatorAddGuardrailTool guardrail;
  static CreatorAddPatioStairsTool patioStairs;
  static CreatorAddBuildingTool building;
  static CreatorAddContourTool contour;
  static CreatorAddLotBoundaryTool lotBoundary;
  for (ControlCreator* creator : std::initializer_list<ControlCreator*>{
           &shape, &curve, &line, &rect, &roundRect, &box, &retWall, &livewalkCamera,
           &areaGrader, &deck, &building, &contour, &lotBoundary, &patio, &region, &edging, &patioStairs,
           &guardrail}) {
    out.push_back(creator);
  }
  out.push_back(&roadStripe);
}
