/*
 * Draws, picks and edits a measured polyline that hovers above the ground on posts. Rebuild is the
 * centre: it turns the shape's points and the elevation into ground heights, post tops, outline
 * and bounds, which drawing, picking and the screen rectangle then read without recomputing. Edits
 * to the points, transform or elevation therefore have to end in Rebuild, as do loading, the end
 * of an update and a change of the ground below. Drawing runs in two stages: Draw merely queues
 * the object, and the later flush comes back through DrawOnTerrain to DrawDeferred.
 */
#include "objects/plan/dimension.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scenequeries.h"
#include "geometry/clipflags.h"
#include "geometry/drawsink.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "objects/plan/dimshared.h"
#include "objects/plan/planprops.h"
#include "objects/plan/planrender.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace {

constexpr int kAddFormatId = 6438;      // "Add %s"
constexpr int kEditFormatId = 6445;     // "Edit %s"
constexpr int kEditPointsId = 6286;     // "Edit Points"
constexpr int kElevationId = 6289;      // "Elevation"
constexpr int kInformationId = 1928;    // "Information"

// The line is picked within 64 pixels, a post within 8 (squared: 64).
constexpr float kPickPixels = 64.0f;
constexpr int64_t kPostPickPixels2 = 64;
// The plan line's width in the plan views.
constexpr float kPlanLineWidth = 0.25f;
// The arrowheads are half as wide as they are long.
constexpr float kArrowWidthRatio = 0.5f;
// The ground is probed on the paving (a downward scene pick).
constexpr int kGroundMode = kSurfacePaving;
// Vectors shorter than this count as having no direction, so they are not divided by their length.
constexpr float kTinyLength = 0.00001f;

QString Title(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), QStringLiteral("3D Dimension"));
}

// Shared by the edit panel's list and the class's default list, so both offer the same point
// controls.
void AddPointRecords(PropRecordList& list) {
  list.Add(PropRecord(Dimension::kPropEditPoints, platform::LoadString(kEditPointsId), kUIToggle,
                      QString(), QString()));
  list.Add(PropRecord::InitText(Dimension::kPropShapeOptions, kUIShapeOptions, QString()));
}

// The test is written as "not greater than zero" so that NaN also gives 0. For example -5 gives 0,
// 48 stays 48 and 500 gives 360.
float ClampElevation(float value) {
  if (!(value > 0.0f)) return 0.0f;
  return std::min(value, Dimension::kMaxElevation);
}

// A filled arrowhead from the base to the tip: flat on the plan, and in the
// perspective view also upright, so that it shows from any side.
// Plan: a flat triangle on the plan renderer; perspective: one turned to
// face the eye.
void DrawArrowHead(PlanRenderer& renderer, RenderContext& context, DrawTarget* target,
                   const Point3& base, const Point3& tip, uint32_t colour, bool perspective) {
  Point3 along = tip - base;
  const float length = along.Length();
  if (length < kTinyLength) return;
  if (perspective) {
    if (target) target->DrawArrowHead(base, tip, kArrowWidthRatio, colour);
    return;
  }
  // Half the width lies on each side of the axis: a head 16 long is 8 wide, so its base corners
  // stand 4 from the centre.
  const float half = length * kArrowWidthRatio * 0.5f;
  // The direction turned a quarter in plan. A vertical arrow has no plan direction, so the x axis
  // stands in for it.
  Point3 across(-along.z, 0.0f, along.x);
  if (across.Normalize() < kTinyLength) across = Point3(1.0f, 0.0f, 0.0f);
  renderer.DrawFlatColourFan(context, {tip, base + across * half, base - across * half}, colour);
}

}  // namespace

// The shape exists from construction on, and the other methods use it without a null check.
Dimension::Dimension(int id, uint32_t serial)
    : Object(id, serial), shape_(std::make_unique<Shape>(0)) {
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows | kObjectCanListMaterials |
               kObjectTypeCapability,
           false);
}

Dimension::~Dimension() = default;

// ---- Set-up.

