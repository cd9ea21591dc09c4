/*
 * Builds strips along a drawn outline, edging and retaining walls, as models that stand on the
 * photograph's ground. Rebuild is the hub: it evaluates the outline, stretches it onto the tilted
 * ground, lets the kind fill in its profile, has the model services build into the held model and
 * then places that model. Drawing, picking and bounds answer from the model alone, so a change to
 * the outline, width or perspective shows only after a rebuild. Materials are bound per part at
 * drawing. Properties pass from the kind's materials to its table and last to the strip's shared
 * ids.
 */
#include "objects/photo/photostrips.h"

#include <algorithm>
#include <cmath>

#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "objects/general/accessory.h"
#include "objects/photo/photorows.h"
#include "objects/photo/photoshaperecords.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"

using namespace photo_records;

namespace {

constexpr float kNoElevation = 9999999.0f;
// The point kind and the height both keep their undo copy in this block, so one BlobList serves
// one property at a time.
constexpr int kUndoBlob = 0;
constexpr int kEdgingNameId = 6079;      // "Edging"
constexpr int kMaterialGroupId = 6227;   // "Material"
constexpr int kMaterialLabelId = 6321;   // "Material"
constexpr int kOptionsGroupId = 6229;    // "Options"
constexpr int kClosedLabelId = 6265;     // "Closed"
constexpr int kCopingGroupId = 6282;     // "Coping"
constexpr int kWallMaterialId = 6552;    // "Wall Material"

QString Text(int id) { return platform::LoadString(id); }

// Returns a pointer into the caller's storage, which must outlive its use, or null when there are
// no blocks or the block can't be copied.
const ShapeUndoData* UndoOf(const BlobList* blocks, ShapeUndoData& storage) {
  return blocks && blocks->Copy(kUndoBlob, storage) ? &storage : nullptr;
}

// The slider may end below the largest value allowed, as with the edging height, whose slider
// stops at 36. It always starts at the minimum.
PropRecord Float(int id, int kind, float value, float minimum, float maximum,
                 const QString& label, float sliderMaximum) {
  return PropRecord::InitFloat(id, kind, value, 0, minimum, maximum, label, minimum,
                               sliderMaximum, 1, 0);
}

// The width as the default lists show it (the object's is its row's).
template <class T>
PropRecord WallWidth(const T* strip) {
  if (strip) return PropRecord();
  return Float(PhotoStrip::kPropWidth, 0, T::kDefaultWidth, PhotoStrip::kMinWidth,
               PhotoStrip::kMaxWidth, QStringLiteral("Wall width"),
               photo_rows::kStripWidthSliderMax);
}

}  // namespace

// ---- The model hold.

void PhotoModelHold::Reset(Model* model, AccessoryModelMaker* maker) {
  // The old maker is only compared by address with the current one before it is used. If it has
  // been replaced or is gone, the model is dropped without a call, since the pointer may no longer
  // be valid.
  if (model_ && maker_ && maker_ == GetMaker<AccessoryModelMaker>()) maker_->ReleaseModel(model_);
  model_ = model;
  maker_ = model ? maker : nullptr;
}

Model* PhotoModelHold::Get() const {
  // Answers null as soon as the maker that made the model is no longer the current one, so callers
  // ask anew each time instead of keeping the pointer.
  return (model_ && maker_ && maker_ == GetMaker<AccessoryModelMaker>()) ? model_ : nullptr;
}

// Not null exactly when Get() is not null. That is why the methods below test Get() first and then
// use Maker() without a test of its own.
AccessoryModelMaker* PhotoModelHold::Maker() const { return Get() ? maker_ : nullptr; }

// ---- The ground model.

float PhotoStripTheta(float persp) { return persp / 100.0f * 90.0f * 0.0174532924f; }

// Divides z by the cosine of the tilt so that the later turn about X brings a ground point back to
// its drawn z. At 45 degrees z = 10 becomes about 14.14, and 14.14 times cos 45 is 10 again. x and
// y pass through unchanged, and the points keep their number and order.
std::vector<Point3> PhotoStripGround(const std::vector<Point3>& outline, float theta) {
  std::vector<Point3> ground;
  ground.reserve(outline.size());
  const float c = std::cos(theta);
  // The elevation stays within 9 to 81 degrees, so cos theta is never 0;
  // the guard keeps a damaged value finite all the same.
  const float depth = std::fabs(c) > 1e-6f ? 1.0f / c : 0.0f;
  for (const Point3& p : outline) ground.emplace_back(p.x, p.y, p.z * depth);
  return ground;
}

