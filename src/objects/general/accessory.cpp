/*
 * Places a model or a picture card in the scene, keeps it seated on the ground, and draws, picks,
 * edits and saves it. Changes to the model or to the placement fields end in Rebuild, which
 * samples the ground, composes the root matrix from size, angles, position and elevation, and
 * hands it to the model maker. Models, part materials and water effects come from makers that may
 * be absent, so a held model is checked with HasLiveModel before use. One property table drives
 * the panel records, the undo data and the file keys, whose order Save and Load must share.
 */
#include "objects/general/accessory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/geomobj.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/renderbatch.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "core/scenequeries.h"
#include "core/transformobj.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "objects/general/picturecard.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/paths.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

// Sizes this close to zero count as "not given": the model comes at its
// natural size.
constexpr float kZeroSize = 0.00001f;

// String ids.
constexpr int kEditFormatId = 6445;     // "Edit %s"
constexpr int kAddFormatId = 6438;      // "Add %s"
constexpr int kAccessoryNameId = 6428;  // "Accessory"
constexpr int kOptionsId = 6229;        // "Options"
constexpr int kAdvancedId = 6214;       // "Advanced"
constexpr int kModelId = 6329;          // "Model"
constexpr int kAccessoriesId = 5300;    // "Accessories" (library category)
constexpr int kElevationId = 6289;      // "Elevation"
constexpr int kWidthId = 6373;
constexpr int kHeightId = 6374;
constexpr int kDepthId = 6375;
constexpr int kRotateXId = 6245;
constexpr int kRotateYId = 6246;
constexpr int kRotateZId = 6247;
constexpr int kAlignId = 6243;          // "Align to terrain"
constexpr int kScaleEvenlyId = 6320;    // "Scale evenly"
constexpr int kEnableBumpId = 9198;     // "Enable enhanced surface detail"
constexpr int kOtherItemsCategoryId = 6066;
constexpr int kAccessoryItemId = 6071;  // "Accessory"

// The model picker's parameter in the panel's record.
constexpr int kPanelPickerParam = 16;
// The opacity value the water surfaces are drawn with (0.9).
constexpr int kWaterOpacity = 10;
// The distance level of detail: drawn up to 50 times the model's largest
// side (at least 36 inches), shrinking away over the last fifth.
constexpr float kDetailMinSide = 36.0f;
constexpr float kDetailRange = 50.0f;
constexpr float kDetailFullPart = 0.8f;
// The byte block of a property value that carries the extra state.
constexpr int kBlock = 0;

constexpr uint32_t kSurfaceFlags =
    kObjectGroundSurface | kObjectRaisedSurface | kObjectSecondarySurface;

// The accessory whose move is looking for a snap placement: it is no
// target of its own snap.
const Accessory* gSnapping = nullptr;

// Marks one accessory as the mover while a snap search runs; GetAccessorySnapModel returns false
// for it meanwhile. The destructor puts back the earlier pointer rather than null, so a guard
// nested inside another leaves the outer one in force.
class SnappingGuard {
 public:
  explicit SnappingGuard(const Accessory& accessory) : previous_(gSnapping) {
    gSnapping = &accessory;
  }
  ~SnappingGuard() { gSnapping = previous_; }
  // Not copyable: a copy's destructor would write the earlier pointer back while the first guard
  // is still meant to hold.
  SnappingGuard(const SnappingGuard&) = delete;
  SnappingGuard& operator=(const SnappingGuard&) = delete;

 private:
  const Accessory* previous_;
};

// A flat box, with min equal to max on an axis, still counts as filled. An inverted box does not,
// nor does one holding a NaN, because comparisons with NaN are false.
bool IsFilled(const BoundingBox& box) {
  return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

float ParseFloat(const QString& text) {
  return static_cast<float>(platform::ParseCDouble(text.trimmed()));
}
// toInt gives 0 for text that is not a whole number, so "2" is true while "0", "-1", "true" and
// empty text are false.
bool ParseFlag(const QString& text) { return text.trimmed().toInt() > 0; }

Point3 Divide(const Point3& a, const Point3& b) { return Point3(a.x / b.x, a.y / b.y, a.z / b.z); }
Point3 Multiply(const Point3& a, const Point3& b) {
  return Point3(a.x * b.x, a.y * b.y, a.z * b.z);
}

// Three floats from a byte block (a size or angles); false when the block
// is shorter or holds a value that is not finite.
bool ReadPointBlock(const BlobList* blocks, Point3& out) {
  if (!blocks) return false;
  uint32_t size = 0;
  const uint8_t* bytes = blocks->Get(kBlock, &size);
  if (!bytes || size < sizeof(float) * 3) return false;
  float values[3];
  // The last three floats of the block are read, so other data may stand in front of them: in a
  // 20-byte block the values start at byte 8. Copying the bytes avoids reading floats through a
  // pointer that may not be aligned for them.
  std::memcpy(values, bytes + size - sizeof(values), sizeof(values));
  if (!std::isfinite(values[0]) || !std::isfinite(values[1]) || !std::isfinite(values[2]))
    return false;
  out = Point3(values[0], values[1], values[2]);
  return true;
}

// Writes the layout ReadPointBlock reads, so a size handed out by GetProp can come back through
// SetProp when there is no material list to carry it.
void WritePointBlock(BlobList* blocks, const Point3& value) {
  if (!blocks) return;
  const float values[3] = {value.x, value.y, value.z};
  blocks->Set(values, sizeof(values), kBlock);
}

PropRecord ModelRecord(const QString& value, int classId, int param) {
  return PropRecord::InitPicker(Accessory::kPropModel, value, kUIModel,
                                platform::LoadString(kModelId),
                                QString::fromLatin1(Accessory::kModelFolders),
                                platform::LoadString(kAccessoriesId), classId, param);
}

}  // namespace

// ---- Registrations.

