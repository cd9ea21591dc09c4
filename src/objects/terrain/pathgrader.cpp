/*
 * Grades the terrain along a path: a closed outline bounds the graded ground, and an open centre
 * line carries absolute heights in its points. Rebuild evaluates both lines, and the bounds and
 * grade buffers are derived from those results, so any change to a shape has to pass through it.
 * The buffers are built on demand: ApplyHeights asks GetBuffers for a grid of target heights and a
 * matching grid of weights, then blends the terrain field towards the targets. An empty height
 * buffer is the sign that nothing is built, and clearing it is how an edit forces a new grade.
 */
#include "objects/terrain/pathgrader.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scenequeries.h"
#include "geometry/kdtree2.h"
#include "geometry/polyline.h"
#include "geometry/triangulator.h"
#include "objects/terrain/areagrader.h"
#include "objects/terrain/heightgrid.h"
#include "objects/terrain/pathgraderprops.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainoutline.h"
#include "objects/terrain/terrainrebuild.h"
#include "util/edition.h"

namespace {

using namespace pathgraderprops;

constexpr int kEditHeightsId = 8318;  // "Edit Heights"
constexpr int kParamHeight = 0;
constexpr float kHeightSliderMin = -600.0f, kHeightSliderMax = 600.0f;
constexpr float kDefaultWidth = 36.0f;
constexpr float kWidthSliderMax = 1200.0f;
constexpr OutlineRecordIds kRecordIds{PathGrader::kPropTitle,        PathGrader::kPropOptionsGroup,
                                      PathGrader::kPropLineStyle,    PathGrader::kPropEditPoints,
                                      PathGrader::kPropShapeOptions, PathGrader::kPropCurveType};
// The grade's surface: samples along both lines.
constexpr float kSampleSpacing = 24.0f;
constexpr int kMaxSamples = 2000;
// The full-weight area reaches this many cells beyond the path, its edge is
// softened over this many passes, and the targets reach this far out.
constexpr int kWeightGrowCells = 4;
constexpr int kWeightSmoothPasses = 8;
constexpr int kHeightExtendCells = 8;
constexpr int kHeightSmoothPasses = 8;

// Needed ahead of std::clamp, which does not catch a NaN: its comparisons with the limits are
// false, so the NaN would pass through as a height.
float FirstFinite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

// ---- PathGrader.

PathGrader::PathGrader(int id, uint32_t serial)
    : ShapePairEditing(id, serial), centre_(std::make_unique<Shape>(1)) {
  outline_->SetMultiCurve(true);
  InitCentreOptions();
}

PathGrader::~PathGrader() = default;

// Run by the constructor and again after the centre line is read, so that the height range and the
// single-curve rule hold for loaded lines too.
void PathGrader::InitCentreOptions() {
  // The centre line's points carry their absolute heights in parameter 0.
  centre_->SetHeightOptions(kParamHeight, kParamHeight + 1, kParamHeight + 2, kHeightMin,
                            kHeightMax, false);
  centre_->SetMultiCurve(false);
}

// Load reads the two shapes in this same order, outline first.
void PathGrader::Save(PersistStream& stream) {
  SaveGraderKeys(stream, kVersion);
  outline_->Save(stream);
  centre_->Save(stream);
}

void PathGrader::Load(PersistStream& stream) {
  const int32_t version = LoadGraderKeys(stream);
  LoadLineStyle(stream);
  outline_->Load(stream);
  outline_->SetMultiCurve(true);
  // The test is against kVersion itself. Raising kVersion without giving this check a constant of
  // its own would send files that do hold a centre line into the branch below, which replaces it
  // with a level one.
  if (version >= kVersion) {
    centre_->Load(stream);
    InitCentreOptions();
  } else {
    // Older graders had no centre line: a level one across the middle.
    outline_->UpdateOutline(kSurfaceTerrain, 0.0f, kFarValue, false, kFarValue);
    BuildDefaultCentrePath(0.0f);
  }
  FinishLoad();
}

void PathGrader::Draw(RenderContext* context) {
  DrawTerrainOutline(context, {TerrainOutlineKind::kPathGrader, this, &outline_->outline,
                               &lineStyle_});
}

// While heights are edited the centre line is drawn in place of the outline. Its handles appear
// only if the grader is selected and the scene is in sub-object mode.
void PathGrader::DrawPlanOutline(RenderContext& context) {
  if (editMode_ != kEditHeights) {
    Object::DrawPlanOutline(context);
    return;
  }
  ObjectScene* scene = GetObjectScene();
  const bool selected = IsSelected();
  const bool handles = selected && scene && scene->IsSubObjectMode();
  centre_->Draw(context, handles, selected, 1.0f, HasFlags(kObjectHighlighted) ? 1 : 0, -1);
}

void PathGrader::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  outline_->SetMultiCurve(true);
  outline_->SetClosed(true, false);
  if (defaults) {
    TakeLineStyle(*defaults, kPropLineStyle);
    updatePriority_ = AreaGrader::NextFreeIdInBlock(kPriorityGroup);
  }
  outline_->BakeTransform();
  // The default centre line is laid across the evaluated outline's box, so the outline must be
  // evaluated before the next call.
  outline_->UpdateOutline(kSurfaceOwnHeight, 0.0f, kFarValue, false, kFarValue);
  BuildDefaultCentrePath(0.0f);
  if (Terrain* terrain = FindSceneTerrain()) InvalidateTerrainBox(*terrain, terrain->GetBounds());
  Rebuild(kRebuildChanged);
}

