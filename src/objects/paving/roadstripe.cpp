#include "objects/paving/roadstripe.h"

#include <algorithm>
#include <cmath>

#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/renderbatch.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "objects/paving/pavingprops.h"
#include "platform/cformat.h"
#include "util/appservices.h"
#include "util/units.h"

namespace {

// The path follows the terrain alone.
constexpr int kSurfaceTerrain = 1;
// Materials list: "Road", "Road Stripe", measured as a length.
constexpr int kRoadCategoryId = 7238;
constexpr int kRoadStripeItemId = 8201;
constexpr int kLengthQuantity = 1;

constexpr const char* kCurveItems = "Curve type,Line,Spline,Bezier,Bezier Corner";

QString StripeName() { return QStringLiteral("Road Stripe"); }
QString ClassName() { return QStringLiteral("RoadStripe"); }

PropRecord StripeGroup(int id, const QString& label, bool open) {
  return paving::Group(id, label, open, ClassName());
}

PropRecord StripeLength(int id, float value, int decimals, float minimum, float maximum,
                        const QString& label) {
  return paving::LengthRecord(id, value, decimals, minimum, maximum, label, minimum, maximum);
}

PropRecord TranspRecord(float value) {
  return PropRecord::InitFloat(RoadStripe::kPropTransp, static_cast<int>(ValueKind::Number), value,
                               0, 0.0f, 80.0f, QStringLiteral("Transparency"), 0.0f, 80.0f, 1, 0);
}

void AddOptionRecords(PropRecordList& list, uint32_t color, float transp, float width,
                      float length, float spacing) {
  list.Add(StripeGroup(RoadStripe::kPropOptionsGroup, QStringLiteral("Options"), true));
  list.Add(PropRecord::InitColor(RoadStripe::kPropColor, color, kUIColor, QStringLiteral("Color")));
  list.Add(TranspRecord(transp));
  list.Add(StripeLength(RoadStripe::kPropWidth, width, 1, 0.5f, 120.0f, QStringLiteral("Width")));
  list.Add(StripeLength(RoadStripe::kPropLength, length, 0, 1.0f, 600.0f, QStringLiteral("Length")));
  list.Add(
      StripeLength(RoadStripe::kPropSpacing, spacing, 0, 0.0f, 600.0f, QStringLiteral("Spacing")));
}

}  // namespace

RoadStripe::RoadStripe(int id, uint32_t serial)
    : Object(id, serial),
      path_(std::make_unique<Shape>(0)),
      modelNumber_(GetAppServices()->NextRunningNumber()) {
  path_->SetMultiCurve(false);
  // Paint casts no shadow of its own; it takes the shadows of others.
  SetFlags(kObjectCanCastShadows | kObjectTypeCapability, false);
  SetFlags(kObjectCanReceiveShadows, true);
}

RoadStripe::~RoadStripe() = default;

bool RoadStripe::IsClosed() const { return !path_->curves.empty() && path_->curves[0]->closed; }

QString RoadStripe::GetModelName() const { return platform::CFormat("RoadStripe%u", modelNumber_); }

void RoadStripe::GetAssetName(QString& out) const { out = QString::number(color_); }

void RoadStripe::InitFromPoints(const std::vector<Point3>& points,
                                const std::vector<int32_t>& kinds, bool closed,
                                const PropRecordList& defaults) {
  path_->SetFromPoints(Matrix4(), points, kinds, closed);
  color_ = defaults.GetInt64(kPropColor, kDefaultColor);
  transp_ = defaults.GetFloat(kPropTransp, kDefaultTransp);
  width_ = defaults.GetFloat(kPropWidth, kDefaultWidth);
  length_ = defaults.GetFloat(kPropLength, kDefaultLength);
  spacing_ = defaults.GetFloat(kPropSpacing, 0.0f);
  Rebuild();
}

void RoadStripe::InitFromShape(const Shape& shape, int, PropRecordList*) {
  path_->CopyFrom(shape, 0);
  path_->SetMultiCurve(false);
  Rebuild();
}