AccessoryMaterials::~AccessoryMaterials() = default;
AccessoryWater::~AccessoryWater() = default;
AccessoryModelMaker::~AccessoryModelMaker() = default;
AccessoryEffectsMaker::~AccessoryEffectsMaker() = default;

// ---- Construction.

Accessory::Accessory(int id, uint32_t serial) : Object(id, serial) {
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows, true);
}

// The water effects are made from the model, so they go before it. The model goes last, through
// ReplaceModelInstance, which hands it back to its maker if that maker is still the registered
// one.
Accessory::~Accessory() {
  water_.reset();
  materials_.reset();
  ReplaceModelInstance(nullptr);
}

// A model pointer alone is not enough: the model belongs to the maker it came from. Once that
// maker is unregistered or another has taken its place, the model counts as gone and must not be
// touched.
bool Accessory::HasLiveModel() const {
  return model_ && modelMaker_ && modelMaker_ == GetMaker<AccessoryModelMaker>();
}

void Accessory::SetMeshLighting(int mode) {
  if (HasLiveModel()) modelMaker_->SetMeshLighting(*model_, mode);
}

bool Accessory::BindCardTexture(const QString& key) {
  AccessoryEffectsMaker* effects = GetMaker<AccessoryEffectsMaker>();
  return effects && HasLiveModel() && effects->BindCardTexture(*model_, key);
}

// Releases the old model through the maker it came from and records the maker of the new one. If
// the old maker is no longer registered, the pointer is simply dropped without a release call.
// Null is accepted and leaves the accessory without a model.
void Accessory::ReplaceModelInstance(Model* model) {
  if (HasLiveModel()) modelMaker_->ReleaseModel(model_);
  model_ = model;
  modelMaker_ = model ? GetMaker<AccessoryModelMaker>() : nullptr;
}

// Makes the material list on first use. The result is null when there is neither a list yet nor a
// maker to create one, so callers have to test it.
AccessoryMaterials* Accessory::EditMaterials() {
  if (!materials_ && GetMaker<AccessoryModelMaker>())
    materials_ = GetMaker<AccessoryModelMaker>()->CreateMaterials();
  return materials_.get();
}

// Keeps each side at kMinNaturalSize or more, because the scale is size divided by natural size
// and a flat model would otherwise divide by zero. The separate finite test is needed since
// std::max hands back a NaN given as its first argument, and an infinite side passes the minimum
// too.
void Accessory::SetNaturalSize(const Point3& size) {
  naturalSize_ = Point3(std::max(size.x, kMinNaturalSize), std::max(size.y, kMinNaturalSize),
                        std::max(size.z, kMinNaturalSize));
  // Not finite (a broken model) counts as flat.
  if (!std::isfinite(naturalSize_.x)) naturalSize_.x = kMinNaturalSize;
  if (!std::isfinite(naturalSize_.y)) naturalSize_.y = kMinNaturalSize;
  if (!std::isfinite(naturalSize_.z)) naturalSize_.z = kMinNaturalSize;
}

// ---- Taking a model.

void Accessory::Setup(const QString& path, const Point3& position, const Point3& size,
                      const Point3& angles, float elevation, bool alignToTerrain,
                      bool scaleEvenly) {
  // The fields are set before SetModel because it ends in a rebuild that uses them, and because a
  // zero size tells it to take the model's natural size.
  pos_ = FiniteOr(position, Point3());
  angles_ = FiniteOr(angles, Point3());
  elevation_ = FiniteOr(elevation, 0.0f);
  alignToTerrain_ = alignToTerrain;
  aspect_ = scaleEvenly;
  size_ = FiniteOr(size, Point3());
  SetModel(path);
}

// Replaces the model by the one at the path and turns a picture card back into a plain model, as
// path_ is cleared. If no model can be had, the relative path stays in modelFile_, so GetModelName
// and Save still give it, and the natural size keeps its earlier value.
void Accessory::SetModel(const QString& path) {
  const QString stored = MakePathRelative(path);
  path_.clear();
  modelFile_ = stored;
  water_.reset();

  AccessoryModelMaker* maker = GetMaker<AccessoryModelMaker>();
  // Material overrides survive only when the same file is loaded again, compared without regard to
  // case. The test reads the file name of the old model, so it has to run before
  // ReplaceModelInstance lets that model go.
  if (materials_ &&
      (!HasLiveModel() ||
       modelMaker_->GetFileName(*model_).compare(stored, Qt::CaseInsensitive) != 0)) {
    materials_->ClearEntries();
  }

  Model* model = maker ? maker->TakeModel(stored, CollapseModelOnLoad()) : nullptr;
  ReplaceModelInstance(model);
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows, true);

  if (model_) {
    if (materials_ && !materials_->IsEmpty()) materials_->ApplyTo(*model_);
    // The maker cannot be null here: model_ is set only when the maker returned a model.
    maker->PrepareModel(*model_);
    const BoundingBox bounds = maker->GetBounds(*model_, false);
    if (IsFilled(bounds)) {
      SetNaturalSize(bounds.Size());
      // Only the height of the centre is kept, so tilts turn the model about its middle height
      // while x and z still turn about the model's own origin.
      centreOffset_ = Point3(0.0f, bounds.Center().y, 0.0f);
    } else {
      SetNaturalSize(Point3());
      centreOffset_ = Point3();
    }
    // All three sides must be near zero for the natural size to be taken. A size of (0, 0, 0) is
    // replaced, while (0, 12, 0) is left as given.
    if (std::fabs(size_.x) < kZeroSize && std::fabs(size_.y) < kZeroSize &&
        std::fabs(size_.z) < kZeroSize) {
      size_ = naturalSize_;
    }
  }
  Rebuild();
}

