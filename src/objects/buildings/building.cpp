/*
 * Keeps a house as a closed outline of straight walls with a few sizes, and has a registered body
 * maker turn them into a model and a footprint fill. Property changes, moves, finished updates and
 * loading lead to Rebuild, which finds the base height first, then has the shell built, lets the
 * wall objects follow, lays the footprint and renews the bounds. The model and fill belong to the
 * maker they came from, so they are used only while it is still the registered one. Wall objects
 * are tied to an outline point's id and a position along its edge, and are placed from that
 * outline and the base height.
 */
#include "objects/buildings/building.h"

#include <algorithm>
#include <cmath>

#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/propidnumbering.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/renderbatch.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "core/sceneobjectlist.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "objects/buildings/buildingbody.h"
#include "objects/general/wallobject.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/units.h"
#include "util/edition.h"

namespace {

constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kEditFormatId = 6445;  // "Edit %s"
// Walls lower than this take no wall objects.
constexpr float kNoWallHeight = 0.00001f;
constexpr float kPi = 3.14159265358979f;

QString HouseName() { return QStringLiteral("House"); }
QString BuildingName() { return QStringLiteral("Building"); }

// "Add %s" becomes "Add House"; a text without the mark comes back unchanged.
QString Formatted(int formatId) {
  QString format = platform::LoadString(formatId);
  return format.replace(QLatin1String("%s"), HouseName());
}

PropRecord Group(int id, const QString& label, bool open) {
  return PropRecord(id, label, kUIGroup, QString::fromLatin1(open ? "1" : "0"), BuildingName());
}

PropRecord EditPointsRecord() {
  return PropRecord(Building::kPropEditPoints, QStringLiteral("Edit Points"), kUIToggle,
                    QStringLiteral("0,2"), QString());
}

// A box with no thickness passes. One whose min lies above its max on some axis does not, and
// GetAnchor then falls back to the origin.
bool IsValidBox(const BoundingBox& box) {
  return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

}  // namespace

// ---- The body registration.

BuildingBodyMaker::~BuildingBodyMaker() = default;

// ---- Life cycle.

Building::Building(int id, uint32_t serial)
    : Object(id, serial), outline_(std::make_unique<Shape>(0)) {
  roofMaterial_.Init(kPropRoofMaterial, QString::fromLatin1(kRoofTexture),
                     QString::fromLatin1(kRoofFolders), QStringLiteral("Roof material"),
                     QStringLiteral("Roofing"), kClassBuilding, kRoofOptions);
  wallMaterial_.Init(kPropWallMaterial, QString::fromLatin1(kWallTexture),
                     QString::fromLatin1(kWallFolders), QStringLiteral("Wall material"),
                     QStringLiteral("Siding"), kClassBuilding, 0, kWallHideFlags);
  InitOutlineOptions();
}

// The house holds its model and fill as plain pointers that the maker has to free, so they must be
// handed back here.
Building::~Building() { ReleaseBody(); }

// Run again after the outline is filled from points, a shape or a stream, so that the house's
// settings hold whatever the source brought.
void Building::InitOutlineOptions() {
  outline_->SetMultiCurve(false);
  outline_->segmentData = true;
}

// Changes the points only; the callers rebuild afterwards.
void Building::SetAllRoofTypes(float value) {
  for (auto& curve : outline_->curves)
    for (CurvePoint& p : curve->points) p.params[kParamRoofType] = value;
}

// With model number 7 the name is "Building7". SyncBodyMaker draws the number before it asks for
// the name.
QString Building::GetModelName() const { return platform::CFormat("Building%u", modelNumber_); }

// ---- Set-up.

void Building::ApplyDefaults(const PropRecordList& defaults) {
  roofMaterial_.SetTextureFromProps(defaults);
  wallMaterial_.ApplyDefaultProps(defaults);
  Props().ApplyDefaults(*this, defaults);
}

void Building::InitFromPoints(const std::vector<Point3>& points, const PropRecordList& defaults) {
  ApplyDefaults(defaults);
  // The points are used where they lie, through an identity matrix, with one straight-line kind
  // for each, and the outline is closed.
  outline_->SetFromPoints(Matrix4(), points, std::vector<int32_t>(points.size(), kPointLine), true);
  InitOutlineOptions();
  // Has to follow the filling of the outline, since the roof type is stored on each point.
  SetAllRoofTypes(0.0f);
  Rebuild();
}

void Building::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  InitOutlineOptions();
  if (!outline_->curves.empty()) outline_->curves[0]->SetClosed(true, false);
  outline_->SetPointKind(kPointLine, true);
  // An outline taken over from another house keeps its roof types.
  if (classId != kClassBuilding) SetAllRoofTypes(0.0f);
  // Without defaults the materials and sizes stay as they are.
  if (defaults) ApplyDefaults(*defaults);
  Rebuild();
}