void PathGrader::InitFromPoints(const std::vector<Point3>& outlinePoints,
                                const std::vector<int32_t>& outlineKinds,
                                const std::vector<Point3>& centrePoints,
                                const std::vector<int32_t>& centreKinds,
                                const PropRecordList* defaults) {
  updatePriority_ = AreaGrader::NextFreeIdInBlock(kPriorityGroup);
  outline_->SetFromPoints(kIdentityMatrix, outlinePoints, outlineKinds, true);
  centre_->SetFromPoints(kIdentityMatrix, centrePoints, centreKinds, false);
  // Without a default list, or with a height that is not finite, the centre line starts at 0;
  // other values are held to the allowed range.
  const float height =
      std::clamp(FirstFinite(defaults ? defaults->GetFloat(kPropHeight, 0.0f) : 0.0f, 0.0f),
                 kHeightMin, kHeightMax);
  centre_->SetPointParam(kParamHeight, height, true);
  if (defaults) TakeLineStyle(*defaults, kPropLineStyle);
  Rebuild(kRebuildChanged);
}

// Lays the centre line across the box of the outline as last evaluated, with one height for all
// its points. An outline with no points gives a line across a default box, and the height is then
// not set.
void PathGrader::BuildDefaultCentrePath(float height) {
  if (outline_->outline.points.empty()) {
    SetLineAcrossBox(*centre_, BoundingBox());
    return;
  }
  SetLineAcrossBox(*centre_, outline_->outline.bounds);
  centre_->SetPointParam(kParamHeight, height, true);
}

// The centre line may run outside the outline, so the box takes in both. BuildBuffers hands this
// box to the triangulator, and Rebuild uses it to mark the terrain that needs grading again.
void PathGrader::UpdateBounds() {
  BoundingBox box = WidenedOutlineBox();
  if (centre_->outline.Count() > 0) {
    box.Extend(centre_->outline.bounds.min);
    box.Extend(centre_->outline.bounds.max);
  }
  bounds_ = box;
}

void PathGrader::Rebuild(int kind) {
  outline_->UpdateOutline(kSurfaceTerrain, 0.0f, kFarValue, false, kFarValue);
  centre_->UpdateOutline(kSurfaceOwnHeight, 0.0f, kFarValue, false, kFarValue);
  // A refresh brings the bounds and the index up to date but keeps the buffers and marks no
  // terrain.
  if (kind == kRebuildRefresh) {
    UpdateBounds();
    UpdateIndex();
    return;
  }
  // Leaving before the bounds change keeps bounds_ at the box from before the update, so the
  // rebuild that follows the update can still invalidate the ground the path used to cover.
  if (IsUpdating()) return;
  const BoundingBox old = bounds_;
  UpdateBounds();
  InvalidateOldAndNew(old);
  // After a plain move the buffers are kept for now; GetBuffers decides by the grid rectangle
  // whether they still serve.
  if (kind != kRebuildMoved) FreeBuffers();
  UpdateIndex();
}

void PathGrader::SetMatrix(const Matrix4& matrix) {
  // The kind is decided while the shapes still hold their old matrix. Both then take the same new
  // one, which keeps the centre line in place within the outline.
  const int kind = RebuildKindFor(matrix);
  outline_->xform = matrix;
  centre_->xform = matrix;
  Rebuild(kind);
}

void PathGrader::BakeTransform(const Matrix4& matrix) {
  centre_->TransformCurves(matrix);
  Object::BakeTransform(matrix);
}

// The edit mode picks the line that callers of GetShape work on. Code that needs one particular
// line must use outline_ or centre_ directly.
Shape* PathGrader::GetShape() const {
  return editMode_ == kEditHeights ? centre_.get() : outline_.get();
}

ShapePair PathGrader::Shapes() const { return ShapePair(*outline_, *centre_); }