// Builds a picture card as the model. A non-empty path_ is what marks a card afterwards:
// GetModelName returns it first, while ReloadModel and CollectResources skip such an accessory.
void Accessory::BuildMesh(const QString& picture, float tilt, bool flipH, bool flipV,
                          bool oneSided) {
  static uint32_t modelCounter = 0;
  const QString stored = MakePathRelative(picture);
  water_.reset();
  AccessoryModelMaker* maker = GetMaker<AccessoryModelMaker>();
  AccessoryEffectsMaker* effects = GetMaker<AccessoryEffectsMaker>();
  if (!maker || !effects) {
    // Nothing can build the card: the picture is kept for saving.
    path_ = stored;
    Rebuild();
    return;
  }
  if (materials_ &&
      (!HasLiveModel() ||
       maker->GetFileName(*model_).compare(stored, Qt::CaseInsensitive) != 0)) {
    materials_->ClearEntries();
  }
  // The counter is raised before use, so the first card's model is named "Accessory1" and each
  // later card gets a name of its own instead of sharing one model.
  Model* model = maker->TakeNamedModel(platform::CFormat("Accessory%u", ++modelCounter));
  ReplaceModelInstance(model);
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows, true);
  path_ = stored;
  if (!model_) {
    Rebuild();
    return;
  }
  // The card builder may report a texture name of its own, which then replaces the path as the
  // name that is saved. The aspect starts at 1, the value used for the natural size if the builder
  // leaves it alone.
  QString textureName;
  float aspect = 1.0f;
  if (effects->BuildPictureCard(*model_, stored, tilt, flipH, flipV, oneSided, textureName,
                                aspect)) {
    if (!textureName.isEmpty()) path_ = textureName;
  }
  SetNaturalSize(PictureCardNaturalSize(aspect));
  if (std::fabs(size_.x) < kZeroSize && std::fabs(size_.y) < kZeroSize &&
      std::fabs(size_.z) < kZeroSize) {
    size_ = naturalSize_;
  }
  maker->PrepareModel(*model_);
  Rebuild();
}

// The name is looked for in order: the card's picture, the live model's file name, then the path
// last asked for. The last one keeps the name of a model that could not be loaded.
QString Accessory::GetModelName() const {
  if (!path_.isEmpty()) return path_;
  if (HasLiveModel()) {
    QString name = modelMaker_->GetFileName(*model_);
    if (!name.isEmpty()) return name;
  }
  return modelFile_;
}

// ---- Placing.

float Accessory::GroundHeightAt(const Point3& point, Object** hitObject) const {
  // Besides having the surface flags, an object must not be in the middle of an update, so the
  // accessory does not settle on a surface that is still being edited.
  const PickFilter placementSurfaces = [](const PickContext&, Object* object) {
    return object != nullptr && object->HasFlags(kSurfaceFlags) && !object->IsUpdating();
  };
  return GetSurfaceHeight(point, nullptr, nullptr, hitObject, const_cast<Accessory*>(this),
                          kSurfaceAny, nullptr, GetSurfacePickFlags() | PickContext::kFiltered,
                          0, placementSurfaces);
}

// Composes scale, tilt and heading, but not the position, which Rebuild adds. Mirroring is a
// negative z scale, so size_ itself stays positive.
void Accessory::BuildLocalMatrix(Matrix4& matrix) const {
  Point3 scale = Divide(size_, naturalSize_);
  if (mirror_) scale.z = -scale.z;
  matrix.Scale(scale.x, scale.y, scale.z);
  // The model is moved so that its centre lies at the origin, turned, and moved back. The offset
  // is scaled because the scale has already been applied: with a centre at height 5 and a scale of
  // 2, the turn is about height 10.
  const Point3 centre = Multiply(centreOffset_, scale);
  matrix.AddTranslation(Point3() - centre);
  matrix.RotateZ(angles_.z * kDegreesToRadians);
  // The x and y angles go in negated and z does not. Move and BakeTransform undo just these signs
  // when they split a matrix back into angles, so the places must change together.
  matrix.RotateX(-angles_.x * kDegreesToRadians);
  matrix.RotateY(-angles_.y * kDegreesToRadians);
  matrix.AddTranslation(centre);
}

void Accessory::ApplyRootMatrix(const Matrix4& matrix) {
  root_ = matrix;
  if (HasLiveModel())
    modelMaker_->PlaceModel(*model_, matrix, enableBump_);
}

// Sets the x and z tilts from the ground under the four corners of the model's bounds and leaves
// the heading alone. The bounds are those of the model as last placed, centred here on the current
// position. Without a live model, filled bounds or a usable normal, the tilts stay as they were.
void Accessory::AlignToGround() {
  if (!HasLiveModel()) return;
  const BoundingBox bounds = modelMaker_->GetBounds(*model_, false);
  if (!IsFilled(bounds)) return;
  const float hx = bounds.Size().x * 0.5f;
  const float hz = bounds.Size().z * 0.5f;
  std::vector<Point3> corners = {
      Point3(pos_.x - hx, 0.0f, pos_.z - hz), Point3(pos_.x - hx, 0.0f, pos_.z + hz),
      Point3(pos_.x + hx, 0.0f, pos_.z + hz), Point3(pos_.x + hx, 0.0f, pos_.z - hz)};
  for (Point3& corner : corners) corner.y = GroundHeightAt(corner);
  Point3 normal;
  PolygonNormalOf(normal, corners);
  if (normal.Length() < kSmallLength) return;
  // The heading is laid onto the ground plane: side is square to both the normal and the heading,
  // and along is the heading direction within the plane. Their elevation angles give the two
  // tilts, so ground rising 10 degrees along the heading gives an x angle of -10.
  const Point3 forward =
      TransformCoord(Point3(0.0f, 0.0f, 1.0f), Matrix4::RotationY(-angles_.y * kDegreesToRadians));
  Point3 side = normal.Cross(forward);
  side.Normalize();
  Point3 along = side.Cross(normal);
  along.Normalize();
  angles_.x = FiniteOr(-ElevationAngle(along) * kRadiansToDegrees, angles_.x);
  angles_.z = FiniteOr(-ElevationAngle(side) * kRadiansToDegrees, angles_.z);
}

