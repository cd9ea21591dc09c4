#include "core/geomobj.h"

#include <algorithm>
#include <cmath>

#include "core/boxpanel.h"
#include "core/persist.h"
#include "core/proptable.h"
#include "core/renderbatch.h"
#include "core/scenequeries.h"
#include "core/transformobj.h"
#include "core/sceneobjectlist.h"
#include "geometry/angles.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.295776f;

// String ids of the labels.
constexpr int kEditFormatId = 6445;     // "Edit %s"
constexpr int kAddFormatId = 6438;      // "Add %s"
constexpr int kBoxNameId = 7079;        // "Box"
constexpr int kMaterialGroupId = 6227;  // "Material"
constexpr int kOptionsGroupId = 6229;   // "Options"
constexpr int kElevationId = 6289;      // "Elevation"
constexpr int kRotateXId = 6245;        // "Rotate about X"
constexpr int kRotateYId = 6246;
constexpr int kRotateZId = 6247;
constexpr int kMaterialLabelId = 6321;      // "Material"
constexpr int kMaterialsCategoryId = 5336;  // "Materials"

// The texture picker's folders.
constexpr const char* kMaterialFolders =
    "#material,data\\pool\\tile,data\\region\\,data\\retwall\\,data\\rock\\,data\\deck_fence\\,"
    "data\\deck_fence\\board\\,data\\building\\wall,data\\washes\\,data\\hatch\\";

uint32_t gModelCounter = 0;

// The box holds at least one point.
bool IsFilled(const BoundingBox& box) {
  return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

// A typed number as it reads; one that is not finite leaves the value.
float GeomParseFloat(const QString& text, float) {
  return static_cast<float>(platform::ParseCDouble(text));
}

PropRecord GroupRecord(int id, int captionId, const QString& className) {
  return PropRecord(id, platform::LoadString(captionId), kUIGroup, QStringLiteral("1"),
                    className);
}

// The texture picker's caption and category.
QString MaterialCaption() { return platform::LoadString(kMaterialLabelId); }
QString MaterialCategory() { return platform::LoadString(kMaterialsCategoryId); }

}  // namespace

float FiniteOr(float value, float def) { return std::isfinite(value) ? value : def; }

Point3 FiniteOr(const Point3& value, const Point3& def) {
  return Point3(FiniteOr(value.x, def.x), FiniteOr(value.y, def.y), FiniteOr(value.z, def.z));
}

// ---- The model maker.

GeomModelMaker::~GeomModelMaker() = default;

// ---- GeomObj.

GeomObj::GeomObj(int id, uint32_t serial) : Object(id, serial), modelNumber_(++gModelCounter) {
  // Texture, size and angle are shown; offsets, shininess and bump are not.
  material_.Init(kPropMaterial, QString::fromLatin1(kDefaultTexture),
                 QString::fromLatin1(kMaterialFolders), MaterialCaption(), MaterialCategory(),
                 kClassGeomObj, 0, 0);
}

GeomObj::~GeomObj() {
  if (model_ != nullptr && modelMaker_ != nullptr && modelMaker_ == GetMaker<GeomModelMaker>()) {
    modelMaker_->ReleaseModel(model_);
  }
}

void GeomObj::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (state != nullptr && material != nullptr) material_.Apply(*state, *material);
}

void GeomObj::SyncModel() {
  if (model_ == nullptr || modelMaker_ != GetMaker<GeomModelMaker>()) {
    // No model yet, or its maker's registration was taken back: a model
    // from the maker registered now (none without one).
    model_ = nullptr;
    modelMaker_ = GetMaker<GeomModelMaker>();
    if (modelMaker_ == nullptr) return;
    model_ = modelMaker_->TakeModel(GetModelName());
    if (model_ == nullptr) return;
    meshChanged_ = true;
  }
  if (meshChanged_) {
    modelMaker_->BuildModel(*model_, mesh_, *this);
    meshChanged_ = false;
  }
  modelMaker_->PlaceModel(*model_, root_);
}

GeomModelMaker* GeomObj::LiveMaker() const {
  if (model_ == nullptr || modelMaker_ == nullptr || modelMaker_ != GetMaker<GeomModelMaker>())
    return nullptr;
  return modelMaker_;
}

void GeomObj::AddToRenderBatch(RenderBatch& batch) {
  if (LiveMaker() != nullptr) batch.AddModel(*model_);
}