// ---- PhotoStrip.

PhotoStrip::PhotoStrip(int id, uint32_t serial, float width, float persp, float maxHeight,
                       const char* modelName)
    : PhotoObject(id, serial), shape_(std::make_unique<Shape>(0)), width_(width), persp_(persp) {
  // The constructor does not rebuild: FillBuild belongs to the derived kind, which does not exist
  // yet at this point. The first build comes later, from InitFromPoints or Load for example.
  shape_->SetHeightOptions(0, 1, 2, 1.0f, maxHeight, false);
  // Without a maker the strip has no model. It still keeps, edits and saves its outline, but draws
  // nothing and cannot be picked.
  if (AccessoryModelMaker* maker = GetMaker<AccessoryModelMaker>()) {
    // The running number is appended to the model name, giving for instance PhotoEdging7. Without
    // the application services it is 0.
    const uint32_t number = GetAppServices() ? GetAppServices()->NextRunningNumber() : 0;
    model_.Reset(maker->TakeNamedModel(platform::CFormat("%s%u", modelName, number)), maker);
  }
}

PhotoStrip::~PhotoStrip() = default;

void PhotoStrip::Rebuild() {
  // Must come first, as everything below reads the evaluated points and the closed flag.
  shape_->UpdateOutline(0, 0.0f, kNoElevation, false, kNoElevation);
  const std::vector<Point3>& outline = shape_->outline.points;
  build_ = PhotoStripBuild();
  build_.zeroMarks.reserve(outline.size());
  // Marks the points whose y is exactly 0, one mark per outline point. The path below is made from
  // the same points, so marks and path share their indices.
  for (const Point3& p : outline) build_.zeroMarks.push_back(p.y == 0.0f ? 1 : 0);
  // The perspective is a percentage of a right angle: 50 gives 45 degrees, about 0.785 radians.
  // The same angle must serve the stretch here and the rotation below, or the strip would leave
  // its drawn line.
  const float theta = PhotoStripTheta(persp_);
  build_.path = PhotoStripGround(outline, theta);
  build_.width = width_;
  build_.closed = shape_->outline.closed;
  // Comes after the path is set, because the kinds size their profile flags by it.
  FillBuild(build_);

  if (Model* model = model_.Get()) {
    if (PhotoModelServices* services = GetPhotoModelServices()) {
      services->BuildStrip(*this, build_, BodyMaterial(), CapMaterial(), *model);
    }
    // The rotation is the counterpart of the stretch in PhotoStripGround. It is applied even when
    // there are no model services to build the strip.
    model_.Maker()->PlaceModel(*model, Matrix4::RotationX(theta), true);
  }
  // Left to the end because GetBounds answers from the model, which has its new extent only once
  // it is built and placed.
  UpdateIndex();
}

void PhotoStrip::InitFromPoints(const std::vector<Point3>& points,
                                const std::vector<int32_t>& kinds, bool closed) {
  // The points go in first, since ApplyDefaults writes the default height to them. The defaults in
  // turn precede the rebuild, which needs the width and the perspective.
  shape_->SetFromPoints(Matrix4(), points, kinds, closed);
  ApplyDefaults();
  AssignTopRenderPriority();
  Rebuild();
}

void PhotoStrip::Draw(RenderContext* context) {
  Model* model = model_.Get();
  if (context && model) DrawModelWithShadow(*context, *model, false);
}

// Picks against the built model, not the outline, and only in view kind 1. Without a model nothing
// is hit.
void PhotoStrip::HitTest(PickContext& context) {
  if (!context.Accepts(this) || context.viewKind != 1) return;
  if (Model* model = model_.Get()) model_.Maker()->Pick(*model, context, *this, true);
}

// Returns false and leaves the rectangle untouched when there is no model. The flag is ignored.
bool PhotoStrip::GetScreenRect(ScreenRect& out, int) {
  Model* model = model_.Get();
  return model && model_.Maker()->GetScreenRect(*model, out);
}

// Without a model the result is a default box.
BoundingBox PhotoStrip::GetBounds() const {
  Model* model = model_.Get();
  return model ? model_.Maker()->GetBounds(*model, false) : BoundingBox();
}

void PhotoStrip::CollectResources(std::vector<Resource*>& list) {
  if (Model* model = model_.Get()) model_.Maker()->CollectResource(*model, list);
}