// Every placement change has to end here, since the root matrix, the resting elevation and the
// scene index are all derived from the fields. The alignment comes before the matrix is built
// because it rewrites the tilts the matrix uses.
void Accessory::Rebuild() {
  const float ground = GroundHeightAt(pos_);
  if (alignToTerrain_) AlignToGround();
  Matrix4 matrix;
  BuildLocalMatrix(matrix);
  // While an edit is in progress the stored ground height stays that of
  // the last rebuild outside an edit.
  if (!IsUpdating()) pos_.y = ground;
  // The height uses the ground just sampled, not pos_.y, so the model follows the ground during an
  // edit even though the stored height is held back.
  matrix.AddTranslationXYZ(pos_.x, ground + elevation_, pos_.z);
  ApplyRootMatrix(matrix);
  restingElevation_ = 0.0f;
  if (HasLiveModel()) {
    // The resting elevation is the one at which the lowest point touches the ground; Move snaps to
    // it. With ground 10, elevation 5 and a lowest point at 12, it is 10 + 5 - 12 = 3: lowering
    // the model by 2 brings that point to 10.
    const BoundingBox exact = modelMaker_->GetBounds(*model_, true);
    if (IsFilled(exact)) restingElevation_ = ground + elevation_ - exact.min.y;
  }
  UpdateIndex();
}

// Makes height and depth follow the width at the natural proportions. For a natural size of 10 x
// 20 x 5, a width of 30 gives height 60 and depth 15, if no limit is met. A side above kMaxSize is
// cut to it and the other two are worked out again; the later depth cut only shrinks the height,
// so the height limit still holds.
void Accessory::KeepProportions() {
  const Point3& n = naturalSize_;
  size_.x = std::min(size_.x, kMaxSize);
  float ratio = size_.x / n.x;
  size_.y = n.y * ratio;
  size_.z = n.z * ratio;
  if (size_.y > kMaxSize) {
    size_.y = kMaxSize;
    ratio = kMaxSize / n.y;
    size_.x = n.x * ratio;
    size_.z = n.z * ratio;
  }
  if (size_.z > kMaxSize) {
    size_.z = kMaxSize;
    ratio = kMaxSize / n.z;
    size_.x = n.x * ratio;
    size_.y = n.y * ratio;
  }
}

// ---- Drawing and picking.

float Accessory::DistanceDetailFactor(float largestSide, float distanceSquared) {
  // For a largest side of 100, far is 5000 and full is 4000, so at distance 4500 the factor is 1 -
  // 500 / 1000 = 0.5. A side of 10 is raised to 36, which gives a far distance of 1800.
  const float far = kDetailRange * std::max(largestSide, kDetailMinSide);
  // Written as a negated comparison so that a NaN distance also gives 0 and the model is not
  // drawn. Working with squares spares the square root except inside the fading band.
  if (!(distanceSquared < far * far)) return 0.0f;
  const float full = kDetailFullPart * far;
  if (distanceSquared < full * full) return 1.0f;
  const float band = (1.0f - kDetailFullPart) * far;
  return std::clamp(1.0f - (std::sqrt(distanceSquared) - full) / band, 0.0f, 1.0f);
}

void Accessory::DrawByDistance(RenderContext& context) {
  if (!HasLiveModel()) return;
  if (!modelMaker_->UsesDistanceDetail(context)) {
    modelMaker_->Draw(*model_, context);
    return;
  }
  const BoundingBox bounds = modelMaker_->GetBounds(*model_, false);
  if (!IsFilled(bounds)) return;
  const Point3 extent = bounds.Size();
  const float largest = std::max({extent.x, extent.y, extent.z});
  // This is the squared distance to the centre of the bounds, as DistanceDetailFactor expects.
  const float distance = modelMaker_->GetCameraPosition(context).DistanceSquared(bounds.Center());
  const float factor = DistanceDetailFactor(largest, distance);
  if (factor <= 0.0f) return;
  if (factor >= 1.0f) {
    modelMaker_->Draw(*model_, context);
  } else {
    modelMaker_->DrawScaledXZ(*model_, context, factor);
  }
}

// The water is drawn after the model and has no distance test of its own, so it is drawn even when
// the model is left out for being too far away.
void Accessory::DrawModel(RenderContext& context) {
  DrawByDistance(context);
  if (water_) water_->Draw(context, kWaterOpacity);
}

void Accessory::AddToRenderBatch(RenderBatch& batch) {
  // An accessory with water surfaces stays out of the batch, which would take only its model;
  // DrawModel draws the two together.
  if (water_ && water_->Count() > 0) return;
  if (!HasLiveModel()) return;
  if (!path_.isEmpty() && IsOneSidedPicture()) {
    batch.AddBillboard(*model_);
  } else if (const QString card = FarCard(); !card.isEmpty()) {
    batch.AddModelWithCard(*model_, card);
  } else {
    batch.AddModel(*model_);
  }
}

void Accessory::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  // Both the model and the water may shorten bestDistance. The accessory reports itself once, and
  // only if one of them was nearer than what the context already held.
  const float before = context.bestDistance;
  if (HasLiveModel()) {
    // A frozen accessory is tested by its triangles.
    modelMaker_->Pick(*model_, context, *this, IsFrozen());
  }
  if (water_) water_->Pick(context, *this);
  if (context.bestDistance < before) context.ReportObject(this);
}

bool Accessory::GetScreenRect(ScreenRect& out, int) {
  if (!HasLiveModel()) return false;
  return modelMaker_->GetScreenRect(*model_, out);
}

BoundingBox Accessory::GetBounds() const {
  if (HasLiveModel()) {
    const BoundingBox bounds = modelMaker_->GetBounds(*model_, false);
    if (IsFilled(bounds)) return bounds;
  }
  // Without usable model bounds the box shrinks to the placement point, which still gives callers
  // a filled box at the right place.
  const Point3 base(pos_.x, pos_.y + elevation_, pos_.z);
  return BoundingBox(base, base);
}