// ---- Rebuild.

uint32_t RoadStripe::AlphaOf(float transp) {
  // The single-precision 2.55 lies just below 2.55, and the product is
  // truncated in double precision: 0 percent gives 254 and 80 gives 50.
  // What lies outside 0..255 (or is no number) is opaque.
  const double alpha = (100.0 - static_cast<double>(transp)) * static_cast<double>(2.55f);
  if (!(alpha >= 0.0) || alpha >= 256.0) return 255u;
  return static_cast<uint32_t>(alpha);
}

uint32_t RoadStripe::DrawColor() const { return (AlphaOf(transp_) << 24) | (color_ & 0xFFFFFFu); }

StripeTriangles RoadStripe::MakeTriangles(const StripeGround& ground) const {
  StripeTriangles triangles;
  if (path_->curves.empty()) return triangles;
  Curve placed(*path_->curves[0]);
  placed.Transform(path_->xform);
  for (const std::unique_ptr<Curve>& dash : SplitStripeDashes(placed, length_, spacing_))
    BuildStripeDash(*dash, width_, ground, triangles);
  return triangles;
}

void RoadStripe::Rebuild() {
  path_->UpdateOutline(kSurfaceTerrain, 0.0f, kFarValue, false, kFarValue);
  if (IsUpdating()) return;
  if (body_.Sync(GetModelName(), false))
    body_.Live()->Build(MakeTriangles(TerrainStripeGround()), DrawColor(), *body_.GetModel());
  UpdateBounds();
  UpdateIndex();
}

void RoadStripe::UpdateBounds() {
  BoundingBox box;
  if (!body_.GetBounds(box)) box.Clear();
  for (const Point3& p : path_->outline.points) box.Extend(p);
  bounds_ = box;
}

// ---- Drawing and picking.

void RoadStripe::AddToRenderBatch(RenderBatch& batch) {
  if (body_.Live()) batch.AddModel(*body_.GetModel());
}

void RoadStripe::HitTest(PickContext& context) {
  if (context.viewKind != 1 || !context.Accepts(this)) return;
  Point3 onPath;
  int segment = 0;
  // Within 8 pixels on screen.
  const float distance = path_->outline.PickDistance(context, onPath, segment, 64.0f);
  if (distance < kFarValue)
    context.ReportHit(this, onPath, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
  body_.Pick(context, *this);
}

bool RoadStripe::GetScreenRect(ScreenRect& out, int) { return body_.GetScreenRect(out); }

void RoadStripe::CollectResources(std::vector<Resource*>& list) {
  if (RoadStripeBodyMaker* maker = body_.Live()) maker->CollectResources(*body_.GetModel(), list);
}

void RoadStripe::AddToLightmap(LMapMgr& builder) { body_.AddToLightmap(builder); }

void RoadStripe::ClearLightmaps() { body_.ClearLightmaps(); }

void RoadStripe::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->AddToMaterialsList(kRoadCategoryId, kRoadStripeItemId, QString(),
                            PolylineLengthOf(path_->outline.points, IsClosed()), kLengthQuantity,
                            0);
}

// ---- Object operations.

void RoadStripe::Update() {
  if (HasFlags(kObjectTerrainChanged)) Rebuild();
}

Matrix4 RoadStripe::GetMatrix() const { return path_->xform; }

void RoadStripe::SetMatrix(const Matrix4& matrix) {
  path_->xform = matrix;
  Rebuild();
}

int RoadStripe::EndUpdate() {
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

// ---- Properties.

PropRecordList& RoadStripe::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, paving::TitleText(true, StripeName()), kUITitle, QString(), QString()));
  AddOptionRecords(list, kDefaultColor, kDefaultTransp, kDefaultWidth, kDefaultLength,
                   kDefaultSpacing);
  list.Add(
      PropRecord(kPropEditPoints, QString(), kUIToggle, QStringLiteral("Edit Points"), QString()));
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitIndex(kPropCurveType, 1, kUICurveType, QString::fromLatin1(kCurveItems),
                                 QString(), 0));
  return list;
}

