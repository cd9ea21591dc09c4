#include "objects/plan/cadlabel.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/clip.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/plan/leaderlabel.h"
#include "objects/plan/planfonts.h"
#include "objects/terrain/curvetypeprop.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"

using namespace leaderlabel;

namespace {

// String ids of the labels.
constexpr int kAddFormatId = 6438;    // "Add %s"
constexpr int kEditFormatId = 6445;   // "Edit %s"
constexpr int kLabelNameId = 1591;    // "Label" (the command's first line)
constexpr int kOptionsId = 6229;      // "Options"
constexpr int kTextId = 6398;         // "Text"
constexpr int kStyleId = 6403;        // "Style"
constexpr int kStyleItemsId = 6296;   // "Regular, Italic, Bold, Bold italic"
constexpr int kAlignmentId = 6399;    // "Alignment"
constexpr int kAlignmentItemsId = 6400;  // "Left, Center, Right"
constexpr int kHeightId = 6407;       // "Height"
constexpr int kAngleId = 6322;        // "Angle"
constexpr int kColourId = 6266;       // "Color"

// Value kinds of the number records.
constexpr int kKindLength = 1;
constexpr int kKindAngle = 3;

// The text a new label starts with.
constexpr const char* kDefaultText = "TEXT";

// The blob that carries a property's undo data.
constexpr int kUndoBlob = 0;

QString ListLabel(int labelId, int itemsId) {
  return platform::LoadString(labelId) + u',' + platform::LoadString(itemsId);
}

QString TitleText(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId),
                                 GetResourceStringLine(0, kLabelNameId));
}

}  // namespace

CadLabel::CadLabel(int id, uint32_t serial)
    : CadObject(id, serial), shape_(std::make_unique<Shape>(0)),
      text_(QString::fromLatin1(kDefaultText)) {}

CadLabel::~CadLabel() = default;

// ---- Set-up.

void CadLabel::ApplyDefaults(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                             const PropRecordList* defaults) {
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
  text_ = text;
  Rebuild();
}

// ---- Rebuilding.

void CadLabel::Rebuild() {
  std::vector<Point3> leader = BuildLeader(*shape_);
  BoundingBox bounds = shape_->outline.bounds;
  if (leader.empty()) leader = {Point3(), Point3()};
  const Point3 last = leader.back();

  // The text block, centred on the last point and turned about it.
  const float turn = -textAngle_ * kRadiansPerDegree;
  const Matrix4 rotation = Matrix4::RotationY(turn);
  const Point2 size = MeasurePlanText(text_, font_, textHeight_, textStyle_);
  anchor_ = last + TransformCoord(Point3(-size.x * 0.5f, 0.0f, size.y * 0.5f), rotation);

  // The box around it, padded by one and a half spaces.
  const Point2 space = MeasurePlanText(QStringLiteral(" "), font_, textHeight_, textStyle_);
  boxSize_ = Point2(size.x + 1.5f * space.x, size.y + 1.5f * space.x);
  BoundingBox box;
  box.min = Point3(last.x - boxSize_.x * 0.5f, 0.0f, last.z - boxSize_.y * 0.5f);
  box.max = Point3(last.x + boxSize_.x * 0.5f, 0.0f, last.z + boxSize_.y * 0.5f);
  const Point3 centre(last.x, 0.0f, last.z);

  frame_.clear();
  if (!text_.isEmpty()) {
    frame_ = FrameLoop(outline_, box, centre, turn);
    for (const Point3& point : frame_) bounds.Extend(point);
  }

  // The leader stops at the frame, drawn or not.
  if (frame_.size() >= 2) {
    TrimPolylineAtPolyline(leader, frame_, displayed_);
  } else {
    displayed_ = leader;
  }

  arrowMatrix_ = ArrowMatrix(leader, arrowSize_);
  PlaceArrow(arrow_, arrowMatrix_, displayed_, bounds);

  SetBounds(bounds);
  UpdateIndex();
}

