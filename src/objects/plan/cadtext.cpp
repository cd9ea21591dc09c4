#include "objects/plan/cadtext.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "objects/plan/planfonts.h"
#include "objects/plan/planprops.h"
#include "objects/plan/planrender.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"

namespace {

constexpr int kAddFormatId = 6438;     // "Add %s"
constexpr int kEditFormatId = 6445;    // "Edit %s"
constexpr int kTextId = 6398;          // "Text"
constexpr int kAlignmentId = 6399;     // "Alignment"
constexpr int kAlignmentItemsId = 6400;  // "Left, Center, Right"
constexpr int kStyleId = 6403;         // "Style"
constexpr int kStyleItemsId = 6296;    // "Regular, Italic, Bold, Bold italic"
constexpr int kHeightId = 6407;        // "Height"
constexpr int kAngleId = 6322;         // "Angle"
constexpr int kColourId = 6266;        // "Color"

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.295776f;

// The text is not drawn at this many pixels of line height or fewer.
constexpr float kMinPixelHeight = 2.0f;

float ParseNumber(const QString& text, float current) {
  const double value = platform::ParseCDouble(text);
  return std::isfinite(value) ? static_cast<float>(value) : current;
}

int ParseInteger(const QString& text) {
  return static_cast<int>(std::clamp(platform::ParseCDouble(text), -2147483648.0, 2147483647.0));
}

uint32_t ParseUnsigned(const QString& text) {
  // Colours come back as "%u"; a negative number keeps its low 32 bits.
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok);
  return ok ? static_cast<uint32_t>(value) : 0u;
}

float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

CadText::CadText(int id, uint32_t serial) : CadObject(id, serial) {
  SetFlags(kObjectTypeCapability, false);
}

CadText::~CadText() = default;

// ---- Drawing.

void CadText::Draw(RenderContext* context) {
  if (context) DrawPlan(*context, kPlanNoElevation, 1.0f);
}

void CadText::DrawPlan(RenderContext& context, float, float opacity) {
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer || !renderer->IsBoxVisible(context, GetBounds())) return;
  const Point2 screen = renderer->Project(context, pos_);
  const float pixels = renderer->ToPixels(context, height_);
  if (!(pixels > kMinPixelHeight)) return;
  // The colour's own alpha is not used: the opacity decides.
  const auto alpha = static_cast<uint32_t>(std::clamp(opacity, 0.0f, 1.0f) * 255.0f);
  const uint32_t colour = (colour_ & 0x00FFFFFFu) | (alpha << 24);
  renderer->DrawText(context, screen, text_, font_, pixels, style_, align_, colour,
                     -angle_ * kRadiansPerDegree);
}

void CadText::Rebuild() {
  block_ = MeasurePlanText(text_, font_, height_, style_);
  world_ = Matrix4::Scaling(block_.x, 1.0f, height_) *
           Matrix4::RotationY(-angle_ * kRadiansPerDegree) *
           Matrix4::Translation(pos_.x, pos_.y, pos_.z);
  // The block's depth in units of the line height (the world matrix
  // scales z by the height).
  const float depth = height_ != 0.0f ? block_.y / height_ : 0.0f;
  const Point3 corners[4] = {
      TransformCoord(Point3(0.0f, 0.0f, 0.0f), world_),
      TransformCoord(Point3(1.0f, 0.0f, 0.0f), world_),
      TransformCoord(Point3(1.0f, 0.0f, -depth), world_),
      TransformCoord(Point3(0.0f, 0.0f, -depth), world_),
  };
  BoundingBox& bounds = Bounds();
  bounds.Clear();
  bounds.ExtendByPoints(corners, 4);
  footprint_.SetPoints({Point3(bounds.min.x, 0.0f, bounds.max.z),
                        Point3(bounds.max.x, 0.0f, bounds.max.z),
                        Point3(bounds.max.x, 0.0f, bounds.min.z),
                        Point3(bounds.min.x, 0.0f, bounds.min.z)},
                       true, nullptr);
  UpdateIndex();
}

// ---- Picking.

