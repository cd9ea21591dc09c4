/*
 * Pulls the ground onto a surface stretched over a closed outline whose points carry heights.
 * Rebuild refreshes the outline, triangulates its inside and, for changes other than a refresh or
 * a plain move, drops the cached height grid. ApplyHeights then gets the grid through GetHeights,
 * which rasterises and smooths the triangles on demand, and adds the faded differences to the
 * terrain. The cached heights and the buffer rectangle recorded with them belong together, so they
 * are built and dropped as a pair. Loading also turns older outlines, with heights in y, into the
 * present form.
 */
#include "objects/terrain/legacypathgrader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scenequeries.h"
#include "geometry/polyline.h"
#include "geometry/tessellator.h"
#include "objects/terrain/areagrader.h"
#include "objects/terrain/heightgrid.h"
#include "objects/terrain/pathgrader.h"
#include "objects/terrain/pathgraderprops.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainoutline.h"
#include "objects/terrain/terrainrebuild.h"
#include "util/edition.h"

namespace {

using namespace pathgraderprops;

constexpr int kParamHeight = 0;
constexpr float kHeightSliderMin = 0.0f;
constexpr float kDefaultWidth = 240.0f;
constexpr float kWidthSliderMax = 720.0f;
constexpr OutlineRecordIds kRecordIds{
    LegacyPathGrader::kPropTitle,        LegacyPathGrader::kPropOptionsGroup,
    LegacyPathGrader::kPropLineStyle,    LegacyPathGrader::kPropEditPoints,
    LegacyPathGrader::kPropShapeOptions, LegacyPathGrader::kPropCurveType};
// Older outlines are simplified with this tolerance when read.
constexpr float kSimplifyTolerance = 0.1f;
// The core takes the surface exactly; the differences fade out over the
// passes around it.
constexpr int kCoreErosion = 3;
constexpr int kFadePasses = 8;
// The surface is smoothed this many times, once while an edit runs.
constexpr int kSmoothPasses = 200;

// The subtraction runs in int and is clamped before narrowing, so a large gap saturates instead of
// wrapping: target 20000 over ground -20000 gives 40000, stored as 32767.
int16_t ClampedDelta(int target, int ground) {
  return static_cast<int16_t>(std::clamp(target - ground,
                                         static_cast<int>(std::numeric_limits<int16_t>::min()),
                                         static_cast<int>(std::numeric_limits<int16_t>::max())));
}

}  // namespace

LegacyPathGrader::LegacyPathGrader(int id, uint32_t serial) : PathGraderBase(id, serial) {
  InitOutlineOptions();
}

LegacyPathGrader::~LegacyPathGrader() = default;

// Run by the constructor and again after an outline is read or copied in, so the height range and
// the single-curve setting hold whatever the incoming shape carried.
void LegacyPathGrader::InitOutlineOptions() {
  // Each point's height is its parameter 0.
  outline_->SetHeightOptions(kParamHeight, kParamHeight + 1, kParamHeight + 2, kHeightMin,
                             kHeightMax, false);
  outline_->SetMultiCurve(false);
}

void LegacyPathGrader::Draw(RenderContext* context) {
  DrawTerrainOutline(context, {TerrainOutlineKind::kLegacyPathGrader, this, &outline_->outline,
                               &lineStyle_});
}

void LegacyPathGrader::Save(PersistStream& stream) {
  SaveGraderKeys(stream, kVersion);
  outline_->Save(stream);
}

void LegacyPathGrader::Load(PersistStream& stream) {
  const int32_t version = LoadGraderKeys(stream);
  // Streams older than 300 hold no line style; the grader keeps the one it has.
  if (version >= kVersion) LoadLineStyle(stream);
  outline_->Load(stream);
  InitOutlineOptions();
  if (version < kVersion && !outline_->curves.empty()) {
    // The points kept their heights in y: they become the height
    // parameters of a flat outline.
    std::vector<Point3> points;
    outline_->GetFirstCurvePoints(points);
    std::vector<int32_t> kinds;
    // Kinds are gathered before simplifying, while there is still one for each point of the old
    // curve; the loop below then drops those of the removed points.
    for (const CurvePoint& p : outline_->curves[0]->points) kinds.push_back(p.kind);
    std::vector<int32_t> removed;
    SimplifyPolylineKeepLocked(points, true, &removed, nullptr, kSimplifyTolerance);
    for (const int32_t index : removed) {
      if (index >= 0 && static_cast<size_t>(index) < kinds.size()) kinds.erase(kinds.begin() + index);
    }
    outline_->SetFromPoints(kIdentityMatrix, points, kinds, true);
    // This has to follow SetFromPoints, which sets up the curve's points anew. A point at y 36
    // ends with height parameter 36 and y 0; the handles are flattened too, or the curve would
    // still bend out of the plane.
    for (CurvePoint& p : outline_->curves[0]->points) {
      p.params[kParamHeight] = p.position.y;
      p.position.y = 0.0f;
      p.inHandle.y = 0.0f;
      p.outHandle.y = 0.0f;
    }
  }
  FinishLoad();
}

