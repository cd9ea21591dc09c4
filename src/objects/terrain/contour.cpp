/*
 * Keeps a user-drawn elevation line, feeds its points to the terrain's contour ground and draws it
 * with an optional label set into a gap. Edits, moves and loads change the outline or a field and
 * then go through Rebuild, which samples the outline, resets the bounds, invalidates the contour
 * ground when the shape changed, lays out the label and refreshes the index, in that order.
 * Drawing and picking use those stored results and compute no layout of their own. CollectPoints
 * works from the curve itself, so the ground does not depend on the outline sampled over it.
 */
#include "objects/terrain/contour.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/curve.h"
#include "geometry/drawsink.h"
#include "geometry/offsetter.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "objects/plan/planfonts.h"
#include "objects/plan/planrender.h"
#include "objects/terrain/contourmap.h"
#include "objects/terrain/curvetypeprop.h"
#include "objects/terrain/terrain.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/units.h"

namespace {

constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kOptionsId = 6229;     // "Options"
constexpr int kElevationId = 6289;   // "Elevation"
constexpr int kClosedId = 6265;      // "Closed"
constexpr int kEditPointsId = 6286;  // "Edit Points"
constexpr int kCurveTypeId = 6121;   // "Curve type,Line,Spline,Bezier,Bezier Corner"

constexpr float kElevationMin = -1800.0f, kElevationMax = 1800.0f;
constexpr float kTerraceMin = 1.0f, kTerraceMax = 1800.0f;
// The sliders stop here, although the limits of both the elevation and the terrace height reach to
// 1800.
constexpr float kSliderMax = 600.0f;
constexpr float kDefaultTerraceHeight = 36.0f;
// The pick box reaches this far around the line.
constexpr float kPickMargin = 12.0f;
// Used as the box's whole vertical extent, -3600 to 3600, in place of the line's own heights.
constexpr float kPickReach = 3600.0f;
constexpr float kPickTolerance = 64.0f;
// Terrace heights below this make no ring.
constexpr float kNoTerrace = 0.00001f;
// The ring is offset at least this far.
constexpr float kOffsetMinimum = 1.0f;
constexpr double kOffsetterMitreLimit = 32.0;
constexpr float kFlattenFlatness = 0.1f;
// The label gap's direction is kept only for gaps longer than this.
constexpr float kMinGapForAngle = 0.5f;
// The label is drawn only above this many pixels of text height.
constexpr float kMinTextPixels = 2.0f;
constexpr uint32_t kShadowColour = 0xFF202020u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// GetProp and SetProp must pass the same slot, or a curve type read out could not be put back from
// its blob.
constexpr int kUndoBlob = 0;
constexpr const char* kFallbackFont = "Arial";
// A new contour's label in the photo edition: 3 feet high, at the middle
// of the line, dark red.
constexpr float kPhotoLabelHeight = 36.0f;
constexpr float kPhotoLabelOffset = 50.0f;
constexpr uint32_t kPhotoLabelColour = 0xFF643232u;

// The face a label asks for: the name given, "Arial" for none. It is kept
// as it stands, whatever face the system draws it with.
QString RequestedFont(const QString& name) {
  const QString trimmed = name.trimmed();
  return trimmed.isEmpty() ? QLatin1String(kFallbackFont) : trimmed;
}

QString ContourName() { return QStringLiteral("Contour Line"); }

QString TitleText(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), ContourName());
}

// A float from a panel or file text: a value that is not finite leaves the
// field as it was.
float ParsedFloat(const QString& text, float current) {
  // The finite test comes after the narrowing, so a number that fits a double but not a float,
  // such as 1e300, is refused too.
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}
// Zero and negative numbers both read as off.
bool ParsedFlag(const QString& text) { return platform::ParseCInteger(text) > 0; }

// Height is left out, so a line draped over a steep slope measures the same as on flat ground.
float PlanDistance(const Point3& a, const Point3& b) {
  return std::hypot(b.x - a.x, b.z - a.z);
}

