#include "objects/terrain/areagrader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scenequeries.h"
#include "core/sceneobjectlist.h"
#include "geometry/kdtree2.h"
#include "geometry/offsetter.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "objects/terrain/curvetypeprop.h"
#include "objects/terrain/heightgrid.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainoutline.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/terrain/terrainrecords.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/units.h"

namespace {

// String ids of the labels.
constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kNameId = 6429;        // "Area Grader"
constexpr int kLevelId = 6312;       // "Level"
constexpr int kRelativeId = 8317;    // "Height is relative"
constexpr int kExpandId = 8589;      // "Expand taper area"
constexpr int kAmountId = 6301;      // "Amount"
constexpr int kHeightId = 6303;      // "Height"
constexpr int kTaperId = 6408;       // "Height taper"

constexpr float kHeightMin = -1800.0f, kHeightMax = 1800.0f, kHeightSliderMax = 600.0f;
// Taper values this close to 100 keep a level or relative outline flat.
constexpr float kFlatTaperTolerance = 0.00001f;
// The distance samples along the outline.
constexpr float kSampleSpacing = 0.1f;
constexpr int kMaxSamples = 500;
// The sharp edge: the outline pushed out by an inch.
constexpr double kOffsetterMitreLimit = 32.0;
constexpr float kSharpEdgeOffset = 1.0f;
// A plane steeper than this (|n.y| below it) grades nothing.
constexpr float kSteepestPlane = 0.2f;
// Smoothing passes, and the one pass while the terrain is being edited.
constexpr int kSmoothPasses = 4;
// Cell margins of the two passes' rectangles.
constexpr int kHeightMargin = 2;
constexpr int kPlaneMargin = 1;
// Heights in the grid are 1/16 inch.
constexpr float kUnitsPerInch = 16.0f;
constexpr int kUndoBlob = 0;

QString TitleText(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), platform::LoadString(kNameId));
}

// A float from a panel or file text: text that is no number reads as 0; a
// value that is not finite leaves the field as it was.
float ParsedFloat(const QString& text, float current) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}
bool ParsedFlag(const QString& text) { return platform::ParseCInteger(text) > 0; }

// A grid height from a value in 1/16 inch: truncated toward zero and held
// inside the grid's range, so that a large raise never wraps round into a
// pit (or a deep cut into a peak).
int16_t ToGridHeight(double units) {
  if (!(units == units)) return 0;
  const double truncated = std::trunc(units);
  return static_cast<int16_t>(std::clamp(truncated,
                                         static_cast<double>(std::numeric_limits<int16_t>::min()),
                                         static_cast<double>(std::numeric_limits<int16_t>::max())));
}

// The field's height (inches) at a world plan position, interpolated
// between the four vertices around it; positions off the grid take the
// nearest border vertex.
float FieldHeightAt(const TerrainHeights& field, float x, float z) {
  const TerrainGridLayout& layout = field.layout;
  const float gx = std::clamp(x / layout.cellX, 0.0f, static_cast<float>(layout.columns - 1));
  const float gz = std::clamp(z / layout.cellZ, 0.0f, static_cast<float>(layout.rows - 1));
  const int c0 = std::min(static_cast<int>(gx), layout.columns - 2);
  const int r0 = std::min(static_cast<int>(gz), layout.rows - 2);
  const float fx = gx - static_cast<float>(c0);
  const float fz = gz - static_cast<float>(r0);
  const float h00 = field.HeightAt(c0, r0);
  const float h10 = field.HeightAt(c0 + 1, r0);
  const float h01 = field.HeightAt(c0, r0 + 1);
  const float h11 = field.HeightAt(c0 + 1, r0 + 1);
  const float top = h00 + (h10 - h00) * fx;
  const float bottom = h01 + (h11 - h01) * fx;
  return (top + (bottom - top) * fz) / kUnitsPerInch;
}

// The outline's samples for the distance test.
void BuildDistanceTree(const std::vector<Point3>& outline, KdTree2& tree) {
  std::vector<Point3> samples;
  ResamplePolylineEvenly(outline, samples, kSampleSpacing, kMaxSamples, true);
  tree.Build(samples.empty() ? outline : samples, true);
}