// ---- Frames, the walkthrough and resources.

void Accessory::Update() {
  if (water_) water_->Update();
  // The ground height is sampled only in Rebuild, so a changed surface has to trigger one or the
  // model would stay at the old height.
  if (HasFlags(kObjectSurfaceChanged)) Rebuild();
}

void Accessory::CollectAllResources(LWScene& record) {
  Object::CollectAllResources(record);
  if (water_) water_->AddToExport(record);
}

// Old effects are dropped before the checks, so the accessory ends up without water when the model
// or the effects maker is gone.
void Accessory::CreatePartEffects() {
  water_.reset();
  if (!HasLiveModel() || !GetMaker<AccessoryEffectsMaker>()) return;
  water_ = GetMaker<AccessoryEffectsMaker>()->CreatePartEffects(*this, *model_);
}

void Accessory::ResetPlacementParts() {
  water_.reset();
  if (HasLiveModel() && GetMaker<AccessoryEffectsMaker>())
    GetMaker<AccessoryEffectsMaker>()->ResetPlacementParts(*this, *model_);
}

void Accessory::PlaceRippleAt(const Point3& point, float strength, float rate, Object* tool) {
  if (water_) water_->PlaceAt(point, strength, rate, tool, *this);
}

void Accessory::DisturbWaterAt(const Point3& point, float amount) {
  if (water_) water_->DisturbAt(point, amount);
}

Effect* Accessory::GetEffect(int index) const {
  if (!water_ || index < 0 || index >= water_->Count()) return nullptr;
  return water_->Get(index);
}

void Accessory::CollectResources(std::vector<Resource*>& list) {
  // A card's model is built here from a picture, so there is no model file to report for it.
  if (!path_.isEmpty() || !HasLiveModel()) return;
  modelMaker_->CollectResource(*model_, list);
}

void Accessory::ReplaceModel(Model* model, const QString& newPath) {
  if (!model || !HasLiveModel()) return;
  if (!modelMaker_->IsSourceOf(*model, *model_)) return;
  // The zero size makes SetModel take the new model's natural size. ReloadModel leaves the size
  // alone, so a reloaded file keeps the size the accessory had.
  size_ = Point3();
  SetModel(newPath);
}

void Accessory::ReloadModel(const QString& path) {
  // Only a model file is reloaded: a picture card is not a model file.
  if (!path_.isEmpty()) return;
  const QString stored = MakeEntryPathRelative(GetModelName());
  if (!stored.isEmpty() && stored.compare(path, Qt::CaseInsensitive) == 0) SetModel(stored);
}

void Accessory::AddToLightmap(LMapMgr& builder) {
  if (HasLiveModel())
    modelMaker_->AddToLightmap(*model_, builder);
}

void Accessory::ClearLightmaps() {
  if (HasLiveModel()) modelMaker_->ClearLightmaps(*model_);
}

void Accessory::AddToMaterialsList() { AddModelLine(kOtherItemsCategoryId, kAccessoryItemId); }

// Without a live model the line is still added, with an empty source. The overload below does the
// same.
void Accessory::AddModelLine(int categoryId, int itemId) {
  Scene* scene = GetScene();
  if (!scene) return;
  const QString source = HasLiveModel() ? modelMaker_->GetFileName(*model_) : QString();
  scene->Materials().AddToMaterialsList(categoryId, itemId, source, 1.0f,
                                        static_cast<int>(ValueKind::Number), 0);
}

void Accessory::AddModelLine(const QString& category, const QString& item, float quantity,
                             int valueKind) {
  Scene* scene = GetScene();
  if (!scene) return;
  const QString source = HasLiveModel() ? modelMaker_->GetFileName(*model_) : QString();
  scene->Materials().AddTextureToMaterialsList(category, item, source, quantity, valueKind);
}

PanelRequest Accessory::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassAccessory, selection);
}

// ---- Edits.