Point3 Lerp(const Point3& a, const Point3& b, float t) { return a + (b - a) * t; }

// (x, 0, z) turned about the vertical by the ground-plane angle (measured
// from +x towards -z).
Point3 TurnInPlan(const Point3& v, float angle) {
  // With an angle of 90 degrees c is 0 and s is 1, so (1, 0, 0) becomes (0, 0, -1), which is the
  // turn from +x towards -z.
  const float c = std::cos(angle), s = std::sin(angle);
  return Point3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

bool IsWalkthroughRunning() {
  const ObjectScene* scene = GetObjectScene();
  return scene && scene->IsWalkthroughRunning();
}

}  // namespace

ContourLabelLayout LayoutContourLabel(const std::vector<Point3>& line, float offsetPercent,
                                      float gapLength) {
  ContourLabelLayout out;
  if (line.empty()) return out;
  std::vector<float> along(line.size(), 0.0f);
  // along[i] is the plan distance from the start to point i. It never decreases, so the searches
  // below can stop at the first point that reaches a distance.
  for (size_t i = 1; i < line.size(); ++i) along[i] = along[i - 1] + PlanDistance(line[i - 1], line[i]);
  const float length = along.back();

  float s = offsetPercent / 100.0f * length;
  float e = s + gapLength;
  if (e > length) {
    s = std::max(0.0f, s - (e - length));
    e = length;
  }
  // The point at a distance along the line (its ends beyond).
  const auto pointAt = [&](float d) {
    for (size_t i = 1; i < line.size(); ++i) {
      if (along[i] >= d) {
        const float segment = along[i] - along[i - 1];
        // Repeated points make a segment of no length; t is then 0, which avoids a division by
        // zero.
        const float t = segment > 0.0f ? (d - along[i - 1]) / segment : 0.0f;
        return Lerp(line[i - 1], line[i], std::clamp(t, 0.0f, 1.0f));
      }
    }
    return line.back();
  };

  // Up to the gap: the points before it, then the cut where the line
  // reaches the gap's start (unless that is the last point itself).
  out.lineBefore.push_back(line.front());
  for (size_t i = 1; i < line.size(); ++i) {
    // The small tolerance lets a point lying at the gap's start count as reached despite rounding.
    if (along[i] >= s - 0.00001f) {
      // When the gap starts at the previous point, that point is already in the list and no second
      // copy is added. With s at 0 the list therefore holds just the first point.
      if (s - along[i - 1] > 0.00001f) out.lineBefore.push_back(pointAt(s));
      break;
    }
    out.lineBefore.push_back(line[i]);
  }
  // After the gap: its end, then every point beyond it.
  if (e >= length) {
    out.lineAfter.push_back(line.back());
  } else {
    out.lineAfter.push_back(pointAt(e));
    for (size_t i = 1; i < line.size(); ++i) {
      // The tolerance leaves out a point that coincides with the gap's end, which was added just
      // above.
      if (along[i] > e + 0.00001f) out.lineAfter.push_back(line[i]);
    }
  }

  // Both lists hold at least one point by now, so back() and front() are valid. They are copied
  // because the swap below must not disturb the lists.
  Point3 a = out.lineBefore.back();
  Point3 b = out.lineAfter.front();
  out.anchor = (a + b) * 0.5f;
  // Ordering the ends by x makes the direction run towards +x whichever way the line was drawn, so
  // the label is not turned upside down. The angle follows the straight chord between the two
  // cuts, not the bends inside the gap.
  if (a.x > b.x) std::swap(a, b);
  out.angle = Point3::Distance(a, b) > kMinGapForAngle ? AngleInGroundPlane(b - a) : 0.0f;
  return out;
}

// ---- Contour.

