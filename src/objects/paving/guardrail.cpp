/*
 * Models a guardrail along an open path: rails, posts and bolts are generated from the path's
 * outline, a height, a post spacing and a shared profile. Creation, loading and property edits set
 * the path or the fields and then go through Rebuild, which refreshes the outline first and
 * derives the geometry, post list and bounds from it. Drawing is left to a body maker that
 * receives the finished geometry. One property table serves the defaults, the panel and the saved
 * form, while the two materials handle their own properties beside it.
 */
#include "objects/paving/guardrail.h"

#include <algorithm>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/random.h"
#include "objects/paving/pavingprops.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace {

// Surface kind of the ground and what stands on it.
constexpr int kSurfacePaving = 2;
// Hide flags of both material pickers: no offset, shininess or bump rows.
constexpr uint32_t kMaterialHideFlags = 7;

constexpr int kNameId = 8309;           // "Guardrail"
constexpr int kRailCategoryId = 5118;   // "Guardrail"
constexpr int kPostCategoryId = 8107;   // "Guardrail Post"
constexpr int kRailLabelId = 8319;      // "Rail material"
constexpr int kPostLabelId = 8320;      // "Post material"
constexpr int kRailGroupId = 8321;      // "Rail material"
constexpr int kPostGroupId = 8322;      // "Post material"
constexpr int kMaterialsCategoryId = 7238;  // "Road"
constexpr int kMaterialsItemId = 8209;      // "Guardrail"
constexpr int kLengthValueKind = 1;

QString Text(int id) { return platform::LoadString(id); }
QString GuardrailName() { return Text(kNameId); }
// A literal, unlike the displayed name from the string table, so the class key in the group
// records does not change with the language of the strings.
QString ClassName() { return QStringLiteral("Guardrail"); }

PropRecord GuardrailGroup(int id, const QString& label, bool open) {
  return paving::Group(id, label, open, ClassName());
}

}  // namespace

Guardrail::Guardrail(int id, uint32_t serial)
    : PathStrip(id, serial, "Guardrail", kObjectRaisedChanged, kPathKeys) {
  rail_.Init(kPropRailMaterial, QString::fromLatin1(kRailTexture), QString::fromLatin1(kRailFolders),
             Text(kRailLabelId), Text(kRailCategoryId), kClassGuardrail, 0, kMaterialHideFlags);
  post_.Init(kPropPostMaterial, QString::fromLatin1(kPostTexture), QString::fromLatin1(kPostFolders),
             Text(kPostLabelId), Text(kPostCategoryId), kClassGuardrail, 0, kMaterialHideFlags);
  // A profile that failed to load is tried again by the next guardrail.
  if (SharedGuardrailProfile().IsEmpty()) LoadGuardrailProfile(QString::fromLatin1(kProfilePath));
}

// Fields are assigned directly rather than through the property table, whose change hook would
// rebuild after each one; the single Rebuild at the end sees them all.
void Guardrail::InitFromPoints(const std::vector<Point3>& points,
                               const std::vector<int32_t>& kinds, const PropRecordList& defaults) {
  path_->SetFromPoints(Matrix4(), points, kinds, false);
  rail_.ApplyDefaultProps(defaults);
  post_.ApplyDefaultProps(defaults);
  height_ = defaults.GetFloat(kPropHeight, 0.0f);
  postSpacing_ = defaults.GetFloat(kPropPostSpacing, 0.0f);
  switchSides_ = defaults.GetBool(kPropSwitchSides, false);
  Rebuild();
}

void Guardrail::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  CopyPath(shape);
  // The source shape may be a closed area, but a guardrail runs from one end to the other, so the
  // copied path is opened before anything is built from it.
  path_->SetClosed(false, false);
  // Without a default list the materials, height and spacing keep the values they already have.
  if (defaults) {
    rail_.ApplyDefaultProps(*defaults);
    post_.ApplyDefaultProps(*defaults);
    height_ = defaults->GetFloat(kPropHeight, 0.0f);
    postSpacing_ = defaults->GetFloat(kPropPostSpacing, 0.0f);
  }
  Rebuild();
}