void CadText::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (!InPlanCamera()) return;
  // The select tool's object picks: kind 1, and the plan-view kinds with
  // which this program's select tool picks in the plan.
  if (context.viewKind != 1 && !context.IsPlanKind()) return;
  Point3 crossing;
  if (!IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, 0.0f),
                             &crossing)) {
    return;
  }
  if (!footprint_.ContainsPoint(crossing)) return;
  context.ReportHit(this, crossing, Point3(0.0f, 1.0f, 0.0f),
                    Point3::Distance(context.origin, crossing), -1, 0);
}

bool CadText::GetScreenRect(ScreenRect& out, int) {
  if (!InPlanCamera()) return false;
  return footprint_.GetScreenRect(out, nullptr);
}

// ---- Placement.

void CadText::GetAnchorPoint(Point3& out) const { out = GetBounds().Center(); }

void CadText::GetPivotPoint(Point3& out) const { out = GetBounds().Center(); }

void CadText::GetScale(Point3& out) const { out = Point3(height_, height_, height_); }

float CadText::GetAngle() const { return angle_ * kRadiansPerDegree; }

void CadText::Move(const Matrix4&, const Point3& anchor, const Point3& offset, bool, bool) {
  pos_ = anchor + offset;
  pos_.y = 0.0f;
  Rebuild();
}

void CadText::Rotate(const Matrix4&, const Point3& pivot, const Point3& startPoint,
                     float startAngle, float turn) {
  pos_ = TransformCoord(startPoint - pivot, Matrix4::RotationY(turn)) + pivot;
  angle_ = WrapAngle2Pi(startAngle - turn) * kDegreesPerRadian;
  Rebuild();
}

void CadText::Scale(const Matrix4&, const Point3& pivot, const Point3& startPoint,
                    const Point3& startScale, const Point3& change) {
  const float start = startScale.x;
  float c = std::max(change.x, change.y);
  // The change that keeps the height within its limits.
  if (start > 0.0f) c = std::clamp(c, kMinHeight / start - 1.0f, kMaxHeight / start - 1.0f);
  const float factor = 1.0f + c;
  pos_ = Point3(pivot.x + (startPoint.x - pivot.x) * factor, startPoint.y,
                pivot.z + (startPoint.z - pivot.z) * factor);
  height_ = std::clamp(factor * start, kMinHeight, kMaxHeight);
  Rebuild();
}

void CadText::SetMatrix(const Matrix4& matrix) {
  pos_ = matrix.GetTranslation();
  Point3 xAxis = TransformCoord(Point3(1.0f, 0.0f, 0.0f), matrix) - pos_;
  Point3 zAxis = TransformCoord(Point3(0.0f, 0.0f, 1.0f), matrix) - pos_;
  height_ = zAxis.Length();
  xAxis.Normalize();
  zAxis.Normalize();
  const Point2 block = MeasurePlanText(text_, font_, height_, style_);
  if (xAxis.Cross(zAxis).y > 0.0f) {
    // A mirror image of text cannot be drawn: the text stays readable and
    // in place instead.
    if (zAxis.z < 0.0f) {
      // Upside down: the anchor goes to the block's other edge, which is
      // now its top.
      pos_ = pos_ - zAxis * block.y;
      zAxis = zAxis * -1.0f;
    } else {
      // Left to right: the anchor goes to the block's other end and the
      // lines align to the side they came from.
      pos_ = pos_ + xAxis * block.x;
      if (align_ == kAlignLeft) {
        align_ = kAlignRight;
      } else if (align_ == kAlignRight) {
        align_ = kAlignLeft;
      }
    }
  }
  angle_ = WrapDegrees360(-AngleInGroundPlanePlus90(zAxis) * kDegreesPerRadian);
  Rebuild();
}

void CadText::BakeTransform(const Matrix4& matrix) { SetMatrix(world_ * matrix); }

// ---- Properties.

