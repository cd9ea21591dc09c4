/*
 * Labels a radius in the plan from one curve of three points: centre, rim and text point. Rebuild
 * turns those points and the style properties into the label text, its box, the arrow matrix and
 * the leader segments, and drawing then only reads these results, so a changed point or property
 * shows after the next Rebuild. Dragging the rim point runs through TransformSubObject, which puts
 * a circles-only snapper in the scene for one search and moves the centre along with the rim. The
 * sub-object records therefore carry the centre beside the rim point, so that writing a record
 * back restores both.
 */
#include "objects/plan/cadradialdim.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/drawsink.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "objects/plan/arrowshapes.h"
#include "objects/plan/dimrows.h"
#include "objects/plan/dimshared.h"
#include "objects/plan/planfonts.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"

namespace {

// Serves as a length, as a matrix element tolerance and as the limit on a direction's x, so
// changing it shifts all three tests.
constexpr float kTinyLength = 0.00001f;
// The radius snap kind of the snap query.
constexpr uint32_t kSnapRadius = 0x40;
// The circle drawn in point-edit mode.
constexpr int kCircleSamples = 32;

int32_t RimId(const Shape& shape) {
  return MakeSubObjectId(shape.shapeId, 0, CadRadialDim::kRimPoint);
}
int32_t CentreId(const Shape& shape) { return MakeSubObjectId(shape.shapeId, 0, 0); }

// True only for a matrix that moves and does nothing else. Elements 12 to 14 hold the translation;
// the others must match the identity. A shift of 0.5 along x gives true, a rotation gives false,
// and so does the identity itself, since nothing moves.
bool IsPureMove(const Matrix4& m) {
  const Matrix4 identity;
  bool identical = true;
  for (int i = 0; i < 16; ++i) {
    if (i >= 12 && i <= 14) {
      if (std::fabs(m.m[i]) >= kTinyLength) identical = false;
      continue;
    }
    if (std::fabs(m.m[i] - identity.m[i]) >= kTinyLength) return false;
  }
  return !identical;
}

// The scene's snapping held to circles and arcs for one search, whatever
// the user's settings: it stands in for the registered snapper, keeps the
// circles offered, and keeps the search as the scene's last only when it
// found one.
class RadiusSnapper final : public SceneSnapper {
 public:
  // Holds the wrapped snapper by reference, so that one must outlive this object.
  explicit RadiusSnapper(SceneSnapper& inner) : inner_(inner) {}

  bool IsSnapEnabled() const override { return true; }
  uint32_t GetEnabledSnapKinds() const override { return kSnapRadius; }
  int GetSnapTolerance() const override { return inner_.GetSnapTolerance(); }
  SnapQuery& BeginQuery(const Point3& point, float limit, uint32_t kinds, int flag) override {
    return inner_.BeginQuery(point, limit, kinds, flag);
  }
  // No grid: only circles and arcs.
  void TestGrid(SnapQuery&) override {}
  void TestRadius(SnapQuery& query, const Point3& centre, float radius, float startAngle,
                  float endAngle) override {
    // Recorded before the inner test decides on a hit, so the list also holds circles that were
    // not snapped to. The arc's angles are not kept: CentreOf treats an arc as its full circle.
    circles_.push_back({centre, radius});
    inner_.TestRadius(query, centre, radius, startAngle, endAngle);
  }
  void Read(const SnapQuery& query, Point3& cursor, const Shape*& excluded,
            uint32_t& options) const override {
    inner_.Read(query, cursor, excluded, options);
  }
  bool Result(const SnapQuery& query, Point3& out) const override {
    return inner_.Result(query, out);
  }
  void KeepAsLast(const SnapQuery& query) override {
    Point3 snapped;
    if (inner_.Result(query, snapped)) inner_.KeepAsLast(query);
  }
  void ClearLast() override { inner_.ClearLast(); }

  // The offered circle on whose rim the point lies (the nearest one).
  bool CentreOf(const Point3& point, Point3& centre) const {
    // Compares distances to the rim in the ground plane, ignoring height. For the point (5, 0, 0),
    // a circle of radius 5 at the origin is off by 0, while one of radius 2 at (8, 0, 0) is off by
    // 1, so the origin wins. On a tie the circle offered first stays. With no circles the result
    // is false and the output is untouched.
    float best = kFarValue;
    for (const Circle& circle : circles_) {
      const float off = std::fabs(std::hypot(point.x - circle.centre.x,
                                             point.z - circle.centre.z) - circle.radius);
      if (off < best) {
        best = off;
        centre = circle.centre;
      }
    }
    return best < kFarValue;
  }

 private:
  struct Circle {
    Point3 centre;
    float radius;
  };
  SceneSnapper& inner_;
  std::vector<Circle> circles_;
};

}  // namespace