void Dimension::InitFromPoints(const std::vector<Point3>& points) {
  // The default list is built on first use. The fallbacks given below count only when the list
  // lacks a record.
  const PropRecordList& defaults = ClassPropList();
  lineColour_ = defaults.GetInt64(kPropLineColour, 0xFFFFFFFFu);
  textColour_ = defaults.GetInt64(kPropTextColour, 0xFFFFFFFFu);
  elevation_ = ClampElevation(defaults.GetFloat(kPropElevation, 0.0f));
  // The identity transform means the points are stored exactly as given, each one marked as a line
  // point.
  shape_->SetFromPoints(kIdentityMatrix, points, std::vector<int32_t>(points.size(), kPointLine),
                        false);
  Rebuild();
}

// Without a default list the colours and elevation keep the values they already have. The source
// shape is copied before it is cut down to one open curve, so the caller's shape stays as it was.
void Dimension::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  shape_->CopyFrom(shape, 0);
  shape_->KeepFirstCurve();
  shape_->SetClosed(false, false);
  shape_->SetPointKind(kPointLine, true);
  if (defaults) {
    lineColour_ = defaults->GetInt64(kPropLineColour, 0xFFFFFFFFu);
    textColour_ = defaults->GetInt64(kPropTextColour, 0xFFFFFFFFu);
    elevation_ = ClampElevation(defaults->GetFloat(kPropElevation, 0.0f));
  }
  Rebuild();
}

// The stored points keep their own heights; the common line height is put on the returned copies.
// It relies on the top found by the last Rebuild.
std::vector<Point3> Dimension::GetLinePoints() const {
  std::vector<Point3> points;
  shape_->GetFirstCurvePoints(points);
  const float height = top_ + elevation_;
  for (Point3& p : points) p.y = height;
  return points;
}

// ---- Rebuilding.

void Dimension::Rebuild() {
  shape_->SetPointKind(kPointLine, true);
  shape_->GetFirstCurvePoints(groundPoints_);
  // Starts below any real ground so that the first point sets it, and stays there when the shape
  // has no points.
  top_ = -kFarValue;
  for (Point3& p : groundPoints_) {
    // Each point drops to the ground below it, while the highest ground carries the whole line,
    // which keeps it level. With ground at 10, 14 and 12 and an elevation of 48, the line lies at
    // 62 and the posts end at 68.
    p.y = GetSurfaceHeight(p, kGroundMode);
    top_ = std::max(top_, p.y);
  }
  postTops_ = groundPoints_;
  for (Point3& p : postTops_) p.y = top_ + elevation_ + kPostOverhang;

  // The outline lies at the line's height.
  shape_->UpdateOutline(0, 0.0f, kFarValue, false, kFarValue);
  Polyline& outline = shape_->outline;
  if (!groundPoints_.empty()) {
    // The outline's heights are overwritten directly, so its cached values must be refreshed
    // before the bounds are taken from it.
    for (Point3& p : outline.points) p.y = top_ + elevation_;
    outline.UpdateCachedValues();
  }
  bounds_ = outline.bounds;
  if (groundPoints_.empty()) bounds_.Clear();
  if (!groundPoints_.empty()) {
    // The outline alone is a flat sheet at line height. Adding both post ends keeps the posts
    // inside the bounds that Draw tests for visibility.
    bounds_.ExtendByPoints(groundPoints_.data(), static_cast<int>(groundPoints_.size()));
    bounds_.ExtendByPoints(postTops_.data(), static_cast<int>(postTops_.size()));
  }
  // Comes last because the object has to be filed with its new bounds.
  UpdateIndex();
}

void Dimension::Update() {
  if (HasFlags(kObjectRaisedChanged)) Rebuild();
}