// ---- Rebuild.

BuildingBodyMaker* Building::LiveMaker() const {
  // The kept pointer is only compared, not followed, until it proves to be the maker registered
  // now. A maker that has gone or been replaced therefore gives null, and callers skip the model
  // and fill that came from it.
  return bodyMaker_ && bodyMaker_ == GetMaker<BuildingBodyMaker>() ? bodyMaker_ : nullptr;
}

bool Building::SyncBodyMaker() {
  BuildingBodyMaker* current = GetMaker<BuildingBodyMaker>();
  if (bodyMaker_ != current) {
    // The maker the body came from is no longer registered: its model and
    // fill are not followed any more.
    model_ = nullptr;
    footprintFill_ = nullptr;
    bodyMaker_ = current;
  }
  // Without a maker the house still keeps its outline, base height and bounds; only the shell and
  // the footprint fill are left out.
  if (!bodyMaker_) return false;
  if (!model_) {
    // Each model the house takes has a name of its own.
    modelNumber_ = GetAppServices()->NextRunningNumber();
    model_ = bodyMaker_->TakeModel(GetModelName());
  }
  // A model or fill that is still null is asked for again at each call, so one that could not be
  // had earlier may come with a later rebuild.
  if (!footprintFill_) footprintFill_ = bodyMaker_->CreateFill();
  return model_ != nullptr && footprintFill_ != nullptr;
}

void Building::ReleaseBody() {
  // Pieces from a maker that is no longer registered are dropped without a call, as another maker
  // could not free them. A second release finds nothing left to do.
  if (BuildingBodyMaker* maker = LiveMaker()) {
    if (model_) maker->ReleaseModel(model_);
    if (footprintFill_) maker->DeleteFill(footprintFill_);
  }
  model_ = nullptr;
  footprintFill_ = nullptr;
  bodyMaker_ = nullptr;
}

Model* Building::GetModel() const { return LiveMaker() ? model_ : nullptr; }

FillMesh* Building::GetDraper() const { return LiveMaker() ? footprintFill_ : nullptr; }

void Building::Rebuild() {
  // Walls are straight, so each point is made a line point before the outline is worked out.
  outline_->SetPointKind(kPointLine, true);
  outline_->UpdateOutline(kSurfacePaving, 0.0f, kFarValue, false, kFarValue);
  float lowest = kFarValue;
  for (const Point3& p : outline_->outline.points) lowest = std::min(lowest, p.y);
  // An empty outline stands on the ground.
  if (outline_->outline.points.empty()) lowest = 0.0f;
  // The house stands level on the lowest point of its outline. With points at heights 3, 5 and 4
  // and an elevation of 2, the base is at 5.
  baseHeight_ = lowest + elevation_;

  // Between BeginUpdate and EndUpdate only mode 1 goes on to build the body. In the other modes
  // the base height is kept current, while the shell, wall objects, bounds and index wait for the
  // rebuild in EndUpdate.
  if (IsUpdating() && updateMode_ != 1) {
    // Only the outline follows until the update ends.
    outline_->UpdateOutline(0, baseHeight_, kFarValue, false, kFarValue);
    return;
  }
  // An opened design's house builds its shell once, on the ground read
  // after it; what is read meanwhile (its windows) finds the base height.
  if (LeaveBuildToOpen()) return;

  // The base height must be set by now, since the maker builds from the house as it stands.
  if (SyncBodyMaker()) bodyMaker_->BuildShell(*this, *model_);

  // Walking a copy keeps the loop valid even if an object adds or removes itself at the house on
  // the way. References that are gone or are no wall objects are passed over.
  for (const ControlRef& ref : std::vector<ControlRef>(wallObjects_))
    if (auto* wallObject = dynamic_cast<WallObject*>(ref.Get())) wallObject->FollowHost();

  if (footprintFill_ && LiveMaker()) {
    std::vector<Point3> loop = outline_->outline.points;
    // The fill gets a loop that faces up whichever way the outline was drawn. Only the copy is
    // turned: the outline keeps its point order, on which the wall attachments depend.
    if (!IsPolygonFacingUp(loop)) std::reverse(loop.begin(), loop.end());
    const bool closed = !outline_->curves.empty() && outline_->curves[0]->closed;
    bodyMaker_->BuildFootprint(*footprintFill_, loop, closed);
  }
  // The bounds are taken from the model just built, and are renewed before the index.
  UpdateBounds();
  UpdateIndex();
}