// ---- Rebuild.

void Guardrail::Rebuild() {
  // Must come before BuildModel, which reads the outline points for both the geometry and the
  // fallback bounds.
  path_->UpdateOutline(kSurfacePaving, 0.0f, kFarValue, false, kFarValue);
  // The posts' texture offsets come out the same on every build.
  SetRandomSeed(0);
  // During an update only the outline follows the change; meshes, posts and bounds stay as last
  // built until a Rebuild runs outside the update.
  if (!IsUpdating()) {
    BuildModel();
    UpdateIndex();
  }
}

// Returns a copy, so switching sides never alters the stored path. Points A, B, C are handed on as
// C, B, A: with the direction of travel reversed, what was built on the left of the line comes out
// on its right.
std::vector<Point3> Guardrail::BuildPath() const {
  std::vector<Point3> path = path_->outline.points;
  if (switchSides_) std::reverse(path.begin(), path.end());
  return path;
}

// Regenerates everything derived from the path and settings. The post list and bounds are
// refreshed even when no body maker is available; only the drawable model is skipped then.
void Guardrail::BuildModel() {
  ++buildCount_;
  GuardrailGeometry geometry;
  BuildGuardrailGeometry(BuildPath(), height_, postSpacing_, SharedGuardrailProfile(), geometry);
  posts_ = geometry.posts;
  bounds_.Clear();
  for (const MeshBuilder* builder : {&geometry.postMesh, &geometry.boltMesh, &geometry.railMesh})
    for (const Vertex& v : builder->Vertices()) bounds_.Extend(Point3(v.x, v.y, v.z));
  // When the geometry has no vertices, the outline points supply the bounds instead. If there are
  // no points either, the bounds remain invalid.
  if (!bounds_.IsValid())
    for (const Point3& p : path_->outline.points) bounds_.Extend(p);
  if (GuardrailBodyMaker* maker = SyncBody(false)) maker->Build(*this, geometry, *body_.GetModel());
}

// ---- The body.

void Guardrail::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (!state || !material) return;
  // Only the post part takes the post material; whatever other part the body holds is drawn with
  // the rail material.
  if (body_.PartIdOf(*material) == GuardrailBodyMaker::kPostPart)
    post_.Apply(*state, *material);
  else
    rail_.Apply(*state, *material);
}

void Guardrail::HitTest(PickContext& context) {
  if (context.viewKind == 1 || context.viewKind == 5) PickPathThenBody(context);
}

void Guardrail::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  // The quantity is the length along the outline, measured as an open line: legs of 120 and 240
  // count as 360, with no closing leg back to the start. Switching sides does not affect it.
  scene->Materials().AddToMaterialsList(kMaterialsCategoryId, kMaterialsItemId, QString(),
                                        PolylineLengthOf(path_->outline.points, false),
                                        kLengthValueKind, 0);
}

// ---- Object operations.

void Guardrail::BakeTransform(const Matrix4& matrix) {
  BakeSwitchingSides(matrix, switchSides_, true);
}

// ---- Properties.

PropRecordList& Guardrail::ClassPropList() {
  static PropRecordList list;
  // Filled on the first call, after which every caller shares the same list by reference, so a
  // change made through it is seen by later calls.
  if (!list.IsEmpty()) return list;
  paving::AddTitle(list, kPropTitle, true, GuardrailName());
  list.Add(GuardrailGroup(kPropRailGroup, Text(kRailGroupId), false));
  // These arguments repeat those given to the material's Init in the constructor; keep the two in
  // step, or the class defaults will differ from what a new guardrail starts with.
  AddTexturePropRecord(kPropRailMaterial, QString::fromLatin1(kRailTexture),
                       QString::fromLatin1(kRailFolders), Text(kRailLabelId),
                       Text(kRailCategoryId), list, kClassGuardrail, 0);
  list.Add(GuardrailGroup(kPropPostGroup, Text(kPostGroupId), false));
  AddTexturePropRecord(kPropPostMaterial, QString::fromLatin1(kPostTexture),
                       QString::fromLatin1(kPostFolders), Text(kPostLabelId),
                       Text(kPostCategoryId), list, kClassGuardrail, 0);
  list.Add(GuardrailGroup(kPropOptionsGroup, Text(6229), true));
  Props().AddDefaultRecords(list);
  AddClassPathRecords(list, kPathKeys, 1);
  return list;
}