// The closed outline pushed outward by `distance` in plan: the side that
// grows the area, whichever way the points run.
std::vector<Point3> OffsetOutward(const std::vector<Point3>& points, float distance) {
  const float area = std::fabs(PolylineArea(points));
  std::vector<Point3> best = points;
  float bestArea = area;
  for (const float signedDistance : {distance, -distance}) {
    PolylineOffsetter offsetter(kOffsetterMitreLimit);
    offsetter.Compute(points, signedDistance, true, distance);
    std::vector<Point3> result;
    offsetter.GetPoints(result);
    const float resultArea = std::fabs(PolylineArea(result));
    if (result.size() >= 3 && resultArea > bestArea) {
      best = std::move(result);
      bestArea = resultArea;
    }
  }
  return best;
}

std::vector<Point2> PlanPointsOf(const std::vector<Point3>& points) {
  std::vector<Point2> out;
  ToPlanPoints(out, points);
  return out;
}

}  // namespace

float AreaGraderTaperWeight(float distance, float amount, float minimum, float width) {
  if (distance > width) return -1.0f;
  if (distance <= minimum) return amount;
  return amount * (1.0f - (distance - minimum) / (width - minimum + 1.0f));
}

// ---- AreaGrader.

AreaGrader::AreaGrader(int id, uint32_t serial) : GraderBase(id, serial) {
  outline_->SetMultiCurve(true);
}

AreaGrader::~AreaGrader() = default;

float AreaGrader::GetTaperWidth() const {
  return minTaper_ + (maxTaper_ - minTaper_) * (100.0f - taper_) / 100.0f;
}

const PropTable<AreaGrader>& AreaGrader::Props() {
  using Row = PropRow<AreaGrader>;
  using namespace terrainrecords;
  const auto rebuild = [](AreaGrader& grader) { grader.Rebuild(true); };
  const auto percent = [](int32_t labelId) {
    return PropPanel::Number(labelId, ValueKind::Number);
  };
  // "Relative" and "ExpandTaperArea" carry the file version that brought
  // them; the oldest form has no "Relative".
  static const PropTable<AreaGrader> table(
      {Row::Record(kPropOptionsGroup, Group<AreaGrader, kPropOptionsGroup>),
       Row::Field(kPropLevel, "Level", &AreaGrader::level_, 1.0)
           .Panel(PropPanel::Check(kLevelId))
           .Changed(rebuild),
       Row::Field(kPropRelative, "Relative", &AreaGrader::relative_)
           .Panel(PropPanel::Check(kRelativeId))
           .Tagged(302)
           .Since(1)
           .Missing(PropMissing::kZero)
           .Changed(rebuild),
       Row::Field(kPropExpandTaper, "ExpandTaperArea", &AreaGrader::expandTaperArea_)
           .Panel(PropPanel::Check(kExpandId))
           .Tagged(303)
           .Missing(PropMissing::kZero)
           .Changed(rebuild),
       Row::Field(kPropAmount, "Amount", &AreaGrader::amount_, 100.0)
           .Limits(PropFinite(0.0f, 100.0f))
           .Panel(percent(kAmountId))
           .Changed(rebuild),
       Row::Field(kPropHeight, "Height", &AreaGrader::height_, 72.0)
           .Limits(PropFinite(kHeightMin, kHeightMax))
           .Panel(PropPanel::Number(kHeightId, ValueKind::Length).Sliders(0.0f, kHeightSliderMax))
           .Changed(rebuild),
       Row::Field(kPropTaper, "Taper", &AreaGrader::taper_, 80.0)
           .Limits(PropFinite(0.0f, 100.0f))
           .Panel(percent(kTaperId))
           .Changed(rebuild),
       // The plan line style changes no height; its record is the photo
       // edition's only.
       Row::Field(kPropLineStyle, "LineStyle", &AreaGrader::lineStyle_)
           .RecordBy(PhotoLineStyle<AreaGrader, kPropLineStyle, &AreaGrader::lineStyle_,
                                    &AreaGrader::NewLineStyle>),
       Row::Field(kPropFileOnly, "UpdatePriority", &AreaGrader::updatePriority_),
       Row::Record(kPropEditPoints, Button<AreaGrader, kPropEditPoints>),
       Row::Record(kPropShapeOptions, Bare<AreaGrader, kPropShapeOptions, kUIShapeOptions>),
       Row::Record(kPropCurveType,
                   CurveType<AreaGrader, kPropCurveType, 0, &AreaGrader::outline_>)},
      {.versionKey = "Version",
       .version = kVersion,
       .order = {"Amount", "Height", "Taper", "Level", "Relative", "UpdatePriority", "LineStyle",
                 "ExpandTaperArea"}},
      {.number = ParsedFloat, .flag = ParsedFlag});
  return table;
}

