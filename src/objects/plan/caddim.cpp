#include "objects/plan/caddim.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "objects/plan/arrowshapes.h"
#include "objects/plan/dimrows.h"
#include "objects/plan/dimshared.h"
#include "objects/plan/planfonts.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"

namespace {

// Below this a direction has no length.
constexpr float kTinyLength = 0.00001f;
// Every snap kind but the fixed result (0x40).
constexpr int kSnapAllKinds = -65;

Point3 Perpendicular(const Point3& d) { return Point3(-d.z, d.y, d.x); }

Point3 Flat(const Point3& p) { return Point3(p.x, 0.0f, p.z); }

// -1 when (r - q) x (p - q), flattened, points up; else +1.
float TurnSign(const Point3& p, const Point3& q, const Point3& r) {
  const Point3 a = Flat(r) - Flat(q);
  const Point3 b = Flat(p) - Flat(q);
  return a.z * b.x - a.x * b.z > 0.0f ? -1.0f : 1.0f;
}

// The point's projection onto the line through `origin` along the
// direction. A point already on the line stays as it is: the direction is
// only nearly of unit length, and projecting again would pull the point a
// rounding step towards the origin on every rebuild (every time the design
// is opened).
Point3 ProjectOntoLine(const Point3& point, const Point3& origin, const Point3& direction) {
  const float squared = direction.Dot(direction);
  if (!(squared > 0.0f)) return point;
  const float t = (point - origin).Dot(direction) / squared;
  const Point3 projected = origin + direction * t;
  constexpr float kOnTheLine = 0.0001f;
  return Point3::Distance(projected, point) < kOnTheLine ? point : projected;
}

float PlanLineDistance(const Point3& point, const Point3& a, const Point3& b) {
  Point3 foot;
  float t = 0.0f;
  ClosestPointOnSegment(foot, point, a, b, &t);
  // The unclamped parameter gives the foot on the whole line.
  return Point3::Distance(point, a + (b - a) * t);
}

}  // namespace

CadDim::CadDim(int id, uint32_t serial) : DimensionBase(id, serial, kAbove) {}

CadDim::~CadDim() = default;

// ---- Set-up.

bool CadDim::InitFromPoints(const std::vector<Point3>& points) {
  if (points.size() < 4) return false;
  ApplyClassDefaults(kInline);
  offset_ = ClassPropList().GetFloat(kPropOffset, 0.0f);

  shape_->SetFromPoints(kIdentityMatrix, points, std::vector<int32_t>(points.size(), 0), false);
  len0_ = TurnSign(points[0], points[1], points[2]) * Point3::Distance(points[1], points[0]);
  len1_ = TurnSign(points[3], points[1], points[2]) * Point3::Distance(points[3], points[2]);
  Rebuild();
  return true;
}

std::vector<Point3> CadDim::GetPoints() const {
  std::vector<Point3> points;
  shape_->GetFirstCurvePoints(points);
  if (points.size() > 4) points.resize(4);
  return points;
}

// ---- Rebuilding.

void CadDim::ClearDerived() {
  displayText_.clear();
  anchor_ = Point3();
  textSize_ = Point2();
  textAngle_ = 0.0f;
  textBox_.clear();
  segments_.clear();
  arrowMatrix_[0] = kIdentityMatrix;
  arrowMatrix_[1] = kIdentityMatrix;
  tightArrows_ = false;
  tightText_ = false;
  length_ = 0.0f;
}