// Rebuilds whatever the count is, so nested updates rebuild at each end and not just at the
// outermost.
int PhotoStrip::EndUpdate() {
  const int count = PhotoObject::EndUpdate();
  Rebuild();
  return count;
}

void PhotoStrip::SetMatrix(const Matrix4& matrix) {
  // The matrix goes to the outline and not to the model: Rebuild places the model by the
  // perspective angle alone, so a move has to come in through the outline.
  shape_->xform = matrix;
  Rebuild();
}

// The result tells whether the id belongs to the strip, not whether something changed. A point
// kind or height that the shape does not take still returns true, but skips the rebuild.
bool PhotoStrip::SetStripProp(int id, const QString& text, const BlobList* blocks) {
  ShapeUndoData undo;
  switch (id) {
    case kPropClosed:
      // Any number above 0 closes the strip; 0 and negative numbers open it.
      shape_->SetClosed(platform::ParseCInteger(text) > 0, false);
      Rebuild();
      return true;
    case kPropCurveType:
      if (shape_->SetPointKindText(text, UndoOf(blocks, undo))) Rebuild();
      return true;
    case kPropHeight:
      if (shape_->SetPointParamText(0, text, UndoOf(blocks, undo))) Rebuild();
      return true;
    default:
      return false;
  }
}

// The counterpart of SetStripProp: the undo data put in the block here is what that method hands
// back to the shape.
bool PhotoStrip::GetStripProp(int id, QString& out, BlobList* blocks) const {
  ShapeUndoData undo;
  switch (id) {
    case kPropClosed:
      // Either flag is enough, the evaluated outline's or the first curve's. A shape without
      // curves is judged by its outline alone.
      out = PropIntText(shape_->outline.closed ||
                                (!shape_->curves.empty() && shape_->curves[0]->closed)
                            ? 1
                            : 0);
      return true;
    case kPropCurveType:
      shape_->GetPointKindText(out, undo);
      // The shape fills the undo data in any case; it is handed on only when the caller wants
      // blocks.
      if (blocks) blocks->Set(undo.data(), static_cast<uint32_t>(undo.size()), kUndoBlob);
      return true;
    case kPropHeight:
      shape_->GetPointParamText(0, out, undo);
      if (blocks) blocks->Set(undo.data(), static_cast<uint32_t>(undo.size()), kUndoBlob);
      return true;
    default:
      return false;
  }
}

void PhotoStrip::AddStripRecords(const PhotoStrip* strip, PropRecordList& list, float maxHeight,
                                 float sliderMaxHeight, float defaultHeight) {
  // Without a strip the records describe the class defaults: no Closed box, since InitFromPoints
  // gets that flag from its caller, spline points and the default height.
  const Shape* shape = strip ? strip->shape_.get() : nullptr;
  if (shape) {
    const bool closed = !shape->curves.empty() && shape->curves[0]->closed;
    list.Add(PropRecord::InitInt(kPropClosed, closed ? 1 : 0, Text(kClosedLabelId), kUICheckbox,
                                 QString(), 0));
  }
  list.Add(PropRecord(kPropEditPoints, Text(kEditPointsId), kUIToggle, QString(), QString()));
  list.Add(PropRecord::InitIndex(kPropCurveType, shape ? shape->GetCommonPointKind() : kPointSpline,
                                 kUICurveType, Text(kCurveTypeId), QString(), 0));
  list.Add(Float(kPropHeight, 0, shape ? shape->GetCommonPointParam(0) : defaultHeight, 1.0f,
                 maxHeight, Text(kHeightId), sliderMaxHeight));
}

// Needs width_ to be loaded already, because the conversion of older files uses it. Both kinds
// therefore load their property table before calling this.
void PhotoStrip::LoadStripBody(PersistStream& stream, int32_t version) {
  shape_->Load(stream);
  LoadPriority(stream);
  if (version < kVersion) {
    // Older files kept the outline on the strip's centre line.
    shape_->BakeTransform();
    // Moves the first curve by half the width, so a width of 4 shifts it by -2. The transform is
    // baked beforehand so that the shift is measured in final units and not scaled or turned
    // afterwards.
    if (!shape_->curves.empty()) shape_->curves[0]->ShiftAlongNormals(-width_ * 0.5f);
  }
}

void PhotoStrip::SaveStripBody(PersistStream& stream) const {
  shape_->Save(stream);
  stream.WriteUInt("RenderPriority", GetRenderPriority());
}