int Dimension::EndUpdate() {
  // The base class closes the update first; its count is passed on unchanged after the rebuild.
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

// ---- Drawing.

void Dimension::Draw(RenderContext* context) {
  PlanRenderer* renderer = GetPlanRenderer();
  if (!context || !renderer) return;
  const ObjectScene* scene = GetObjectScene();
  if (scene && scene->IsWalkthroughRunning()) return;
  if (renderer->IsRenderingOffscreen(*context)) return;
  if (!renderer->IsBoxVisible(*context, bounds_)) return;
  dimshared::QueueDeferredDraw(*context, *this);
}

void Dimension::DrawOnTerrain(RenderContext& context, bool deferred) {
  // The pass that is not deferred draws nothing, so the line is not drawn twice.
  if (deferred) DrawDeferred(context);
}

void Dimension::DrawDeferred(RenderContext& context) {
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer) return;
  const bool perspective = renderer->GetViewKind(context) == kObjectViewPerspective;
  DrawTarget* target = GetDrawTarget(context);
  // Printed plans size the arrowheads and the line in inches of paper.
  const float outputDpi = target ? target->OutputDotsPerInch() : 0.0f;
  // Stays 0 in the perspective view, where sizes are in scene units; fromPixels then returns 0
  // instead of dividing by zero.
  const float pixelsPerUnit = perspective ? 0.0f : renderer->ToPixels(context, 1.0f);
  const auto fromPixels = [pixelsPerUnit](float pixels) {
    return pixelsPerUnit > 0.0f ? pixels / pixelsPerUnit : 0.0f;
  };
  float arrowLength = kPerspectiveArrow;
  float planLineWidth = kPlanLineWidth;
  if (!perspective) {
    // At 2 pixels per unit the 16 pixel arrowhead becomes 8 units long. For output at 300 dots per
    // inch it is 30 pixels, or 15 units at that same scale.
    arrowLength = fromPixels(outputDpi > 0.0f ? outputDpi * kOutputArrowInches : kPlanArrowPixels);
    if (outputDpi > 0.0f) {
      planLineWidth = fromPixels(GetDrawSettings().PrintDimLineWidth() * outputDpi);
    }
  }
  float labelOffset = 1.0f;

  const std::vector<Point3> points = GetLinePoints();
  std::vector<Point3> centres;
  std::vector<Point3> directions;
  std::vector<float> lengths;
  // Starts at the second point, so an empty or single-point line yields no segment and no label.
  for (size_t i = 1; i < points.size(); ++i) {
    Point3 a = points[i - 1];
    Point3 b = points[i];
    Point3 dir = b - a;
    const float length = dir.Length();
    if (length > kTinyLength) dir = dir * (1.0f / length);
    // Both heads must fit with some line left between them. With heads of 6, a segment of 12 is
    // drawn as a plain line, while one of 13 gets two heads and a line of 1. The line then ends at
    // the heads' bases, not at their tips.
    if (2.0f * arrowLength < length) {
      const Point3 innerA = a + dir * arrowLength;
      const Point3 innerB = b - dir * arrowLength;
      DrawArrowHead(*renderer, context, target, innerA, a, lineColour_, perspective);
      DrawArrowHead(*renderer, context, target, innerB, b, lineColour_, perspective);
      a = innerA;
      b = innerB;
    }
    if (perspective) {
      if (target) {
        const Point3 line[2] = {a, b};
        target->DrawLines(line, 2, lineColour_, kRenderKindBlendedLines);
      }
    } else {
      labelOffset = planLineWidth;
      PlanLineStyle style;
      style.type = 1;
      style.width = planLineWidth;
      style.corner = 1;
      style.colour = lineColour_;
      renderer->DrawPolyline(context, style, {a, b}, false, kPlanNoElevation);
    }
    // The label data comes from the full segment, so the length includes the arrowheads. The three
    // lists must stay in step, one entry for each segment.
    centres.push_back((points[i - 1] + points[i]) * 0.5f);
    directions.push_back(dir);
    lengths.push_back(length);
  }
  if (perspective && target) {
    // Posts are left out of the plan views. A single point still gets its post here, although it
    // has no segment.
    for (size_t i = 0; i < groundPoints_.size() && i < postTops_.size(); ++i) {
      const Point3 post[2] = {groundPoints_[i], postTops_[i]};
      target->DrawLines(post, 2, lineColour_, kRenderKindBlendedLines);
    }
  }
  if (target && !centres.empty()) {
    target->DrawTickMarks(centres, directions, lengths, textColour_, labelOffset, nullptr);
  }
}

