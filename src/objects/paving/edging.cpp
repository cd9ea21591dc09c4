#include "objects/paving/edging.h"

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
#include "objects/paving/edgingbody.h"
#include "objects/paving/pavingprops.h"
#include "objects/terrain/retwall.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/units.h"

namespace {

// Surface kind of the ground and what stands on it (patios, decking).
constexpr int kSurfacePaving = 2;
// The path is flattened in pieces of at most this many inches, so that
// the strip follows the ground between its points.
constexpr float kFlattenLength = 36.0f;
constexpr float kLowestGround = -3240.0f;
constexpr float kHighestGround = 1800.0f;

constexpr const char* kCurveItems = "Curve type,Line,Spline,Bezier,Bezier Corner";

QString EdgingName() { return QStringLiteral("Edging"); }

PropRecord EdgingLength(int id, float value, float minimum, float maximum, const QString& label,
                        float sliderMaximum) {
  return paving::LengthRecord(id, value, 0, minimum, maximum, label, minimum, sliderMaximum);
}

PropRecord EdgingGroup(int id, const QString& label, bool open) {
  return paving::Group(id, label, open, EdgingName());
}

}  // namespace

Edging::Edging(int id, uint32_t serial)
    : Object(id, serial),
      path_(std::make_unique<Shape>(0)),
      modelNumber_(GetAppServices()->NextRunningNumber()) {
  material_.Init(kPropMaterial, QString::fromLatin1(kTexture), QString::fromLatin1(kFolders),
                 QStringLiteral("Material"), EdgingName(), kClassEdging, kMaterialFlags);
  InitPathOptions();
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows, true);
}

Edging::~Edging() = default;

void Edging::InitPathOptions() {
  path_->SetMultiCurve(false);
  // Dragging a point's tangent handle up or down changes its height.
  path_->SetHeightOptions(kParamHeight, kParamHeight + 1, kParamHeight + 2, kMinHeight, kMaxHeight,
                          false);
}

bool Edging::IsClosed() const { return !path_->curves.empty() && path_->curves[0]->closed; }

QString Edging::GetModelName() const { return platform::CFormat("Edging%u", modelNumber_); }

void Edging::ApplyDefaults(const PropRecordList& defaults) {
  material_.SetTextureFromProps(defaults);
  width_ = defaults.GetFloat(kPropWidth, width_);
  switchSides_ = defaults.GetBool(kPropSwitchSides, false);
  path_->SetPointParam(kParamHeight, defaults.GetFloat(kPropHeight, kDefaultHeight), true);
}

void Edging::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                            bool closed, const PropRecordList& defaults) {
  path_->SetFromPoints(Matrix4(), points, kinds, closed);
  ApplyDefaults(defaults);
  Rebuild();
}

void Edging::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  path_->CopyFrom(shape, 0);
  InitPathOptions();
  if (defaults)
    ApplyDefaults(*defaults);
  else if (classId != kClassEdging)
    path_->SetPointParam(kParamHeight, kDefaultHeight, true);
  Rebuild();
}

// ---- Rebuild.

void Edging::Rebuild() {
  path_->UpdateOutline(kSurfacePaving, 0.0f, kFlattenLength, false, kFarValue);
  if (!IsUpdating()) BuildBody();
}

void Edging::BuildBody() {
  if (body_.Sync(GetModelName(), true))
    body_.Live()->Build(*this, MakeBuild(), *body_.GetModel(), *body_.GetFill());
  UpdateBounds();
  drapeOffset_ = bounds_.max.y;
  UpdateIndex();
}

EdgingBuild Edging::MakeBuild() const {
  EdgingBuild build;
  build.points = path_->outline.points;
  build.curvePoints.assign(build.points.size(), 0);
  const std::vector<CurveSampleInfo>& origins = path_->outline.attributes;
  for (size_t i = 0; i < build.points.size() && i < origins.size(); ++i)
    build.curvePoints[i] = origins[i].t == 0.0f ? 1 : 0;
  if (switchSides_) {
    ReversePoints(build.points);
    std::reverse(build.curvePoints.begin(), build.curvePoints.end());
  }
  float lowest = kFarValue;
  for (const Point3& p : build.points)
    lowest = std::min(lowest, std::clamp(CurveSurfaceHeight(p, kSurfacePaving), kLowestGround,
                                         kHighestGround));
  build.bottom = lowest == kFarValue ? 0.0f : lowest;
  build.width = width_;
  build.closed = IsClosed();
  return build;
}

