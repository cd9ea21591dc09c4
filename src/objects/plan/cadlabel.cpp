/*
 * Turns the clicked points and a text into a leader line with an arrow, a turned text block and a
 * frame that can be filled. Set-up, loading, a text change and a baked transform all end in
 * Rebuild, which derives the leader, anchor, frame, arrow matrix and bounds from the stored shape
 * and properties. DrawPlan and HitTest only read that result, so new code that changes points,
 * text, font or angle must call Rebuild before the label is next drawn or picked. One property
 * table serves the panel records, saving and loading.
 */
#include "objects/plan/cadlabel.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/clip.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/plan/leaderlabel.h"
#include "objects/plan/leaderlabelrows.h"
#include "objects/plan/planfonts.h"
#include "platform/stringtable.h"
#include "util/strings.h"

using namespace leaderlabel;

namespace {

// String ids of the labels.
constexpr int kTextId = 6398;         // "Text"
constexpr int kAlignmentId = 6399;    // "Alignment"
constexpr int kAlignmentItemsId = 6400;  // "Left, Center, Right"

// The text a new label starts with.
constexpr const char* kDefaultText = "TEXT";

}  // namespace

CadLabel::CadLabel(int id, uint32_t serial) : LabelBase(id, serial, kDefaultText) {}

CadLabel::~CadLabel() = default;

// ---- Set-up.

void CadLabel::ApplyDefaults(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                             const PropRecordList* defaults) {
  // The second argument of each read is its fallback, so most fields keep their present value when
  // the list lacks them. Numbers that are not finite are replaced as well: the angle by 0, the
  // fill transparency by 100, which leaves the fill invisible.
  const PropRecordList& list = defaults ? *defaults : ClassPropList();
  arrow_ = list.GetInt(kPropArrow, arrow_);
  arrowSize_ = Finite(list.GetFloat(kPropArrowSize, arrowSize_), arrowSize_);
  text_ = list.GetString(kPropText, text_);
  font_ = FindPlanFont(list.GetString(kPropFont, QStringLiteral("Arial")), QStringLiteral("Arial"));
  textAngle_ = Finite(list.GetFloat(kPropAngle, textAngle_), 0.0f);
  textColour_ = list.GetInt64(kPropTextColour, 0xFFFFFFFFu);
  textStyle_ = list.GetInt(kPropStyle, textStyle_);
  textHeight_ = Finite(list.GetFloat(kPropHeight, textHeight_), textHeight_);
  align_ = list.GetInt(kPropAlign, align_);
  outline_ = list.GetInt(kPropOutline, outline_);
  fillColour_ = list.GetInt64(kPropFillColour, fillColour_);
  fillTransparency_ = Finite(list.GetFloat(kPropFillTransparency, fillTransparency_), 100.0f);
  ApplyLineStyleText(lineStyle_, list.GetString(kPropLineStyle, QString()));
  shape_->SetFromPoints(kIdentityMatrix, points, kinds, false);
  Rebuild();
}

void CadLabel::SetText(const QString& text) {
  // The measured size of the text decides the anchor, the frame and where the leader is cut, so
  // storing the string alone would leave all three stale.
  text_ = text;
  Rebuild();
}

// ---- Rebuilding.

void CadLabel::Rebuild() {
  std::vector<Point3> leader = BuildLeader(*shape_);
  BoundingBox bounds = shape_->outline.bounds;
  // Without points, two coincident points at the origin stand in, so that back() is defined and
  // the arrow code still gets a segment.
  if (leader.empty()) leader = {Point3(), Point3()};
  const Point3 last = leader.back();

  // The text block, centred on the last point and turned about it.
  const float turn = -textAngle_ * kRadiansPerDegree;
  const Matrix4 rotation = Matrix4::RotationY(turn);
  const Point2 size = MeasurePlanText(text_, font_, textHeight_, textStyle_);
  // The offset is half the width to the left and half the height towards +z, turned with the
  // block. A text of 100 by 40 at angle 0 is anchored at the last point plus (-50, 0, 20).
  anchor_ = last + TransformCoord(Point3(-size.x * 0.5f, 0.0f, size.y * 0.5f), rotation);

  // The box around it, padded by one and a half spaces.
  const Point2 space = MeasurePlanText(QStringLiteral(" "), font_, textHeight_, textStyle_);
  // The width of a space pads both directions, and the sum covers both sides: a space 10 wide adds
  // 15, so 7.5 on each side.
  boxSize_ = Point2(size.x + 1.5f * space.x, size.y + 1.5f * space.x);
  BoundingBox box;
  box.min = Point3(last.x - boxSize_.x * 0.5f, 0.0f, last.z - boxSize_.y * 0.5f);
  box.max = Point3(last.x + boxSize_.x * 0.5f, 0.0f, last.z + boxSize_.y * 0.5f);
  const Point3 centre(last.x, 0.0f, last.z);

  frame_.clear();
  // The test is on the text, not on the outline kind: the fill, the picking and the cut of the
  // leader need the loop even when no outline is drawn.
  if (!text_.isEmpty()) {
    frame_ = FrameLoop(outline_, box, centre, turn);
    for (const Point3& point : frame_) bounds.Extend(point);
  }

  // The leader stops at the frame, drawn or not.
  if (frame_.size() >= 2) {
    TrimPolylineAtPolyline(leader, frame_, leader_);
  } else {
    leader_ = leader;
  }

  // The matrix comes from the uncut leader, so the cut at the frame has no influence on it.
  // PlaceArrow also takes the bounds and must therefore run before SetBounds stores them.
  arrowMatrix_ = ArrowMatrix(leader, arrowSize_);
  PlaceArrow(arrow_, arrowMatrix_, leader_, bounds);

  SetBounds(bounds);
  UpdateIndex();
}