void PhotoStrip::LoadPriority(PersistStream& stream) {
  // The current priority is the fallback for a file without the key. Either value is then pulled
  // into the photo group.
  uint32_t priority = GetRenderPriority();
  stream.ReadUInt("RenderPriority", priority, priority);
  SetRenderPriority(IntoPhotoGroup(priority));
}

// ---- PhotoEdging.

PhotoEdging::PhotoEdging(int id, uint32_t serial)
    : PhotoStrip(id, serial, kDefaultWidth, kDefaultPersp, kMaxHeight, "PhotoEdging") {
  material_.Init(kPropMaterial, QString::fromLatin1(kTexture), QString::fromLatin1(kFolders),
                 Text(kMaterialLabelId), Text(kEdgingNameId), kClassId, 0, 0);
}

PhotoEdging::~PhotoEdging() = default;

void PhotoEdging::FillBuild(PhotoStripBuild& build) const {
  // One flag per path point, so the path must be filled before this is called. Edging sets every
  // flag, its profile kind and both sizes to 0.
  build.profileFlags.assign(build.path.size(), 0);
  build.profileKind = 0;
  build.height = 0.0f;
  build.depth = 0.0f;
}

const PropTable<PhotoEdging>& PhotoEdging::Props() {
  using Row = PropRow<PhotoEdging>;
  static const PropTable<PhotoEdging> table(
      {Row::Group<kPropMaterialGroup, kMaterialGroupId>(),
       Row::Group<kPropOptionsGroup, kOptionsGroupId>(),
       photo_rows::StripWidthRow<PhotoEdging>(&PhotoEdging::width_),
       Row::Record(kPropWidth, WallWidth<PhotoEdging>),
       photo_rows::StripPerspRow<PhotoEdging>(&PhotoEdging::persp_)});
  return table;
}

void PhotoEdging::ApplyDefaults() {
  const PropRecordList& defaults = ClassPropList();
  material_.ApplyDefaultProps(defaults);
  Props().ApplyDefaults(*this, defaults);
  // The height is not a table row but lives in the outline's points, so it is set separately, with
  // kDefaultHeight as the fallback when the list has no value.
  shape_->SetPointParam(0, defaults.GetFloat(kPropHeight, kDefaultHeight), true);
  // Placed after the table's defaults so that it wins: a new strip starts with the standard
  // perspective whatever the list holds.
  persp_ = kDefaultPersp;
}

void PhotoEdging::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  // Edging has a single material, so every part gets it and the part id is not looked at.
  if (state && material) material_.Apply(*state, *material);
}

void PhotoEdging::Save(PersistStream& stream) {
  PhotoObject::Save(stream);
  stream.WriteInt("Version", kVersion);
  material_.Save(stream);
  Props().Save(*this, stream);
  SaveStripBody(stream);
}

void PhotoEdging::Load(PersistStream& stream) {
  PhotoObject::Load(stream);
  int32_t version = 0;
  // A file without a version counts as version 0, and LoadStripBody then converts its outline like
  // that of an older file.
  stream.ReadInt("Version", version, 0);
  material_.Load(stream);
  Props().Load(*this, stream);
  LoadStripBody(stream, version);
  Rebuild();
}

void PhotoEdging::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddTextureToMaterialsList(Text(kMaterialsOtherId), QStringLiteral("Edging"),
                                               material_.GetTextureName(), 1.0f, 0);
}

void PhotoEdging::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // The material is bound at drawing: its change needs no sweep.
  if (material_.SetProp(propertyId, text, blocks)) return;
  // The strip's ids are tried last, and an id that nobody knows is ignored silently.
  if (!Props().Set(*this, propertyId, text)) SetStripProp(propertyId, text, blocks);
}

void PhotoEdging::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (material_.GetProp(propertyId, out, blocks)) return;
  if (!Props().Get(*this, propertyId, out)) GetStripProp(propertyId, out, blocks);
}

void PhotoEdging::GetProps(PropRecordList& list) {
  // The title is added only to an empty list, so a list that already has records gets no second
  // one.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, Title(kEditFormatId, kEdgingNameId), kUITitle, QString(),
                        QString()));
  }
  Props().AddRecords(*this, list, kPropMaterialGroup, kPropMaterialGroup);
  // Sits between the two runs of table rows so that the material appears under its own group
  // heading. ClassPropList keeps the same order.
  material_.GetProps(list);
  Props().AddRecords(*this, list, kPropOptionsGroup, kPropPersp);
  AddStripRecords(this, list, kMaxHeight, 36.0f, kDefaultHeight);
}