void Building::UpdateBounds() {
  bounds_.Clear();
  BoundingBox modelBox;
  // The model's own box is used when the maker can give one. Otherwise the box runs from the base
  // to the wall top, for example from 5 to 101 with a base of 5 and walls of 96. With no outline
  // points either, it stays cleared.
  if (BuildingBodyMaker* maker = LiveMaker();
      maker && model_ && maker->GetModelBounds(*model_, modelBox)) {
    bounds_ = modelBox;
    return;
  }
  // Without a model: the footprint from the base to the wall top.
  for (const Point3& p : outline_->outline.points) {
    bounds_.Extend(Point3(p.x, baseHeight_, p.z));
    bounds_.Extend(Point3(p.x, baseHeight_ + wallHeight_, p.z));
  }
}

void Building::RefreshWallObjects() {
  // Each object is handed its own matrix back, so that its SetMatrix runs against the edited
  // outline. The list is copied because that call might change it.
  for (const ControlRef& ref : std::vector<ControlRef>(wallObjects_))
    if (auto* object = ref.GetObject<Object>()) object->SetMatrix(object->GetMatrix());
}

// ---- Updates.

void Building::Update() {
  // Leaving here keeps a pending rebuild for a later call, after the walkthrough.
  if (GetAppServices()->IsWalkthroughRunning()) return;
  if (BuildLeftToOpen() || HasFlags(kObjectRaisedChanged)) Rebuild();
}

void Building::BeginUpdate(int mode) {
  Object::BeginUpdate(mode);
  updateMode_ = mode;
}

int Building::EndUpdate() {
  // The base class has to end the update first. While IsUpdating still holds, Rebuild stops at the
  // outline in modes other than 1.
  const int count = Object::EndUpdate();
  Rebuild();
  updateMode_ = 0;
  return count;
}

// The outline's transform is the house's placement; the height above the ground is kept apart, in
// elevation_.
Matrix4 Building::GetMatrix() const { return outline_->xform; }

void Building::SetMatrix(const Matrix4& matrix) {
  outline_->xform = matrix;
  Rebuild();
}

void Building::GetAnchor(Point3& out) const {
  out = IsValidBox(bounds_) ? bounds_.Center() : Point3();
  // The height given is the elevation over the ground, not a height in the scene. Move counts on
  // this when it adds a vertical offset to the anchor.
  out.y = elevation_;
}

void Building::Move(const Matrix4& start, const Point3& anchor, const Point3& offset,
                    bool vertical, bool snap) {
  if (vertical) {
    // An anchor at 12 moved up by 5 gives an elevation of 17. A result that is not finite leaves
    // the elevation as it was.
    const float elevation = anchor.y + offset.y;
    if (std::isfinite(elevation)) elevation_ = elevation;
    // Snapping pulls the elevation to the ground or to the house's own wall height when it is
    // closer than kElevationSnap.
    if (snap) {
      if (std::fabs(elevation_) < kElevationSnap) elevation_ = 0.0f;
      if (std::fabs(elevation_ - wallHeight_) < kElevationSnap) elevation_ = wallHeight_;
    }
    // The starting matrix is set again, so a vertical move leaves the plan position where the move
    // began; the call also rebuilds at the new elevation.
    SetMatrix(start);
    return;
  }
  Matrix4 moved = start;
  // The offset is added to the starting matrix, not the current one, so repeated calls during one
  // drag do not add up.
  moved.AddTranslation(offset);
  SetMatrix(moved);
}