// ---- Drawing.

void CadLabel::DrawPlan(RenderContext& context, float elevation, float opacity) {
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer || !renderer->IsBoxVisible(context, GetBounds())) return;
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  DrawLeaderAndArrow(context, *renderer, leader_, lineStyle_, arrow_, arrowMatrix_, opacity);
  DrawFrameFill(context, *renderer, frame_, fillColour_, fillTransparency_, opacity, elevation);
  if (outline_ != kOutlineNone) {
    DrawFrameOutline(context, *renderer, frame_, lineStyle_, opacity, elevation);
  }
  if (text_.isEmpty()) return;
  const float pixels = renderer->ToPixels(context, textHeight_);
  // Written as a negated comparison so that a pixel size that is not a number is skipped too.
  if (!(pixels > kMinTextPixels)) return;
  renderer->DrawText(context, renderer->Project(context, anchor_), text_, font_, pixels,
                     textStyle_, align_, WithOpacity(textColour_, opacity),
                     -textAngle_ * kRadiansPerDegree);
}

// ---- Picking.

void CadLabel::HitTest(PickContext& context) {
  PickLabel(context, shape_->outline, frame_, nullptr);
}

// ---- Placement.

float CadLabel::GetAngle() const { return textAngle_ * kRadiansPerDegree; }

void CadLabel::Rotate(const Matrix4& start, const Point3& pivot, const Point3& anchor,
                      float startAngle, float turn) {
  // The angles are in radians and the member in degrees. A start of 90 degrees (1.571) and a turn
  // of 30 degrees (0.524) leave 1.047, stored as 60.
  textAngle_ = WrapAngle2Pi(startAngle - turn) * kDegreesPerRadian;
  Object::Rotate(start, pivot, anchor, 0.0f, turn);
}

void CadLabel::BakeTransform(const Matrix4& matrix) {
  // 2 - align_ exchanges 0 and 2; the centred value 1 is its own mirror image and stays.
  if ((align_ == 0 || align_ == 2) && SwapsSides(matrix)) align_ = 2 - align_;
  shape_->TransformCurves(matrix);
  Rebuild();
}

// ---- Properties.

const PropTable<CadLabel>& CadLabel::Props() {
  using Rows = LeaderRows<CadLabel>;
  static const PropTable<CadLabel> table(
      {Rows::Arrow(kPropArrow), Rows::ArrowName(), Rows::ArrowSize(kPropArrowSize),
       Rows::LineStyle(kPropLineStyle), Rows::Text(kPropText, kDefaultText), Rows::Font(kPropFont),
       Rows::TextStyle(kPropStyle),
       Rows::Index(kPropAlign, "TextAlign", &CadLabel::align_, 0.0,
                   PropText(kAlignmentId, kAlignmentItemsId)),
       Rows::Outline(kPropOutline, &CadLabel::outline_, 0.0), Rows::Height(kPropHeight),
       Rows::Number(kPropAngle, "TextAngle", &CadLabel::textAngle_, 0.0)
           .Limits(PropFinite(0.0f, 360.0f))
           .Panel(PropPanel::Number(kLeaderAngleId, ValueKind::Angle)),
       Rows::TextColour(kPropTextColour), Rows::FillColour(kPropFillColour, &CadLabel::fillColour_),
       Rows::FillTransparency(kPropFillTransparency, &CadLabel::fillTransparency_)},
      {.order = {"ArrowName", "ArrowSize", "LineStyle", "Text", "Font", "TextStyle", "TextAlign",
                 "TextHeight", "TextColor", "TextAngle", "TextOutline", "FillColor", "FillTransp"}},
      kLeaderParsers);
  return table;
}

// The options with the leader's records, the text group with the table's
// records, and the fill group.
void CadLabel::AddRecords(PropRecordList& list, const CadLabel* label) {
  const QString className = ClassNameOf(kClassId);
  list.Add(planprops::OptionsGroup(kPropOptions, className));
  AddLeaderRecordsOf(list, label);
  list.Add(Group(kPropTextGroup, platform::LoadString(kTextId), false, className));
  if (label)
    Props().AddRecords(*label, list);
  else
    Props().AddDefaultRecords(list);
  AddFillRecords(list, className, kPropFillGroup, kPropFillColour, kPropFillTransparency,
                 label ? label->fillColour_ : 0xFFFFFFFFu,
                 label ? label->fillTransparency_ : 100.0f);
}

// ---- Persistence.

void CadLabel::Save(PersistStream& stream) {
  CadObject::Save(stream);
  Props().Save(*this, stream);
  shape_->Save(stream);
}

void CadLabel::Load(PersistStream& stream) {
  CadObject::Load(stream);
  // Damaged numbers must not spread into the bounds and the grid index:
  // the rows read them as zero.
  Props().Load(*this, stream);
  // A damaged point list is refused whole; the label keeps the one it had.
  shape_->Load(stream);
  // The derived state is not in the stream, so it is worked out last, once both the properties and
  // the points are in place.
  Rebuild();
}

// ---- The creator.

ControlCreator* GetCreatorCadLabel() {
  static CreatorCadLabel creator;
  return &creator;
}