void RoadStripe::GetProps(PropRecordList& list) {
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, paving::TitleText(false, StripeName()), kUITitle, QString(), QString()));
  AddOptionRecords(list, color_, transp_, width_, length_, spacing_);
  list.Add(paving::Checkbox(kPropClosed, IsClosed(), QStringLiteral("Closed")));
  list.Add(
      PropRecord(kPropEditPoints, QString(), kUIToggle, QStringLiteral("Edit Points"), QString()));
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitIndex(kPropCurveType, path_->GetCommonPointKind(), kUICurveType,
                                 QString::fromLatin1(kCurveItems), QStringLiteral("1"), 0));
  list.Add(StripeGroup(kPropInfoGroup, QStringLiteral("Information"), false));
  list.Add(PropRecord(kPropPathLength, FormatValue(ValueKind::Length, path_->outline.GetLength(), 0),
                      kUIStatic, QStringLiteral("Length"), QString()));
}

void RoadStripe::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  ShapeUndoData undo;
  switch (propertyId) {
    case kPropColor: {
      bool ok = false;
      const uint32_t value = text.trimmed().toUInt(&ok);
      if (ok) color_ = value;
      break;
    }
    case kPropTransp:
      transp_ = paving::ParsedFloat(text, transp_);
      break;
    case kPropWidth:
      width_ = paving::ParsedFloat(text, width_);
      break;
    case kPropLength:
      length_ = paving::ParsedFloat(text, length_);
      break;
    case kPropSpacing:
      spacing_ = paving::ParsedFloat(text, spacing_);
      break;
    case kPropClosed:
      path_->SetClosed(paving::ParsedFlag(text), false);
      break;
    case kPropCurveType:
      if (!path_->SetPointKindText(text, paving::UndoOf(blocks, undo))) return;
      break;
    default:
      return;
  }
  Rebuild();
}

void RoadStripe::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  ShapeUndoData undo;
  switch (propertyId) {
    case kPropColor:
      out = QString::number(color_);
      break;
    case kPropTransp:
      out = PropFloatText(transp_);
      break;
    case kPropWidth:
      out = PropFloatText(width_);
      break;
    case kPropLength:
      out = PropFloatText(length_);
      break;
    case kPropSpacing:
      out = PropFloatText(spacing_);
      break;
    case kPropClosed:
      out = PropIntText(IsClosed() ? 1 : 0);
      break;
    case kPropCurveType:
      path_->GetPointKindText(out, undo);
      break;
    default:
      return;
  }
  paving::StoreUndo(blocks, undo);
}

PanelRequest RoadStripe::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// ---- Persistence.

void RoadStripe::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteUInt("Color", color_);
  stream.WriteFloat("Transp", transp_);
  stream.WriteFloat("Width", width_);
  stream.WriteFloat("Length", length_);
  stream.WriteFloat("Spacing", spacing_);
  path_->Save(stream);
}

void RoadStripe::Load(PersistStream& stream) {
  Object::Load(stream);
  stream.ReadUInt("Color", color_, kDefaultColor);
  // Designs from before the transparency setting drew opaque stripes.
  paving::ReadFiniteFloat(stream, "Transp", transp_, 0.0f);
  paving::ReadFiniteFloat(stream, "Width", width_, kDefaultWidth);
  paving::ReadFiniteFloat(stream, "Length", length_, kDefaultLength);
  paving::ReadFiniteFloat(stream, "Spacing", spacing_, kDefaultSpacing);
  path_->Load(stream);
  path_->SetMultiCurve(false);
  Rebuild();
}

void CreatorRoadStripe::BuildPropList() {
  RegisterDefaultProps(kClassRoadStripe, &RoadStripe::ClassPropList());
}

namespace {
CreatorRoadStripe gRoadStripeCreator;
}  // namespace

ControlCreator* GetCreatorRoadStripe() { return &gRoadStripeCreator; }
