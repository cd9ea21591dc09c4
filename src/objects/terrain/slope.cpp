#include "objects/terrain/slope.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/objectiterator.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/sceneobjectlist.h"
#include "geometry/angles.h"
#include "geometry/clip.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "objects/terrain/curvetypeprop.h"
#include "objects/terrain/heightgrid.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/terrain/terrainrecords.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/strings.h"

namespace {

// String ids of the labels.
constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kSlopeNameId = 1533;   // "Slope" (first line)
constexpr int kRiseId = 6381;        // "Rise"
constexpr int kRunId = 6382;         // "Run"
constexpr int kAngleId = 6244;       // "Angle"

// Value kind of the length records.
constexpr int kKindLength = 1;

// Ranges of the rise and run records (slider ranges in brackets).
constexpr float kRiseMin = 0.0f, kRiseMax = 1800.0f, kRiseSliderMax = 600.0f;
constexpr float kRunMin = 12.0f, kRunMax = 18000.0f, kRunSliderMax = 1200.0f;

// The toe line of a slope that cannot be laid across the lot reaches this
// far either side of its start.
constexpr float kFallbackHalfLength = 120.0f;
// The mitre offsets are kept within this multiple of the run.
constexpr float kMitreLimit = 32.0f;
// Matrices that differ by less than this in their rotation and scale count
// as a pure move.
constexpr float kMoveTolerance = 0.00001f;
// The blob that carries a property's undo data.
constexpr int kUndoBlob = 0;

bool IsEmptyBox(const BoundingBox& box) {
  return !(box.min.x <= box.max.x) || !(box.min.z <= box.max.z);
}

float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// The lot's side lengths: the scene terrain's, or those a new terrain gets.
Point2 LotSides(const Terrain* terrain) {
  if (terrain && terrain->VertexCount() > 0) return Point2(terrain->LotSize().x, terrain->LotSize().z);
  const TerrainSizing sizing = Terrain::GetDefaultSizing();
  const TerrainLayout layout = ComputeTerrainLayout(sizing);
  return Point2(layout.cellsPerRow * layout.cellSizeX, layout.cellsPerColumn * layout.cellSizeZ);
}

// The four planes around the terrain's plan rectangle (coordinates
// truncated to integers), moved inwards by the inset.
bool TerrainClipPlanes(const Terrain* terrain, float inset, Plane planes[4]) {
  if (!terrain || terrain->VertexCount() == 0) return false;
  const BoundingBox box = terrain->GetBounds();
  const ScreenRect rect(static_cast<int>(box.min.x), static_cast<int>(box.min.z),
                        static_cast<int>(box.max.x), static_cast<int>(box.max.z));
  MakeRectClipPlanes(rect, inset, planes);
  return true;
}

// The polyline flattened from a curve through the points (with the given
// point kinds; splines throughout without them).
void SetPolylineThrough(Polyline& line, const std::vector<Point3>& points,
                        const std::vector<int32_t>* kinds, bool closed) {
  Curve curve;
  curve.SetFromPositions(points, kinds, closed, kFacingLeave);
  line.TessellateCurve(curve, 0, false, kFarValue, 0, kFarValue, false);
}

QString TitleText(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId),
                                 GetResourceStringLine(0, kSlopeNameId));
}

// The style a new slope is drawn with over a photograph.
ViewMaterial::LineStyle NewLineStyle() {
  ViewMaterial::LineStyle style;
  style.Init(1, 1.0f, 1, Slope::kLineColour);
  return style;
}

// The rise and the run the selected points share; a new slope's rise is
// the default one, its run comes from the drag.
PropRecord RiseRecord(const Slope* slope) {
  const float value = slope ? slope->GetShape()->GetCommonPointParam(Slope::kRiseParam)
                            : Slope::kDefaultRise;
  return PropRecord::InitFloat(Slope::kPropRise, kKindLength, value, 0, kRiseMin, kRiseMax,
                               platform::LoadString(kRiseId), kRiseMin, kRiseSliderMax, 1, 0);
}

