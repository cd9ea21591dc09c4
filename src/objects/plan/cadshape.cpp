#include "objects/plan/cadshape.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

#include "core/cmd.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "objects/plan/linestylerow.h"
#include "objects/plan/planprops.h"
#include "objects/terrain/curvetypeprop.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

// String ids of the labels.
constexpr int kEditFormatId = 6445;         // "Edit %s"
constexpr int kAddFormatId = 6438;          // "Add %s"
constexpr int kShapeNameId = 6233;          // "Shape"
constexpr int kTransparencyId = 6409;       // "Transparency"
constexpr int kClosedId = 6265;             // "Closed"
constexpr int kEditPointsId = 6286;         // "Edit Points"
constexpr int kCurveTypeId = 6121;          // "Curve type,Line,Spline,Bezier,Bezier Corner"
constexpr int kInformationId = 1928;        // "Information"
constexpr int kAreaId = 6248;               // "Area"
constexpr int kPerimeterId = 6358;          // "Perimeter"
constexpr int kCreationOptionsId = 6271;    // "Creation Options"
constexpr int kMaterialLabelId = 6321;      // "Material"
constexpr int kMaterialsCategoryId = 5336;  // "Materials"
// The creation options of the kinds.
constexpr int kCentreStartEndId = 6487;     // "Center, start, and end points"
constexpr int kStartEndEdgeId = 6490;       // "Start, end, and edge points"
constexpr int kCentreRadiusId = 8332;       // "Center and radius points"
constexpr int kTwoPointsId = 8333;          // "2 points"
constexpr int kThreePointsId = 8334;        // "3 points"
constexpr int kCentreCornerId = 6583;       // "Center and corner points"
constexpr int kTwoCornersId = 6594;         // "Two corner points"

constexpr int32_t kShapeVersion = 100;
// The texture picker of a plan shape opens at its own page of pickers.
constexpr int32_t kPickerParam = 1;
// Changes smaller than this are no change.
constexpr float kChangeTolerance = 0.00001f;
// The pick: the outline within 8 pixels (squared), the bounds grown by 12
// in plan and taken over the whole height range.
constexpr float kPickPixelsSquared = 64.0f;
constexpr float kPickMargin = 12.0f;
constexpr float kPickHeight = 3600.0f;
// The rounded rectangle's default corner radius.
constexpr float kDefaultCornerRadius = 36.0f;

// The blob that carries a property's undo data.
constexpr int kUndoBlob = 0;

// The value kind of the corner radius.
constexpr int kKindLength = 1;

bool IsEmptyBox(const BoundingBox& box) {
  return box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z;
}

// The title "Add %s" / "Edit %s" with the first line of the name's string.
QString TitleText(int formatId, int nameId) {
  return platform::FormatWithArg(platform::LoadString(formatId),
                                 GetResourceStringLine(0, nameId));
}

PropRecord GroupRecord(int id, int captionId, bool open, const QString& extra) {
  return planprops::Group(id, platform::LoadString(captionId), open, extra);
}

PropRecord EditPointsRecord() {
  return PropRecord(CadShape::kPropEditPoints, platform::LoadString(kEditPointsId), kUIToggle,
                    QString(), QString());
}

PropRecord ShapeOptionsRecord() {
  return PropRecord::InitText(CadShape::kPropShapeOptions, kUIShapeOptions, QString());
}

PropRecord CurveTypeRecord(int32_t index, const QString& extra) {
  return PropRecord::InitIndex(CadShape::kPropCurveType, index, kUICurveType,
                               platform::LoadString(kCurveTypeId), extra, 0);
}

PropRecord CheckRecord(int id, bool on, int labelId) {
  return PropRecord::InitInt(id, on ? 1 : 0, platform::LoadString(labelId), kUICheckbox,
                             QString(), 0);
}

void AddTexturePicker(PropRecordList& list, int classId) {
  AddTexturePropRecord(CadShape::kPropMaterial, QString::fromLatin1(CadShape::kDefaultTexture),
                       QString::fromLatin1(CadShape::kMaterialFolders),
                       platform::LoadString(kMaterialLabelId),
                       platform::LoadString(kMaterialsCategoryId), list, classId, kPickerParam);
}

// What sets one kind's default list apart.
struct KindInfo {
  int classId;
  int nameId;
  // The creation options: check boxes 23, 24, 25 (0: none), the first on.
  int options[3];
  bool roundRectRadius;
  // Texture picker and transparency; line-style label "1".
  bool filled;
  // Extra text of group 13: the kind's own class name, or "CadShape".
  bool ownShapeGroup;
  // The curve type last (the shape's own list).
  bool curveType;
};