// Built on the first call and shared from then on. The list is returned by reference and
// ApplyDefaults reads it, so values changed in it carry over to edging added later.
PropRecordList& PhotoEdging::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, Title(kAddFormatId, kEdgingNameId), kUITitle, QString(),
                      QString()));
  Props().AddDefaultRecords(list, kPropMaterialGroup, kPropMaterialGroup);
  // A temporary material supplies the default record. Its Init arguments repeat those of the
  // constructor; change both together, or the list and a new object will start out differently.
  ObjectMaterial material;
  material.Init(kPropMaterial, QString::fromLatin1(kTexture), QString::fromLatin1(kFolders),
                Text(kMaterialLabelId), Text(kEdgingNameId), kClassId, 0, 0);
  material.GetProps(list);
  Props().AddDefaultRecords(list, kPropOptionsGroup, kPropPersp);
  AddStripRecords(nullptr, list, kMaxHeight, 36.0f, kDefaultHeight);
  return list;
}

ControlCreator* GetCreatorPhotoEdging() {
  // Made on the first call and kept until the program ends; callers must not delete it.
  static CreatorPhotoEdging creator;
  return &creator;
}

// ---- PhotoRetWall.

PhotoRetWall::PhotoRetWall(int id, uint32_t serial)
    : PhotoStrip(id, serial, kDefaultWidth, kDefaultPersp, kMaxHeight, "PhotoRetWall") {
  const QString category = QStringLiteral("Retaining Wall");
  wallMaterial_.Init(kPropWallMaterial, QString::fromLatin1(kWallTexture),
                     QString::fromLatin1(kWallFolders), Text(kMaterialLabelId), category,
                     kClassId, 0, 0);
  capMaterial_.Init(kPropCapMaterial, QString::fromLatin1(kCapTexture),
                    QString::fromLatin1(kCapFolders), Text(kMaterialLabelId), category, kClassId,
                    0, 0);
}

PhotoRetWall::~PhotoRetWall() = default;

void PhotoRetWall::FillBuild(PhotoStripBuild& build) const {
  // Unlike edging, every path point is flagged 1 and the height is 2. Coping switches the profile
  // kind from 0 to 2, which is why a change of UseCap has to rebuild the wall.
  build.profileFlags.assign(build.path.size(), 1);
  build.profileKind = useCap_ ? 2 : 0;
  build.height = 2.0f;
  build.depth = 0.0f;
}

const PropTable<PhotoRetWall>& PhotoRetWall::Props() {
  using Row = PropRow<PhotoRetWall>;
  // UseCap has a default of 1, but a file without the key is read as 0, so such a wall loads
  // without coping.
  static const PropTable<PhotoRetWall> table(
      {Row::Group<kPropCapGroup, kCopingGroupId, false>(),
       Row::Field(kPropUseCap, "UseCap", &PhotoRetWall::useCap_, 1.0)
           .Panel(PropPanel::Check("Add coping"))
           .Missing(PropMissing::kZero)
           .Changed([](PhotoRetWall& wall) { wall.Rebuild(); }),
       Row::Group<kPropWallGroup, kWallMaterialId>(),
       Row::Group<kPropOptionsGroup, kOptionsGroupId>(),
       photo_rows::StripWidthRow<PhotoRetWall>(&PhotoRetWall::width_),
       Row::Record(kPropWidth, WallWidth<PhotoRetWall>),
       photo_rows::StripPerspRow<PhotoRetWall>(&PhotoRetWall::persp_)});
  return table;
}

void PhotoRetWall::ApplyDefaults() {
  const PropRecordList& defaults = ClassPropList();
  wallMaterial_.ApplyDefaultProps(defaults);
  capMaterial_.ApplyDefaultProps(defaults);
  Props().ApplyDefaults(*this, defaults);
  shape_->SetPointParam(0, defaults.GetFloat(kPropHeight, kDefaultHeight), true);
  persp_ = kDefaultPersp;
}

void PhotoRetWall::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  PhotoModelServices* services = GetPhotoModelServices();
  if (!state || !material || !services) return;
  // Both cap parts share the coping material and the body takes the wall material. For any other
  // part nothing is applied.
  switch (services->PartIdOf(*material)) {
    case kPhotoStripCapPart:
    case kPhotoStripRoughCapPart:
      capMaterial_.Apply(*state, *material);
      break;
    case kPhotoStripBodyPart:
      wallMaterial_.Apply(*state, *material);
      break;
    default:
      break;
  }
}