// ---- Outline edits.

int32_t Building::InsertSubObject(const Point3& position, int32_t segmentId,
                                  std::vector<uint8_t>* saved) {
  // The base class changes the outline first; the wall objects can only be refreshed against the
  // new points. The other outline edits below keep the same order.
  const int32_t id = Object::InsertSubObject(position, segmentId, saved);
  RefreshWallObjects();
  return id;
}

void Building::RestoreSubObject(const std::vector<uint8_t>& saved) {
  Object::RestoreSubObject(saved);
  RefreshWallObjects();
}

void Building::DeleteSubObjects(const std::vector<int32_t>& ids,
                                std::vector<std::vector<uint8_t>>* saved) {
  Object::DeleteSubObjects(ids, saved);
  RefreshWallObjects();
}

void Building::RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) {
  Object::RestoreCurves(saved);
  RefreshWallObjects();
}

// ---- Wall objects.

bool Building::IsPointParamPositive(int32_t pointId) const {
  // Only the roof type parameter is read, and only on the first curve. An id that is not found
  // there counts as not positive.
  if (outline_->curves.empty()) return false;
  for (const CurvePoint& p : outline_->curves[0]->points)
    if (p.id == pointId) return p.params[kParamRoofType] > 0.0f;
  return false;
}

// Finds the wall nearest to the point and returns the distance to it. When no wall can be used the
// result is kNoWallPoint, and the attachment and wall point are left untouched, as both are
// written only at the end.
float Building::FindWallPoint(const Point3& point, OutlineAttachment& attachment, int snapMode,
                              Point3& wallPoint) {
  // A house without walls hosts nothing.
  if (wallHeight_ < kNoWallHeight || outline_->curves.empty()) return kNoWallPoint;
  std::vector<Point3> walls;
  outline_->GetFirstCurvePoints(walls);
  if (walls.size() < 2) return kNoWallPoint;

  Point3 onWall;
  float distance = kFarValue;
  int segment = 0;
  float t = 0.0f;
  NearestPointOnPolyline(onWall, point, walls, true, &distance, &segment, &t, true);
  if (segment < 0) return kNoWallPoint;

  SceneSnapper* snapper = GetSceneSnapper();
  // Snapping needs a snapper, a mode other than 0 and snapping switched on. The mode is then
  // masked with the enabled kinds, so a kind that is switched off stays off.
  if (snapper && snapMode != 0 && snapper->IsSnapEnabled()) {
    const float tolerance = static_cast<float>(snapper->GetSnapTolerance());
    const uint32_t kinds = static_cast<uint32_t>(snapMode) & snapper->GetEnabledSnapKinds();
    SnapQuery& query = snapper->BeginQuery(onWall, tolerance * tolerance, kinds, 0);
    Polyline candidates;
    candidates.SetPoints(walls, true, nullptr);
    candidates.AddSnapCandidates(query);
    snapper->TestGrid(query);
    snapper->KeepAsLast(query);
    Point3 snapped;
    if (snapper->Result(query, snapped)) {
      // The snapped point may lie off the wall, on the grid for instance, so it is brought back to
      // the nearest wall, and the segment and position are taken anew.
      NearestPointOnPolyline(onWall, snapped, walls, true, nullptr, &segment, &t, true);
      if (segment < 0) return kNoWallPoint;
      // The distance is measured from the point the caller gave, not from the snapped one, and in
      // plan only: offsets of 3 and 4 give 5 whatever the heights.
      const float dx = point.x - onWall.x, dz = point.z - onWall.z;
      distance = std::sqrt(dx * dx + dz * dz);
    }
  }

  attachment.position = std::clamp(t, 0.0f, 1.0f);
  attachment.host = ControlRef(this);
  // A segment has the number of the curve point it starts at. Storing that point's id instead of
  // the number keeps the attachment on its wall when points are inserted or deleted elsewhere.
  attachment.pointId = outline_->curves[0]->points[static_cast<size_t>(segment)].id;
  wallPoint = onWall;
  return distance;
}