void AreaGrader::Save(PersistStream& stream) {
  Object::Save(stream);
  Props().Save(*this, stream);
  outline_->Save(stream);
}

void AreaGrader::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  // A stored number that is not finite (a damaged file) keeps the value
  // the field had.
  if (version != 0) {
    Props().Load(*this, stream, "Amount", "ExpandTaperArea", kVersion);
  } else {
    // The older form kept the edge smoothing, the other way round.
    Props().Load(*this, stream, "Amount", "Height", kVersion);
    float smoothing = 80.0f;
    stream.ReadFloat("EdgeSmoothing", smoothing, smoothing);
    if (!std::isfinite(smoothing)) smoothing = 80.0f;
    taper_ = 100.0f - smoothing;
    Props().Load(*this, stream, "Level", "UpdatePriority", version);
  }
  const uint32_t fileVersion = stream.FileVersion();
  if (fileVersion % 100 == 6) expandTaperArea_ = true;
  // Designs from before the sharp edge never get it.
  if (fileVersion != 0 && version <= 300 && taper_ > 99.0f) taper_ = 99.0f;
  updatePriority_ = (updatePriority_ & 0x00FFFFFFu) | kPriorityGroup;
  // A damaged outline is refused whole; the grader keeps the one it had.
  outline_->Load(stream);
  outline_->SetMultiCurve(true);
  Rebuild(true);
}

void AreaGrader::Draw(RenderContext* context) {
  DrawTerrainOutline(context, {TerrainOutlineKind::kAreaGrader, this, &outline_->outline,
                               &lineStyle_});
}

void AreaGrader::ApplyDefaults(const PropRecordList& defaults, const PropRecordList& lineStyleList) {
  // A value that is missing reads 0; one that is not finite as well.
  const auto finite = [](float value) { return std::isfinite(value) ? value : 0.0f; };
  amount_ = finite(defaults.GetFloat(kPropAmount, 0.0f));
  height_ = finite(defaults.GetFloat(kPropHeight, 0.0f));
  taper_ = finite(defaults.GetFloat(kPropTaper, 0.0f));
  level_ = defaults.GetBool(kPropLevel, false);
  relative_ = defaults.GetBool(kPropRelative, false);
  const QString style = lineStyleList.GetString(kPropLineStyle, QString());
  if (!style.isEmpty()) lineStyle_.FromString(style);
}

void AreaGrader::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  outline_->SetMultiCurve(true);
  outline_->SetClosed(true, false);
  if (defaults) {
    ApplyDefaults(ClassPropList(), *defaults);
    updatePriority_ = NextFreeIdInBlock(kPriorityGroup);
  }
  Rebuild(true);
}

void AreaGrader::InitFromPoints(const std::vector<Point3>& points,
                                const std::vector<int32_t>& kinds) {
  outline_->SetFromPoints(kIdentityMatrix, points, kinds, true);
  const PropRecordList& defaults = ClassPropList();
  ApplyDefaults(defaults, defaults);
  updatePriority_ = NextFreeIdInBlock(kPriorityGroup);
  Rebuild(true);
}

uint32_t AreaGrader::NextFreeIdInBlock(uint32_t block) {
  return NextScenePriority(block, PriorityKind::kUpdate);
}