void CadDim::Rebuild() {
  shape_->UpdateOutline(0, 0.0f, kPlanNoElevation, false, kPlanNoElevation);
  std::vector<Point3> p;
  shape_->GetFirstCurvePoints(p);
  if (p.size() < 4) {
    // Nothing to measure: only the points show.
    ClearDerived();
    SetBounds(shape_->outline.bounds);
    UpdateIndex();
    return;
  }

  // The points as stored: one that ends up where it was is not written
  // back, so that rebuilding (every opening of the design) does not move it
  // by the rounding of the way there and back through the transform.
  const std::vector<Point3> stored = p;

  // 1. Which points move: in point-edit mode the selected ones, otherwise
  // all four.
  ObjectScene* objectScene = GetObjectScene();
  const bool pointEdit = objectScene && objectScene->IsSubObjectMode();
  bool sel[4];
  for (int i = 0; i < 4; ++i) {
    sel[i] = !pointEdit || shape_->IsPointSelected(MakeSubObjectId(shape_->shapeId, 0, i));
  }

  // 2. Snapping of the moving points (never while they are dragged: the
  // drag's end snaps them).
  if (objectScene && !moving_ && !IsUpdating() && !(sel[1] && sel[2])) {
    const bool snaps[4] = {sel[0] && !sel[1], sel[1], sel[2], sel[3] && !sel[2]};
    for (int i = 0; i < 4; ++i) {
      if (!snaps[i]) continue;
      Point3 snapped;
      if (objectScene->SnapPoint(snapped, p[static_cast<size_t>(i)], kSnapAllKinds)) {
        p[static_cast<size_t>(i)] = snapped;
      }
    }
  }

  // 3. Measure.
  Point3 d = p[2] - p[1];
  float length = d.Length();
  if (length > kTinyLength) d = d * (1.0f / length);
  if (length < dimshared::kShortestLine) {
    d = Point3(1.0f, 0.0f, 0.0f);
    length = dimshared::kShortestLine;
  }
  const Point3 n = Perpendicular(d);
  length_ = length;
  displayText_ = ExpandValueTemplate(text_, length, true);

  // 4. Keep the points consistent.
  const float s0 = TurnSign(p[0], p[1], p[2]);
  const float s1 = TurnSign(p[3], p[1], p[2]);
  bool write[4] = {sel[0], sel[1], sel[2], sel[3]};
  if (sel[1] && sel[2]) {
    p[1] = ProjectOntoLine(p[1], p[0], n);
    p[2] = ProjectOntoLine(p[2], p[3], n);
    if (!sel[0]) len0_ = s0 * Point3::Distance(p[1], p[0]);
    if (!sel[3]) len1_ = s1 * Point3::Distance(p[2], p[3]);
  } else if (sel[1] != sel[2]) {
    p[0] = p[1] + n * len0_;
    p[3] = p[2] + n * len1_;
    write[0] = true;
    write[3] = true;
  } else {
    if (sel[0]) {
      len0_ = s0 * PlanLineDistance(p[0], p[1], p[2]);
      p[0] = p[1] + n * len0_;
    }
    if (sel[3]) {
      len1_ = s1 * PlanLineDistance(p[3], p[1], p[2]);
      p[3] = p[2] + n * len1_;
    }
  }
  Matrix4 inverse;
  if (!shape_->curves.empty() && InvertMatrix(shape_->xform, &inverse)) {
    Curve& curve = *shape_->curves[0];
    for (int i = 0; i < 4; ++i) {
      if (!write[i] || static_cast<size_t>(i) >= curve.points.size()) continue;
      constexpr float kUnmoved = 0.0001f;
      if (Point3::Distance(p[static_cast<size_t>(i)], stored[static_cast<size_t>(i)]) < kUnmoved) {
        continue;
      }
      CurvePoint& point = curve.points[static_cast<size_t>(i)];
      point.position = TransformCoord(p[static_cast<size_t>(i)], inverse);
      point.inHandle = point.position;
      point.outHandle = point.position;
    }
    shape_->UpdateOutline(0, 0.0f, kPlanNoElevation, false, kPlanNoElevation);
  }

  // 5. Bounds from the points.
  BoundingBox bounds = shape_->outline.bounds;

  // 6. The text.
  const float lineWidth = lineStyle_.width;
  textBox_.clear();
  tightText_ = false;
  int effectiveAlign = align_;
  if (displayText_.isEmpty()) {
    textSize_ = Point2();
    textAngle_ = 0.0f;
    anchor_ = Point3();
  } else {
    textSize_ = MeasurePlanText(displayText_, font_, textHeight_, 0);
    const float w = textSize_.x;
    const float h = textSize_.y;
    const Point3 centre = (p[1] + p[2]) * 0.5f;
    anchor_ = centre - d * (w * 0.5f);
    textAngle_ = AngleInGroundPlane(d);
    tightText_ = length < 2.5f * arrowSize_ + w + 2.0f * lineWidth;
    if (tightText_ && effectiveAlign != kHorizontal) effectiveAlign = kAbove;
    switch (effectiveAlign) {
      case kInline:
        anchor_ = anchor_ + n * (h * 0.5f);
        break;
      case kAbove:
        anchor_ = anchor_ + n * h;
        if (tightText_) anchor_ = anchor_ + n * (arrowSize_ * 0.5f);
        break;
      case kHorizontal:
        textAngle_ = 0.0f;
        if (!tightText_) {
          anchor_ = Point3(centre.x - w * 0.5f, 0.0f, centre.z + h * 0.5f);
        } else {
          const float a = AngleInGroundPlane(n);
          const float k =
              (std::fabs(std::sin(a)) * h + std::fabs(std::cos(a)) * w) * 0.5f + arrowSize_ * 0.5f;
          const Point3 beside = centre + n * k;
          anchor_ = Point3(beside.x - w * 0.5f, beside.y, beside.z + h * 0.5f);
        }
        break;
      default:  // Below: the text hangs under the line.
        break;
    }
    // The offset moves the text along the line within the free room.
    const float space = MeasurePlanText(QStringLiteral(" "), font_, textHeight_, 0).x;
    const float padded = w + 2.0f * space;
    const float room = std::max(length * 0.5f - padded * 0.5f - 1.75f * arrowSize_, 0.0f);
    anchor_ = anchor_ + d * (offset_ / 100.0f * room);
    textBox_ = dimshared::TextBox(anchor_, padded, h, space, textAngle_);
    bounds.ExtendByPoints(textBox_.data(), static_cast<int>(textBox_.size()));
    if (std::fabs(textAngle_) > dimshared::kUprightLimit) {
      anchor_ = dimshared::OppositeCorner(anchor_, w, h, textAngle_);
      textAngle_ += kPi;
    }
  }

  // 7. The arrows: inside the line with their tips on its ends, or turned
  // round to the outside when the line is too short for them.
  tightArrows_ = 2.0f * arrowSize_ + lineWidth > length;
  arrowMatrix_[0] = dimshared::ArrowMatrix(arrowSize_, tightArrows_, d, p[1]);
  arrowMatrix_[1] = dimshared::ArrowMatrix(arrowSize_, tightArrows_, d * -1.0f, p[2]);
  const std::vector<Point3> arrow0 = dimshared::PlacedArrow(arrow_, arrowMatrix_[0]);
  const std::vector<Point3> arrow1 = dimshared::PlacedArrow(arrow_, arrowMatrix_[1]);
  if (!arrow0.empty()) bounds.ExtendByPoints(arrow0.data(), static_cast<int>(arrow0.size()));
  if (!arrow1.empty()) bounds.ExtendByPoints(arrow1.data(), static_cast<int>(arrow1.size()));

  // 8. The line pieces.
  segments_.clear();
  auto extension = [this](const Point3& base, const Point3& end) {
    Point3 e = end - base;
    const float size = e.Length();
    if (size > kTinyLength) e = e * (1.0f / size);
    segments_.push_back(base);
    segments_.push_back(end + e * (arrowSize_ * 0.5f));
  };
  extension(p[0], p[1]);
  extension(p[3], p[2]);
  std::vector<Point3> a;
  std::vector<Point3> b;
  if (tightArrows_) {
    a = {p[1], p[1] - d * (1.5f * arrowSize_)};
    b = {p[2], p[2] + d * (1.5f * arrowSize_)};
  } else {
    Point3 middle = (p[1] + p[2]) * 0.5f;
    if (!textBox_.empty() && !tightText_) {
      BoundingBox box;
      box.ExtendByPoints(textBox_.data(), static_cast<int>(textBox_.size()));
      ClosestPointOnSegment(middle, box.Center(), p[1], p[2]);
    }
    a = {p[1], middle};
    b = {p[2], middle};
    if (!textBox_.empty() && (effectiveAlign == kInline || effectiveAlign == kHorizontal)) {
      for (std::vector<Point3>* piece : {&a, &b}) {
        *piece = dimshared::CutAt(*piece, textBox_);
        if (piece->size() < 2 ||
            PolylineLengthOf(*piece, false) < 1.1f * arrowSize_) {
          piece->clear();
        }
      }
    }
  }
  if (dimshared::IsClosedArrow(arrow_)) {
    if (a.size() >= 2) {
      std::reverse(a.begin(), a.end());
      a = dimshared::CutAt(a, arrow0);
    }
    if (b.size() >= 2) {
      std::reverse(b.begin(), b.end());
      b = dimshared::CutAt(b, arrow1);
    }
  }
  dimshared::AppendPairs(segments_, a);
  dimshared::AppendPairs(segments_, b);
  if (!segments_.empty()) bounds.ExtendByPoints(segments_.data(), static_cast<int>(segments_.size()));

  SetBounds(bounds);
  // 9. Re-file.
  UpdateIndex();
}