// Turns an attachment back into a matrix, the reverse of FindWallPoint. A false result leaves the
// identity matrix in out.
bool Building::PlaceOnWall(Matrix4& out, const OutlineAttachment& attachment, float elevation,
                           const Point3& scale) {
  out = Matrix4();
  if (outline_->curves.empty()) return false;
  const std::vector<CurvePoint>& points = outline_->curves[0]->points;
  size_t index = points.size();
  for (size_t i = 0; i < points.size(); ++i)
    if (points[i].id == attachment.pointId) {
      index = i;
      break;
    }
  // The point the object was attached to is no longer in the outline.
  if (index == points.size()) return false;
  std::vector<Point3> walls;
  outline_->GetFirstCurvePoints(walls);
  // The index was found among the curve points but is used on the wall points, so the two lists
  // must match in length.
  if (walls.size() != points.size() || walls.size() < 2) return false;

  Point3 a = walls[index];
  // The last wall runs back to the first point: with four points, index 3 joins point 3 to point
  // 0.
  Point3 b = walls[(index + 1) % walls.size()];
  // Both ends are put at the base height, so the frame stays level on sloping ground.
  a.y = baseHeight_;
  b.y = baseHeight_;
  const float dx = a.x - b.x, dz = a.z - b.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  // The frame stands at the segment's end, x towards its start, y up and
  // z across the wall.
  const float ux = length > 0.0f ? dx / length : 1.0f;
  // Two points in the same place give no direction; the x axis is used then, which avoids a
  // division by zero.
  const float uz = length > 0.0f ? dz / length : 0.0f;
  const Matrix4 frame(ux, 0.0f, uz, 0.0f,    //
                      0.0f, 1.0f, 0.0f, 0.0f,  //
                      -uz, 0.0f, ux, 0.0f,     //
                      b.x, b.y, b.z, 1.0f);
  Point3 normal;
  PolygonNormalOf(normal, walls);
  // The same side of the wall faces out whichever way the outline runs.
  Matrix4 local = normal.y < 0.0f ? Matrix4::RotationY(kPi) : Matrix4();
  // The position counts from the segment's start but the frame stands at its end, hence the 1
  // minus. On a wall of 40, position 0.25 gives 30 from the end, which is 10 from the start.
  local.AddTranslationXYZ(length * (1.0f - attachment.position), elevation, 0.0f);
  // The product works from left to right: the object is scaled in its own axes, set along the
  // wall, then carried into the scene.
  out = Matrix4::Scaling(scale.x, scale.y, scale.z) * local * frame;
  return true;
}

void Building::AddWallObject(Object& object) {
  const ControlRef ref(&object);
  // An object is listed once, so adding it again changes nothing.
  if (std::find(wallObjects_.begin(), wallObjects_.end(), ref) == wallObjects_.end())
    wallObjects_.push_back(ref);
}

void Building::RemoveWallObject(Object& object) {
  const auto found = std::find(wallObjects_.begin(), wallObjects_.end(), ControlRef(&object));
  if (found != wallObjects_.end()) wallObjects_.erase(found);
}

void Building::TransferAttached(std::vector<Object*>& targets, int index) {
  // Only index -1 asks for the wall objects; with another value the targets stay as they are.
  if (index != -1 || wallObjects_.empty()) return;
  for (const ControlRef& ref : wallObjects_) {
    auto* wallObject = dynamic_cast<WallObject*>(ref.Get());
    // Objects that are not indexed or no longer attached are passed over. The house's own list is
    // not changed.
    if (!wallObject || !wallObject->HasFlags(kObjectIndexed) || !wallObject->IsAttached()) continue;
    if (std::find(targets.begin(), targets.end(), wallObject) == targets.end())
      targets.push_back(wallObject);
  }
}

// ---- Drawing, picking and resources.