PropRecord RunRecord(const Slope* slope) {
  const float value = slope ? slope->GetShape()->GetCommonPointParam(Slope::kRunParam) : 0.0f;
  return PropRecord::InitFloat(Slope::kPropRun, kKindLength, value, 0, kRunMin, kRunMax,
                               platform::LoadString(kRunId), kRunMin, kRunSliderMax, 1, 0);
}

// A common value of the selected points: neither mixed nor absent.
bool IsCommonValue(float value) { return std::fabs(value) < kPropNoValue; }

float SlopeAngleDegrees(float rise, float run) {
  if (run == 0.0f) return rise > 0.0f ? 90.0f : (rise < 0.0f ? -90.0f : 0.0f);
  return std::atan(rise / run) * kRadiansToDegrees;
}

SlopeOverlayDrawer* gOverlayDrawer = nullptr;

}  // namespace

// ---- Labels and the overlay drawer.

QString SlopeLabelText(float rise, float run) {
  return QString::asprintf("Rise %.1f'\nRun %.1f'\nAngle %.0f", rise / 12.0f, run / 12.0f,
                           SlopeAngleDegrees(rise, run)) +
         QChar(0xB0);
}

SlopeOverlayDrawer::~SlopeOverlayDrawer() = default;
SlopeOverlayDrawer* GetSlopeOverlayDrawer() { return gOverlayDrawer; }
SlopeOverlayDrawer* SetSlopeOverlayDrawer(SlopeOverlayDrawer* drawer) {
  SlopeOverlayDrawer* previous = gOverlayDrawer;
  gOverlayDrawer = drawer;
  return previous;
}

// ---- Slope.

Slope::Slope(int id, uint32_t serial) : Object(id, serial), toePath_(std::make_unique<Shape>(0)) {
  SetFlags(kFlagsCleared, false);
  const Point2 lot = LotSides(FindSceneTerrain());
  farDistance_ = 2.0f * std::max(lot.x, lot.y);
  lineStyle_.Init(1, 1.0f, 1, kLineColour);
}

Slope::~Slope() = default;

void Slope::Draw(RenderContext* context) {
  if (!context) return;
  if (ObjectScene* scene = GetObjectScene(); scene && scene->IsWalkthroughRunning()) return;
  if (ObjectRenderer* renderer = GetObjectRenderer();
      renderer && !renderer->IsBoxVisible(*context, bounds_)) {
    return;
  }
  if (gOverlayDrawer) gOverlayDrawer->QueueOverlay(*context, *this);
}

void Slope::Update() {
  if (HasFlags(kObjectTerrainChanged)) Rebuild(kRebuildBounds);
}

const PropTable<Slope>& Slope::Props() {
  using Row = PropRow<Slope>;
  using namespace terrainrecords;
  // Over a photograph the user chooses the line the slope is drawn with:
  // the line style's record is the photo edition's only. The angle and the
  // grade shown follow the table's records.
  static const PropTable<Slope> table(
      {Row::Record(kPropOptionsGroup, Group<Slope, kPropOptionsGroup>),
       Row::Field(kPropLineStyle, "LineStyle", &Slope::lineStyle_)
           .RecordBy(PhotoLineStyle<Slope, kPropLineStyle, &Slope::lineStyle_, NewLineStyle>),
       Row::Record(kPropEditPoints, Button<Slope, kPropEditPoints>),
       Row::Record(kPropCurveCmds,
                   [](const Slope* slope) {
                     return slope ? PropRecord::InitText(kPropCurveCmds, kUICurveCmds, QString())
                                  : PropRecord();
                   }),
       Row::Record(kPropRise, RiseRecord),
       Row::Record(kPropRun, RunRecord)});
  return table;
}

void Slope::Save(PersistStream& stream) {
  Object::Save(stream);
  toePath_->Save(stream);
  Props().Save(*this, stream);
}

void Slope::Load(PersistStream& stream) {
  Object::Load(stream);
  // A damaged path is refused whole; the slope keeps the one it had.
  toePath_->Load(stream);
  Props().Load(*this, stream);
  Rebuild(kRebuildAll);
}