void GeomObj::CollectResources(std::vector<Resource*>& list) {
  GeomModelMaker* maker = LiveMaker();
  if (maker == nullptr) return;
  // A copy listed earlier in the pass has its material already.
  if (Model* copy = maker->CollectCopy(*model_, list)) material_.ApplyToMesh(*copy, 0);
}

void GeomObj::AddToLightmap(LMapMgr& builder) {
  if (GeomModelMaker* maker = LiveMaker()) maker->AddToLightmap(*model_, builder);
}

void GeomObj::ClearLightmaps() {
  if (GeomModelMaker* maker = LiveMaker()) maker->ClearLightmaps(*model_);
}

QString GeomObj::GetModelName() const { return platform::CFormat("GeomObj%u", modelNumber_); }

void GeomObj::Update() {
  if (HasFlags(kObjectSurfaceChanged)) BuildMesh();
}

void GeomObj::Save(PersistStream& stream) {
  Object::Save(stream);
  material_.Save(stream);
  Props().Save(*this, stream, "Elevation", "Elevation");
  stream.WritePoint3("Pos", pos_);
  stream.WritePoint3("Angles", angles_);
  Props().Save(*this, stream, "Mirror", "Mirror");
}

void GeomObj::Load(PersistStream& stream) {
  Object::Load(stream);
  material_.Load(stream);
  // A damaged file must not place the object at an infinite or undefined
  // point.
  Props().Load(*this, stream, "Elevation", "Elevation", 0);
  stream.ReadPoint3("Pos", pos_, Point3());
  stream.ReadPoint3("Angles", angles_, Point3());
  Props().Load(*this, stream, "Mirror", "Mirror", 0);
  pos_ = FiniteOr(pos_, Point3());
  angles_ = FiniteOr(angles_, Point3());
  // A design opens as it was saved: the stored ground height stands (the
  // objects under it may not be read yet).
  placingStored_ = true;
  BuildMesh();
  placingStored_ = false;
}

void GeomObj::HitTest(PickContext& context) {
  if (!context.Accepts(this) || mesh_.indices.size() < 3) return;
  if (!IsFilled(bounds_)) return;
  // Bounds first: a pick passes most objects by.
  if (WidenedBoxEntry(bounds_, context.origin, context.direction, context.range) < 0.0f) return;
  // Triangles whose corners lie outside the vertex list are skipped.
  const size_t vertexCount = mesh_.vertices.size();
  for (size_t i = 0; i + 2 < mesh_.indices.size(); i += 3) {
    Point3 corners[3];
    bool valid = true;
    for (int k = 0; k < 3; ++k) {
      const uint16_t index = mesh_.indices[i + static_cast<size_t>(k)];
      if (index >= vertexCount) {
        valid = false;
        break;
      }
      const Vertex& v = mesh_.vertices[index];
      corners[k] = TransformCoord(Point3(v.x, v.y, v.z), root_);
    }
    if (!valid) continue;
    Point3 hit;
    if (!IntersectRayTriangle(context.origin, context.direction, context.range, corners[0],
                              corners[1], corners[2], &hit)) {
      continue;
    }
    Point3 normal;
    TriangleNormal(normal, corners[0], corners[1], corners[2]);
    context.ReportHit(this, hit, normal, Point3::Distance(context.origin, hit), -1, 0);
  }
}

BoundingBox GeomObj::GetBounds() const {
  if (IsFilled(bounds_)) return bounds_;
  const Point3 base(pos_.x, pos_.y + elevation_, pos_.z);
  return BoundingBox(base, base);
}

bool GeomObj::GetScreenRect(ScreenRect& out, int) {
  // Every placement places the model too, so it stands where the object
  // does; a model whose maker is no longer registered is not asked.
  GeomModelMaker* maker = LiveMaker();
  return maker != nullptr && maker->GetScreenRect(*model_, out);
}

int GeomObj::EndUpdate() {
  const int count = Object::EndUpdate();
  BuildMesh();
  return count;
}

void GeomObj::GetCenter(Point3& out) const { out = Point3(pos_.x, pos_.y + elevation_, pos_.z); }

void GeomObj::GetAnchor(Point3& out) const { out = Point3(pos_.x, elevation_, pos_.z); }