void Building::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  BuildingBodyMaker* maker = LiveMaker();
  if (!state || !material || !maker) return;
  // The maker tells which part a mesh material belongs to. A part that is neither wall nor roof
  // gets no material from the house.
  switch (maker->PartIdOf(*material)) {
    case BuildingBodyMaker::kWallPart:
      wallMaterial_.Apply(*state, *material);
      break;
    case BuildingBodyMaker::kRoofPart:
      roofMaterial_.Apply(*state, *material);
      break;
    default:
      break;
  }
}

void Building::AddToRenderBatch(RenderBatch& batch) {
  if (model_ && LiveMaker()) batch.AddModel(*model_);
}

void Building::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  const ObjectScene* scene = GetObjectScene();
  if (IsPhotoEdition() && scene && scene->GetActiveViewKind() == kObjectViewPlan) {
    // The plan shows the house by its footprint, whatever its model covers.
    Point3 point;
    if (!IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, 0.0f),
                               &point))
      return;
    // The test uses the point where the pick crosses height 0, and a hit is reported there facing
    // up, not at the house's base.
    if (!outline_->outline.ContainsPoint(point)) return;
    context.ReportHit(this, point, Point3(0.0f, 1.0f, 0.0f),
                      Point3::Distance(context.origin, point), -1, 0);
    return;
  }
  BuildingBodyMaker* maker = LiveMaker();
  if (!model_ || !maker) return;
  // The model's pick lowers the best distance only for a nearer hit. Comparing before and after
  // keeps the house from being reported when something else already lies in front of it.
  const float before = context.bestDistance;
  maker->PickModel(*model_, context, *this);
  if (context.bestDistance < before) context.ReportObject(this);
}

bool Building::GetScreenRect(ScreenRect& out, int) {
  const ObjectScene* scene = GetObjectScene();
  // With a custom roof view the plan shows the outline, so its rectangle is used and no model is
  // needed. Otherwise a house without a model has no rectangle.
  if (scene && scene->GetActiveViewKind() == kObjectViewPlan && roofMaterial_.IsCustomView())
    return outline_->outline.GetScreenRect(out, nullptr);
  BuildingBodyMaker* maker = LiveMaker();
  return model_ && maker && maker->GetScreenRect(*model_, out);
}

float Building::GetPlanShadowOffset() const {
  float offset = Object::GetPlanShadowOffset();
  const ObjectScene* scene = GetObjectScene();
  const ViewMaterial::LineStyle& line = roofMaterial_.GetPlanLineStyle();
  if (scene && scene->GetActiveViewKind() == kObjectViewPlan && roofMaterial_.IsCustomView() &&
      line.type != 0)
    offset += 0.5f * line.width;
  return offset;
}

void Building::CollectResources(std::vector<Resource*>& list) {
  if (BuildingBodyMaker* maker = LiveMaker(); maker && model_)
    maker->CollectResources(*this, *model_, list);
  // The wall objects are asked even when the house itself has no model.
  for (const ControlRef& ref : wallObjects_)
    if (auto* wallObject = dynamic_cast<WallObject*>(ref.Get()))
      wallObject->CollectResources(list);
}

void Building::AddToLightmap(LMapMgr& builder) {
  if (BuildingBodyMaker* maker = LiveMaker(); maker && model_)
    maker->AddToLightmap(*model_, builder);
}

void Building::ClearLightmaps() {
  if (BuildingBodyMaker* maker = LiveMaker(); maker && model_) maker->ClearLightmaps(*model_);
}

// Measured on the worked-out outline, which Rebuild renews even in the middle of an update.
float Building::GetFootprintArea() const { return PolylineArea(outline_->outline.points); }

float Building::GetPerimeter() const { return outline_->outline.planLength; }

void Building::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddTextureToMaterialsList(BuildingName(), HouseName(),
                                               wallMaterial_.GetTextureName(), GetFootprintArea(),
                                               static_cast<int>(ValueKind::Area));
}

PanelRequest Building::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// ---- Properties.