void Edging::UpdateBounds() {
  BoundingBox box;
  if (body_.GetBounds(box)) {
    bounds_ = box;
    return;
  }
  bounds_.Clear();
  for (const Point3& p : path_->outline.points) bounds_.Extend(p);
}

// ---- The body.

void Edging::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (state && material) material_.Apply(*state, *material);
}

void Edging::DrawOnTerrain(RenderContext& context, bool) { DrawModel(context); }

void Edging::AddToRenderBatch(RenderBatch& batch) {
  if (body_.Live()) batch.AddModel(*body_.GetModel());
}

void Edging::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (context.viewKind != 1 && context.viewKind != 5) return;
  Point3 onPath;
  int segment = 0;
  // Within 8 pixels on screen.
  const float distance = path_->outline.PickDistance(context, onPath, segment, 64.0f);
  if (distance < kFarValue)
    context.ReportHit(this, onPath, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
  body_.Pick(context, *this);
}

bool Edging::GetScreenRect(ScreenRect& out, int) { return body_.GetScreenRect(out); }

void Edging::CollectResources(std::vector<Resource*>& list) {
  if (EdgingBodyMaker* maker = body_.Live())
    maker->CollectResources(*this, *body_.GetModel(), list);
}

void Edging::AddToLightmap(LMapMgr& builder) { body_.AddToLightmap(builder); }

void Edging::ClearLightmaps() { body_.ClearLightmaps(); }

void Edging::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->AddTextureToMaterialsList(QStringLiteral("Landscaping - Other"), EdgingName(),
                                   material_.GetMainMaterial().GetTextureName(),
                                   PolylineLengthOf(path_->outline.points, IsClosed()),
                                   static_cast<int>(ValueKind::Length));
}

// ---- Object operations.

void Edging::Update() {
  if (HasFlags(kObjectRaisedChanged)) Rebuild();
}

Matrix4 Edging::GetMatrix() const { return path_->xform; }

void Edging::SetMatrix(const Matrix4& matrix) {
  path_->xform = matrix;
  Rebuild();
}

void Edging::BakeTransform(const Matrix4& matrix) {
  if (!IsClosed()) switchSides_ = !switchSides_;
  Object::BakeTransform(matrix);
  Rebuild();
}

int Edging::EndUpdate() {
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

// ---- Properties.

PropRecordList& Edging::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, paving::TitleText(true, EdgingName()), kUITitle, QString(), QString()));
  list.Add(EdgingGroup(kPropMaterialGroup, QStringLiteral("Material"), true));
  AddViewTexturePropRecord(kPropMaterial, QString::fromLatin1(kTexture),
                           QString::fromLatin1(kFolders), QStringLiteral("Material"), EdgingName(),
                           list, kClassEdging, kMaterialFlags);
  list.Add(EdgingGroup(kPropOptionsGroup, QStringLiteral("Options"), true));
  list.Add(EdgingLength(kPropWidth, 4.0f, 1.0f, 60.0f, QStringLiteral("Wall width"), 24.0f));
  list.Add(
      PropRecord(kPropEditPoints, QString(), kUIToggle, QStringLiteral("Edit Points"), QString()));
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitIndex(kPropCurveType, 1, kUICurveType, QString::fromLatin1(kCurveItems),
                                 QString(), 0));
  list.Add(EdgingLength(kPropHeight, kDefaultHeight, kMinHeight, kMaxHeight,
                        QStringLiteral("Height"), 36.0f));
  return list;
}

void Edging::GetProps(PropRecordList& list) {
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, paving::TitleText(false, EdgingName()), kUITitle, QString(), QString()));
  list.Add(EdgingGroup(kPropMaterialGroup, QStringLiteral("Material"), true));
  material_.GetProps(list);
  list.Add(EdgingGroup(kPropOptionsGroup, QStringLiteral("Options"), true));
  list.Add(EdgingLength(kPropWidth, width_, 1.0f, 60.0f, QStringLiteral("Width"), 24.0f));
  list.Add(paving::Checkbox(kPropClosed, IsClosed(), QStringLiteral("Closed")));
  list.Add(paving::Checkbox(kPropSwitchSides, switchSides_, QStringLiteral("Switch sides")));
  list.Add(
      PropRecord(kPropEditPoints, QString(), kUIToggle, QStringLiteral("Edit Points"), QString()));
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitIndex(kPropCurveType, path_->GetCommonPointKind(), kUICurveType,
                                 QString::fromLatin1(kCurveItems), QStringLiteral("1"), 0));
  list.Add(EdgingLength(kPropHeight, path_->GetCommonPointParam(kParamHeight), kMinHeight,
                        kMaxHeight, QStringLiteral("Height"), 36.0f));
  list.Add(EdgingGroup(kPropInfoGroup, QStringLiteral("Information"), false));
  list.Add(PropRecord(kPropLength, FormatValue(ValueKind::Length, path_->outline.GetLength(), 0),
                      kUIStatic, QStringLiteral("Length"), QString()));
}