// ---- Drawing.

void CadLabel::Draw(RenderContext* context) {
  if (context) DrawPlan(*context, kPlanNoElevation, 1.0f);
}

void CadLabel::DrawPlan(RenderContext& context, float elevation, float opacity) {
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer || !renderer->IsBoxVisible(context, GetBounds())) return;
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  DrawLeaderAndArrow(context, *renderer, displayed_, lineStyle_, arrow_, arrowMatrix_, opacity);
  DrawFrameFill(context, *renderer, frame_, fillColour_, fillTransparency_, opacity, elevation);
  if (outline_ != kOutlineNone) {
    DrawFrameOutline(context, *renderer, frame_, lineStyle_, opacity, elevation);
  }
  if (text_.isEmpty()) return;
  const float pixels = renderer->ToPixels(context, textHeight_);
  if (!(pixels > kMinTextPixels)) return;
  renderer->DrawText(context, renderer->Project(context, anchor_), text_, font_, pixels,
                     textStyle_, align_, WithOpacity(textColour_, opacity),
                     -textAngle_ * kRadiansPerDegree);
}

void CadLabel::DrawPlanOutline(RenderContext& context) {
  // In sub-object mode the points and their handles.
  if (!leaderlabel::DrawSelectionFrame(*this, context)) Object::DrawPlanOutline(context);
}

// ---- Picking.

void CadLabel::HitTest(PickContext& context) {
  if (!context.Accepts(this) || !InPlanCamera()) return;
  // The select tool's object picks: kind 1, and the plan-view kinds.
  if (context.viewKind != 1 && !context.IsPlanKind()) return;
  leaderlabel::HitTest(*this, context, GetBounds(), shape_->outline, frame_, nullptr);
}

bool CadLabel::GetScreenRect(ScreenRect& out, int) { return PlanScreenRect(out); }

// ---- Placement.

float CadLabel::GetAngle() const { return textAngle_ * kRadiansPerDegree; }

void CadLabel::Rotate(const Matrix4& start, const Point3& pivot, const Point3& anchor,
                      float startAngle, float turn) {
  textAngle_ = WrapAngle2Pi(startAngle - turn) * kDegreesPerRadian;
  Object::Rotate(start, pivot, anchor, 0.0f, turn);
}

Matrix4 CadLabel::GetMatrix() const { return shape_->xform; }

void CadLabel::SetMatrix(const Matrix4& matrix) {
  shape_->xform = matrix;
  Rebuild();
}

void CadLabel::BakeTransform(const Matrix4& matrix) {
  if (align_ == 0 || align_ == 2) {
    const Point3 origin = TransformCoord(Point3(0.0f, 0.0f, 0.0f), matrix);
    const Point3 xAxis = TransformCoord(Point3(1.0f, 0.0f, 0.0f), matrix) - origin;
    if (xAxis.x < 0.0f) align_ = 2 - align_;
  }
  shape_->TransformCurves(matrix);
  Rebuild();
}

bool CadLabel::CanEditSubObjects() const { return shape_->CountPoints() > 0; }

// ---- Properties.

void CadLabel::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  switch (propertyId) {
    case kPropArrow: arrow_ = ParseInteger(text); break;
    case kPropArrowSize: arrowSize_ = ParseNumber(text, arrowSize_); break;
    case kPropLineStyle: ApplyLineStyleText(lineStyle_, text); break;
    case kPropCurveType:
      if (SetCurveTypeProp(*shape_, text, blocks, kUndoBlob)) Rebuild();
      return;
    case kPropText: text_ = text; break;
    case kPropFont: font_ = FindPlanFont(text, QStringLiteral("Arial")); break;
    case kPropAlign: align_ = ParseInteger(text); break;
    case kPropStyle: textStyle_ = ParseInteger(text); break;
    case kPropHeight: textHeight_ = ParseNumber(text, textHeight_); break;
    case kPropAngle: textAngle_ = ParseNumber(text, textAngle_); break;
    case kPropOutline: outline_ = ParseInteger(text); break;
    // Read only by the drawing: no rebuild.
    case kPropTextColour: textColour_ = ParseColour(text); return;
    case kPropFillColour: fillColour_ = ParseColour(text); return;
    case kPropFillTransparency:
      fillTransparency_ = ParseNumber(text, fillTransparency_);
      return;
    default: return;
  }
  Rebuild();
}