// Keeps the group order of the class list, but with this object's own values, and adds the path's
// length as information.
void Guardrail::GetProps(PropRecordList& list) {
  paving::AddTitle(list, kPropTitle, false, GuardrailName());
  list.Add(GuardrailGroup(kPropRailGroup, Text(kRailGroupId), false));
  rail_.GetProps(list);
  list.Add(GuardrailGroup(kPropPostGroup, Text(kPostGroupId), false));
  post_.GetProps(list);
  list.Add(GuardrailGroup(kPropOptionsGroup, Text(6229), true));
  Props().AddRecords(*this, list);
  AddPathRecords(list);
  AddLengthInfo(list, kPropInfoGroup, Text(1928), ClassName(), kPropLength, Text(6310));
}

const PropTable<Guardrail>& Guardrail::Props() {
  using Row = PropRow<Guardrail>;
  static constexpr auto kRebuild = [](Guardrail& rail) { rail.Rebuild(); };
  // Each row ties a field to its saved name, limits, panel control and rebuild hook. The limits
  // are wider than the slider: a height of 60 lies within 12 to 240 although the slider spans only
  // 18 to 48.
  static const PropTable<Guardrail> table(
      {Row::Field(kPropSwitchSides, "SwitchSides", &Guardrail::switchSides_)
           .Panel(PropPanel::Check(6395))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       Row::Field(kPropHeight, "Height", &Guardrail::height_, kDefaultHeight)
           .Limits(PropFinite(12.0f, 240.0f))
           .Panel(PropPanel::Number(6303, ValueKind::Length).Sliders(18.0f, 48.0f))
           .Changed(kRebuild),
       Row::Field(kPropPostSpacing, "PostSpacing", &Guardrail::postSpacing_, kDefaultPostSpacing)
           .Limits(PropFinite(24.0f, 144.0f))
           .Panel(PropPanel::Number(6345, ValueKind::Length))
           .Changed(kRebuild)},
      {.order = {"Height", "PostSpacing", "SwitchSides"}},
      {.number = paving::ParsedFloat, .flag = paving::ParsedFlag});
  return table;
}

// The post material is asked only when the rail material does not take the id, so the two must use
// distinct property ids. False means that neither recognised it.
bool Guardrail::SetPartProp(int propertyId, const QString& text, const BlobList* blocks) {
  // A material edit changes only what is bound at draw time.
  return rail_.SetProp(propertyId, text, blocks) || post_.SetProp(propertyId, text, blocks);
}

bool Guardrail::GetPartProp(int propertyId, QString& out, BlobList* blocks) const {
  return rail_.GetProp(propertyId, out, blocks) || post_.GetProp(propertyId, out, blocks);
}

// ---- Persistence.

void Guardrail::Save(PersistStream& stream) {
  // The order written here is the file layout: base object, rail material, post material, table
  // fields, path. Load reads the same sequence, so a change to one needs the matching change in
  // the other.
  Object::Save(stream);
  rail_.Save(stream);
  post_.Save(stream);
  Props().Save(*this, stream);
  path_->Save(stream);
}

void Guardrail::Load(PersistStream& stream) {
  Object::Load(stream);
  rail_.Load(stream);
  post_.Load(stream);
  Props().Load(*this, stream);
  ReadPath(stream);
  // Comes last because the geometry needs the height, spacing, side and path together.
  Rebuild();
}

namespace {
CreatorGuardrail gGuardrailCreator;
}  // namespace

// The creator has static storage; callers must not delete it.
ControlCreator* GetCreatorGuardrail() { return &gGuardrailCreator; }