void Edging::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (material_.SetProp(propertyId, text, blocks)) return;
  ShapeUndoData undo;
  switch (propertyId) {
    case kPropWidth:
      width_ = paving::ParsedFloat(text, width_);
      break;
    case kPropSwitchSides:
      switchSides_ = paving::ParsedFlag(text);
      break;
    case kPropClosed:
      path_->SetClosed(paving::ParsedFlag(text), false);
      break;
    case kPropCurveType:
      if (!path_->SetPointKindText(text, paving::UndoOf(blocks, undo))) return;
      break;
    case kPropHeight:
      if (!path_->SetPointParamText(kParamHeight, text, paving::UndoOf(blocks, undo))) return;
      break;
    default:
      return;
  }
  Rebuild();
}

void Edging::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (material_.GetProp(propertyId, out, blocks)) return;
  ShapeUndoData undo;
  switch (propertyId) {
    case kPropWidth:
      out = PropFloatText(width_);
      break;
    case kPropSwitchSides:
      out = PropIntText(switchSides_ ? 1 : 0);
      break;
    case kPropClosed:
      out = PropIntText(IsClosed() ? 1 : 0);
      break;
    case kPropCurveType:
      path_->GetPointKindText(out, undo);
      break;
    case kPropHeight:
      path_->GetPointParamText(kParamHeight, out, undo);
      break;
    default:
      return;
  }
  paving::StoreUndo(blocks, undo);
}

PanelRequest Edging::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// ---- Persistence.

void Edging::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteInt("Version", kVersion);
  material_.Save(stream);
  stream.WriteFloat("Width", width_);
  stream.WriteBool("SwitchSides", switchSides_);
  path_->Save(stream);
}

void Edging::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  if (version != 0) {
    material_.Load(stream);
    paving::ReadFiniteFloat(stream, "Width", width_, 4.0f);
    stream.ReadBool("SwitchSides", switchSides_, false);
  } else {
    // The upright or level profile and the separate cap are gone.
    bool dropped = false;
    QString texture, ignored;
    stream.ReadBool("Upright", dropped, false);
    stream.ReadBool("Level", dropped, false);
    stream.ReadString("Texture", texture, QString::fromLatin1(kTexture));
    stream.ReadBool("UseCap", dropped, false);
    stream.ReadString("CapTexture", ignored, QString());
    ObjectMaterial& main = material_.GetMainMaterial();
    main.SetTextureByName(texture);
    // The one texture served the plan view too.
    material_.CopyMainTextureToPlan();
    width_ = 4.0f;
  }
  path_->Load(stream);
  InitPathOptions();
  if (version < 100 && !path_->curves.empty()) {
    // Older files kept each point's width in parameter 0 and its height in
    // parameter 1; the strip takes the average width.
    Curve& first = *path_->curves[0];
    if (!first.points.empty()) {
      float sum = 0.0f;
      for (CurvePoint& p : first.points) {
        sum += p.params[0];
        p.params[kParamHeight] = p.params[1];
      }
      const float average = sum / static_cast<float>(first.points.size());
      if (std::isfinite(average)) width_ = average;
    }
  }
  if (version <= 100) {
    // Older files stored the strip's centre line; the path is its face.
    path_->BakeTransform();
    if (!path_->curves.empty()) path_->curves[0]->ShiftAlongNormals(-0.5f * width_);
  }
  Rebuild();
}

void CreatorEdging::BuildPropList() { RegisterDefaultProps(kClassEdging, &Edging::ClassPropList()); }

namespace {
CreatorEdging gEdgingCreator;
}  // namespace

ControlCreator* GetCreatorEdging() { return &gEdgingCreator; }