// ---- The grade.

void PathGrader::FreeBuffers() {
  heights_.clear();
  weights_.clear();
  ForgetBuffers();
}

// Returns the target heights for the layout, reusing the last ones if its grid rectangle is still
// served by them. Null means that nothing could be built; ApplyHeights then leaves the field
// untouched, and the next call tries again.
const int16_t* PathGrader::GetBuffers(const TerrainGridLayout& layout) {
  ScreenRect rect;
  if (!heights_.empty() && !(GridRect(layout, &rect) && BuffersServe(layout, rect))) FreeBuffers();
  if (heights_.empty()) BuildBuffers(layout);
  return heights_.empty() ? nullptr : heights_.data();
}

void PathGrader::BuildBuffers(const TerrainGridLayout& layout) {
  FreeBuffers();
  ScreenRect rect;
  if (!GridRect(layout, &rect)) return;
  std::vector<Point3> centre;
  std::vector<Point3> edge;
  if (!centre_->outline.points.empty()) {
    ResamplePolylineEvenly(centre_->outline.points, centre, kSampleSpacing, kMaxSamples, false);
  }
  if (!outline_->outline.points.empty()) {
    ResamplePolylineEvenly(outline_->outline.points, edge, kSampleSpacing, kMaxSamples, true);
  }
  if (centre.empty() || edge.empty()) return;

  // The edge of the graded area takes the height of the nearest point of
  // the centre line.
  KdTree2 nearest;
  nearest.Build(centre, true);
  // Each edge sample copies the height of its nearest centre sample, so the grade runs roughly
  // level from the centre line out to the edge. The hit is an index into `centre`, which must keep
  // its order after the tree is built.
  for (Point3& p : edge) {
    if (const auto hit = nearest.Nearest(Point2(p.x, p.z))) p.y = centre[hit->index].y;
  }
  std::vector<Point3> points = centre;
  points.insert(points.end(), edge.begin(), edge.end());
  std::vector<int> triangles;
  PointTriangulator(bounds_, points, triangles);

  // Only the triangles inside the outline are graded; the rest are dropped
  // before the points move to grid space. The rasteriser samples each cell
  // at its centre: half a cell back puts that centre on the cell's vertex.
  std::vector<uint32_t> indices;
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const Point3& a = points[triangles[t]];
    const Point3& b = points[triangles[t + 1]];
    const Point3& c = points[triangles[t + 2]];
    const Point3 centroid((a.x + b.x + c.x) / 3.0f, 0.0f, (a.z + b.z + c.z) / 3.0f);
    // The triangulator gets only points and a box, so in the bend of a concave outline it also
    // fills ground outside the path. Testing the centroid drops those triangles, and it has to
    // happen while the points are still in world coordinates.
    if (!outline_->outline.ContainsPoint(centroid)) continue;
    indices.push_back(static_cast<uint32_t>(triangles[t]));
    indices.push_back(static_cast<uint32_t>(triangles[t + 1]));
    indices.push_back(static_cast<uint32_t>(triangles[t + 2]));
  }
  // With cells 10 wide and a rectangle starting at column 8, x = 100 becomes 10 - 8 + 0.5 = 2.5,
  // the centre of buffer column 2. ApplyHeights maps that column back to terrain column 8 + 2 =
  // 10, whose vertex lies at x = 100.
  for (Point3& p : points) {
    p = Point3(p.x / layout.cellX - static_cast<float>(rect.left) + 0.5f, p.y,
               p.z / layout.cellZ - static_cast<float>(rect.top) + 0.5f);
  }

  RecordBuffers(rect);
  const int width = rect.Width();
  const int height = rect.Height();
  const HeightGridSize size{width, height};
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  heights_.assign(count, kHeightGridEmpty);
  RasterizeTrianglesToGrid(heights_.data(), size, points, indices);

  // Full weight on the path and a few cells beyond it, fading out after.
  // The full weight is the grid's empty value, so eroding the zero cells
  // grows the full-weight area.
  static_assert(kFullWeight == kHeightGridEmpty);
  weights_.resize(count);
  // The weights must be taken before the targets are extended below; afterwards the filled cells
  // around the path would count as path and get full weight too.
  for (size_t i = 0; i < count; ++i) weights_[i] = heights_[i] == kHeightGridEmpty ? 0 : kFullWeight;
  ErodeValidCells(weights_.data(), size, kWeightGrowCells);
  SmoothHeightGridRegion(weights_.data(), size, ScreenRect(0, 0, width, height),
                         kWeightSmoothPasses);
  // The targets reach past the full-weight area so that the fading cells
  // have something to blend towards.
  FillEmptyCells(heights_.data(), size, kHeightExtendCells);
  SmoothHeightGrid(heights_.data(), size, kHeightSmoothPasses);
}