void Dimension::DrawPlanOutline(RenderContext& context) {
  dimshared::DrawDimensionOutline(*this, context, *shape_);
}

// ---- Picking.

void Dimension::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  const Point3 up(0.0f, 1.0f, 0.0f);
  Point3 onLine;
  int segment = 0;
  // A distance of kFarValue means the line was missed. The posts are tried even after a hit, so
  // one call can report both.
  const float distance = shape_->outline.PickDistance(context, onLine, segment, kPickPixels);
  if (distance < kFarValue) context.ReportHit(this, onLine, up, distance, 0, 0);

  // The posts, by the screen distance between each post and the ray.
  float best = kFarValue;
  Point3 bestOnRay;
  Point3 bestOnPost;
  for (size_t i = 0; i < groundPoints_.size() && i < postTops_.size(); ++i) {
    Point3 onPost;
    Point3 onRay;
    if (!ClosestPointsOfSegments(groundPoints_[i], postTops_[i], context.origin, context.end,
                                 onPost, onRay, nullptr, nullptr, true)) {
      continue;
    }
    const float d2 = onPost.DistanceSquared(onRay);
    // The post nearest to the ray in scene units is chosen first, and that one alone is then
    // measured in pixels.
    if (d2 < best) {
      best = d2;
      bestOnRay = onRay;
      bestOnPost = onPost;
    }
  }
  if (best >= kFarValue) return;
  ScreenPoint a;
  ScreenPoint b;
  if (!ProjectToMainView(bestOnPost, a) || !ProjectToMainView(bestOnRay, b)) return;
  // Widened to 64 bits so that neither the differences nor their squares overflow for points
  // projected far off the screen. Offsets of 5 and 6 give 61 and hit; offsets of 8 and 0 give 64
  // and miss.
  const int64_t dx = static_cast<int64_t>(a.x) - b.x;
  const int64_t dy = static_cast<int64_t>(a.y) - b.y;
  if (dx * dx + dy * dy >= kPostPickPixels2) return;
  context.ReportHit(this, bestOnRay, up, Point3::Distance(context.origin, bestOnRay), 0, 0);
}

bool Dimension::GetScreenRect(ScreenRect& out, int) {
  std::vector<Point3> points = groundPoints_;
  points.insert(points.end(), postTops_.begin(), postTops_.end());
  // Set before the early return, so a line without points hands back an empty rectangle along with
  // false.
  out = kEmptyGrowRect;
  if (points.empty()) return false;
  return ProjectPointsRect(kIdentityMatrix, points.data(), static_cast<int>(points.size()), 0,
                           out);
}

// ---- Placement.

void Dimension::GetAnchor(Point3& out) const {
  out = bounds_.Center();
  // This is the elevation above the ground, not a height in the scene. Move depends on that when
  // it adds a vertical offset to the anchor.
  out.y = elevation_;
}

void Dimension::Move(const Matrix4& start, const Point3& anchor, const Point3& offset,
                     bool vertical, bool) {
  Matrix4 matrix = start;
  if (vertical) {
    // An anchor at 48 moved up by 30 gives 78; moved down by 60 it stops at 0. The transform stays
    // at its start value.
    elevation_ = ClampElevation(anchor.y + offset.y);
  } else {
    const Point3 t = matrix.GetTranslation();
    // Worked out from the start transform, not the current one, so repeated calls during one drag
    // do not add up. The height is left alone.
    matrix.SetTranslation(Point3(t.x + offset.x, t.y, t.z + offset.z));
  }
  SetMatrix(matrix);
}

void Dimension::SetMatrix(const Matrix4& matrix) {
  // Replaces the transform and leaves the curve points alone, whereas BakeTransform below changes
  // the points themselves.
  shape_->xform = matrix;
  Rebuild();
}