// The shape first: any other class gets its list.
constexpr KindInfo kKinds[] = {
    {kClassCadShape, kShapeNameId, {0, 0, 0}, false, true, true, true},
    {kClassCadLine, 1579, {0, 0, 0}, false, false, false, false},
    {kClassCadCurve, 1580, {0, 0, 0}, false, false, true, false},
    {kClassCadArc, 1581, {kCentreStartEndId, kStartEndEdgeId, 0}, false, false, true, false},
    {kClassCadPie, 1585, {kCentreStartEndId, kStartEndEdgeId, 0}, false, true, true, false},
    {kClassCadCircle, 1597, {kCentreRadiusId, kTwoPointsId, kThreePointsId}, false, true, true,
     false},
    {kClassCadEllipse, 1582, {kCentreCornerId, kTwoCornersId, 0}, false, true, true, false},
    {kClassCadRect, 1583, {0, 0, 0}, false, true, true, false},
    {kClassCadRoundRect, 1584, {0, 0, 0}, true, true, true, false},
};

void BuildKindList(PropRecordList& list, const KindInfo& kind) {
  const QString className = ClassNameOf(kind.classId);
  planprops::AddTitle(list, CadShape::kPropTitle, TitleText(kAddFormatId, kind.nameId));
  if (kind.options[0] != 0 || kind.roundRectRadius) {
    list.Add(GroupRecord(CadShape::kPropCreationGroup, kCreationOptionsId, true, className));
    if (kind.roundRectRadius) {
      // This text has no entry in the string table.
      list.Add(PropRecord::InitFloat(CadShape::kPropCreationFirst, kKindLength,
                                     kDefaultCornerRadius, 0, 1.0f, 18000.0f,
                                     QStringLiteral("Radius"), 1.0f, 600.0f, 1, 0));
    }
    const int ids[3] = {CadShape::kPropCreationFirst, CadShape::kPropCreationSecond,
                        CadShape::kPropCreationThird};
    for (int i = 0; i < 3; ++i) {
      if (kind.options[i] != 0) list.Add(CheckRecord(ids[i], i == 0, kind.options[i]));
    }
  }
  list.Add(planprops::OptionsGroup(CadShape::kPropOptionsGroup, className));
  if (kind.filled) {
    AddTexturePicker(list, kind.classId);
    CadShape::Props().AddDefaultRecords(list);
  } else {
    // Without a fill the style list does not offer line type 0 (no line).
    list.Add(PropRecord(CadShape::kPropLineStyle, QString::fromLatin1(kNewLineStyleText),
                        kUILineStyle, QStringLiteral("0"), QString()));
  }
  list.Add(GroupRecord(CadShape::kPropShapeGroup, kShapeNameId, true,
                       kind.ownShapeGroup ? className : ClassNameOf(kClassCadShape)));
  list.Add(EditPointsRecord());
  list.Add(ShapeOptionsRecord());
  if (kind.curveType) list.Add(CurveTypeRecord(1, QString()));
}

}  // namespace

// ---- CadShape.

CadShape::CadShape(int id, uint32_t serial)
    : CadObject(id, serial), shape_(std::make_unique<Shape>(0)) {
  // The fill's offsets are shown; its shininess and bump mean nothing in
  // the plan.
  material_.Init(kPropMaterial, QString::fromLatin1(kDefaultTexture),
                 QString::fromLatin1(kMaterialFolders), platform::LoadString(kMaterialLabelId),
                 platform::LoadString(kMaterialsCategoryId), kClassCadShape, kPickerParam,
                 ObjectMaterial::kShowOffsets);
  shape_->multiCurve = true;
}

CadShape::~CadShape() {
  // The fill's buffers go first, then the outline, then the material.
  if (fill_) fill_->Release();
  fill_.reset();
  shape_.reset();
}

bool CadShape::IsClosed() const { return !shape_->curves.empty() && shape_->curves[0]->closed; }

void CadShape::Draw(RenderContext* context) {
  if (context) DrawPlan(*context, kPlanNoElevation, 1.0f);
}

void CadShape::Save(PersistStream& stream) {
  CadObject::Save(stream);
  material_.Save(stream);
  Props().Save(*this, stream);
  shape_->Save(stream);
}