void AreaGrader::GetAnchor(Point3& out) const {
  out = bounds_.Center();
  out.y = height_;
}

void AreaGrader::Move(const Matrix4& start, const Point3& anchor, const Point3& offset,
                      bool vertical, bool) {
  Matrix4 matrix = start;
  if (vertical) {
    height_ = anchor.y + offset.y;
  } else {
    matrix.AddTranslation(offset);
  }
  SetMatrix(matrix);
}

void AreaGrader::SetMatrix(const Matrix4& matrix) {
  outline_->xform = matrix;
  Rebuild(true);
}

void AreaGrader::SetTaperDistances() {
  minTaper_ = expandTaperArea_ ? kMinTaperExpanded : kMinTaper;
  maxTaper_ = expandTaperArea_ ? kMaxTaperExpanded : kMaxTaper;
}

void AreaGrader::UpdateBounds() {
  if (outline_->outline.Count() == 0) {
    bounds_ = BoundingBox();
    return;
  }
  BoundingBox box = outline_->outline.bounds;
  const float grow = GetTaperWidth() + kBoundsMargin;
  box.min.x -= grow;
  box.min.z -= grow;
  box.max.x += grow;
  box.max.z += grow;
  bounds_ = box;
}

void AreaGrader::Rebuild(bool invalidateTerrain) {
  SetTaperDistances();
  if (IsUpdating() && level_ && !relative_) {
    // While a level grader is edited its outline stays flat at the height
    // and the ground waits for the end of the edit.
    outline_->UpdateOutline(kSurfaceOwnHeight, height_, kFarValue, false, kFarValue);
    UpdateBounds();
    UpdateIndex();
    return;
  }
  if ((level_ || relative_) && std::fabs(taper_ - 100.0f) < kFlatTaperTolerance) {
    outline_->UpdateOutline(kSurfaceOwnHeight, height_, kFarValue, false, kFarValue);
  } else {
    outline_->UpdateOutline(kSurfaceTerrain, 0.0f, kFarValue, false, kFarValue);
  }
  if (!invalidateTerrain) {
    UpdateBounds();
    UpdateIndex();
    return;
  }
  if (IsUpdating()) return;
  Terrain* terrain = FindSceneTerrain();
  if (terrain && bounds_.IsValid()) InvalidateTerrainBox(*terrain, bounds_);
  UpdateBounds();
  if (terrain && bounds_.IsValid()) InvalidateTerrainBox(*terrain, bounds_);
  UpdateIndex();
}

void AreaGrader::ApplyHeights(TerrainHeights& heights, const std::vector<Object*>&) {
  if (!heights.IsValid()) return;
  if (level_ || relative_) {
    GradeToHeight(heights);
  } else {
    GradeToPlane(heights);
  }
}