CadRadialDim::CadRadialDim(int id, uint32_t serial) : DimensionBase(id, serial, kHorizontal) {}

CadRadialDim::~CadRadialDim() = default;

void CadRadialDim::InitFromPoints(const Point3& centre, const Point3& rim,
                                  const Point3& textPoint) {
  // The defaults come first because Rebuild measures the label and sizes the arrow with them.
  ApplyClassDefaults(kHorizontal);
  shape_->SetFromPoints(kIdentityMatrix, {centre, rim, textPoint}, {0, 0, 0}, false);
  Rebuild();
}

// A null pointer skips that point. On false none of the outputs is written.
bool CadRadialDim::GetPoints(Point3* centre, Point3* rim, Point3* textPoint) const {
  std::vector<Point3> points;
  shape_->GetFirstCurvePoints(points);
  if (points.size() < 3) return false;
  if (centre) *centre = points[0];
  if (rim) *rim = points[1];
  if (textPoint) *textPoint = points[2];
  return true;
}

// ---- Rebuilding.

void CadRadialDim::Rebuild() {
  shape_->UpdateOutline(0, 0.0f, kPlanNoElevation, false, kPlanNoElevation);
  BoundingBox bounds;
  Point3 c, r, t;
  if (!GetPoints(&c, &r, &t)) {
    displayText_.clear();
    textBox_.clear();
    leader_.clear();
    SetBounds(bounds);
    UpdateIndex();
    return;
  }

  // The leader's direction from the rim point to the text point.
  Point3 d = t - r;
  float length = d.Length();
  // With the text point on the rim point there is no direction to normalise: the leader is taken
  // to run along x, which avoids a division by zero.
  if (length < dimshared::kShortestLine) {
    d = Point3(1.0f, 0.0f, 0.0f);
    length = dimshared::kShortestLine;
  } else {
    d = d * (1.0f / length);
  }
  // The leader's direction turned a quarter in the ground plane: (1, 0, 0) gives (0, 0, 1).
  const Point3 across(-d.z, d.y, d.x);
  // A leader straight along z has x near 0 and counts as leftward too.
  const bool leftward = d.x < kTinyLength;

  radius_ = std::hypot(r.x - c.x, r.z - c.z);
  // The text must be expanded before it is measured; its size depends on the current radius.
  displayText_ = ExpandValueTemplate(text_, radius_, true);

  textBox_.clear();
  if (!displayText_.isEmpty()) {
    textSize_ = MeasurePlanText(displayText_, font_, textHeight_, 0);
    const float space = MeasurePlanText(QStringLiteral(" "), font_, textHeight_, 0).x;
    textPos_ = t;
    textAngle_ = AngleInGroundPlane(d);
    // An inline label keeps the leader's angle and shifts sideways by half its height; the line is
    // cut at its box further down. A horizontal label drops the angle and moves one text height
    // along z. Leftwards, a label 30 wide at a text point with x 100 starts at 70.
    if (align_ == kInline) {
      textPos_ = textPos_ + across * (textHeight_ * 0.5f);
    } else if (align_ == kHorizontal) {
      textAngle_ = 0.0f;
      textPos_.z += textHeight_;
      // Leftwards the label ends at the text point.
      if (leftward) textPos_.x -= textSize_.x;
    }
    // Taken before the label is turned upright below. That turn starts the text at the opposite
    // corner and adds half a turn, so it still fills this same box.
    textBox_ = dimshared::TextBox(textPos_, textSize_.x, textSize_.y, space, textAngle_);
    bounds.ExtendByPoints(textBox_.data(), static_cast<int>(textBox_.size()));
    if (std::fabs(textAngle_) > dimshared::kUprightLimit) {
      textPos_ = dimshared::OppositeCorner(textPos_, textSize_.x, textSize_.y, textAngle_);
      textAngle_ += kPi;
    }
  } else {
    textAngle_ = 0.0f;
    textPos_ = Point3();
    textSize_ = Point2();
  }

  // The arrow: its tip on the rim, its body along the leader, or turned
  // outside the rim when the leader has no room for it.
  flipped_ = 2.0f * arrowSize_ + lineStyle_.width > length;
  // With an arrow size of 24 and a line width of 2 the arrow needs 50: a leader 40 long flips it,
  // one 60 long does not.
  arrowMatrix_ = dimshared::ArrowMatrix(arrowSize_, flipped_, d, r);
  const std::vector<Point3> arrow = dimshared::PlacedArrow(arrow_, arrowMatrix_);
  if (!arrow.empty()) bounds.ExtendByPoints(arrow.data(), static_cast<int>(arrow.size()));

  // The leader.
  std::vector<Point3> leader;
  if (flipped_) {
    // A flipped arrow gets a short stub on the side away from the text point instead of a line to
    // the label: 36 long for an arrow size of 24.
    leader = {r, r - d * (1.5f * arrowSize_)};
  } else {
    leader.push_back(r);
    if (!displayText_.isEmpty() && align_ == kHorizontal) {
      // The leader to the text point, then an underline along the label.
      const float width = textSize_.x;
      // The text point goes in twice so that the four points form two segments, rim to text point
      // and text point to the underline's end.
      leader.push_back(t);
      leader.push_back(t);
      leader.push_back(leftward ? t - Point3(width, 0.0f, 0.0f) : t + Point3(width, 0.0f, 0.0f));
    } else if (!displayText_.isEmpty()) {
      // Ends the leader at the point of the rim-to-text segment nearest the middle of the label's
      // bounds, so it never runs past the text point.
      BoundingBox box;
      box.ExtendByPoints(textBox_.data(), static_cast<int>(textBox_.size()));
      Point3 nearest;
      ClosestPointOnSegment(nearest, box.Center(), r, t);
      leader.push_back(nearest);
    } else {
      leader.push_back(t);
    }
    if (!textBox_.empty() && align_ == kInline) {
      leader = dimshared::CutAt(leader, textBox_);
      // A remainder hardly longer than the arrow is dropped: below 26.4 for an arrow size of 24.
      // The arrow itself stays.
      if (leader.size() < 2 || Point3::Distance(leader[0], leader[1]) < arrowSize_ * 1.1f) {
        leader.clear();
      }
    }
  }
  // A closed arrow must not have the line showing inside it. The order is reversed so that the rim
  // end comes last, as the label end did in the cut above.
  if (dimshared::IsClosedArrow(arrow_) && leader.size() >= 2) {
    std::reverse(leader.begin(), leader.end());
    leader = dimshared::CutAt(leader, arrow);
  }
  leader_.clear();
  // leader_ holds separate segments as point pairs, while other leaders are still a path and need
  // converting.
  if (leader.size() == 4 && !flipped_ && align_ == kHorizontal) {
    // Already in pairs: the leader and the underline.
    leader_ = leader;
  } else {
    dimshared::AppendPairs(leader_, leader);
  }
  if (!leader_.empty()) bounds.ExtendByPoints(leader_.data(), static_cast<int>(leader_.size()));

  // The bounds gather label, arrow and leader but not the centre point. They are set before the
  // index is updated.
  SetBounds(bounds);
  UpdateIndex();
}