Contour::Contour(int id, uint32_t serial) : Object(id, serial), outline_(std::make_unique<Shape>(0)) {
  SetFlags(kFlagsCleared, false);
  lineStyle_.Init(1, 0.1f, 1, 0xFF000000u);
}

Contour::~Contour() = default;

bool Contour::IsClosed() const {
  // The first curve speaks for the whole outline, and an outline without curves counts as open.
  return !outline_->curves.empty() && outline_->curves.front()->closed;
}

void Contour::Update() {
  // A label rebuild samples the outline over the changed terrain but does not invalidate the
  // contour ground. Using the shape kind here would answer a terrain change by asking for another
  // one.
  if (HasFlags(kObjectTerrainChanged)) Rebuild(kRebuildLabel);
}

void Contour::Save(PersistStream& stream) {
  Object::Save(stream);
  // Load reads the base data, the properties and the outline in this same order, so the two must
  // be changed together.
  Props().Save(*this, stream);
  outline_->Save(stream);
}

void Contour::Load(PersistStream& stream) {
  Object::Load(stream);
  // A stored number that is not finite (a damaged file) reads as 0.
  Props().Load(*this, stream);
  // A damaged outline is refused whole; the line keeps the one it had.
  outline_->Load(stream);
  outline_->SetMultiCurve(false);
  // Bounds, label text and the cut line are not stored, so they are worked out here, once both the
  // fields and the outline have been read.
  Rebuild(kRebuildShape);
}

int Contour::GetFont() const { return FindPlanFont(fontName_, QLatin1String(kFallbackFont)); }

void Contour::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                             bool closed) {
  // Outside the photo edition this list has no label records, so the fallbacks given below apply:
  // no label, an empty text and a text height of 0.
  const PropRecordList& defaults = ClassPropList();
  const auto finite = [](float value) { return std::isfinite(value) ? value : 0.0f; };
  terrace_ = defaults.GetBool(kPropTerrace, false);
  revTerrace_ = defaults.GetBool(kPropRevTerrace, false);
  elevation_ = finite(defaults.GetFloat(kPropElevation, 0.0f));
  terraceHeight_ = finite(defaults.GetFloat(kPropTerraceHeight, 0.0f));
  addLabel_ = defaults.GetBool(kPropAddLabel, false);
  showUnits_ = defaults.GetBool(kPropShowUnits, false);
  fontName_ = RequestedFont(defaults.GetString(kPropFont, QString()));
  text_ = defaults.GetString(kPropText, QString());
  textStyle_ = defaults.GetInt(kPropTextStyle, 0);
  textHeight_ = finite(defaults.GetFloat(kPropTextHeight, 0.0f));
  textOffset_ = finite(defaults.GetFloat(kPropTextOffset, 0.0f));
  textColor_ = defaults.GetInt64(kPropTextColor, 0xFFFFFFFFu);
  const QString style = defaults.GetString(kPropLineStyle, QString());
  // An empty style keeps the one set in the constructor.
  if (!style.isEmpty()) lineStyle_.FromString(style);
  outline_->SetFromPoints(kIdentityMatrix, points, kinds, closed);
  Rebuild(kRebuildShape);
}

// Takes over the shape's curves but, of the defaults, just the line style. The defaults may be
// null.
void Contour::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  outline_->SetMultiCurve(false);
  if (defaults) {
    const QString style = defaults->GetString(kPropLineStyle, QString());
    if (!style.isEmpty()) lineStyle_.FromString(style);
  }
  Rebuild(kRebuildShape);
}