void Dimension::BakeTransform(const Matrix4& matrix) {
  shape_->TransformCurves(matrix);
  Rebuild();
}

// ---- Properties.

const PropTable<Dimension>& Dimension::Props() {
  using Row = PropRow<Dimension>;
  // One table serves the property calls, the panel records and the saved keys. The elevation row
  // alone triggers a rebuild, because the line height, posts and bounds derive from it.
  static const PropTable<Dimension> table(
      {// Colours are read by every draw. A line without a stored colour is
       // drawn in the default yellow: colour 0 would have an alpha of 0 and
       // leave the line and its arrowheads unseen.
       Row::Field(kPropLineColour, "LineColor", &Dimension::lineColour_, kDefaultLineColour)
           .Panel(PropPanel::Colour("Line color"))
           .Missing(PropMissing::kDefault),
       Row::Field(kPropTextColour, "TextColor", &Dimension::textColour_, 0xFFFFFFFFu)
           .Panel(PropPanel::Colour("Text color")),
       // Held within the panel's range; a damaged value reads as 0, as a
       // missing one does.
       Row::Field(kPropElevation, "Elevation", &Dimension::elevation_, 48.0)
           .Limits(PropShown(0.0f, kMaxElevation))
           .KeepBy([](float value, float) {
             return std::isfinite(value) ? ClampElevation(value) : 0.0f;
           })
           .Panel(PropPanel::Number(kElevationId, ValueKind::Length))
           .Missing(PropMissing::kZero)
           .Changed([](Dimension& dimension) { dimension.Rebuild(); })},
      {}, {.number = dimshared::ParseFinite, .colour = dimshared::ParseColour});
  return table;
}

void Dimension::SetProp(int propertyId, const QString& text, const BlobList*) {
  Props().Set(*this, propertyId, text);
}

void Dimension::GetProp(int propertyId, QString& out, BlobList*) const {
  Props().Get(*this, propertyId, out);
}

void Dimension::GetProps(PropRecordList& list) {
  planprops::AddTitle(list, kPropTitle, Title(kEditFormatId));
  list.Add(planprops::OptionsGroup(kPropOptions, ClassNameOf(kClassId)));
  Props().AddRecords(*this, list);
  AddPointRecords(list);
  list.Add(PropRecord::InitText(kPropCurveCommands, kUICurveCmds, QString()));
  list.Add(PropRecord(kPropInfoGroup, platform::LoadString(kInformationId), kUIGroup,
                      QStringLiteral("0"), ClassNameOf(kClassDimension)));
  // Read from the outline, so it is as current as the last Rebuild.
  list.Add(PropRecord(kPropTotalLength,
                      FormatValue(ValueKind::Length, shape_->outline.planLength, 0), kUIStatic,
                      QStringLiteral("Total length"), QString()));
}

PropRecordList& Dimension::ClassPropList() {
  static PropRecordList list;
  // Filled on the first call and then shared by reference: a change made to the list carries over
  // to lines later set up from it.
  if (list.IsEmpty()) {
    planprops::AddTitle(list, kPropTitle, Title(kAddFormatId));
    list.Add(planprops::OptionsGroup(kPropOptions, ClassNameOf(kClassId)));
    Props().AddDefaultRecords(list);
    AddPointRecords(list);
  }
  return list;
}

// ---- Persistence.

void Dimension::Save(PersistStream& stream) {
  // Load must read in this same order: base values, table, shape.
  Object::Save(stream);
  Props().Save(*this, stream);
  shape_->Save(stream);
}

void Dimension::Load(PersistStream& stream) {
  Object::Load(stream);
  Props().Load(*this, stream);
  shape_->Load(stream);
  // Ground heights, posts and bounds are not saved, so they are worked out again once both the
  // elevation and the points are in.
  Rebuild();
}

// ---- The creator.

ControlCreator* GetCreatorDimension() {
  // One creator for the whole program, made on the first call; callers must not delete it.
  static CreatorDimension creator;
  return &creator;
}
