#include "objects/paving/edging.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "objects/paving/edgingbody.h"
#include "objects/paving/pavingprops.h"
#include "objects/terrain/retwall.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/units.h"

namespace {

// Surface kind of the ground and what stands on it (patios, decking).
constexpr int kSurfacePaving = 2;
// The path is flattened in pieces of at most this many inches, so that
// the strip follows the ground between its points.
constexpr float kFlattenLength = 36.0f;
constexpr float kLowestGround = -3240.0f;
constexpr float kHighestGround = 1800.0f;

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
    : PathBodyObject(id, serial, "Edging", kObjectRaisedChanged, kPathKeys) {
  material_.Init(kPropMaterial, QString::fromLatin1(kTexture), QString::fromLatin1(kFolders),
                 QStringLiteral("Material"), EdgingName(), kClassEdging, kMaterialFlags);
  InitHeightOptions();
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows, true);
}

void Edging::InitHeightOptions() {
  path_->SetHeightOptions(kParamHeight, kParamHeight + 1, kParamHeight + 2, kMinHeight, kMaxHeight,
                          false);
}

void Edging::ApplyDefaults(const PropRecordList& defaults) {
  material_.SetTextureFromProps(defaults);
  Props().ApplyDefaults(*this, defaults);
  path_->SetPointParam(kParamHeight, defaults.GetFloat(kPropHeight, kDefaultHeight), true);
}

void Edging::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                            bool closed, const PropRecordList& defaults) {
  path_->SetFromPoints(Matrix4(), points, kinds, closed);
  ApplyDefaults(defaults);
  Rebuild();
}

void Edging::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  CopyPath(shape);
  InitHeightOptions();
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
  if (EdgingBodyMaker* maker = SyncBody(true))
    maker->Build(*this, MakeBuild(), *body_.GetModel(), *body_.GetFill());
  BoundingBox box;
  bounds_ = body_.GetBounds(box) ? box : OutlineBounds();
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
    lowest = std::min(
        lowest, std::clamp(CurveSurfaceHeight(p, kSurfacePaving), kLowestGround, kHighestGround));
  build.bottom = lowest == kFarValue ? 0.0f : lowest;
  build.width = width_;
  build.closed = IsClosed();
  return build;
}

// ---- The body.

void Edging::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (state && material) material_.Apply(*state, *material);
}

void Edging::DrawOnTerrain(RenderContext& context, bool) { DrawModel(context); }

void Edging::HitTest(PickContext& context) {
  if (context.viewKind == 1 || context.viewKind == 5) PickPathThenBody(context);
}

void Edging::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddTextureToMaterialsList(QStringLiteral("Landscaping - Other"), EdgingName(),
                                               material_.GetMainMaterial().GetTextureName(),
                                               OutlineLength(),
                                               static_cast<int>(ValueKind::Length));
}

// ---- Object operations.

void Edging::BakeTransform(const Matrix4& matrix) {
  BakeSwitchingSides(matrix, switchSides_, !IsClosed());
}

// ---- Properties.

const PropTable<Edging>& Edging::Props() {
  using Row = PropRow<Edging>;
  static constexpr auto kRebuild = [](Edging& edging) { edging.Rebuild(); };
  // The add tool's options show the width under a label of their own
  // (ClassPropList); the switch comes after the path's Closed record and
  // is no option of the tool.
  static const PropTable<Edging> table(
      {Row::Field(kPropWidth, "Width", &Edging::width_, 4.0)
           .Limits(PropFinite(1.0f, 60.0f))
           .Panel(PropPanel::Number("Width", ValueKind::Length).Sliders(1.0f, 24.0f).ObjectOnly())
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild),
       Row::Field(kPropSwitchSides, "SwitchSides", &Edging::switchSides_)
           .Panel(PropPanel::Check("Switch sides").ObjectOnly())
           .Missing(PropMissing::kZero)
           .Changed(kRebuild)},
      {}, {.number = paving::ParsedFloat, .flag = paving::ParsedFlag});
  return table;
}

PropRecordList& Edging::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own
  // way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, paving::TitleText(true, EdgingName()), kUITitle, QString(),
                      QString()));
  list.Add(EdgingGroup(kPropMaterialGroup, QStringLiteral("Material"), true));
  AddViewTexturePropRecord(kPropMaterial, QString::fromLatin1(kTexture),
                           QString::fromLatin1(kFolders), QStringLiteral("Material"), EdgingName(),
                           list, kClassEdging, kMaterialFlags);
  list.Add(EdgingGroup(kPropOptionsGroup, QStringLiteral("Options"), true));
  list.Add(EdgingLength(kPropWidth, 4.0f, 1.0f, 60.0f, QStringLiteral("Wall width"), 24.0f));
  AddClassPathRecords(list, kPathKeys, 1);
  list.Add(EdgingLength(kPropHeight, kDefaultHeight, kMinHeight, kMaxHeight,
                        QStringLiteral("Height"), 36.0f));
  return list;
}

void Edging::GetProps(PropRecordList& list) {
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, paving::TitleText(false, EdgingName()), kUITitle, QString(),
                        QString()));
  list.Add(EdgingGroup(kPropMaterialGroup, QStringLiteral("Material"), true));
  material_.GetProps(list);
  list.Add(EdgingGroup(kPropOptionsGroup, QStringLiteral("Options"), true));
  Props().AddRecords(*this, list, kPropWidth, kPropWidth);
  list.Add(ClosedRecord());
  Props().AddRecords(*this, list, kPropSwitchSides, kPropSwitchSides);
  AddPathRecords(list);
  list.Add(EdgingLength(kPropHeight, path_->GetCommonPointParam(kParamHeight), kMinHeight,
                        kMaxHeight, QStringLiteral("Height"), 36.0f));
  AddLengthInfo(list, kPropInfoGroup, QStringLiteral("Information"), EdgingName(), kPropLength,
                QStringLiteral("Length"));
}

void Edging::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (material_.SetProp(propertyId, text, blocks) || Props().Set(*this, propertyId, text)) return;
  if (propertyId != kPropHeight) {
    SetPathProp(propertyId, text, blocks);
    return;
  }
  ShapeUndoData undo;
  if (path_->SetPointParamText(kParamHeight, text, paving::UndoOf(blocks, undo))) Rebuild();
}

void Edging::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (material_.GetProp(propertyId, out, blocks) || GetPathProp(propertyId, out, blocks) ||
      Props().Get(*this, propertyId, out) || propertyId != kPropHeight)
    return;
  ShapeUndoData undo;
  path_->GetPointParamText(kParamHeight, out, undo);
  paving::StoreUndo(blocks, undo);
}

// ---- Persistence.

void Edging::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteInt("Version", kVersion);
  material_.Save(stream);
  Props().Save(*this, stream);
  path_->Save(stream);
}

void Edging::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  if (version != 0) {
    material_.Load(stream);
    Props().Load(*this, stream);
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
  ReadPath(stream);
  InitHeightOptions();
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

void CreatorEdging::BuildPropList() {
  RegisterDefaultProps(kClassEdging, &Edging::ClassPropList());
}

namespace {
CreatorEdging gEdgingCreator;
}  // namespace

ControlCreator* GetCreatorEdging() { return &gEdgingCreator; }