void Contour::Rebuild(int kind) {
  // While an update is open the outline is sampled at the line's own height, and EndUpdate has it
  // sampled on the terrain afterwards.
  if (IsUpdating()) {
    outline_->UpdateOutline(kSurfaceOwnHeight, elevation_, kFarValue, false, kFarValue);
  } else {
    outline_->UpdateOutline(kSurfaceTerrain, 1.0f, kFarValue, false, elevation_);
  }
  // The bounds start afresh from the outline, and LayoutLabel then widens them. Without this reset
  // they would keep the label's former places.
  bounds_ = outline_->outline.Count() > 0 ? outline_->outline.bounds : BoundingBox();
  // Label changes leave the ground alone. Shape changes during an update wait too, and the rebuild
  // in EndUpdate makes up for them.
  if (!IsUpdating() && kind != kRebuildLabel && kind != kRebuildLabelOnly) {
    InvalidateTerrainContours();
  }
  LayoutLabel();
  // Comes last because the bounds are not final until the label has been added to them.
  UpdateIndex();
}

void Contour::LayoutLabel() {
  // The expanded text depends on the elevation as well as on the template, so an elevation change
  // must pass through here.
  labelText_ = ExpandValueTemplate(text_, elevation_, showUnits_);
  const int font = labelFont_ = GetFont();
  const Point2 size = MeasurePlanText(labelText_, font, textHeight_, textStyle_);
  // One and a half spaces of padding, so the margin grows with the font and the text height.
  const float gap = 1.5f * MeasurePlanText(QStringLiteral(" "), font, textHeight_, textStyle_).x;
  labelSize_ = Point2(size.x + gap, size.y + gap);

  // A copy, because a closed line gets its first point added again below and the stored outline
  // must not.
  std::vector<Point3> line = outline_->outline.points;
  if (line.empty()) {
    lineBefore_.clear();
    lineAfter_.clear();
    labelAnchor_ = labelPos_ = Point3();
    labelAngle_ = 0.0f;
    return;
  }
  // The outline does not repeat its first point. Without this the closing side would have no
  // length and would be missing from the cut line.
  if (IsClosed()) line.push_back(line.front());
  // For text 40 wide and a space 4 wide, gap is 6, the label is 46 wide and the line is cut for
  // 49.
  ContourLabelLayout layout = LayoutContourLabel(line, textOffset_, labelSize_.x + gap / 2.0f);
  lineBefore_ = std::move(layout.lineBefore);
  lineAfter_ = std::move(layout.lineAfter);
  labelAnchor_ = layout.anchor;
  labelAngle_ = layout.angle;

  // The label's rectangle, turned with the gap, widens the bounds.
  const float hx = labelSize_.x / 2.0f, hz = labelSize_.y / 2.0f;
  for (const Point3& corner : {Point3(-hx, 0, -hz), Point3(-hx, 0, hz), Point3(hx, 0, hz),
                               Point3(hx, 0, -hz)}) {
    bounds_.Extend(labelAnchor_ + TurnInPlan(corner, labelAngle_));
  }
  // The text is placed from its -x, +z corner, half its size away from the anchor. The unpadded
  // size is used, so the padding stays equal on both sides.
  labelPos_ = labelAnchor_ + TurnInPlan(Point3(-size.x / 2.0f, 0.0f, size.y / 2.0f), labelAngle_);
}