void CadLabel::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  switch (propertyId) {
    case kPropArrow: out = platform::CFormat("%d", arrow_); break;
    case kPropArrowSize: out = platform::CFormat("%f", static_cast<double>(arrowSize_)); break;
    case kPropLineStyle: out = LineStyleText(lineStyle_); break;
    case kPropCurveType: GetCurveTypeProp(*shape_, out, blocks, kUndoBlob); break;
    case kPropText: out = text_; break;
    case kPropFont: out = GetPlanFontName(font_); break;
    case kPropAlign: out = platform::CFormat("%d", align_); break;
    case kPropStyle: out = platform::CFormat("%d", textStyle_); break;
    case kPropHeight: out = platform::CFormat("%f", static_cast<double>(textHeight_)); break;
    case kPropTextColour: out = platform::CFormat("%u", textColour_); break;
    case kPropAngle: out = platform::CFormat("%f", static_cast<double>(textAngle_)); break;
    case kPropOutline: out = platform::CFormat("%d", outline_); break;
    case kPropFillColour: out = platform::CFormat("%u", fillColour_); break;
    case kPropFillTransparency:
      out = platform::CFormat("%f", static_cast<double>(fillTransparency_));
      break;
    default: break;
  }
}

void CadLabel::AddRecords(PropRecordList& list, const RecordValues& v) {
  const QString className = ClassNameOf(kClassId);
  list.Add(Group(kPropOptions, platform::LoadString(kOptionsId), true, className));
  AddLeaderRecords(list,
                   {kPropArrow, kPropArrowSize, kPropLineStyle, kPropEditPoints, kPropCurveType},
                   v.arrow, v.arrowSize, v.lineStyle, v.curveType);
  list.Add(Group(kPropTextGroup, platform::LoadString(kTextId), false, className));
  list.Add(PropRecord(kPropText, v.text, kUIText, platform::LoadString(kTextId), QString()));
  list.Add(PropRecord(kPropFont, v.fontName, kUIFontListBox, QString(), QString()));
  list.Add(PropRecord::InitIndex(kPropStyle, v.textStyle, kUIListBox,
                                 ListLabel(kStyleId, kStyleItemsId), QString(), 0));
  list.Add(PropRecord::InitIndex(kPropAlign, v.align, kUIListBox,
                                 ListLabel(kAlignmentId, kAlignmentItemsId), QString(), 0));
  list.Add(PropRecord::InitIndex(kPropOutline, v.outline, kUIListBox,
                                 QString::fromLatin1(kOutlineItems), QString(), 0));
  list.Add(PropRecord::InitFloat(kPropHeight, kKindLength, v.textHeight, 0, 1.0f, 120.0f,
                                 platform::LoadString(kHeightId), kPropNoSelection, kPropNoValue,
                                 1, 0));
  list.Add(PropRecord::InitFloat(kPropAngle, kKindAngle, v.textAngle, 0, 0.0f, 360.0f,
                                 platform::LoadString(kAngleId), kPropNoSelection, kPropNoValue,
                                 1, 0));
  list.Add(PropRecord::InitColor(kPropTextColour, v.textColour, kUIColor,
                                 platform::LoadString(kColourId)));
  AddFillRecords(list, className, kPropFillGroup, kPropFillColour, kPropFillTransparency,
                 v.fillColour, v.fillTransparency);
}