int Accessory::EndUpdate() {
  // The base class ends the update first, so that IsUpdating can turn false before the rebuild.
  // Only then does Rebuild store the ground height that it held back during the edit.
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

// The record captures angles, size, mirroring and elevation; ApplyTranslatorMatrix puts back the
// same set, so a new placement field belongs in both.
TranslateObj* Accessory::CreateTranslator() {
  return new TranslateAccessory(*this, {angles_.x, angles_.y, angles_.z}, size_, mirror_,
                                elevation_);
}

void Accessory::ApplyTranslatorMatrix(TransformObj& record) {
  auto* start = dynamic_cast<TranslateAccessory*>(&record);
  if (!start) {
    Object::ApplyTranslatorMatrix(record);
    return;
  }
  // The start point is the anchor (Pos.x, Elevation, Pos.z): its y is not
  // a ground height, so Pos.y is left to the rebuild.
  pos_.x = start->GetStartPoint().x;
  pos_.z = start->GetStartPoint().z;
  const std::array<float, 3>& angles = start->GetAngles();
  angles_ = Point3(angles[0], angles[1], angles[2]);
  size_ = start->GetSize();
  mirror_ = start->GetMirror();
  elevation_ = start->GetElevation();
  Rebuild();
}

void Accessory::GetCenter(Point3& out) const { out = Point3(pos_.x, pos_.y + elevation_, pos_.z); }

// The y here is the elevation above the ground, not a world height as in GetCenter. A vertical
// Move depends on this: it adds its offset to the anchor's y and stores the sum as the elevation.
void Accessory::GetAnchor(Point3& out) const { out = Point3(pos_.x, elevation_, pos_.z); }

void Accessory::GetScale(Point3& out) const { out = Divide(size_, naturalSize_); }

// Gives the heading in radians, while angles_ is kept in degrees. Rotate takes its start angle in
// the same unit.
float Accessory::GetAngle() const { return angles_.y * kDegreesToRadians; }

// Positions are worked out from the anchor at the start of the drag plus the whole offset, so
// repeated calls do not add up. A vertical move changes only the elevation, a horizontal one only
// x and z unless a snap placement is found.
void Accessory::Move(const Matrix4& start, const Point3& anchor, const Point3& offset,
                     bool vertical, bool snap) {
  if (vertical) {
    elevation_ = FiniteOr(anchor.y + offset.y, elevation_);
    if (snap && std::fabs(elevation_ - restingElevation_) < GetBounds().SnapTolerance())
      elevation_ = restingElevation_;
    Rebuild();
    return;
  }
  pos_.x = FiniteOr(anchor.x + offset.x, pos_.x);
  pos_.z = FiniteOr(anchor.z + offset.z, pos_.z);

  Scene* scene = GetScene();
  SceneSnapper* snapper = GetSceneSnapper();
  if (snap && IsSelected() && scene && snapper && snapper->IsSnapEnabled()) {
    std::vector<Object*> selected;
    scene->CollectSelected(selected, false);
    Matrix4 candidate = start;
    candidate.AddTranslation(offset);
    Matrix4 placed;
    bool found = false;
    // A snap is looked for only when this accessory is the whole selection, since snapping turns
    // and scales it by itself. The guard must last for the search, or the accessory could be
    // offered its own placement as a target.
    if (selected.size() == 1 && selected.front() == this) {
      SnappingGuard guard(*this);
      found = scene->Placements().FindSnapPlacement(GetFileNameOfEntry(GetModelName()), candidate,
                                       GetBounds(), placed);
    }
    if (found) {
      // The snap gives the model's root matrix; the placement turns about
      // the centre offset as scaled, so the offset comes off the
      // position at the scale found (a target scaled by s would otherwise
      // put the model offset * (s - 1) off its snap point).
      Matrix4 matrix = Matrix4::Translation(centreOffset_.x, centreOffset_.y, centreOffset_.z) *
                       placed;
      Point3 turns;
      Point3 position;
      Point3 scale;
      bool mirrored = false;
      matrix.Decompose(turns, &position, &scale, &mirrored);
      // With the offset put in front of the placement, the matrix's translation is the position
      // plus the scaled offset. For an offset height of 5 and a scale of 2, 10 is taken off again.
      pos_ = FiniteOr(position - Multiply(centreOffset_, scale), pos_);
      mirror_ = mirrored;
      angles_ = FiniteOr(Point3(WrapAngle(-turns.x) * kRadiansToDegrees,
                                WrapAngle(-turns.y) * kRadiansToDegrees,
                                WrapAngle(turns.z) * kRadiansToDegrees),
                         angles_);
      size_ = FiniteOr(Multiply(naturalSize_, scale), size_);
      // Rebuild adds the elevation to the ground height, so the snapped height is kept as its
      // difference from the ground at the new position. A snapped height of 25 over ground at 10
      // gives an elevation of 15.
      elevation_ = pos_.y - GroundHeightAt(pos_);
    }
  }
  Rebuild();
}

// Turns the start point about the pivot on the ground plane and takes the angle off the heading.
// It is subtracted because the heading enters the matrix negated: a start of 30 degrees turned by
// 90 gives -60. The start values are those of the drag's beginning, so calls do not accumulate.
void Accessory::Rotate(const Matrix4&, const Point3& pivot, const Point3& startPoint,
                       float startAngle, float angle) {
  const Point3 turned = TransformCoord(
      Point3(startPoint.x - pivot.x, 0.0f, startPoint.z - pivot.z), Matrix4::RotationY(angle));
  pos_.x = FiniteOr(pivot.x + turned.x, pos_.x);
  pos_.z = FiniteOr(pivot.z + turned.z, pos_.z);
  angles_.y = FiniteOr(WrapAngle(startAngle - angle) * kRadiansToDegrees, angles_.y);
  Rebuild();
}

void Accessory::Scale(const Matrix4&, const Point3& pivot, const Point3& startPoint,
                      const Point3& startScale, const Point3& factor) {
  // The factor is a change, not a ratio: 0 leaves an axis as it is and 0.5 makes it half as large
  // again. The start scale is relative to the natural size, as GetScale gives it.
  const Point3 k = Point3(1.0f, 1.0f, 1.0f) + factor;
  pos_.x = FiniteOr(pivot.x + (startPoint.x - pivot.x) * k.x, pos_.x);
  pos_.z = FiniteOr(pivot.z + (startPoint.z - pivot.z) * k.z, pos_.z);
  Point3 scale = Multiply(startScale, k);
  if (aspect_) {
    // Scaling evenly, the largest of the three scales wins: starting from (1, 1, 1), a factor of
    // (0.5, 0, 0) scales all sides by 1.5.
    const float largest = std::max({scale.x, scale.y, scale.z});
    scale = Point3(largest, largest, largest);
  }
  const Point3 size = Multiply(naturalSize_, scale);
  size_ = FiniteOr(Point3(std::clamp(size.x, kMinSize, kMaxSize),
                          std::clamp(size.y, kMinSize, kMaxSize),
                          std::clamp(size.z, kMinSize, kMaxSize)),
                   size_);
  Rebuild();
}

void Accessory::BakeTransform(const Matrix4& matrix) {
  Point3 scale = Divide(size_, naturalSize_);
  if (mirror_) scale.z = -scale.z;
  Matrix4 placement = Matrix4::Scaling(scale.x, scale.y, scale.z);
  placement.RotateZ(angles_.z * kDegreesToRadians);
  placement.RotateX(-angles_.x * kDegreesToRadians);
  placement.RotateY(-angles_.y * kDegreesToRadians);
  placement.AddTranslation(pos_);
  const Matrix4 baked = placement * matrix;
  Point3 turns;
  Point3 position;
  Point3 newScale;
  bool mirrored = false;
  // The product is split back into the stored fields, with mirroring apart from the scale. The
  // signs of the angles mirror those used to build the placement, and a part that is not finite
  // leaves its field unchanged.
  baked.Decompose(turns, &position, &newScale, &mirrored);
  pos_ = FiniteOr(position, pos_);
  size_ = FiniteOr(Multiply(newScale, naturalSize_), size_);
  mirror_ = mirrored;
  angles_ = FiniteOr(Point3(WrapDegrees(-turns.x * kRadiansToDegrees),
                            WrapDegrees(-turns.y * kRadiansToDegrees),
                            WrapDegrees(turns.z * kRadiansToDegrees)),
                     angles_);
  Rebuild();
}

// ---- Keys.

void Accessory::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WritePath("Path", GetModelName());
  Props().Save(*this, stream, "Elevation", "Mirror");
  stream.WriteInt("Version", kVersion);
  Props().Save(*this, stream, "EnableBump", "EnableBump");
  if (materials_ && !materials_->IsEmpty()) {
    stream.WriteInt("CustMats", 1);
    materials_->Save(stream);
  }
}