void Contour::CollectPoints(const BoundingBox& box, std::vector<Point3>& points,
                            std::vector<int>& groups, int& counter) const {
  if (outline_->curves.empty()) return;
  // Four times the smaller cell side: cells of 12 by 20 give a spacing of 48. The same distance
  // also sets the terrace ring beside the line.
  const float spacing = 4.0f * std::min(TerrainCellSizeX(), TerrainCellSizeZ());
  // Works on a copy, so the transform and the turn below leave the stored curve untouched.
  Curve curve = *outline_->curves.front();
  curve.Transform(outline_->xform);
  // Gives the curve a fixed orientation before offsetting, so the ring's side depends on
  // revTerrace_ and not on the direction in which the line was drawn.
  curve.SetOrientation(kFacingUp);
  std::vector<Point3> flat;
  curve.Flatten(flat, false, nullptr, spacing, 0, 0, kFlattenFlatness);
  const auto inside = [&box](const Point3& p) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y &&
           p.z >= box.min.z && p.z <= box.max.z;
  };
  const auto append = [&](const std::vector<Point3>& source, float height) {
    // The number is taken before any point is tested, so a line wholly outside the box still uses
    // one up.
    const int group = counter++;
    for (Point3 p : source) {
      // The height is set before the box test, so the vertical limits are compared with the
      // contour's height and not the curve's own.
      p.y = height;
      if (!inside(p)) continue;
      points.push_back(p);
      groups.push_back(group);
    }
  };
  append(flat, elevation_);
  // A single point has no direction to offset from, so it gets no ring.
  if (!terrace_ || std::fabs(terraceHeight_) < kNoTerrace || flat.size() < 2) return;
  PolylineOffsetter offsetter(kOffsetterMitreLimit);
  // The sign chooses the side of the ring. Its height is unaffected: an elevation of 24 with a
  // terrace of 36 puts it at 60 on either side.
  offsetter.Compute(flat, revTerrace_ ? -spacing : spacing, curve.closed, kOffsetMinimum);
  std::vector<Point3> ring;
  offsetter.GetPoints(ring);
  // A ring that vanished in the offset takes no group number.
  if (!ring.empty()) append(ring, elevation_ + terraceHeight_);
}

void Contour::AddToIndex() {
  Object::AddToIndex();
  // Follows the base call, so the ground is invalidated once the line's place in the index has
  // changed.
  InvalidateTerrainContours();
}

void Contour::RemoveFromIndex() {
  Object::RemoveFromIndex();
  InvalidateTerrainContours();
}

int Contour::EndUpdate() {
  const int count = Object::EndUpdate();
  // Must follow the base call, because Rebuild asks IsUpdating to choose the sampling and to
  // decide whether the ground is invalidated.
  Rebuild(kRebuildShape);
  return count;
}

bool Contour::ShowsSelectionOutline() const {
  return GetLinkedObject() == nullptr || IsUpdating();
}

void Contour::GetAnchor(Point3& out) const {
  out = bounds_.Center();
  // The bounds' middle height comes from the sampled outline and can differ from the elevation.
  // Move adds a vertical offset to the anchor's y, so that must be the elevation.
  out.y = elevation_;
}

void Contour::Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
                   bool snap) {
  // Offsets apply to the matrix the drag began with, not the current one, so repeated calls during
  // a drag do not add up.
  Matrix4 matrix = start;
  if (vertical) {
    const float elevation = anchor.y + offset.y;
    if (std::isfinite(elevation)) elevation_ = elevation;
    // An anchor at 30 moved by -26 ends at 4, which is within 6 of zero and becomes 0. With snap
    // off it stays at 4.
    if (snap && std::fabs(elevation_) < kElevationSnap) elevation_ = 0.0f;
  } else {
    matrix.AddTranslation(offset);
  }
  // Also needed for a vertical move, whose matrix is unchanged, because this call triggers the
  // rebuild for the new elevation.
  SetMatrix(matrix);
}

void Contour::SetMatrix(const Matrix4& matrix) {
  outline_->xform = matrix;
  Rebuild(kRebuildShape);
}

bool Contour::GetScreenRect(ScreenRect& out, int) { return outline_->GetScreenRect(out, nullptr); }