const PropTable<Building>& Building::Props() {
  using Row = PropRow<Building>;
  // Each of these values shapes the body, so each row's change ends in a rebuild.
  static constexpr auto kRebuild = [](Building& house) { house.Rebuild(); };
  // Text that is no number reads as 0; a number that is not finite, set or
  // loaded, keeps the value the house had. The version key and the
  // materials come before these keys (Save, Load).
  static const PropTable<Building> table(
      {Row::Field(kPropWallHeight, "WallHeight", &Building::wallHeight_, kDefaultWallHeight)
           .Limits(PropFinite(0.0f, 1800.0f))
           .Panel(PropPanel::Number("Wall height", ValueKind::Length).Sliders(0.0f, 360.0f))
           .Changed(kRebuild),
       Row::Field(kPropElevation, "Elevation", &Building::elevation_)
           .Limits(PropFinite(-1800.0f, 1800.0f))
           .Panel(PropPanel::Number("Elevation", ValueKind::Length).Sliders(0.0f, 360.0f))
           .Changed(kRebuild),
       // A new house gets a lower pitch than a house starts with.
       Row::Field(kPropRoofPitch, "RoofPitch", &Building::roofPitch_, kNewRoofPitch)
           .Limits(PropFinite(0.0f, 70.0f))
           .Panel(PropPanel::Number("Roof pitch", ValueKind::Angle))
           .Changed(kRebuild),
       Row::Field(kPropRoofOverhang, "RoofOverhang", &Building::roofOverhang_, kDefaultRoofOverhang)
           .Limits(PropFinite(0.0f, 48.0f))
           .Panel(PropPanel::Number("Roof overhang", ValueKind::Length))
           .Changed(kRebuild),
       Row::Field(kPropCornerTrim, "AddCornerTrim", &Building::addCornerTrim_, 1.0)
           .Panel(PropPanel::Check("Add corner trim"))
           .Changed(kRebuild),
       Row::Field(kPropTrimColor, "TrimColor", &Building::trimColor_, kDefaultTrimColor)
           .Panel(PropPanel::Colour("Trim color"))
           .Changed(kRebuild)});
  // The same table serves the panel, defaults, single properties, saving and loading, so a row
  // added here reaches all of them.
  return table;
}

void Building::GetProps(PropRecordList& list) {
  // A title is added only to an empty list, so a caller that has put in its own keeps it.
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, Formatted(kEditFormatId), kUITitle, QString(), QString()));
  list.Add(Group(kPropRoofGroup, QStringLiteral("Roof Material"), true));
  roofMaterial_.GetProps(list);
  list.Add(Group(kPropWallGroup, QStringLiteral("Wall Material"), true));
  wallMaterial_.GetProps(list);
  list.Add(Group(kPropOptionsGroup, QStringLiteral("Options"), true));
  Props().AddRecords(*this, list);
  list.Add(EditPointsRecord());
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitText(kPropCurveCommands, kUICurveCmds, QString()));
  list.Add(PropRecord(kPropEditRoofType, QStringLiteral("Edit Roof Type"), kUIToggle, QString(),
                      QString()));
  list.Add(Group(kPropInfoGroup, QStringLiteral("Information"), false));
  list.Add(PropRecord(kPropArea, FormatValue(ValueKind::Area, GetFootprintArea(), 1), kUIStatic,
                      QStringLiteral("Area"), QString()));
  list.Add(PropRecord(kPropPerimeter, FormatValue(ValueKind::Length, GetPerimeter(), 0), kUIStatic,
                      QStringLiteral("Perimeter"), QString()));
}

void Building::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // The materials are asked first and answer true for ids of their own; what neither takes goes to
  // the table, whose rows rebuild by themselves.
  if (roofMaterial_.SetProp(propertyId, text, blocks) ||
      wallMaterial_.SetProp(propertyId, text, blocks)) {
    if (propertyId == RoofViewSwitchId()) {
      // The plan texture travels with the switch (an undo brings it back);
      // a new custom view starts from plain white.
      if (blocks) {
        // An empty name leaves the plan texture as it is.
        const QString plan = blocks->GetString(kPlanTextureBlock);
        if (!plan.isEmpty()) roofMaterial_.GetPlanMaterial().SetTextureByName(plan);
      } else if (roofMaterial_.IsCustomView()) {
        roofMaterial_.GetPlanMaterial().SetTextureByName(QString::fromLatin1(kPlainWhiteTexture));
      }
    }
    Rebuild();
    return;
  }
  Props().Set(*this, propertyId, text);
}