void CadLabel::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kEditFormatId), kUITitle, QString(), QString()));
  }
  RecordValues values;
  values.arrow = arrow_;
  values.arrowSize = arrowSize_;
  values.lineStyle = lineStyle_;
  values.curveType = shape_->GetCommonPointKind();
  values.text = text_;
  values.fontName = GetPlanFontName(font_);
  values.textStyle = textStyle_;
  values.align = align_;
  values.outline = outline_;
  values.textHeight = textHeight_;
  values.textAngle = textAngle_;
  values.textColour = textColour_;
  values.fillColour = fillColour_;
  values.fillTransparency = fillTransparency_;
  AddRecords(list, values);
}

PropRecordList& CadLabel::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
    AddRecords(list, RecordValues());
  }
  RefreshArrowRecord(list, kPropArrow);
  return list;
}

// ---- Persistence.

void CadLabel::Save(PersistStream& stream) {
  CadObject::Save(stream);
  stream.WriteString("ArrowName", ArrowNameOf(arrow_));
  stream.WriteFloat("ArrowSize", arrowSize_);
  stream.WriteString("LineStyle", LineStyleText(lineStyle_));
  // Line breaks are kept.
  stream.WriteText("Text", text_);
  stream.WriteString("Font", GetPlanFontName(font_));
  stream.WriteUInt("TextStyle", static_cast<uint32_t>(textStyle_));
  stream.WriteUInt("TextAlign", static_cast<uint32_t>(align_));
  stream.WriteFloat("TextHeight", textHeight_);
  stream.WriteUInt("TextColor", textColour_);
  stream.WriteFloat("TextAngle", textAngle_);
  stream.WriteUInt("TextOutline", static_cast<uint32_t>(outline_));
  stream.WriteUInt("FillColor", fillColour_);
  stream.WriteFloat("FillTransp", fillTransparency_);
  shape_->Save(stream);
}

void CadLabel::Load(PersistStream& stream) {
  CadObject::Load(stream);
  QString arrowName;
  QString style;
  QString fontName;
  uint32_t textStyle = 0;
  uint32_t align = 0;
  uint32_t outline = 0;
  stream.ReadString("ArrowName", arrowName, QString());
  stream.ReadFloat("ArrowSize", arrowSize_, 0.0f);
  stream.ReadString("LineStyle", style, QString());
  stream.ReadText("Text", text_, QString());
  stream.ReadString("Font", fontName, QString());
  stream.ReadUInt("TextStyle", textStyle, 0);
  stream.ReadUInt("TextAlign", align, 0);
  stream.ReadFloat("TextHeight", textHeight_, 0.0f);
  stream.ReadUInt("TextColor", textColour_, 0);
  stream.ReadFloat("TextAngle", textAngle_, 0.0f);
  stream.ReadUInt("TextOutline", outline, 0);
  stream.ReadUInt("FillColor", fillColour_, 0xFFFFFFFFu);
  stream.ReadFloat("FillTransp", fillTransparency_, 100.0f);
  // Damaged numbers must not spread into the bounds and the grid index.
  arrowSize_ = Finite(arrowSize_, 0.0f);
  textHeight_ = Finite(textHeight_, 0.0f);
  textAngle_ = Finite(textAngle_, 0.0f);
  fillTransparency_ = Finite(fillTransparency_, 100.0f);
  textStyle_ = static_cast<int>(textStyle);
  align_ = static_cast<int>(align);
  outline_ = static_cast<int>(outline);
  ApplyLineStyleText(lineStyle_, style);
  arrow_ = ArrowIndexOf(arrowName);
  font_ = FindPlanFont(fontName, QStringLiteral("Arial"));
  // A damaged point list is refused whole; the label keeps the one it had.
  shape_->Load(stream);
  Rebuild();
}

// ---- The creator.

void CreatorCadLabel::BuildPropList() {
  // Registered at every start-up pass, so that a store cleared in between
  // gets the list again; the list itself is built once.
  RegisterDefaultProps(kClassCadLabel, &CadLabel::ClassPropList());
}

ControlCreator* GetCreatorCadLabel() {
  static CreatorCadLabel creator;
  return &creator;
}