void PhotoRetWall::Save(PersistStream& stream) {
  PhotoObject::Save(stream);
  stream.WriteInt("Version", kVersion);
  // Load must read in this same order: wall material, cap material, table, then the strip body.
  wallMaterial_.Save(stream);
  capMaterial_.Save(stream);
  Props().Save(*this, stream);
  SaveStripBody(stream);
}

void PhotoRetWall::Load(PersistStream& stream) {
  PhotoObject::Load(stream);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  wallMaterial_.Load(stream);
  capMaterial_.Load(stream);
  Props().Load(*this, stream);
  LoadStripBody(stream, version);
  Rebuild();
}

void PhotoRetWall::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  const QString category = Text(kMaterialsOtherId);
  scene->Materials().AddTextureToMaterialsList(category, QStringLiteral("Retaining Wall"),
                                               wallMaterial_.GetTextureName(), 1.0f, 0);
  // The coping texture is listed only while coping is switched on, although the wall keeps its cap
  // material either way.
  if (useCap_) {
    scene->Materials().AddTextureToMaterialsList(category, QStringLiteral("Retaining Wall Cap"),
                                                 capMaterial_.GetTextureName(), 1.0f, 0);
  }
}

void PhotoRetWall::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // Each material reports whether it took the id, so the search stops at the first owner and the
  // table and strip see only what is left.
  if (capMaterial_.SetProp(propertyId, text, blocks)) return;
  if (wallMaterial_.SetProp(propertyId, text, blocks)) return;
  if (!Props().Set(*this, propertyId, text)) SetStripProp(propertyId, text, blocks);
}

void PhotoRetWall::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (capMaterial_.GetProp(propertyId, out, blocks)) return;
  if (wallMaterial_.GetProp(propertyId, out, blocks)) return;
  if (!Props().Get(*this, propertyId, out)) GetStripProp(propertyId, out, blocks);
}

void PhotoRetWall::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    // The name is a literal without a string id, so Title() can't be used; "Edit %s" becomes "Edit
    // Retaining Wall" by replacement.
    list.Add(PropRecord(kPropTitle, Text(kEditFormatId).replace(QStringLiteral("%s"),
                                                                QStringLiteral("Retaining Wall")),
                        kUITitle, QString(), QString()));
  }
  Props().AddRecords(*this, list, kPropCapGroup, kPropUseCap);
  capMaterial_.GetProps(list);
  Props().AddRecords(*this, list, kPropWallGroup, kPropWallGroup);
  wallMaterial_.GetProps(list);
  Props().AddRecords(*this, list, kPropOptionsGroup, kPropPersp);
  // The slider covers the whole allowed height here, whereas the edging slider ends at 36.
  AddStripRecords(this, list, kMaxHeight, kMaxHeight, kDefaultHeight);
}

PropRecordList& PhotoRetWall::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  const QString category = QStringLiteral("Retaining Wall");
  list.Add(PropRecord(kPropTitle,
                      Text(kAddFormatId).replace(QStringLiteral("%s"), category), kUITitle,
                      QString(), QString()));
  Props().AddDefaultRecords(list, kPropCapGroup, kPropUseCap);
  // As for edging, the temporary cap and wall materials must be given the same arguments as in the
  // constructor.
  ObjectMaterial cap;
  cap.Init(kPropCapMaterial, QString::fromLatin1(kCapTexture), QString::fromLatin1(kCapFolders),
           Text(kMaterialLabelId), category, kClassId, 0, 0);
  cap.GetProps(list);
  Props().AddDefaultRecords(list, kPropWallGroup, kPropWallGroup);
  ObjectMaterial wall;
  wall.Init(kPropWallMaterial, QString::fromLatin1(kWallTexture),
            QString::fromLatin1(kWallFolders), Text(kMaterialLabelId), category, kClassId, 0, 0);
  wall.GetProps(list);
  Props().AddDefaultRecords(list, kPropOptionsGroup, kPropPersp);
  AddStripRecords(nullptr, list, kMaxHeight, kMaxHeight, kDefaultHeight);
  return list;
}

ControlCreator* GetCreatorPhotoRetWall() {
  static CreatorPhotoRetWall creator;
  return &creator;
}