// ---- Drawing.

void CadDim::DrawDeferred(RenderContext& context, float opacity) {
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer) return;
  dimshared::DrawDimension(context, *renderer,
                           {segments_, lineStyle_, arrow_, arrowMatrix_, 2, displayText_, font_,
                            textHeight_, anchor_, textColour_, textAngle_},
                           opacity);
}

// ---- Transforms.

void CadDim::TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix,
                                SubObjectInfo& out, bool handlesOnly) {
  moving_ = true;
  CadObject::TransformSubObject(start, matrix, out, handlesOnly);
  moving_ = false;
}

// ---- Properties.

const PropTable<CadDim>& CadDim::Props() {
  using Rows = dimshared::DimRows<CadDim>;
  static const PropTable<CadDim> table(
      {Rows::Arrow(kPropArrow), Rows::ArrowName(),
       Rows::Number(kPropArrowSize, "ArrowSize", &CadDim::arrowSize_, 24.0, PropMissing::kKeep),
       Rows::LineStyle(kPropLineStyle), Rows::Text(kPropText), Rows::Font(kPropFont),
       Rows::Align(kPropAlign, kInline, "Inline,Above,Below,Horizontal"),
       // Damaged numbers must not spread into the bounds and the grid index.
       Rows::Number(kPropOffset, "TextOffset", &CadDim::offset_, 0.0, PropMissing::kZero)
           .Limits(PropFinite(-100.0f, 100.0f))
           .Panel(PropPanel::Number("Offset")),
       Rows::Height(kPropHeight, PropMissing::kKeep), Rows::Colour(kPropColour, PropMissing::kKeep),
       Rows::Number(kPropFileOnly, "Len0", &CadDim::len0_, 0.0, PropMissing::kZero),
       Rows::Number(kPropFileOnly, "Len1", &CadDim::len1_, 0.0, PropMissing::kZero)},
      {}, dimshared::kDimParsers);
  return table;
}

// ---- The creator.

ControlCreator* GetCreatorCadDim() {
  static CreatorCadDim creator;
  return &creator;
}