void CadShape::Load(PersistStream& stream) {
  CadObject::Load(stream);
  material_.Load(stream);
  Props().Load(*this, stream);
  // A damaged outline is refused whole; the shape keeps the one it had.
  shape_->Load(stream);
  Rebuild();
}

void CadShape::Rebuild() {
  const bool closed = IsClosed();
  if (closed != HasFlags(kClosedFlag)) {
    SetFlags(kClosedFlag, closed);
    ScheduleDeferredRebuild();
    if (CmdScene* scene = GetCmdScene()) scene->SetRedraw();
  }

  shape_->UpdateOutline(0, 0.0f, kPlanNoElevation, false, kPlanNoElevation);
  const Polyline& outline = shape_->outline;

  // The fill wants its loop facing up.
  std::vector<Point3> loop = outline.points;
  if (outline.closed && !IsPolygonFacingUp(loop)) std::reverse(loop.begin(), loop.end());
  if (!fill_) {
    PlanRenderer* renderer = GetPlanRenderer();
    fill_ = renderer ? renderer->CreateFill() : std::make_unique<PlanFill>();
  }
  fill_->BuildFromLoop(loop, outline.closed, true);

  BoundingBox bounds = outline.bounds;
  if (!IsEmptyBox(bounds)) {
    const float width = lineStyle_.width;
    bounds.min.x -= width;
    bounds.min.z -= width;
    bounds.max.x += width;
    bounds.max.z += width;
  }
  SetBounds(bounds);
  UpdateIndex();
}

void CadShape::DrawPlan(RenderContext& context, float elevation, float opacity) {
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer) return;
  const BoundingBox bounds = GetBounds();
  if (!renderer->IsBoxVisible(context, bounds)) return;
  opacity = std::clamp(opacity, 0.0f, 1.0f);

  if (IsClosed() && transparency_ < 100.0f && fill_) {
    renderer->DrawFillTextured(context, *fill_, material_, bounds,
                               (1.0f - transparency_ / 100.0f) * opacity, elevation);
  }
  if (lineStyle_.type != 0) {
    PlanLineStyle style = lineStyle_;
    const auto alpha = static_cast<uint32_t>(opacity * 255.0f);
    style.colour = (style.colour & 0x00FFFFFFu) | (alpha << 24);
    for (const PolylineRun& run : StrokeRuns(shape_->outline)) {
      renderer->DrawPolyline(context, style, run.points, run.closed, elevation);
    }
  }
}

void CadShape::AddFillToBatch(IdBuffer& buffer, float elevation) {
  // Only a mostly opaque fill picks the shape; the stroke never does.
  if (transparency_ >= kIdBufferTransparencyLimit || !fill_ || !fill_->IsFilled()) return;
  if (PlanRenderer* renderer = GetPlanRenderer()) {
    renderer->DrawFillIds(buffer, *fill_, material_, elevation);
  }
}

void CadShape::HitTest(PickContext& context) {
  if (!context.Accepts(this) || !InPlanCamera()) return;
  // The select tool's object picks: kind 1, and the plan-view kinds with
  // which this program's select tool picks in the plan.
  if (context.viewKind != 1 && !context.IsPlanKind()) return;

  BoundingBox box = GetBounds();
  if (IsEmptyBox(box)) return;
  box.min = Point3(box.min.x - kPickMargin, -kPickHeight, box.min.z - kPickMargin);
  box.max = Point3(box.max.x + kPickMargin, kPickHeight, box.max.z + kPickMargin);
  if (!IntersectRayBox(box, context.origin, context.direction, context.range)) return;

  const Polyline& outline = shape_->outline;
  const Point3 up(0.0f, 1.0f, 0.0f);
  Point3 onOutline;
  int segment = 0;
  const float distance = outline.PickDistance(context, onOutline, segment, kPickPixelsSquared);
  if (distance < kFarValue) context.ReportHit(this, onOutline, up, distance, 0, 0);

  if (outline.closed && material_.GetTexture() && transparency_ < 100.0f) {
    Point3 crossing;
    if (IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, 0.0f),
                              &crossing) &&
        outline.ContainsPoint(crossing)) {
      context.ReportHit(this, crossing, up, Point3::Distance(context.origin, crossing), -1, 0);
    }
  }
}

bool CadShape::GetScreenRect(ScreenRect& out, int) {
  if (!InPlanCamera()) return false;
  return shape_->GetScreenRect(out, nullptr);
}