void Slope::HitTest(PickContext& context) {
  if (!context.Accepts(this) || context.viewKind != 1) return;
  // The slope reports the ground's normal.
  Point3 point;
  Point3 normal;
  if (!PickGroundUnderRay(context, &point, &normal)) return;
  if (!faceOutline_.ContainsPoint(point)) return;
  context.ReportHit(this, point, normal, Point3::Distance(context.origin, point), -1, 0);
}

bool Slope::GetScreenRect(ScreenRect& out, int) { return faceOutline_.GetScreenRect(out, nullptr); }

void Slope::AddToIndex() {
  Object::AddToIndex();
  Rebuild(kRebuildAll);
}

void Slope::RemoveFromIndex() {
  Object::RemoveFromIndex();
  if (Terrain* terrain = FindSceneTerrain()) InvalidateTerrainBox(*terrain, bounds_);
}

void Slope::ApplyToTerrain(Terrain& terrain, const ScreenRect&) {
  TerrainHeights field = GetTerrainHeights(terrain);
  ApplyHeights(field, {});
}

void Slope::BeginUpdate(int flags) {
  Object::BeginUpdate(flags);
  Terrain* terrain = FindSceneTerrain();
  if (!terrain) return;
  if (!IsEmptyBox(bounds_)) InvalidateTerrainBox(*terrain, bounds_);
  terrain->BeginUpdate(5);
}

int Slope::EndUpdate() {
  const int count = Object::EndUpdate();
  if (Terrain* terrain = FindSceneTerrain()) terrain->EndUpdate();
  Rebuild(kRebuildAll);
  return count;
}

bool Slope::ShowsSelectionOutline() const { return GetLinkedObject() == nullptr; }

Matrix4 Slope::GetMatrix() const { return toePath_->xform; }

void Slope::SetMatrix(const Matrix4& matrix) {
  const Matrix4 before = toePath_->xform;
  toePath_->xform = matrix;
  // Rows 0 to 2 hold rotation and scale; row 3 the translation.
  bool moveOnly = true;
  for (int i = 0; i < 12 && moveOnly; ++i) {
    moveOnly = std::fabs(before.m[i] - matrix.m[i]) <= kMoveTolerance;
  }
  Rebuild(moveOnly ? kRebuildMove : kRebuildTransform);
}

void Slope::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (propertyId != kPropRise && propertyId != kPropRun) {
    Props().Set(*this, propertyId, text);
  } else if (SetPointParamProp(*toePath_, propertyId == kPropRise ? kRiseParam : kRunParam, text,
                               blocks, kUndoBlob)) {
    Rebuild(kRebuildAll);
  }
}

void Slope::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (propertyId != kPropRise && propertyId != kPropRun)
    Props().Get(*this, propertyId, out);
  else
    GetPointParamProp(*toePath_, propertyId == kPropRise ? kRiseParam : kRunParam, out, blocks,
                      kUndoBlob);
}

void Slope::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kEditFormatId), kUITitle, QString(), QString()));
  }
  Props().AddRecords(*this, list);
  const float rise = toePath_->GetCommonPointParam(kRiseParam);
  const float run = toePath_->GetCommonPointParam(kRunParam);
  QString angle;
  QString grade;
  if (IsCommonValue(rise) && IsCommonValue(run)) {
    angle = QString::asprintf("%.0f", SlopeAngleDegrees(rise, run)) + QChar(0xB0);
    // A run of 0 has no grade to show.
    if (run != 0.0f) grade = QString::asprintf("%.0f%%", rise / run * 100.0f);
  }
  list.Add(PropRecord(kPropAngle, angle, kUIStatic, platform::LoadString(kAngleId), QString()));
  // This text has no entry in the string table.
  list.Add(PropRecord(kPropGrade, grade, kUIStatic, QStringLiteral("Grade"), QString()));
}

