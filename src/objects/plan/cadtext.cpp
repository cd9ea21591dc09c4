#include "objects/plan/cadtext.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "objects/plan/planfonts.h"
#include "objects/plan/planrender.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"

namespace {

constexpr int kAddFormatId = 6438;     // "Add %s"
constexpr int kEditFormatId = 6445;    // "Edit %s"
constexpr int kOptionsId = 6229;       // "Options"
constexpr int kTextId = 6398;          // "Text"
constexpr int kAlignmentId = 6399;     // "Alignment"
constexpr int kAlignmentItemsId = 6400;  // "Left, Center, Right"
constexpr int kStyleId = 6403;         // "Style"
constexpr int kStyleItemsId = 6296;    // "Regular, Italic, Bold, Bold italic"
constexpr int kHeightId = 6407;        // "Height"
constexpr int kAngleId = 6322;         // "Angle"
constexpr int kColourId = 6266;        // "Color"

// Kinds of number records.
constexpr int kKindLength = 1;
constexpr int kKindAngle = 3;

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

QString ListLabel(int labelId, int itemsId) {
  return platform::LoadString(labelId) + u',' + platform::LoadString(itemsId);
}

PropRecord OptionsGroup(const QString& className) {
  return PropRecord(CadText::kPropOptions, platform::LoadString(kOptionsId), kUIGroup,
                    QStringLiteral("1"), className);
}

PropRecord HeightRecord(float value) {
  return PropRecord::InitFloat(CadText::kPropHeight, kKindLength, value, 0, CadText::kMinHeight,
                               CadText::kMaxHeight, platform::LoadString(kHeightId), 1.0f, 960.0f,
                               1, 0);
}

PropRecord AngleRecord(float value) {
  return PropRecord::InitFloat(CadText::kPropAngle, kKindAngle, value, 0, 0.0f, 360.0f,
                               platform::LoadString(kAngleId), kPropNoSelection, kPropNoValue, 1,
                               0);
}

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

void CadText::SetProp(int propertyId, const QString& text, const BlobList*) {
  switch (propertyId) {
    case kPropText: text_ = text; break;
    case kPropFont: font_ = FindPlanFont(text, QStringLiteral("Arial")); break;
    case kPropAlign: align_ = ParseInteger(text); return;
    case kPropStyle: style_ = ParseInteger(text); break;
    case kPropHeight: height_ = ParseNumber(text, height_); break;
    case kPropColour: colour_ = ParseUnsigned(text); return;
    case kPropAngle: angle_ = ParseNumber(text, angle_); break;
    default: return;
  }
  Rebuild();
}

void CadText::GetProp(int propertyId, QString& out, BlobList*) const {
  switch (propertyId) {
    case kPropText: out = text_; break;
    case kPropFont: out = GetPlanFontName(font_); break;
    case kPropAlign: out = platform::CFormat("%d", align_); break;
    case kPropStyle: out = platform::CFormat("%d", style_); break;
    case kPropHeight: out = platform::CFormat("%f", height_); break;
    case kPropColour: out = platform::CFormat("%u", colour_); break;
    case kPropAngle: out = platform::CFormat("%f", angle_); break;
    default: break;
  }
}

void CadText::AddOptionRecords(PropRecordList& list) {
  list.Add(OptionsGroup(GetClassName()));
  list.Add(PropRecord(kPropText, text_, kUIText, platform::LoadString(kTextId), QString()));
  list.Add(PropRecord(kPropFont, GetPlanFontName(font_), kUIFontListBox, QString(), QString()));
  list.Add(PropRecord::InitIndex(kPropStyle, style_, kUIListBox,
                                 ListLabel(kStyleId, kStyleItemsId), QString(), 0));
  list.Add(PropRecord::InitIndex(kPropAlign, align_, kUIListBox,
                                 ListLabel(kAlignmentId, kAlignmentItemsId), QString(), 0));
  list.Add(HeightRecord(height_));
  list.Add(AngleRecord(angle_));
  list.Add(PropRecord::InitColor(kPropColour, colour_, kUIColor, platform::LoadString(kColourId)));
}

void CadText::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kEditFormatId, kTextId), kUITitle,
                        QString(), QString()));
  }
  AddOptionRecords(list);
}

PropRecordList& CadText::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kAddFormatId, kTextId), kUITitle,
                        QString(), QString()));
    // The object's own list adds nothing after its title.
    list.Add(OptionsGroup(ClassNameOf(kClassId)));
    list.Add(PropRecord(kPropText, QString(), kUIText, platform::LoadString(kTextId), QString()));
    list.Add(PropRecord(kPropFont, QStringLiteral("Arial"), kUIFontListBox, QString(), QString()));
    list.Add(PropRecord::InitIndex(kPropStyle, kRegular, kUIListBox,
                                   ListLabel(kStyleId, kStyleItemsId), QString(), 0));
    list.Add(PropRecord::InitIndex(kPropAlign, kAlignLeft, kUIListBox,
                                   ListLabel(kAlignmentId, kAlignmentItemsId), QString(), 0));
    list.Add(HeightRecord(48.0f));
    list.Add(AngleRecord(0.0f));
    list.Add(PropRecord::InitColor(kPropColour, 0xFF000000u, kUIColor,
                                   platform::LoadString(kColourId)));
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
  stream.WriteText("Text", text_);
  stream.WriteString("Font", GetPlanFontName(font_));
  stream.WriteInt("Align", align_);
  stream.WriteUInt("Style", static_cast<uint32_t>(style_));
  stream.WriteFloat("Height", height_);
  stream.WriteUInt("Color", colour_);
  stream.WriteFloat("Angle", angle_);
}

void CadText::Load(PersistStream& stream) {
  CadObject::Load(stream);
  Point3 position;
  QString text;
  QString fontName;
  int32_t align = 0;
  uint32_t style = 0;
  float height = 0.0f;
  uint32_t colour = 0;
  float angle = 0.0f;
  stream.ReadPoint3("Pos", position, Point3());
  stream.ReadText("Text", text, QString());
  stream.ReadString("Font", fontName, QString());
  stream.ReadInt("Align", align, 0);
  stream.ReadUInt("Style", style, 0);
  stream.ReadFloat("Height", height, 0.0f);
  stream.ReadUInt("Color", colour, 0);
  stream.ReadFloat("Angle", angle, 0.0f);
  // Damaged numbers must not spread into the bounds and the grid index.
  position = Point3(Finite(position.x, 0.0f), Finite(position.y, 0.0f), Finite(position.z, 0.0f));
  // Texts of older designs ("FileVersion" 200 to 299) were once moved up
  // by their height after reading. The writer stores the position as it
  // is and marks the file as a later version, so that move would repeat
  // with every save and reopen and walk the text across the plan: texts
  // are read where they were stored.
  // The loaded render priority stays: a new top priority would be thrown
  // away, and finding it walks every object of the scene for each text.
  Store(position, text, fontName, static_cast<int>(style), colour, Finite(height, 0.0f),
        Finite(angle, 0.0f), align);
}

// ---- The creator.

void CreatorCadText::BuildPropList() {
  // Registered at every start-up pass, so that a store cleared in between
  // gets the list again; the list itself is built once.
  RegisterDefaultProps(kClassCadText, &CadText::ClassPropList());
}

ControlCreator* GetCreatorCadText() {
  static CreatorCadText creator;
  return &creator;
}