float GeomObj::GetAngle() const { return angles_.y * kRadiansPerDegree; }

void GeomObj::Move(const Matrix4&, const Point3& anchor, const Point3& offset, bool vertical,
                   bool snap) {
  if (vertical) {
    elevation_ = anchor.y + offset.y;
    if (snap && std::fabs(elevation_ - restElevation_) < GetBounds().SnapTolerance()) {
      elevation_ = restElevation_;
    }
  } else {
    pos_.x = anchor.x + offset.x;
    pos_.z = anchor.z + offset.z;
  }
  Rebuild();
}

void GeomObj::Rotate(const Matrix4&, const Point3& centre, const Point3& startPosition,
                     float startAngle, float angle) {
  const Point3 turned = TransformCoord(Point3(startPosition.x - centre.x, 0.0f,
                                              startPosition.z - centre.z),
                                       Matrix4::RotationY(angle));
  pos_.x = centre.x + turned.x;
  pos_.z = centre.z + turned.z;
  angles_.y = WrapAngle(startAngle - angle) * kDegreesPerRadian;
  Rebuild();
}

void GeomObj::BakeTransform(const Matrix4& matrix) {
  if (GetShape()) {
    Object::BakeTransform(matrix);
    return;
  }
  Matrix4 placement;
  if (mirror_) placement.Scale(1.0f, 1.0f, -1.0f);
  placement.RotateZ(angles_.z * kRadiansPerDegree);
  placement.RotateX(-angles_.x * kRadiansPerDegree);
  placement.RotateY(-angles_.y * kRadiansPerDegree);
  placement.AddTranslation(pos_);
  const Matrix4 baked = placement * matrix;
  Point3 turns;
  Point3 translation;
  bool mirrored = false;
  baked.Decompose(turns, &translation, nullptr, &mirrored);
  pos_ = FiniteOr(translation, pos_);
  angles_.x = WrapDegrees(-turns.x * kDegreesPerRadian);
  angles_.y = WrapDegrees(-turns.y * kDegreesPerRadian);
  angles_.z = WrapDegrees(turns.z * kDegreesPerRadian);
  angles_ = FiniteOr(angles_, Point3());
  mirror_ = mirrored;
  Rebuild();
}

void GeomObj::Rebuild() {
  // The ground under the base point: a downward pick through the whole
  // scene that leaves this primitive out.
  if (placingStored_) {
    PlaceOnGround(pos_.y);
    return;
  }
  PlaceOnGround(GetSurfaceHeight(pos_, nullptr, nullptr, nullptr, this, kSurfaceAny));
}

void GeomObj::ApplyTranslatorMatrix(TransformObj& record) {
  // Back to the start position (and elevation) on a fresh ground pick; the
  // height of the placement above its ground does not change with a move,
  // so the start matrix tells the ground it had.
  Object::ApplyTranslatorMatrix(record);
  if (IsUpdating()) return;
  const float above = root_(3, 1) - pos_.y;
  const float ground = record.GetStartMatrix()(3, 1) - above;
  if (std::isfinite(ground) && ground != pos_.y) PlaceOnGround(ground);
}

void GeomObj::PlaceOnGround(float ground) {

  // The turns are about the vertical line through the geometry's own
  // origin at the height of its centre.
  BoundingBox local;
  for (const Vertex& v : mesh_.vertices) local.Extend(Point3(v.x, v.y, v.z));
  const float cy = IsFilled(local) ? local.Center().y : 0.0f;

  Matrix4 placement;
  if (mirror_) placement.Scale(1.0f, 1.0f, -1.0f);
  placement.AddTranslationXYZ(0.0f, -cy, 0.0f);
  placement.RotateZ(angles_.z * kRadiansPerDegree);
  placement.RotateX(-angles_.x * kRadiansPerDegree);
  placement.RotateY(-angles_.y * kRadiansPerDegree);
  placement.AddTranslationXYZ(0.0f, cy, 0.0f);

  // While an edit is in progress the stored ground height stays that of
  // the last rebuild outside an edit.
  if (!IsUpdating()) pos_.y = ground;
  placement.AddTranslationXYZ(pos_.x, ground + elevation_, pos_.z);
  root_ = placement;

  bounds_ = BoundingBox();
  for (const Vertex& v : mesh_.vertices) bounds_.Extend(TransformCoord(Point3(v.x, v.y, v.z), root_));
  restElevation_ = IsFilled(bounds_) ? ground + elevation_ - bounds_.min.y : 0.0f;
  SyncModel();
  UpdateIndex();
}