void CadShape::ApplyDefaults(const PropRecordList& defaults) {
  material_.ApplyDefaultProps(defaults);
  // A list without a transparency (a kind that is never filled) gives 0.
  Props().Reset(*this);
  Props().ApplyDefaults(*this, defaults);
}

void CadShape::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                              bool closed, const PropRecordList* defaults) {
  AssignTopRenderPriority();
  const PropRecordList& list = defaults ? *defaults : KindPropList(kClassCadShape);
  shape_->SetFromPoints(kIdentityMatrix, points, kinds, closed);
  ApplyDefaults(list);
  Rebuild();
}

void CadShape::InitFromCurve(const Curve& curve, bool closed, const PropRecordList* defaults) {
  AssignTopRenderPriority();
  const PropRecordList& list = defaults ? *defaults : KindPropList(kClassCadShape);
  shape_->SetFromCurve(kIdentityMatrix, curve, closed, kFacingUp);
  ApplyDefaults(list);
  Rebuild();
}

void CadShape::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  shape_->CopyFrom(shape, 0);
  shape_->multiCurve = true;
  if (defaults) ApplyDefaults(*defaults);
  Rebuild();
}

void CadShape::GetAssetName(QString& out) const { out = material_.GetTextureName(); }

Matrix4 CadShape::GetMatrix() const { return shape_->xform; }

void CadShape::SetMatrix(const Matrix4& matrix) {
  shape_->xform = matrix;
  Rebuild();
}

const PropTable<CadShape>& CadShape::Props() {
  using Row = PropRow<CadShape>;
  static const PropTable<CadShape> table(
      {// A damaged value must not reach the opacity of the drawing.
       Row::Field(kPropTransparency, "Transparency", &CadShape::transparency_, 0.0)
           .Limits(PropFinite(0.0f, 100.0f))
           .Panel(PropPanel::Number(kTransparencyId))
           .Missing(PropMissing::kZero)
           .Changed([](CadShape& shape) { shape.Rebuild(); }),
       // Label "1" offers line type 0 (no line) in the style list. An empty
       // or unusable text leaves the style as it was.
       PlanLineStyleRow<CadShape, &CadShape::lineStyle_>(kPropLineStyle)
           .Panel(PropPanel::Of(kUILineStyle, "1"))},
      {.versionKey = "Version", .version = kShapeVersion});
  return table;
}

void CadShape::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (material_.SetProp(propertyId, text, blocks)) return;
  switch (propertyId) {
    case kPropTransparency:
      // A change below the tolerance is none.
      if (std::fabs(ParsePropFloat(text) - transparency_) < kChangeTolerance) return;
      Props().Set(*this, propertyId, text);
      return;
    case kPropLineStyle: {
      // Type, corner and colour are read by every draw; only the width
      // changes the bounds.
      const float before = lineStyle_.width;
      Props().Set(*this, propertyId, text);
      if (std::fabs(lineStyle_.width - before) >= kChangeTolerance) Rebuild();
      return;
    }
    case kPropClosed: {
      uint32_t size = 0;
      const uint8_t* bytes = blocks ? blocks->Get(kUndoBlob, &size) : nullptr;
      if (bytes && size > 0) {
        // An undo: the whole outline as it was, all its curves.
        MemStream memory;
        if (memory.LoadBytes(bytes, size, kOpenRead, kTextBinary)) {
          PersistStream reader(&memory, true, false);
          shape_->Load(reader);
        }
      } else {
        // Opening keeps only the first curve.
        shape_->SetClosed(ParsePropInt(text) > 0, false);
      }
      Rebuild();
      return;
    }
    case kPropCurveType:
      if (SetCurveTypeProp(*shape_, text, blocks, kUndoBlob)) Rebuild();
      return;
    default:
      return;
  }
}

void CadShape::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (material_.GetProp(propertyId, out, blocks) || Props().Get(*this, propertyId, out)) return;
  switch (propertyId) {
    case kPropClosed:
      out = PropIntText(IsClosed() ? 1 : 0);
      // Opening drops every curve but the first: the whole outline goes
      // with the value so that the change can be undone.
      if (blocks && shape_->curves.size() > 1) {
        DynMemStream memory;
        {
          PersistStream writer(&memory, false, false);
          shape_->Save(writer);
        }
        blocks->Set(memory.Data(), static_cast<uint32_t>(memory.Content().size()), kUndoBlob);
      }
      break;
    case kPropCurveType:
      GetCurveTypeProp(*shape_, out, blocks, kUndoBlob);
      break;
    default:
      break;
  }
}