void Building::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (roofMaterial_.GetProp(propertyId, out, blocks) ||
      wallMaterial_.GetProp(propertyId, out, blocks)) {
    // The counterpart of SetProp: the plan texture's name is stored beside the switch, so that
    // setting the property from these blocks can restore both.
    if (blocks && propertyId == RoofViewSwitchId()) {
      blocks->SetString(roofMaterial_.GetPlanMaterial().GetTextureName(), kPlanTextureBlock);
    }
    return;
  }
  Props().Get(*this, propertyId, out);
}

int Building::RoofViewSwitchId() {
  // Worked out at each call rather than kept as a constant, since block numbering depends on the
  // edition.
  return PropIdNumbering::BlockRecordId(kPropRoofMaterial, PropIdNumbering::kCustomViewSwitch);
}

PropRecordList& Building::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  // Filled at the first call for the edition and handed out by reference, so a change a caller
  // makes to the list stays for later calls.
  if (!list.IsEmpty()) return list;
  const intptr_t context = kClassBuilding;
  list.Add(PropRecord(kPropTitle, Formatted(kAddFormatId), kUITitle, QString(), QString()));
  list.Add(Group(kPropRoofGroup, QStringLiteral("Roof Material"), true));
  // A new building shows a plain white roof outlined in black in the plan
  // view of the photo edition.
  AddViewTexturePropRecord(kPropRoofMaterial, QString::fromLatin1(kRoofTexture),
                           QString::fromLatin1(kRoofFolders), QStringLiteral("Roof material"),
                           QStringLiteral("Roofing"), list, context, kRoofDefaultOptions,
                           QString::fromLatin1(kPlainWhiteTexture),
                           QStringLiteral("1,1.0000,1,4278190080"));
  list.Add(Group(kPropWallGroup, QStringLiteral("Wall Material"), true));
  AddTexturePropRecord(kPropWallMaterial, QString::fromLatin1(kWallTexture),
                       QString::fromLatin1(kWallFolders), QStringLiteral("Wall material"),
                       QStringLiteral("Siding"), list, context, 0);
  list.Add(Group(kPropOptionsGroup, QStringLiteral("Options"), true));
  Props().AddDefaultRecords(list);
  list.Add(EditPointsRecord());
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  return list;
}

// ---- Keys.

void Building::Save(PersistStream& stream) {
  Object::Save(stream);
  // The version goes before the materials because Load needs it to choose how to read them. The
  // order here and in Load has to stay the same.
  stream.WriteInt("Version", kVersion);
  roofMaterial_.Save(stream);
  wallMaterial_.Save(stream);
  Props().Save(*this, stream);
  outline_->Save(stream);
}

void Building::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  // A missing version key reads as 0. Such a house stored just two texture names, and the defaults
  // stand in for a name that is missing.
  if (version == 0) {
    QString roof, wall;
    stream.ReadString("RoofTexture", roof, QString::fromLatin1(kRoofTexture));
    stream.ReadString("WallTexture", wall, QString::fromLatin1(kWallTexture));
    // Without a plan appearance of its own the roof's plan view follows
    // the main texture.
    roofMaterial_.GetMainMaterial().SetTextureByName(roof);
    wallMaterial_.SetTextureByName(wall);
  } else {
    roofMaterial_.Load(stream);
    wallMaterial_.Load(stream);
    // Must follow the material's Load, which could otherwise replace the width. Version 300 itself
    // still counts as old.
    if (version <= 300) roofMaterial_.SetPlanLineWidth(kOldPlanLineWidth);
  }
  Props().Load(*this, stream);
  outline_->Load(stream);
  // Loading fills the outline anew, so its options are set again before the rebuild.
  InitOutlineOptions();
  // A footprint is always one closed outline.
  if (!outline_->curves.empty()) outline_->curves[0]->SetClosed(true, false);
  // While a design is being opened this may stop at the base height; Update then finds the build
  // that was left and finishes it.
  Rebuild();
}

// ---- The creator.

ControlCreator* GetCreatorBuilding() {
  // Made at the first call and shared from then on; the caller must not delete it.
  static CreatorBuilding creator;
  return &creator;
}