void Accessory::Load(PersistStream& stream) {
  Object::Load(stream);
  QString path;
  int32_t version = 0;
  int32_t custMats = 0;
  // The keys are read in the order they are written.
  stream.ReadPath("Path", path, QString());
  // The version has not been read at this point, so the first range is loaded as current; the
  // heading is corrected below once the version is known.
  Props().Load(*this, stream, "Elevation", "Mirror", kVersion);
  stream.ReadInt("Version", version, 0);
  Props().Load(*this, stream, "EnableBump", "EnableBump", version);
  stream.ReadInt("CustMats", custMats, 0);
  // Older files stored the heading with the opposite sign.
  if (version < kHeadingVersion) angles_.y = -angles_.y;
  // The model has to be in place before the materials are read, because Matches compares the
  // overrides with it and SetModel may clear the list.
  Setup(path, pos_, size_, angles_, elevation_, alignToTerrain_, aspect_);
  if (custMats == 1) {
    if (AccessoryMaterials* materials = EditMaterials()) {
      materials->Load(stream);
      // Overrides written for another model (or another number of meshes)
      // are dropped; the label stays.
      if (HasLiveModel() && materials->Matches(*model_)) {
        materials->ApplyTo(*model_);
      } else {
        materials->ClearEntries();
      }
    }
  }
}

// ---- Properties.

// A side of the size, its record within the size's limits. Scaled evenly,
// the width follows the side set, and the rest the width. The whole size
// goes along for the undo.
template <int32_t kId, float Point3::*kSide, int kLabelId>
PropRow<Accessory> Accessory::SizeRow() {
  return PropRow<Accessory>::Number(
             kId, [](const Accessory& a) { return a.size_.*kSide; },
             [](Accessory& a, float value) {
               a.size_.*kSide = FiniteOr(value, a.size_.*kSide);
               // With a natural size of 10 x 20 x 5, setting the height to 40 gives a width of 40
               // / 20 * 10 = 20. KeepProportions then works from that width and returns height 40
               // and depth 10. The width itself needs no conversion.
               if (!a.aspect_) return;
               if (kSide != &Point3::x)
                 a.size_.x = a.size_.*kSide / a.naturalSize_.*kSide * a.naturalSize_.x;
               a.KeepProportions();
             })
      .Limits(PropShown(kMinSize, kMaxSize))
      .Panel(PropPanel::Number(kLabelId, ValueKind::Length)
                 .Sliders(kMinSize, kSliderMax)
                 .ObjectOnly())
      .Carries({&Accessory::size_})
      .Changed([](Accessory& a) { a.Rebuild(); });
}