void CadShape::GetProps(PropRecordList& list) {
  const QString className = GetClassName();
  planprops::AddTitle(list, kPropTitle, TitleText(kEditFormatId, kShapeNameId));
  list.Add(planprops::OptionsGroup(kPropOptionsGroup, className));
  material_.GetProps(list);
  Props().AddRecords(*this, list);
  list.Add(GroupRecord(kPropShapeGroup, kShapeNameId, true, className));
  list.Add(PropRecord::InitInt(kPropClosed, IsClosed() ? 1 : 0, platform::LoadString(kClosedId),
                               kUICheckbox, QString(), 0));
  list.Add(EditPointsRecord());
  list.Add(ShapeOptionsRecord());
  list.Add(CurveTypeRecord(shape_->GetCommonPointKind(), QStringLiteral("1")));
  list.Add(GroupRecord(kPropInfoGroup, kInformationId, false, className));
  const Polyline& outline = shape_->outline;
  const QString area =
      outline.closed ? FormatValue(ValueKind::Area, outline.Area(), 1) : QString();
  list.Add(PropRecord(kPropArea, area, kUIStatic, platform::LoadString(kAreaId), QString()));
  list.Add(PropRecord(kPropPerimeter, FormatValue(ValueKind::Length, outline.planLength, 0),
                      kUIStatic, platform::LoadString(kPerimeterId), QString()));
}

PropRecordList& CadShape::KindPropList(int classId) {
  static PropRecordList lists[std::size(kKinds)];
  size_t i = std::size(kKinds) - 1;
  while (i > 0 && kKinds[i].classId != classId) --i;
  if (lists[i].IsEmpty()) BuildKindList(lists[i], kKinds[i]);
  return lists[i];
}

// ---- The kinds.

BareCadObject::BareCadObject(int id, uint32_t serial, int classId)
    : CadObject(id, serial), classId_(classId) {}

BareCadObject::~BareCadObject() = default;

// ---- Creators.

void CreatorCadShape::BuildPropList() {
  // Registered at every start-up pass, so that a store cleared in between
  // gets the list again; the list itself is built once.
  RegisterDefaultProps(kClassCadShape, &CadShape::KindPropList(kClassCadShape));
}

Control* CreatorCadShapeKind::Create(int id, uint32_t serial) const {
  return new (std::nothrow) BareCadObject(id, serial, classId_);
}

void CreatorCadShapeKind::BuildPropList() {
  RegisterDefaultProps(classId_, &CadShape::KindPropList(classId_));
}

ControlCreator* GetCreatorCadShape() {
  static CreatorCadShape creator;
  return &creator;
}

namespace {

ControlCreator* KindCreator(int classId) {
  static CreatorCadShapeKind creators[] = {
      CreatorCadShapeKind(kClassCadLine),    CreatorCadShapeKind(kClassCadCurve),
      CreatorCadShapeKind(kClassCadArc),     CreatorCadShapeKind(kClassCadPie),
      CreatorCadShapeKind(kClassCadCircle),  CreatorCadShapeKind(kClassCadEllipse),
      CreatorCadShapeKind(kClassCadRect),    CreatorCadShapeKind(kClassCadRoundRect),
  };
  for (CreatorCadShapeKind& creator : creators) {
    if (creator.GetClassId() == classId) return &creator;
  }
  return nullptr;
}

}  // namespace

ControlCreator* GetCreatorCadLine() { return KindCreator(kClassCadLine); }
ControlCreator* GetCreatorCadCurve() { return KindCreator(kClassCadCurve); }
ControlCreator* GetCreatorCadArc() { return KindCreator(kClassCadArc); }
ControlCreator* GetCreatorCadPie() { return KindCreator(kClassCadPie); }
ControlCreator* GetCreatorCadCircle() { return KindCreator(kClassCadCircle); }
ControlCreator* GetCreatorCadEllipse() { return KindCreator(kClassCadEllipse); }
ControlCreator* GetCreatorCadRect() { return KindCreator(kClassCadRect); }
ControlCreator* GetCreatorCadRoundRect() { return KindCreator(kClassCadRoundRect); }

std::vector<ControlCreator*> CadShapeCreators() {
  return {GetCreatorCadShape(), GetCreatorCadLine(),   GetCreatorCadCurve(),
          GetCreatorCadArc(),   GetCreatorCadPie(),    GetCreatorCadCircle(),
          GetCreatorCadEllipse(), GetCreatorCadRect(), GetCreatorCadRoundRect()};
}