void PathGrader::ApplyHeights(TerrainHeights& field, const std::vector<Object*>&) {
  if (!field.IsValid()) return;
  ScreenRect rect;
  if (!GridRect(field.layout, &rect)) return;
  if (!GetBuffers(field.layout)) return;
  const int width = BufferWidth();
  const int height = BufferHeight();
  // The buffers are indexed by their own width, so a rectangle of another size would read the
  // wrong cells.
  if (rect.Width() != width || rect.Height() != height) return;
  for (int row = 0; row < height; ++row) {
    const int terrainRow = rect.top + row;
    // The rectangle can reach past the terrain's edge. Such rows and columns are skipped one by
    // one, which keeps the buffer index in step with the terrain cell.
    if (terrainRow < 0 || terrainRow >= field.layout.rows) continue;
    for (int column = 0; column < width; ++column) {
      const int terrainColumn = rect.left + column;
      if (terrainColumn < 0 || terrainColumn >= field.layout.columns) continue;
      const size_t i = static_cast<size_t>(row) * width + column;
      const int16_t target = heights_[i];
      // The empty mark is itself a number and would be blended in as a height if it were let
      // through.
      if (target == kHeightGridEmpty) continue;
      const float weight = static_cast<float>(weights_[i]) / static_cast<float>(kFullWeight);
      int16_t& h = field.HeightAt(terrainColumn, terrainRow);
      // At weight 0.25 a ground height of 100 and a target of 200 give 75 + 50 = 125. Fractions
      // are cut towards zero, so 12.5 becomes 12 and -12.5 becomes -12.
      h = static_cast<int16_t>(std::trunc((1.0f - weight) * h + weight * target));
    }
  }
}

// ---- Properties.

const PropTable<PathGrader>& PathGrader::Props() {
  using Row = PropRow<PathGrader>;
  static const PropTable<PathGrader> table(
      {// Saved with the priority; shown in the photo edition only.
       Row::Field(kPropLineStyle, nullptr, &PathGrader::lineStyle_),
       // The centre points' common height: read and set by hand with the
       // points' undo data.
       Row::Number(kPropHeight,
                   [](const PathGrader& grader) {
                     return grader.centre_->GetCommonPointParam(kParamHeight);
                   })
           .Limits(PropShown(kHeightMin, kHeightMax))
           .Panel(PropPanel::Number(kHeightId, ValueKind::Length)
                      .Sliders(kHeightSliderMin, kHeightSliderMax))});
  return table;
}

void PathGrader::GetProps(PropRecordList& list) {
  AddHeadRecords(list, kRecordIds, kClassPathGrader, kEditFormatId);
  AddOutlineRecords(list, kRecordIds, lineStyle_, outline_->GetCommonPointKind());
  list.Add(ButtonRecord(kPropEditHeights, kEditHeightsId));
  list.Add(CurveTypeRecord(kPropCentreCurveType, centre_->GetCommonPointKind()));
  Props().AddRecords(*this, list);
}

// Names the shape and the point parameter behind a property; -1 stands for the curve type, which
// is not a parameter. The empty result marks a property that belongs to the table instead.
PathGraderBase::PointProp PathGrader::PointPropOf(int propertyId) const {
  switch (propertyId) {
    case kPropCurveType: return {outline_.get(), -1};
    case kPropCentreCurveType: return {centre_.get(), -1};
    case kPropHeight: return {centre_.get(), kParamHeight};
    default: return {};
  }
}

void PathGrader::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  // The height is also a row of the table, so the point properties must be tried first: only that
  // path passes on the undo blocks.
  if (!GetPointProp(propertyId, out, blocks)) Props().Get(*this, propertyId, out);
}

void PathGrader::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (!SetPointProp(propertyId, text, blocks)) Props().Set(*this, propertyId, text);
}

PropRecordList& PathGrader::ClassPropList() {
  // One list per edition: the photo edition's shows the line style.
  static PropRecordList lists[2];
  // The edition is checked on each call, while each list is filled only once. Callers get the list
  // itself, so changes they make to it last.
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    AddClassHeadRecords(list, kRecordIds, kClassPathGrader, kPropWidth, kDefaultWidth,
                        kWidthSliderMax);
    Props().AddDefaultRecords(list);
    AddOutlineRecords(list, kRecordIds, NewLineStyle(), 1);
  }
  return list;
}

// ---- Creator.

ControlCreator* GetCreatorPathGrader() {
  // One creator, made on the first call and shared by all callers; it is static, so they must not
  // delete it.
  static CreatorPathGrader creator;
  return &creator;
}