void LegacyPathGrader::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  InitOutlineOptions();
  // A shape from another class has no grader heights, so its points start at 72; one from this
  // class keeps its own.
  if (classId != kClassId) outline_->SetPointParam(kParamHeight, kConvertedHeight, true);
  // Without defaults the priority and line style stay as they are; with them the grader takes a
  // free priority from the block it shares with the area graders.
  if (defaults) {
    updatePriority_ = AreaGrader::NextFreeIdInBlock(kPriorityGroup);
    TakeLineStyle(*defaults, kPropLineStyle);
  }
  Rebuild(kRebuildChanged);
}

void LegacyPathGrader::SetMatrix(const Matrix4& matrix) {
  // The kind is worked out before xform is overwritten: the call receives only the new matrix and
  // can compare it only with the placement still stored. A plain move lets the height grid
  // survive.
  const int kind = RebuildKindFor(matrix);
  outline_->xform = matrix;
  Rebuild(kind);
}

void LegacyPathGrader::BuildFill() {
  // Cleared first, so an outline with fewer than three points, or one that can't be triangulated,
  // leaves no stale triangles. BuildHeights then builds nothing and the ground stays untouched.
  fillPoints_.clear();
  fillIndices_.clear();
  const std::vector<Point3>& loop = outline_->outline.points;
  if (loop.size() < 3) return;
  Triangulator triangulator;
  if (!triangulator.TriangulateContour(loop)) return;
  fillPoints_ = triangulator.GetVertices();
  fillIndices_ = triangulator.GetIndices();
}

void LegacyPathGrader::Rebuild(int kind) {
  outline_->UpdateOutline(kSurfaceOwnHeight, 0.0f, kFarValue, false, kFarValue);
  // During an update only the outline follows the edit; triangles, bounds, cached heights and
  // index wait for a Rebuild after it ends.
  if (IsUpdating()) return;
  BuildFill();
  // The old box is kept before bounds_ changes, because both the ground the grader leaves and the
  // ground it now covers must be graded again.
  const BoundingBox old = bounds_;
  bounds_ = WidenedOutlineBox();
  if (kind != kRebuildRefresh) {
    InvalidateOldAndNew(old);
    if (kind != kRebuildMoved) FreeHeights();
  }
  UpdateIndex();
}

// ---- The grade.

void LegacyPathGrader::FreeHeights() {
  heights_.clear();
  ForgetBuffers();
}

const int16_t* LegacyPathGrader::GetHeights(const TerrainGridLayout& layout) {
  ScreenRect rect;
  // An empty vector means "not built". Heights made for a rectangle that no longer fits are
  // dropped here and built again below; the returned pointer is good only until the next
  // FreeHeights.
  if (!heights_.empty() && !(GridRect(layout, &rect) && BuffersServe(layout, rect))) FreeHeights();
  if (heights_.empty()) BuildHeights(layout);
  return heights_.empty() ? nullptr : heights_.data();
}

void LegacyPathGrader::BuildHeights(const TerrainGridLayout& layout) {
  FreeHeights();
  ScreenRect rect;
  if (!GridRect(layout, &rect) || fillIndices_.empty()) return;
  RecordBuffers(rect);
  const HeightGridSize size{rect.Width(), rect.Height()};
  // Cells that no triangle covers keep the empty mark, which ApplyHeights uses to tell them from
  // real heights.
  heights_.assign(static_cast<size_t>(size.width) * static_cast<size_t>(size.height),
                  kHeightGridEmpty);
  // The rasteriser samples each cell at its centre: half a cell back puts
  // that centre on the cell's vertex.
  std::vector<Point3> points;
  points.reserve(fillPoints_.size());
  for (const Point3& p : fillPoints_) {
    // World positions become grid positions relative to the rectangle. With cells of 12 and left
    // at 10, x 144 gives 144 / 12 - 10 + 0.5 = 2.5, the centre of column 2, which stands for
    // vertex 12. Heights in y are not scaled.
    points.emplace_back(p.x / layout.cellX - static_cast<float>(rect.left) + 0.5f, p.y,
                        p.z / layout.cellZ - static_cast<float>(rect.top) + 0.5f);
  }
  RasterizeTrianglesToGrid(heights_.data(), size, points, fillIndices_);
  SmoothHeightGrid(heights_.data(), size, TerrainIsUpdating() ? 1 : kSmoothPasses);
}