// ---- Drawing.

void CadRadialDim::DrawDeferred(RenderContext& context, float opacity) {
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer) return;
  dimshared::DrawDimension(context, *renderer,
                           {leader_, lineStyle_, arrow_, &arrowMatrix_, 1, displayText_, font_,
                            textHeight_, textPos_, textColour_, textAngle_},
                           opacity);
}

void CadRadialDim::DrawPlanOutline(RenderContext& context) {
  ObjectScene* scene = GetObjectScene();
  if (!scene || !scene->IsSubObjectMode()) {
    DimensionBase::DrawPlanOutline(context);
    return;
  }
  // In point-edit mode an unselected dimension draws no outline at all.
  if (!IsSelected()) return;
  Point3 c, r;
  if (DrawTarget* target = GetDrawTarget(context); target && GetPoints(&c, &r, nullptr)) {
    const float radius = std::hypot(r.x - c.x, r.z - c.z);
    const uint32_t colour = GetDrawSettings().AutoDimColor();
    std::vector<Point3> circle;
    MakeCirclePoints(c, circle, radius, nullptr, kCircleSamples);
    if (!circle.empty()) {
      target->DrawPlanCurve(circle.data(), static_cast<int>(circle.size()), true, true, colour);
    }
    const Point3 spoke[2] = {c, r};
    target->DrawPlanCurve(spoke, 2, false, true, colour);
    Point3 direction = Point3(r.x - c.x, 0.0f, r.z - c.z);
    direction.Normalize();
    // The radius is written halfway along the spoke: for a centre at x 0 and a rim at x 10, the
    // value 10 stands at x 5.
    const Point3 middle((c.x + r.x) * 0.5f, 0.0f, (c.z + r.z) * 0.5f);
    target->DrawTickMarks({middle}, {direction}, {radius}, colour, 1.0f, nullptr);
  }
  shape_->DrawPointMarkers(context);
}

// ---- Points.