void GeomObj::InitAt(const Point3& position, const PropRecordList* defaults) {
  pos_ = position;
  const PropRecordList& list = defaults ? *defaults : ClassPropList();
  material_.ApplyDefaultProps(list);
  elevation_ = FiniteOr(list.GetFloat(kPropElevation, 0.0f), 0.0f);
  angles_ = Point3();
  BuildMesh();
}

const PropTable<GeomObj>& GeomObj::Props() {
  using Row = PropRow<GeomObj>;
  static constexpr auto kPlace = [](GeomObj& object) { object.Rebuild(); };
  // The angles are shown for an object only.
  static constexpr auto kAngle = [](int id, int labelId, float (*get)(const GeomObj&),
                                    void (*set)(GeomObj&, float)) {
    return Row::Number(id, get, set)
        .Limits(PropFinite(-359.0f, 359.0f))
        .Panel(PropPanel::Number(labelId, ValueKind::Angle).ObjectOnly())
        .Changed(kPlace);
  };
  static const PropTable<GeomObj> table(
      {Row::Field(kPropElevation, "Elevation", &GeomObj::elevation_)
           .Limits(PropFinite(-1800.0f, 1800.0f))
           .Panel(PropPanel::Number(kElevationId, ValueKind::Length).Sliders(0.0f, 360.0f))
           .Missing(PropMissing::kZero)
           .Changed(kPlace),
       kAngle(
           kPropAngleX, kRotateXId, [](const GeomObj& object) { return object.angles_.x; },
           [](GeomObj& object, float value) { object.angles_.x = value; }),
       kAngle(
           kPropAngleY, kRotateYId, [](const GeomObj& object) { return object.angles_.y; },
           [](GeomObj& object, float value) { object.angles_.y = value; }),
       kAngle(
           kPropAngleZ, kRotateZId, [](const GeomObj& object) { return object.angles_.z; },
           [](GeomObj& object, float value) { object.angles_.z = value; }),
       // Set by mirroring the primitive.
       Row::Field(kPropFileOnly, "Mirror", &GeomObj::mirror_).Missing(PropMissing::kZero)},
      {}, {.number = GeomParseFloat});
  return table;
}

void GeomObj::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (!material_.SetProp(propertyId, text, blocks)) Props().Set(*this, propertyId, text);
}

void GeomObj::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!material_.GetProp(propertyId, out, blocks)) Props().Get(*this, propertyId, out);
}

void GeomObj::AddTitleRecord(PropRecordList& list) {
  list.Add(PropRecord(kPropTitle, FormatStringResource(kEditFormatId, kBoxNameId), kUITitle,
                      QString(), QString()));
}

void GeomObj::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) AddTitleRecord(list);
  const QString className = GetClassName();
  list.Add(GroupRecord(kPropMaterialGroup, kMaterialGroupId, className));
  material_.GetProps(list);
  list.Add(GroupRecord(kPropOptionsGroup, kOptionsGroupId, className));
  Props().AddRecords(*this, list);
}

PropRecordList& GeomObj::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    const QString className = ClassNameOf(kClassGeomObj);
    list.Add(PropRecord(kPropTitle, FormatStringResource(kAddFormatId, kBoxNameId), kUITitle,
                        QString(), QString()));
    list.Add(GroupRecord(kPropMaterialGroup, kMaterialGroupId, className));
    AddTexturePropRecord(kPropMaterial, QString::fromLatin1(kDefaultTexture),
                         QString::fromLatin1(kMaterialFolders), MaterialCaption(),
                         MaterialCategory(), list, kClassGeomObj, 0);
    list.Add(GroupRecord(kPropOptionsGroup, kOptionsGroupId, className));
    Props().AddDefaultRecords(list);
  }
  return list;
}

// ---- CreatorGeomObj.

void CreatorGeomObj::BuildPropList() {
  // Registered at every start-up pass, so that a store cleared in between
  // gets the list again; the list itself is built once.
  RegisterDefaultProps(kClassGeomObj, &GeomObj::ClassPropList());
}

ControlCreator* GetCreatorGeomObj() {
  static CreatorGeomObj creator;
  return &creator;
}