void LegacyPathGrader::ApplyHeights(TerrainHeights& field, const std::vector<Object*>&) {
  if (!field.IsValid()) return;
  ScreenRect rect;
  if (!GridRect(field.layout, &rect)) return;
  const int16_t* targets = GetHeights(field.layout);
  if (!targets) return;
  const HeightGridSize size{BufferWidth(), BufferHeight()};
  // The target buffer is indexed with the rectangle's rows and columns, so both must have the same
  // size.
  if (rect.Width() != size.width || rect.Height() != size.height) return;
  std::vector<int16_t> deltas(heights_.size(), 0);
  for (int row = 0; row < size.height; ++row) {
    for (int column = 0; column < size.width; ++column) {
      const size_t i = static_cast<size_t>(row) * size.width + column;
      // Uncovered cells keep a difference of 0, from which the fade below starts outside the
      // outline.
      if (targets[i] == kHeightGridEmpty) continue;
      deltas[i] = ClampedDelta(targets[i], field.HeightAt(rect.left + column, rect.top + row));
    }
  }
  // Eroded on a copy, since heights_ is the cache later calls reuse. The shrunken copy serves only
  // as the mask of cells whose differences stay exact.
  std::vector<int16_t> core = heights_;
  ErodeValidCells(core.data(), size, kCoreErosion);
  SmoothNearMaskEdge(deltas.data(), size, kFadePasses, core.data());
  AddHeightDeltasInRect(field.heights, HeightGridSize{field.layout.columns, field.layout.rows},
                        rect, deltas.data());
}

// ---- Properties.

const PropTable<LegacyPathGrader>& LegacyPathGrader::Props() {
  using Row = PropRow<LegacyPathGrader>;
  static const PropTable<LegacyPathGrader> table(
      {// Saved with the priority; shown in the photo edition only.
       Row::Field(kPropLineStyle, nullptr, &LegacyPathGrader::lineStyle_),
       // The points' common height: read and set by hand with the points'
       // undo data.
       Row::Number(
           kPropHeight,
           [](const LegacyPathGrader& grader) {
             return grader.outline_->GetCommonPointParam(kParamHeight);
           },
           nullptr, kConvertedHeight)
           .Limits(PropShown(kHeightMin, kHeightMax))
           .Panel(PropPanel::Number(kHeightId, ValueKind::Length)
                      .Sliders(kHeightSliderMin, kHeightMax))});
  return table;
}

void LegacyPathGrader::GetProps(PropRecordList& list) {
  AddHeadRecords(list, kRecordIds, kClassId, kEditFormatId);
  AddOutlineRecords(list, kRecordIds, lineStyle_, outline_->GetCommonPointKind());
  Props().AddRecords(*this, list);
}

PathGraderBase::PointProp LegacyPathGrader::PointPropOf(int propertyId) const {
  // Only these two are stored on the outline's points; -1 selects the curve kind instead of a
  // parameter. The empty result sends GetProp and SetProp on to the property table.
  switch (propertyId) {
    case kPropCurveType: return {outline_.get(), -1};
    case kPropHeight: return {outline_.get(), kParamHeight};
    default: return {};
  }
}

void LegacyPathGrader::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!GetPointProp(propertyId, out, blocks)) Props().Get(*this, propertyId, out);
}

void LegacyPathGrader::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (!SetPointProp(propertyId, text, blocks)) Props().Set(*this, propertyId, text);
}

PropRecordList& LegacyPathGrader::ClassPropList() {
  // One list per edition: the photo edition's shows the line style.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  // Filled at the first call for each edition and shared from then on, so a change to the returned
  // list lasts.
  if (list.IsEmpty()) {
    AddClassHeadRecords(list, kRecordIds, kClassId, kPropWidth, kDefaultWidth, kWidthSliderMax);
    Props().AddDefaultRecords(list);
    AddOutlineRecords(list, kRecordIds, NewLineStyle(), 0);
  }
  return list;
}

// ---- Creator.

ControlCreator* GetCreatorLegacyPathGrader() {
  static CreatorLegacyPathGrader creator;
  return &creator;
}