void Slope::InitFromCorners(const Point3& start, const Point3& end) {
  const PropRecordList& defaults = ClassPropList();
  const float rise = FiniteOr(defaults.GetFloat(kPropRise, 0.0f), 0.0f);
  lineStyle_.FromString(defaults.GetString(kPropLineStyle, lineStyle_.ToString()));

  Point3 dir(end.x - start.x, 0.0f, end.z - start.z);
  const float run = dir.Length();
  dir.Normalize();
  const Point3 perp(-dir.z, 0.0f, dir.x);
  const Point3 foot(start.x, 0.0f, start.z);

  Terrain* terrain = FindSceneTerrain();
  const Point2 lot = LotSides(terrain);
  const float reach = 1.5f * std::max(lot.x, lot.y);
  std::vector<Point3> points = {foot + perp * reach, foot, foot - perp * reach};
  Plane planes[4];
  const bool clipped = TerrainClipPlanes(terrain, 1.0f, planes) &&
                       ClipPolygonToPlanes(points, planes, 4) && points.size() == 3;
  if (!clipped) {
    points = {foot + perp * kFallbackHalfLength, foot, foot - perp * kFallbackHalfLength};
  }

  toePath_->SetFromPoints(kIdentityMatrix, points, {kPointSpline, kPointSpline, kPointSpline},
                          false);
  SetCurvePointInts(*toePath_, kRunParam, std::vector<int32_t>(3, std::bit_cast<int32_t>(run)));
  SetCurvePointInts(*toePath_, kRiseParam, std::vector<int32_t>(3, std::bit_cast<int32_t>(rise)));
  Rebuild(kRebuildAll);
}

void Slope::BuildGeometry() {
  toePath_->UpdateOutline(0, 0.0f, kFarValue, false, kFarValue);
  std::vector<Point3> toe;
  toePath_->GetFirstCurvePoints(toe);
  const size_t n = toe.size();
  std::vector<float> rise(n, 0.0f);
  std::vector<float> run(n, 0.0f);
  if (n > 0) {
    const Curve& curve = *toePath_->curves[0];
    for (size_t i = 0; i < n; ++i) {
      toe[i].y = 0.0f;
      // A damaged file's values must not reach the geometry.
      rise[i] = FiniteOr(curve.points[i].params[kRiseParam], 0.0f);
      run[i] = FiniteOr(curve.points[i].params[kRunParam], 0.0f);
    }
  }

  std::vector<Point3> normals;
  std::vector<float> offsets;
  ComputePolylineNormals(toe, &run, normals, &offsets, nullptr, false);
  const float far = farDistance_;
  std::vector<Point3> top(n);
  std::vector<Point3> farPoints(n);
  for (size_t i = 0; i < n; ++i) {
    const float m = std::min({FiniteOr(offsets[i], 0.0f), kMitreLimit * run[i], far});
    top[i] = toe[i] + normals[i] * m;
    top[i].y = rise[i];
    farPoints[i] = toe[i] + normals[i] * far;
    farPoints[i].y = rise[i];
  }

  std::vector<Point3> area;
  std::vector<Point3> face;
  area.reserve(2 * n);
  face.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    area.push_back(toe[i]);
    face.push_back(toe[i]);
  }
  for (size_t i = n; i-- > 0;) {
    area.emplace_back(farPoints[i].x, 0.0f, farPoints[i].z);
    face.push_back(top[i]);
  }
  // Sharp corners where the toe line meets the far or the top line.
  std::vector<int32_t> kinds(2 * n, kPointSpline);
  if (n > 0) {
    kinds[0] = kinds[n - 1] = kinds[n] = kinds[2 * n - 1] = kPointLine;
  }

  if (n >= 2) {
    SetPolylineThrough(areaOutline_, area, &kinds, true);
    SetPolylineThrough(faceOutline_, face, &kinds, true);
    Polyline line;
    SetPolylineThrough(line, toe, nullptr, false);
    toeLine_ = line.points;
    SetPolylineThrough(line, top, nullptr, false);
    topLine_ = line.points;
    SetPolylineThrough(line, farPoints, nullptr, false);
    farLine_ = line.points;
  } else {
    areaOutline_.Clear();
    faceOutline_.Clear();
    toeLine_ = toe;
    topLine_ = top;
    farLine_ = farPoints;
  }

  // Only the part on the lot counts; an outline wholly off the lot stays
  // as it is.
  Plane planes[4];
  if (TerrainClipPlanes(FindSceneTerrain(), 0.0f, planes) && areaOutline_.Count() >= 3) {
    std::vector<Point3> clipped = areaOutline_.points;
    if (ClipPolygonByPlanes(clipped, planes, 4)) areaOutline_.SetPoints(clipped, true, nullptr);
  }

  labels_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    labels_[i].toe = toe[i];
    labels_[i].top = top[i];
    labels_[i].text = SlopeLabelText(rise[i], run[i]);
  }
}