// The table is built on the first call and shared by all accessories, so its functions take the
// accessory as an argument. The order list at its end fixes the file sequence that Save and Load
// cut into ranges by key name: moving a key can put it on the other side of the version or out of
// both ranges.
const PropTable<Accessory>& Accessory::Props() {
  using Row = PropRow<Accessory>;
  static constexpr auto kRebuild = [](Accessory& accessory) { accessory.Rebuild(); };
  static constexpr auto kAngle = [](int32_t id, int labelId, float (*get)(const Accessory&),
                                    void (*set)(Accessory&, float)) {
    return Row::Number(id, get, set)
        .Limits(PropFinite(-359.0f, 359.0f))
        .Panel(PropPanel::Number(labelId, ValueKind::Angle).Sliders(-359.0f, 359.0f).ObjectOnly())
        .Changed(kRebuild);
  };
  // Numbers that are not finite keep the accessory's value; keys missing
  // from a file give zero (the enhanced detail: on). Turning the alignment
  // off levels the tilts, and scaling evenly keeps the proportions; the
  // angles or the size go along for the undo.
  static const PropTable<Accessory> table(
      {Row::Group<kPropOptionsGroup, kOptionsId>(),
       Row::Record(kPropModel,
                   [](const Accessory* a) {
                     // A null accessory stands for the class defaults, which get the default model
                     // and a picker parameter of 0.
                     return a ? ModelRecord(a->GetModelName(), a->GetClassId(), kPanelPickerParam)
                              : ModelRecord(QString::fromLatin1(kDefaultModel), kClassId, 0);
                   }),
       Row::Field(kPropElevation, "Elevation", &Accessory::elevation_)
           .Limits(PropFinite(-1800.0f, 1800.0f))
           .Panel(PropPanel::Number(kElevationId, ValueKind::Length).Sliders(0.0f, 360.0f))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       Row::Group<kPropAdvancedGroup, kAdvancedId>().ObjectOnly(),
       SizeRow<kPropWidth, &Point3::x, kWidthId>(),
       SizeRow<kPropDepth, &Point3::z, kDepthId>(),
       SizeRow<kPropHeight, &Point3::y, kHeightId>(),
       kAngle(
           kPropAngleX, kRotateXId, [](const Accessory& a) { return a.angles_.x; },
           [](Accessory& a, float value) { a.angles_.x = value; }),
       kAngle(
           kPropAngleY, kRotateYId, [](const Accessory& a) { return a.angles_.y; },
           [](Accessory& a, float value) { a.angles_.y = value; }),
       kAngle(
           kPropAngleZ, kRotateZId, [](const Accessory& a) { return a.angles_.z; },
           [](Accessory& a, float value) { a.angles_.z = value; }),
       Row::Field(kPropAlign, "AlignToTerrain", &Accessory::alignToTerrain_)
           .Panel(PropPanel::Check(kAlignId))
           .Missing(PropMissing::kZero)
           .Carries({&Accessory::angles_},
                    [](Accessory& a) {
                      // The heading is left as it is. While the alignment is on, the rebuild that
                      // follows works the tilts out again from the ground.
                      a.angles_.x = 0.0f;
                      a.angles_.z = 0.0f;
                    })
           .Changed(kRebuild),
       Row::Field(kPropAspect, "Aspect", &Accessory::aspect_, 1.0)
           .Panel(PropPanel::Check(kScaleEvenlyId).ObjectOnly())
           .Missing(PropMissing::kZero)
           .Carries({&Accessory::size_},
                    [](Accessory& a) {
                      if (a.aspect_) a.KeepProportions();
                    })
           .Changed(kRebuild),
       Row::Field(kPropEnableBump, "EnableBump", &Accessory::enableBump_, 1.0)
           .Panel(PropPanel::Check(kEnableBumpId).ObjectOnly())
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild),
       Row::Field(kPropFileOnly, "Mirror", &Accessory::mirror_).Missing(PropMissing::kZero),
       Row::Field(kPropFileOnly, "Pos", &Accessory::pos_).Missing(PropMissing::kZero),
       Row::Field(kPropFileOnly, "Size", &Accessory::size_).Missing(PropMissing::kZero),
       Row::Field(kPropFileOnly, "Angles", &Accessory::angles_).Missing(PropMissing::kZero)},
      {.order = {"Elevation", "Pos", "Size", "Angles", "AlignToTerrain", "Aspect", "Mirror",
                 "EnableBump"}},
      {.number = [](const QString& text, float) { return ParseFloat(text); }, .flag = ParseFlag});
  return table;
}

// The title is added only to an empty list, so a list that already has records keeps its own
// heading.
void Accessory::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kEditFormatId, kAccessoryNameId),
                        kUITitle, QString(), QString()));
  }
  Props().AddRecords(*this, list);
}

// For the model, the block carries the size and, if there is a list, the materials. Both are
// needed for an undo, as setting the model resets the size.
void Accessory::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (propertyId == kPropModel) {
    out = GetModelName();
    if (blocks) {
      if (materials_) {
        materials_->ToBlob(*blocks, size_);
      } else {
        WritePointBlock(blocks, size_);
      }
    }
    return;
  }
  Props().Get(*this, propertyId, out, blocks);
}

void Accessory::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (propertyId != kPropModel) {
    Props().Set(*this, propertyId, text, blocks);
    return;
  }
  // Zeroing the size makes SetModel fall back to the new model's natural size. The block is
  // applied afterwards, so that a stored size and stored materials win over what loading set;
  // without a block the natural size stands.
  size_ = Point3();
  SetModel(text);
  if (!blocks) return;
  // Starts from the current size, so a block that cannot be read leaves that size in place when no
  // material list is available.
  Point3 size = size_;
  AccessoryMaterials* materials = EditMaterials();
  if (materials) {
    if (materials->FromBlob(*blocks, size) && HasLiveModel()) materials->ApplyTo(*model_);
  } else {
    ReadPointBlock(blocks, size);
  }
  size_ = FiniteOr(size, size_);
  Rebuild();
}

// An empty list is first filled from the model, so the changes are taken into a full set of the
// model's own materials before it is applied.
void Accessory::SetPartMaterials(const MaterialOverrides& list) {
  AccessoryMaterials* materials = EditMaterials();
  if (!materials || !HasLiveModel()) return;
  if (materials->IsEmpty()) materials->CaptureFrom(*model_);
  materials->TakeChangesFrom(list);
  materials->ApplyTo(*model_);
}

void Accessory::GetPartMaterials(MaterialOverrides& out) const {
  if (!materials_ && GetMaker<AccessoryModelMaker>()) {
    // The list is made on first use; it is the accessory's own state.
    const_cast<Accessory*>(this)->EditMaterials();
  }
  if (!materials_) return;
  // Asking for the materials can fill the accessory's own list, not just the output. With no maker
  // and no list, the output is left untouched.
  if (materials_->IsEmpty() && HasLiveModel()) materials_->CaptureFrom(*model_);
  materials_->CopyTo(out);
}

// Offers an accessory as a snap target under its model name. The outputs are written only on
// success; other kinds of object, accessories without a model and the one being moved give false.
bool GetAccessorySnapModel(Object& object, QString& fileName, BoundingBox& bounds,
                           Matrix4& transform) {
  auto* accessory = dynamic_cast<Accessory*>(&object);
  if (!accessory || !accessory->GetModel() || accessory == gSnapping) return false;
  fileName = accessory->GetModelName();
  bounds = accessory->GetBounds();
  transform = accessory->GetMatrix();
  return true;
}

// ---- The class's default properties.

PropRecordList& Accessory::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kAddFormatId, kAccessoryNameId),
                        kUITitle, QString(), QString()));
    Props().AddDefaultRecords(list);
  }
  return list;
}

namespace {
CreatorAccessory gAccessoryCreator;
}  // namespace

// The creator is a static object, so callers must not delete the pointer.
ControlCreator* GetCreatorAccessory() { return &gAccessoryCreator; }