void AreaGrader::GradeToHeight(TerrainHeights& field) {
  ScreenRect rect;
  if (!BoxToGridRect(field.layout, bounds_, &rect, kHeightMargin)) return;
  const std::vector<Point3>& outline = outline_->outline.points;
  if (outline.size() < 3) return;
  float a = amount_ / 100.0f;
  const bool sharp = taper_ > kSharpEdgeTaper;
  std::vector<Point3> points = outline;
  if (sharp) {
    a = 1.0f;
    points = OffsetOutward(outline, kSharpEdgeOffset);
  }
  const std::vector<Point2> polygon = PlanPointsOf(points);
  ScreenRect maskRect;
  std::vector<uint8_t> mask;
  BuildOutlineMask(field.layout, rect, polygon, false, &maskRect, mask);
  if (sharp) SnapVerticesToOutline(field, rect, mask, polygon, true);

  KdTree2 tree;
  BuildDistanceTree(outline, tree);
  const float width = GetTaperWidth();
  const bool relativeMode = relative_ && !level_;
  // Truncated as a double: a height or amount from a file or the panel may
  // lie far outside what an int holds; ToGridHeight clamps the sum.
  const double delta = std::trunc(static_cast<double>(height_ * a * kUnitsPerInch));
  const double target = static_cast<double>(height_) * kUnitsPerInch;
  const int maskStride = maskRect.right - maskRect.left;

  for (int row = rect.top; row < rect.bottom; ++row) {
    for (int column = rect.left; column < rect.right; ++column) {
      const size_t m = static_cast<size_t>(row - maskRect.top) * maskStride + (column - maskRect.left);
      float weight = a;
      if (mask[m] == 0) {
        if (sharp) continue;
        const Point2 position(column * field.layout.cellX, row * field.layout.cellZ);
        weight = AreaGraderTaperWeight(tree.FindNearest(position), a, minTaper_, width);
        if (weight < 0.0f) continue;
      }
      int16_t& h = field.HeightAt(column, row);
      if (relativeMode) {
        h = ToGridHeight(static_cast<double>(h) + delta);
      } else {
        h = ToGridHeight(h + (target - h) * weight);
      }
    }
  }

  const int passes = TerrainIsUpdating() ? 1 : kSmoothPasses;
  const HeightGridSize size{field.layout.columns, field.layout.rows};
  if (sharp) {
    SmoothHeightGridRegionMasked(field.heights, size, rect, passes, field.xOffsets);
  } else {
    SmoothHeightGridRegion(field.heights, size, rect, passes);
  }
}

void AreaGrader::GradeToPlane(TerrainHeights& field) {
  ScreenRect rect;
  if (!BoxToGridRect(field.layout, bounds_, &rect, kPlaneMargin)) return;
  std::vector<Point3> points = outline_->outline.points;
  if (points.size() < 3) return;
  // The plane lies on the ground under the outline as the modifiers before
  // this one left it.
  for (Point3& p : points) p.y = FieldHeightAt(field, p.x, p.z);
  Point3 n;
  PolygonNormalOf(n, points);
  if (n.y < 0.0f) n = n * -1.0f;
  if (!(std::fabs(n.y) >= kSteepestPlane)) return;
  const float d0 = -(n.x * points[0].x + n.y * points[0].y + n.z * points[0].z);

  KdTree2 tree;
  BuildDistanceTree(outline_->outline.points, tree);
  const float width = GetTaperWidth();
  const float a = amount_ / 100.0f;
  for (int row = rect.top; row < rect.bottom; ++row) {
    for (int column = rect.left; column < rect.right; ++column) {
      const Point2 position(column * field.layout.cellX, row * field.layout.cellZ);
      float weight = a;
      if (!IsPointInPlanPolygon(points, position)) {
        weight = AreaGraderTaperWeight(tree.FindNearest(position), a, minTaper_, width);
        if (weight < 0.0f) continue;
      }
      const double plane = (height_ - d0 - n.x * position.x - n.z * position.y) / n.y;
      int16_t& h = field.HeightAt(column, row);
      h = ToGridHeight(h + (plane * kUnitsPerInch - h) * weight);
    }
  }
  const int passes = TerrainIsUpdating() ? 1 : kSmoothPasses;
  SmoothHeightGridRegion(field.heights, HeightGridSize{field.layout.columns, field.layout.rows},
                         rect, passes);
}

// ---- Properties.

void AreaGrader::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kEditFormatId), kUITitle, QString(), QString()));
  }
  Props().AddRecords(*this, list);
}

void AreaGrader::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (propertyId != kPropCurveType)
    Props().Get(*this, propertyId, out);
  else
    GetCurveTypeProp(*outline_, out, blocks, kUndoBlob);
}

void AreaGrader::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (propertyId != kPropCurveType)
    Props().Set(*this, propertyId, text);
  else if (SetCurveTypeProp(*outline_, text, blocks, kUndoBlob))
    Rebuild(true);
}

PropRecordList& AreaGrader::ClassPropList() {
  // One list per edition: the photo edition's shows the line style that a
  // new grader starts with.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
    Props().AddDefaultRecords(list);
  }
  return list;
}

// ---- Creator.

ControlCreator* GetCreatorAreaGrader() {
  static CreatorAreaGrader creator;
  return &creator;
}