void Slope::UpdateBounds() {
  bounds_ = areaOutline_.Count() > 0 ? areaOutline_.bounds : BoundingBox();
}

void Slope::DropDeltas() { deltas_.Drop(); }

void Slope::Rebuild(int mode) {
  BuildGeometry();
  if (IsUpdating()) return;
  if (mode == kRebuildBounds) {
    UpdateBounds();
    UpdateIndex();
    return;
  }
  Terrain* terrain = FindSceneTerrain();
  if (terrain && !IsEmptyBox(bounds_)) InvalidateTerrainBox(*terrain, bounds_);
  if (mode != kRebuildMove) DropDeltas();
  UpdateBounds();
  if (terrain) InvalidateTerrainBox(*terrain, bounds_);
  UpdateIndex();
}

const int16_t* Slope::GetHeightDeltas(const TerrainGridLayout& layout, ScreenRect* rect) {
  return deltas_.Get(layout, bounds_, rect, [this](int16_t* deltas, const ScreenRect& cells) {
    return BuildDeltas(deltas, cells);
  });
}

bool Slope::BuildDeltas(int16_t* deltas, const ScreenRect& cells) {
  const HeightGridSize size{cells.Width(), cells.Height()};
  // The rasteriser samples each cell at its centre; half a cell back puts
  // that centre on the cell's own vertex.
  const Point3 origin(static_cast<float>(cells.left) - 0.5f, 0.0f,
                      static_cast<float>(cells.top) - 0.5f);
  float across = 0.0f;
  if (!toePath_->curves.empty()) {
    for (const CurvePoint& point : toePath_->curves[0]->points) {
      across = std::max(across, FiniteOr(point.params[kRunParam], 0.0f));
    }
  }
  const float toeLength = PolylineLengthOf(toeLine_, false);
  const float topLength = PolylineLengthOf(topLine_, false);
  const float farLength = PolylineLengthOf(farLine_, false);
  std::vector<Point3> points;
  std::vector<uint16_t> indices;
  // The ramp, then the plateau beyond it.
  BuildStripGrid(toeLine_, topLine_, points, indices, origin, toeLength, topLength, topLength,
                 across, kTriangleSpacing);
  RasterizeTrianglesToGrid(deltas, size, points, indices);
  BuildStripGrid(topLine_, farLine_, points, indices, origin, topLength, farLength, topLength,
                 across, kTriangleSpacing);
  RasterizeTrianglesToGrid(deltas, size, points, indices);
  SmoothHeightDeltas(deltas, size, kSmoothPasses);
  return true;
}

void Slope::ApplyHeights(TerrainHeights& heights, const std::vector<Object*>&) {
  deltas_.AddTo(heights, bounds_, [this](int16_t* deltas, const ScreenRect& cells) {
    return BuildDeltas(deltas, cells);
  });
}

PropRecordList& Slope::ClassPropList() {
  // One list per edition: the photo edition's shows the line style.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
    Props().AddDefaultRecords(list);
  }
  return list;
}

// ---- Creator.

ControlCreator* GetCreatorSlope() {
  static CreatorSlope creator;
  return &creator;
}