std::unique_ptr<SubObjectInfo> CadRadialDim::GetSubObjectInfo(int32_t id) const {
  std::unique_ptr<ShapeSubObjectInfo> point = shape_->GetSubObjectInfo(id);
  if (!point) return nullptr;
  auto info = std::make_unique<CRDSubObjectInfo>(*point);
  // Only the masked bits are compared, so id bits outside the mask do not matter. For other points
  // centreFlag stays 1 and SetSubObjectInfo leaves the centre alone.
  if ((id & kSubObjectPointIdMask) == (RimId(*shape_) & kSubObjectPointIdMask)) {
    if (const CurvePoint* centre = shape_->PointOfId(CentreId(*shape_))) {
      info->centre = *centre;
      info->centreFlag = 0;
    }
  }
  return info;
}

bool CadRadialDim::SetSubObjectInfo(const SubObjectInfo& info) {
  const auto* record = dynamic_cast<const ShapeSubObjectInfo*>(&info);
  if (!record) return false;
  bool changed = shape_->SetSubObjectInfo(*record);
  const auto* radial = dynamic_cast<const CRDSubObjectInfo*>(&info);
  if (radial && radial->centreFlag == 0 && shape_->curves.size() == 1 &&
      (info.id & kSubObjectPointIdMask) == (RimId(*shape_) & kSubObjectPointIdMask)) {
    CurvePoint* centre = shape_->PointOfId(CentreId(*shape_));
    // An equal centre is not written, so that restoring an unchanged record does not report a
    // change.
    if (centre && !centre->IsNear(radial->centre, kTinyLength, kTinyLength)) {
      *centre = radial->centre;
      changed = true;
    }
  }
  return changed;
}

void CadRadialDim::TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix,
                                      SubObjectInfo& out, bool handlesOnly) {
  Matrix4 move = matrix;
  Point3 rim;
  Scene* scene = GetScene();
  SceneSnapper* snapper = GetSceneSnapper();
  // Every condition must hold for snapping; otherwise the matrix goes on unchanged to the base
  // class, as it does for the centre and text points.
  if (scene && snapper && shape_->curves.size() == 1 && IsPureMove(matrix) &&
      (start.id & kSubObjectPointIdMask) == (RimId(*shape_) & kSubObjectPointIdMask) &&
      GetPoints(nullptr, &rim, nullptr)) {
    const Point3 wanted = rim + matrix.GetTranslation();
    RadiusSnapper radius(*snapper);
    SetSceneSnapper(&radius);
    Point3 snapped;
    const bool onCircle = scene->SnapPoint(snapped, wanted, static_cast<int>(kSnapRadius));
    SetSceneSnapper(snapper);
    Point3 centre;
    Matrix4 inverse;
    // The circle's centre is in world coordinates while curve points are stored in the shape's own
    // frame. If the shape's matrix has no inverse, the drag stays a plain move.
    if (onCircle && radius.CentreOf(snapped, centre) && InvertMatrix(shape_->xform, &inverse)) {
      if (CurvePoint* point = shape_->PointOfId(CentreId(*shape_))) {
        const Point3 local = TransformCoord(centre, inverse);
        // The handles go along with the position; left behind, they would still refer to the old
        // centre.
        point->position = local;
        point->inHandle = local;
        point->outHandle = local;
        // The outgoing record takes the new centre, so writing it back later restores the rim
        // point together with its centre.
        if (auto* saved = dynamic_cast<CRDSubObjectInfo*>(&out)) {
          saved->centre = *point;
          saved->centreFlag = 0;
        }
      }
      // Replaces the asked move by the one to the snapped point: with the rim at x 10, a drag of 4
      // that snaps at x 15 becomes a move of 5.
      move.SetTranslation(snapped - rim);
    }
  }
  CadObject::TransformSubObject(start, move, out, handlesOnly);
}

// ---- Properties.

const PropTable<CadRadialDim>& CadRadialDim::Props() {
  using Dim = CadRadialDim;
  using Rows = dimshared::DimRows<Dim>;
  // Damaged numbers must not spread into the bounds and the grid index.
  static const PropTable<Dim> table(
      {Rows::Arrow(kPropArrow), Rows::ArrowName(),
       Rows::Number(kPropArrowSize, "ArrowSize", &Dim::arrowSize_, 24.0, PropMissing::kZero),
       Rows::LineStyle(kPropLineStyle), Rows::Text(kPropText), Rows::Font(kPropFont),
       Rows::Align(kPropAlign, kHorizontal, "Inline,Horizontal").Unsigned(PropUnsigned::kHeld),
       // Older designs carry an offset that radial dimensions no longer use.
       PropRow<Dim>::Dropped("TextOffset"), Rows::Height(kPropHeight, PropMissing::kZero),
       Rows::Colour(kPropColour, PropMissing::kZero)},
      {}, dimshared::kDimParsers);
  // Built once, on the first call, and shared by all radial dimensions.
  return table;
}

// ---- The creator.

ControlCreator* GetCreatorCadRadialDim() {
  static CreatorCadRadialDim creator;
  return &creator;
}