const PropTable<CadText>& CadText::Props() {
  using Row = PropRow<CadText>;
  static constexpr auto kRebuild = [](CadText& text) { text.Rebuild(); };
  // A number that is not finite reads as zero.
  static const PropTable<CadText> table(
      {Row::Field(kPropText, "Text", &CadText::text_)
           .Multiline()
           .Panel(PropPanel::Of(kUIText, kTextId))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       Row::Text(
           kPropFont, "Font", [](const CadText& text) { return GetPlanFontName(text.font_); },
           [](CadText& text, const QString& name) {
             text.font_ = FindPlanFont(name, QStringLiteral("Arial"));
           },
           "Arial")
           .Panel(PropPanel::Of(kUIFontListBox, PropText()))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       Row::Field(kPropStyle, "Style", &CadText::style_, kRegular)
           .Unsigned()
           .Panel(PropPanel::List(PropText(kStyleId, kStyleItemsId)))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       // The alignment is read by the drawing only.
       Row::Field(kPropAlign, "Align", &CadText::align_, kAlignLeft)
           .Panel(PropPanel::List(PropText(kAlignmentId, kAlignmentItemsId)))
           .Missing(PropMissing::kZero),
       Row::Field(kPropHeight, "Height", &CadText::height_, 48.0)
           .Limits(PropFinite(kMinHeight, kMaxHeight))
           .Panel(PropPanel::Number(kHeightId, ValueKind::Length).Sliders(1.0f, 960.0f))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       Row::Field(kPropAngle, "Angle", &CadText::angle_)
           .Limits(PropFinite(0.0f, 360.0f))
           .Panel(PropPanel::Number(kAngleId, ValueKind::Angle))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       // The colour is read by the drawing only.
       Row::Field(kPropColour, "Color", &CadText::colour_, 0xFF000000u)
           .Panel(PropPanel::Colour(kColourId))
           .Missing(PropMissing::kZero)},
      {.order = {"Text", "Font", "Align", "Style", "Height", "Color", "Angle"}},
      {.number = ParseNumber,
       .integer = ParseInteger,
       .colour = [](const QString& text, uint32_t) { return ParseUnsigned(text); }});
  return table;
}

void CadText::SetProp(int propertyId, const QString& text, const BlobList*) {
  Props().Set(*this, propertyId, text);
}

void CadText::GetProp(int propertyId, QString& out, BlobList*) const {
  Props().Get(*this, propertyId, out);
}

void CadText::AddOptionRecords(PropRecordList& list) {
  list.Add(planprops::OptionsGroup(kPropOptions, GetClassName()));
  Props().AddRecords(*this, list);
}

void CadText::GetProps(PropRecordList& list) {
  planprops::AddTitle(list, kPropTitle, FormatStringResource(kEditFormatId, kTextId));
  AddOptionRecords(list);
}

PropRecordList& CadText::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    planprops::AddTitle(list, kPropTitle, FormatStringResource(kAddFormatId, kTextId));
    // The object's own list adds nothing after its title.
    list.Add(planprops::OptionsGroup(kPropOptions, ClassNameOf(kClassId)));
    Props().AddDefaultRecords(list);
  }
  return list;
}

// ---- Set-up and persistence.

void CadText::Setup(const Point3& position, const QString& text, const QString& fontName,
                    int style, uint32_t colour, float height, float angle, int alignment) {
  AssignTopRenderPriority();
  Store(position, text, fontName, style, colour, height, angle, alignment);
}

void CadText::Store(const Point3& position, const QString& text, const QString& fontName,
                    int style, uint32_t colour, float height, float angle, int alignment) {
  pos_ = position;
  text_ = text;
  font_ = FindPlanFont(fontName, QStringLiteral("Arial"));
  style_ = style;
  colour_ = colour;
  height_ = height;
  angle_ = angle;
  align_ = alignment;
  Rebuild();
}

void CadText::SetText(const QString& text) {
  text_ = text;
  Rebuild();
}

void CadText::Save(PersistStream& stream) {
  CadObject::Save(stream);
  stream.WritePoint3("Pos", pos_);
  Props().Save(*this, stream);
}

void CadText::Load(PersistStream& stream) {
  CadObject::Load(stream);
  Point3 position;
  stream.ReadPoint3("Pos", position, Point3());
  Props().Load(*this, stream);
  // Damaged numbers must not spread into the bounds and the grid index.
  pos_ = Point3(Finite(position.x, 0.0f), Finite(position.y, 0.0f), Finite(position.z, 0.0f));
  // Texts of older designs ("FileVersion" 200 to 299) were once moved up
  // by their height after reading. The writer stores the position as it
  // is and marks the file as a later version, so that move would repeat
  // with every save and reopen and walk the text across the plan: texts
  // are read where they were stored.
  // The loaded render priority stays: a new top priority would be thrown
  // away, and finding it walks every object of the scene for each text.
  Rebuild();
}

// ---- The creator.

ControlCreator* GetCreatorCadText() {
  static CreatorCadText creator;
  return &creator;
}