void Contour::HitTest(PickContext& context) {
  if (!context.Accepts(this) || context.viewKind != 1) return;
  if (outline_->outline.Count() == 0) return;
  // A copy, so the pick margins do not leak into the bounds used for drawing and the index.
  BoundingBox box = bounds_;
  box.min.x -= kPickMargin;
  box.min.z -= kPickMargin;
  box.max.x += kPickMargin;
  box.max.z += kPickMargin;
  box.min.y = -kPickReach;
  box.max.y = kPickReach;
  // A cheap rejection before the distance to the line itself is measured.
  if (!IntersectRayBox(box, context.origin, context.direction, context.range)) return;
  Point3 point;
  int segment = 0;
  const float distance = outline_->outline.PickDistance(context, point, segment, kPickTolerance);
  // A distance of kFarValue means the line was missed. A hit is reported with a normal straight
  // up.
  if (distance < kFarValue) context.ReportHit(this, point, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
}

void Contour::Draw(RenderContext* context) {
  PlanRenderer* renderer = GetPlanRenderer();
  if (!context || !renderer || IsWalkthroughRunning()) return;
  if (!renderer->IsBoxVisible(*context, bounds_)) return;
  const PlanLineStyle style{lineStyle_.type, lineStyle_.width, lineStyle_.corner,
                            lineStyle_.colour};
  // The gap belongs to the labelled plan view. In other views, or without a label, the whole
  // outline is drawn further down.
  if (renderer->GetViewKind(*context) == kViewModePlan && addLabel_) {
    renderer->DrawPolyline(*context, style, lineBefore_, false, kPlanNoElevation);
    renderer->DrawPolyline(*context, style, lineAfter_, false, kPlanNoElevation);
    const float pixels = renderer->ToPixels(*context, textHeight_);
    // Text too small to read is skipped, but the line keeps its gap.
    if (pixels > kMinTextPixels && !labelText_.isEmpty()) {
      renderer->DrawText(*context, renderer->Project(*context, labelPos_), labelText_,
                         labelFont_ >= 0 ? labelFont_ : GetFont(), pixels, textStyle_, 0, textColor_, labelAngle_);
    }
    return;
  }
  renderer->DrawPolyline(*context, style, outline_->outline.points, outline_->outline.closed,
                         kPlanNoElevation);
}

void Contour::DrawPlanOutline(RenderContext& context) {
  Object::DrawPlanOutline(context);
  if (HasFlags(kObjectHighlighted) || labelText_.isEmpty()) return;
  DrawTarget* target = GetDrawTarget(context);
  // In the plan view the label is the business of Draw, so it is not drawn a second time here.
  if (!target || target->ViewMode() == kViewModePlan) return;
  const DrawSettings& settings = GetDrawSettings();
  const int face = settings.DimensionFontFace();
  const float size = settings.DimensionFontSize();
  const int style = settings.DimensionFontStyle();
  const uint32_t colour = settings.AutoDimColor();
  const Point2 at = target->Project(labelAnchor_);
  // Half the text width is taken off to centre the label, and it is raised by one and a half text
  // sizes to clear the anchor.
  const float x = at.x - target->TextWidth(labelText_, face, size, style) / 2.0f;
  const float y = at.y - 1.5f * size;
  if (colour == kWhite) {
    // White text gets a dark copy first, with the white one pixel up and left over it. The order
    // matters, as the later text covers the earlier.
    target->DrawText3D(x, y, labelText_, face, size, style, 0, kShadowColour, 0.0f);
    target->DrawText3D(x - 1.0f, y - 1.0f, labelText_, face, size, style, 0, colour, 0.0f);
  } else {
    target->DrawText3D(x, y, labelText_, face, size, style, 0, colour, 0.0f);
  }
}

// ---- Properties.

const PropTable<Contour>& Contour::Props() {
  using Row = PropRow<Contour>;
  // A row with this hook also invalidates the contour ground, so it suits values that
  // CollectPoints reads. The label hook below spares the terrain that work.
  static constexpr auto kShape = [](Contour& contour) { contour.Rebuild(kRebuildShape); };
  static constexpr auto kLabel = [](Contour& contour) { contour.Rebuild(kRebuildLabelOnly); };
  // A number that is not finite reads as zero.
  const auto number = [](int32_t id, const char* key, float Contour::*member, double def) {
    return Row::Field(id, key, member, def).Missing(PropMissing::kZero);
  };
  // Built once and shared by all contours. The rows follow the property ids, which AddRecords
  // requests in ranges, while the order list gives the file keys a sequence of their own, starting
  // with LineStyle. A new stored property has to be considered in both.
  static const PropTable<Contour> table(
      {number(kPropElevation, "Elevation", &Contour::elevation_, 0.0)
           .Limits(PropFinite(kElevationMin, kElevationMax))
           .Panel(PropPanel::Number(kElevationId, ValueKind::Length).Sliders(0.0f, kSliderMax))
           .Changed(kShape),
       Row::Field(kPropTerrace, "Terrace", &Contour::terrace_)
           .Panel(PropPanel::Check("Create a terrace"))
           .Missing(PropMissing::kZero)
           .Changed(kShape),
       number(kPropTerraceHeight, "TerraceHeight", &Contour::terraceHeight_, kDefaultTerraceHeight)
           .Limits(PropFinite(kTerraceMin, kTerraceMax))
           .Panel(PropPanel::Number("Terrace height", ValueKind::Length)
                      .Sliders(kTerraceMin, kSliderMax))
           .Changed(kShape),
       Row::Field(kPropRevTerrace, "RevTerrace", &Contour::revTerrace_)
           .Panel(PropPanel::Check("Reverse terrace direction").ObjectOnly())
           .Missing(PropMissing::kZero)
           .Changed(kShape),
       // The style is read at the next draw; nothing to rebuild.
       Row::Field(kPropLineStyle, "LineStyle", &Contour::lineStyle_, "1,4.0000,1,4284756530")
           .Panel(PropPanel::LineStyle("1")),
       // The label's options.
       Row::Field(kPropAddLabel, "AddLabel", &Contour::addLabel_, 1.0)
           .Panel(PropPanel::Check("Add label to Plan view"))
           .Missing(PropMissing::kZero)
           .Changed(kLabel),
       Row::Field(kPropShowUnits, "ShowUnits", &Contour::showUnits_, 1.0)
           .Panel(PropPanel::Check("Show units"))
           .Missing(PropMissing::kZero)
           .Changed(kLabel),
       Row::Field(kPropText, "Text", &Contour::text_, "<>")
           .Multiline()
           .Panel(PropPanel::Of(kUIText, "Text"))
           .Missing(PropMissing::kZero)
           .Changed(kLabel),
       Row::Text(
           kPropFont, "Font", [](const Contour& contour) { return contour.fontName_; },
           [](Contour& contour, const QString& name) { contour.fontName_ = RequestedFont(name); },
           kFallbackFont)
           .Panel(PropPanel::Of(kUIFontListBox, PropText()))
           .Missing(PropMissing::kZero)
           .Changed(kLabel),
       Row::Field(kPropTextStyle, "TextStyle", &Contour::textStyle_)
           .Unsigned()
           .Panel(PropPanel::List("Style,Regular, Italic, Bold, Bold italic"))
           .Missing(PropMissing::kZero)
           .Changed(kLabel),
       number(kPropTextHeight, "TextHeight", &Contour::textHeight_, kPhotoLabelHeight)
           .Limits(PropFinite(1.0f, 120.0f))
           .Panel(PropPanel::Number("Height", ValueKind::Length).Sliders(1.0f, 120.0f))
           .Changed(kLabel),
       number(kPropTextOffset, "TextOffset", &Contour::textOffset_, kPhotoLabelOffset)
           .Limits(PropFinite(0.0f, 100.0f))
           .Panel(PropPanel::Number("Offset").Sliders(0.0f, 100.0f))
           .Changed(kLabel),
       // Read only by the drawing.
       Row::Field(kPropTextColor, "TextColor", &Contour::textColor_, kPhotoLabelColour)
           .Panel(PropPanel::Colour("Color"))
           .Missing(PropMissing::kZero)},
      {.versionKey = "Version",
       .version = kVersion,
       .order = {"LineStyle", "Terrace", "RevTerrace", "Elevation", "TerraceHeight", "AddLabel",
                 "ShowUnits", "Text", "Font", "TextStyle", "TextHeight", "TextOffset",
                 "TextColor"}},
      {.number = ParsedFloat,
       .integer = [](const QString& text) {
         return static_cast<int32_t>(platform::ParseCInteger(text));
       },
       .colour = [](const QString& text, uint32_t) {
         return static_cast<uint32_t>(platform::ParseCInteger(text));
       },
       .flag = ParsedFlag});
  return table;
}

// The table's records with the outline's between them; the label's
// options in the photo edition only.
void Contour::AddRecords(PropRecordList& list, const Contour* contour) {
  // Both ends are meant as included: kPropElevation to kPropRevTerrace covers ids 4 to 7. One
  // sequence of calls thus serves a real contour and the defaults alike.
  const auto run = [&](int32_t first, int32_t last) {
    if (contour)
      Props().AddRecords(*contour, list, first, last);
    else
      Props().AddDefaultRecords(list, first, last);
  };
  list.Add(PropRecord(kPropOptionsGroup, platform::LoadString(kOptionsId), kUIGroup,
                      QStringLiteral("1"), ClassNameOf(kClassContour)));
  run(kPropElevation, kPropRevTerrace);
  // Closed describes an existing outline, so the defaults have no such record.
  if (contour) {
    list.Add(PropRecord::InitInt(kPropClosed, contour->IsClosed() ? 1 : 0,
                                 platform::LoadString(kClosedId), kUICheckbox, QString(), 0));
  }
  run(kPropLineStyle, kPropLineStyle);
  list.Add(PropRecord(kPropEditPoints, platform::LoadString(kEditPointsId), kUIToggle, QString(),
                      QString()));
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  // Without a contour there are no points to ask, so the defaults start with kind 1.
  list.Add(PropRecord::InitIndex(kPropCurveType,
                                 contour ? contour->outline_->GetCommonPointKind() : 1,
                                 kUICurveType, platform::LoadString(kCurveTypeId),
                                 QStringLiteral("1"), 0));
  if (IsPhotoEdition()) {
    list.Add(PropRecord(kPropLabelGroup, QStringLiteral("Label Options"), kUIGroup,
                        QStringLiteral("0"), ClassNameOf(kClassContour)));
    run(kPropAddLabel, kPropTextColor);
  }
}

void Contour::GetProps(PropRecordList& list) {
  // A list that already holds records gets no second title.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kEditFormatId), kUITitle, QString(), QString()));
  }
  AddRecords(list, this);
}

void Contour::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  switch (propertyId) {
    // Closed and curve type are kept in the outline rather than in a field, so the property table
    // cannot serve them.
    case kPropClosed: out = QString::number(IsClosed() ? 1 : 0); return;
    case kPropCurveType: GetCurveTypeProp(*outline_, out, blocks, kUndoBlob); return;
    default: Props().Get(*this, propertyId, out); return;
  }
}

void Contour::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  switch (propertyId) {
    case kPropClosed:
      outline_->SetClosed(ParsedFlag(text), false);
      Rebuild(kRebuildShape);
      return;
    case kPropCurveType:
      // Rebuilds just when the curve type was really applied, which spares the terrain a needless
      // invalidation.
      if (SetCurveTypeProp(*outline_, text, blocks, kUndoBlob)) Rebuild(kRebuildShape);
      return;
    // No rebuild is called here because the table's rows carry their own hooks for it.
    default: Props().Set(*this, propertyId, text); return;
  }
}

PropRecordList& Contour::ClassPropList() {
  // One list per edition: the photo edition's gives new contours a label.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  // Filled on the first request for this edition and kept from then on. The list is returned by
  // reference, so changes a caller makes carry over to contours created later.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
    AddRecords(list, nullptr);
  }
  return list;
}

ControlCreator* GetCreatorContour() {
  // One creator lives for the rest of the program, so callers must not delete the pointer.
  static CreatorContour creator;
  return &creator;
}
