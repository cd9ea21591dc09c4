/*
 * Places 3D models on a photo, each seen through a camera of its own, with a light variant that
 * adds a flat glow at the lamp. Loading a model measures its unscaled extents into baseSize_;
 * size_, angles_ and position_ are then combined with them into root_ by UpdateMatrix, where edits
 * of the placement end. A size_ of zero is a marker: the next UpdateMatrix replaces it with a
 * default size fitting the model. The light's UpdateMatrix builds the glow after the model is
 * placed, since the glow reads the placed bounds. Property tables drive the panel, the class
 * defaults and most of the saved keys, while the model path, materials, priority and version are
 * handled by hand.
 */
#include "objects/photo/photoaccessory.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "objects/general/accessory.h"
#include "objects/photo/photorows.h"
#include "objects/photo/photoshaperecords.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/paths.h"

using namespace photo_records;

namespace {

constexpr float kDegToRad = 0.0174532924f;
constexpr float kRadToDeg = 57.2957764f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr int kAccessoryNameId = 6071;    // "Accessory"
constexpr int kLightNameId = 6456;        // "Landscape Light"
constexpr int kModelGroupId = 6228;       // "Model"
constexpr int kModelLabelId = 6329;       // "Model"
constexpr int kOptionsGroupId = 6229;     // "Options"
constexpr int kWidthId = 6373;
constexpr int kHeightLabelId = 6374;
constexpr int kDepthId = 6375;
constexpr int kRotateXId = 6245;
constexpr int kRotateYId = 6246;
constexpr int kRotateZId = 6247;
constexpr int kScaleEvenlyId = 6320;
constexpr int kColorId = 6266;
constexpr int kSpotWidthId = 6545;
constexpr int kLightsCategoryId = 5319;   // "Landscape Lights"
constexpr int kPanelPickerParam = 5;

QString Text(int id) { return platform::LoadString(id); }

// Fills the name into a localized format by plain replacement, so every "%s" in the format
// receives it and percent signs in the name have no effect.
QString Titled(int formatId, const QString& name) {
  return Text(formatId).replace(QStringLiteral("%s"), name);
}

// Needed ahead of std::clamp, which hands a NaN back unchanged because both of its comparisons
// fail.
float Finite(float value, float def) { return std::isfinite(value) ? value : def; }

bool AllFinite(const Point3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Recognises the "no size chosen yet" marker in size_; all three sides must be near zero, so a
// model that is merely flat does not count.
bool IsNearZero(const Point3& p) {
  return std::fabs(p.x) < 0.00001f && std::fabs(p.y) < 0.00001f && std::fabs(p.z) < 0.00001f;
}

float Largest(const Point3& p) { return std::max({p.x, p.y, p.z}); }

// The minimum serves both as the lower limit and as the start of the slider, while the slider may
// end at another value than the upper limit.
PropRecord Float(int id, int kind, float value, float minimum, float maximum, const QString& label,
                 float sliderMaximum) {
  return PropRecord::InitFloat(id, kind, value, 0, minimum, maximum, label, minimum, sliderMaximum,
                               1, 0);
}

PropRecord ModelPicker(const QString& value, const QString& folders, int categoryId, int classId,
                       int param) {
  return PropRecord::InitPicker(PhotoAccessory::kPropModel, value, kUIModel, Text(kModelLabelId),
                                folders, Text(categoryId), classId, param);
}

// The records of an accessory or a light, or of the class's defaults (no
// object).
PropRecord AccessoryPicker(const PhotoAccessory* a) {
  // A null accessory stands for the class's defaults: the picker then shows the default model and
  // gets 0 instead of the panel parameter.
  return ModelPicker(a ? a->GetModelName() : QString::fromLatin1(PhotoAccessory::kDefaultModel),
                     QString::fromLatin1(PhotoAccessory::kModelFolders), kAccessoriesFlagsId,
                     PhotoAccessory::kClassId, a ? kPanelPickerParam : 0);
}

// The sizes have the accessory's own limits.
template <int kId, float Point3::*kSide, int kLabelId>
PropRecord SizeRecord(const PhotoAccessory* a) {
  // The limits come from the object itself, so without one there is nothing to show and an empty
  // record is returned.
  return a ? Float(kId, 0, a->GetSize().*kSide, PhotoAccessory::kMinSize, a->GetMaxSize(),
                   Text(kLabelId), a->GetSliderMaxSize())
           : PropRecord();
}

PropRecord LightPicker(const PhotoLight* light) {
  return ModelPicker(light ? light->GetModelName() : QString::fromLatin1(PhotoLight::kDefaultModel),
                     QString::fromLatin1(PhotoLight::kModelFolder), kLightsCategoryId,
                     PhotoLight::kClassId, light ? kPanelPickerParam : 0);
}

PropRecord LightingGroup(const PhotoLight* light) {
  return PropRecord(PhotoLight::kPropLightingGroup, QStringLiteral("Lighting"), kUIGroup,
                    QStringLiteral("1"),
                    light ? light->GetClassName() : ClassNameOf(PhotoLight::kClassId));
}

// A light's number read from a file: a damaged one reads as 0, and it is
// held within 0 and the panel's maximum.
float LoadedGlow(float value) {
  return std::clamp(Finite(value, 0.0f), 0.0f, PhotoLight::kMaxGlow);
}
float LoadedWattage(float value) {
  return std::clamp(Finite(value, 0.0f), 0.0f, PhotoLight::kMaxWattage);
}

}  // namespace

// Shrinks all sides together when the largest is over the maximum, and only then clamps each one.
// With a range of 5 to 200, (300, 150, 3) is scaled by 2/3 to (200, 100, 2) and ends as (200, 100,
// 5), so a very thin side can lose its proportion. The numbers must be finite, as a NaN would pass
// through the clamps, and minimum must not exceed maximum.
Point3 FitSizeToRange(const Point3& size, float minimum, float maximum) {
  Point3 out = size;
  const float largest = Largest(out);
  if (largest > maximum) {
    const float k = maximum / largest;
    out = Point3(out.x * k, out.y * k, out.z * k);
  }
  out.x = std::clamp(out.x, minimum, maximum);
  out.y = std::clamp(out.y, minimum, maximum);
  out.z = std::clamp(out.z, minimum, maximum);
  return out;
}

// ---- PhotoAccessory.

PhotoAccessory::PhotoAccessory(int id, uint32_t serial) : PhotoObject(id, serial) {}

PhotoAccessory::~PhotoAccessory() {
  materials_.reset();
  model_.Reset(nullptr, nullptr);
}

// A held model is named by the maker it came from. Without one the stored path is returned, so
// Save still writes the path of a model that could not be taken.
QString PhotoAccessory::GetModelName() const {
  if (Model* model = model_.Get()) return model_.Maker()->GetFileName(*model);
  return modelFile_;
}

// The material set is created on first use. The result is null when there is no maker, so callers
// have to check it.
AccessoryMaterials* PhotoAccessory::EditMaterials() {
  if (!materials_) {
    if (AccessoryModelMaker* maker = GetMaker<AccessoryModelMaker>())
      materials_ = maker->CreateMaterials();
  }
  return materials_.get();
}

// An empty set means no overrides, and the model keeps the materials it has.
void PhotoAccessory::ApplyMaterials() {
  Model* model = model_.Get();
  if (model && materials_ && !materials_->IsEmpty()) materials_->ApplyTo(*model);
}

// Stores the path before trying to take the model, so it survives a failure. With a null result
// SetModel still runs: it lets go of the old model, resets baseSize_ and rebuilds the matrix.
void PhotoAccessory::SetModelPath(const QString& path, bool adjust) {
  const QString stored = MakePathRelative(path);
  modelFile_ = stored;
  AccessoryModelMaker* maker = GetMaker<AccessoryModelMaker>();
  if (Model* old = model_.Get()) {
    // Overrides belong to the parts of one model, so they are dropped when the file changes.
    // Setting the same file again, in whatever letter case, keeps them, and SetModel applies them
    // to the newly taken model.
    if (materials_ && model_.Maker()->GetFileName(*old).compare(stored, Qt::CaseInsensitive) != 0)
      materials_->ClearEntries();
  }
  Model* model = maker ? maker->TakeModel(stored, true) : nullptr;
  SetModel(model, maker, adjust);
}

// Swaps the held model and measures the new one. A model must come with its maker, which is used
// unchecked here; both may be null together. Pass adjust as false when size_ has been zeroed:
// KeepAspect would raise it to kMinSize before UpdateMatrix could see the marker.
void PhotoAccessory::SetModel(Model* model, AccessoryModelMaker* maker, bool adjust) {
  if (Model* old = model_.Get()) {
    if (materials_ && model &&
        model_.Maker()->GetFileName(*old).compare(maker->GetFileName(*model),
                                                  Qt::CaseInsensitive) != 0) {
      // Has to happen before the Reset below, while the old model's file name can still be asked
      // for. It covers callers that hand over a model directly, without going through
      // SetModelPath.
      materials_->ClearEntries();
    }
  }
  model_.Reset(model, maker);
  // The floor on each side keeps the divisions by baseSize_ elsewhere away from zero, even with no
  // model held.
  baseSize_ = Point3(kMinBaseSize, kMinBaseSize, kMinBaseSize);
  if (Model* held = model_.Get()) {
    maker->PrepareModel(*held);
    ApplyMaterials();
    // Placed untransformed first, so that the bounds measured next are the model's own extents and
    // hold no scale or turn from an earlier placement.
    maker->PlaceModel(*held, Matrix4(), true);
    const BoundingBox box = maker->GetBounds(*held, false);
    const Point3 extent = box.max - box.min;
    // A flat model has an extent of 0 on one side; that side takes kMinBaseSize.
    baseSize_ = Point3(extent.x > kMinBaseSize ? extent.x : kMinBaseSize,
                       extent.y > kMinBaseSize ? extent.y : kMinBaseSize,
                       extent.z > kMinBaseSize ? extent.z : kMinBaseSize);
  }
  if (adjust && keepAspect_) KeepAspect();
  UpdateMatrix();
}

// Rebuilds root_ from the size, angles and position, and puts the model there. Must run after a
// change to any of them, or the drawn model, its bounds and the stored values drift apart.
void PhotoAccessory::UpdateMatrix() {
  if (IsNearZero(size_)) {
    // Resolves the zero marker: the longest side becomes kDefaultSide and the others keep the
    // model's proportions. For extents of (40, 20, 10) the sides become 1, 1/2 and 1/4 of
    // kDefaultSide.
    const float m = Largest(baseSize_);
    const float k = kDefaultSide / m;
    size_ = Point3(baseSize_.x * k, baseSize_.y * k, baseSize_.z * k);
  }
  Model* model = model_.Get();
  Point3 centre;
  if (model) {
    // The centre is needed in the model's own coordinates, so the previous placement is undone
    // before measuring. Without a model the centre stays at the origin.
    model_.Maker()->PlaceModel(*model, Matrix4(), true);
    centre = model_.Maker()->GetBounds(*model, !oldMethod_).Center();
  }
  const Point3 s(size_.x / baseSize_.x, size_.y / baseSize_.y, size_.z / baseSize_.z);
  const Point3 a(angles_.x * kDegToRad, angles_.y * kDegToRad, angles_.z * kDegToRad);
  Matrix4 m;
  if (!oldMethod_) {
    // The factors act from left to right. The centre is moved to the origin first, so scaling and
    // all three turns leave it in place and it ends exactly at position_.
    m = Matrix4::Translation(-centre.x, -centre.y, -centre.z) * Matrix4::Scaling(s.x, s.y, s.z) *
        Matrix4::RotationY(-a.y) * Matrix4::RotationX(-a.x) * Matrix4::RotationZ(a.z);
  } else {
    // The old way scales and turns about the model's own origin for y and x, and only the z turn
    // goes about the scaled centre. The centre is not brought to position_, so the same numbers
    // put a model elsewhere than the branch above does; oldMethod_ must therefore travel with the
    // saved object.
    const Point3 cs(centre.x * s.x, centre.y * s.y, centre.z * s.z);
    m = Matrix4::Scaling(s.x, s.y, s.z) * Matrix4::RotationY(-a.y) * Matrix4::RotationX(-a.x) *
        Matrix4::Translation(-cs.x, -cs.y, -cs.z) * Matrix4::RotationZ(a.z) *
        Matrix4::Translation(cs.x, cs.y, cs.z);
  }
  // Both ways share this end: a quarter turn about x after the object's own angles, then the move
  // to its position. Moving first would swing the position round as well.
  m = m * Matrix4::RotationX(kQuarterTurn) *
      Matrix4::Translation(position_.x, position_.y, position_.z);
  root_ = m;
  // The model is placed before UpdateIndex, so bounds asked for from here on are those of the new
  // placement.
  if (model) model_.Maker()->PlaceModel(*model, m, true);
  UpdateIndex();
}

// Every field is set before SetModelPath, because that call ends in UpdateMatrix, which reads
// them. A zero size asks for the default size, and a field of view of 0 for kDefaultPersp. The
// path is set without adjusting, so a given size is kept even if it breaks the model's
// proportions.
void PhotoAccessory::Setup(const QString& path, const Point3& position, const Point3& size,
                           const Point3& angles, bool keepAspect, bool castShadow,
                           float fieldOfView, const Point2& offset) {
  position_ = position;
  size_ = size;
  angles_ = angles;
  keepAspect_ = keepAspect;
  castShadow_ = castShadow;
  persp_ = fieldOfView == 0.0f ? kDefaultPersp : fieldOfView;
  perspOffset_ = offset;
  SetModelPath(path, false);
  AssignTopRenderPriority();
}

// Pass update as false when a model change follows at once, as that rebuilds the matrix itself.
void PhotoAccessory::SetSize(const Point3& size, bool update) {
  size_ = size;
  if (update) UpdateMatrix();
}

// The width leads and the other two sides follow the model's proportions. With extents of (40, 20,
// 10) and a width of 80, k is 2 and the size becomes (80, 40, 20), before it is held to the range.
void PhotoAccessory::KeepAspect() {
  const float k = size_.x / baseSize_.x;
  size_.y = baseSize_.y * k;
  size_.z = baseSize_.z * k;
  size_ = FitSizeToRange(size_, kMinSize, maxSize_);
}

// Derives the accessory's camera from the view's, using its position, perspective and offset.
// Drawing, picking and the screen rectangle all take the camera from here; if one of them used
// another, clicks and outlines would no longer meet the drawn model. On failure `out` is left
// untouched.
bool PhotoAccessory::BuildPhotoCamera(PhotoCamera& out, RenderContext* context) const {
  PhotoModelServices* services = GetPhotoModelServices();
  PhotoCamera view;
  if (!services || !services->GetViewCamera(context, view)) return false;
  out = BuildAccessoryCamera(view, position_, persp_, perspOffset_);
  return true;
}

void PhotoAccessory::Draw(RenderContext* context) {
  Model* model = model_.Get();
  PhotoModelServices* services = GetPhotoModelServices();
  PhotoCamera camera;
  if (!context || !model || !services || !BuildPhotoCamera(camera, context)) return;
  // The model is drawn into the context handed to the lambda, not into the outer one.
  services->DrawWithCamera(*context, camera, [this, model](RenderContext& own) {
    DrawModelWithShadow(own, *model, castShadow_);
  });
}

void PhotoAccessory::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  Model* model = model_.Get();
  PhotoModelServices* services = GetPhotoModelServices();
  PhotoCamera camera;
  // There is no render context while picking, so the view camera is asked for with a null one.
  if (!model || !services || !BuildPhotoCamera(camera, nullptr)) return;
  services->PickWithCamera(*model, context, *this, camera);
}

bool PhotoAccessory::GetScreenRect(ScreenRect& out, int) {
  Model* model = model_.Get();
  PhotoModelServices* services = GetPhotoModelServices();
  PhotoCamera camera;
  if (!model || !services || !BuildPhotoCamera(camera, nullptr)) return false;
  return services->GetScreenRectWithCamera(*model, camera, out);
}

BoundingBox PhotoAccessory::GetBounds() const {
  Model* model = model_.Get();
  // Without a model the bounds shrink to a single point at the position, which still gives callers
  // a usable centre.
  if (!model) return BoundingBox(position_, position_);
  return model_.Maker()->GetBounds(*model, false);
}

void PhotoAccessory::CollectResources(std::vector<Resource*>& list) {
  if (Model* model = model_.Get()) model_.Maker()->CollectResource(*model, list);
}

// Acts only if the held model comes from the given one. The size is zeroed before the path is set,
// so that the new model gets a default size of its own instead of being stretched to the old
// model's.
void PhotoAccessory::ReplaceModel(Model* model, const QString& newPath) {
  Model* own = model_.Get();
  if (!model || !own || !model_.Maker()->IsSourceOf(*model, *own)) return;
  size_ = Point3();
  SetModelPath(newPath, false);
}

int PhotoAccessory::EndUpdate() {
  const int count = PhotoObject::EndUpdate();
  UpdateMatrix();
  return count;
}

// The scale is relative to the model's measured extents, 1 being its own size. Scale expects its
// startScale in the same terms.
void PhotoAccessory::GetScale(Point3& out) const {
  out = Point3(size_.x / baseSize_.x, size_.y / baseSize_.y, size_.z / baseSize_.z);
}

// Angles are stored in degrees, while this result and the arguments of Rotate are in radians.
float PhotoAccessory::GetAngle() const { return angles_.y * kDegToRad; }

// The position is worked out from the anchor and not from the current position, so repeated calls
// with a growing offset do not add up. Height is dropped, which keeps the object at y = 0.
void PhotoAccessory::Move(const Matrix4&, const Point3& anchor, const Point3& offset, bool,
                          bool) {
  position_ = anchor + offset;
  position_.y = 0.0f;
  UpdateMatrix();
}

// Works from the starting point and angle, so repeating the call during one drag replaces the
// earlier result instead of adding to it.
void PhotoAccessory::Rotate(const Matrix4&, const Point3& pivot, const Point3& startPoint,
                            float startAngle, float angle) {
  Point3 p = TransformCoord(startPoint - pivot, Matrix4::RotationY(angle)) + pivot;
  p.y = 0.0f;
  position_ = p;
  // The sign is reversed because UpdateMatrix turns by minus angles_.y. From a start of 0, an
  // angle of 0.5 is stored as about -28.6 degrees and becomes a turn of +0.5 there.
  angles_.y = WrapAngle(startAngle - angle) * kRadToDeg;
  UpdateMatrix();
}

// Each factor is the share added to the starting scale: 0 leaves a side alone, and 0.5 takes a
// scale of 1 to 1.5. Like Rotate, it starts from the values at the beginning of the drag.
void PhotoAccessory::Scale(const Matrix4&, const Point3& pivot, const Point3& startPoint,
                           const Point3& startScale, const Point3& factor) {
  Point3 target(startScale.x * (1.0f + factor.x), startScale.y * (1.0f + factor.y),
                startScale.z * (1.0f + factor.z));
  if (keepAspect_) {
    // Scaled evenly, all sides take the largest of the three scales, so pulling one side takes the
    // others along.
    const float m = Largest(target);
    target = Point3(m, m, m);
  }
  size_ = FitSizeToRange(
      Point3(baseSize_.x * target.x, baseSize_.y * target.y, baseSize_.z * target.z), kMinSize,
      maxSize_);
  // Uses the scale reached after the limits, not the one asked for, so the position stops moving
  // once the size is held at a limit. From a scale of 1 held to 1.25, a point 40 from the pivot
  // goes to 50.
  const Point3 k(1.0f + (size_.x / baseSize_.x - startScale.x),
                 1.0f + (size_.y / baseSize_.y - startScale.y),
                 1.0f + (size_.z / baseSize_.z - startScale.z));
  const Point3 d = startPoint - pivot;
  position_ = Point3(d.x * k.x, d.y * k.y, d.z * k.z) + pivot;
  position_.y = 0.0f;
  UpdateMatrix();
}

// A side of the size, within the accessory's range. Scaled evenly, the
// width follows the side set, and the rest the width. The whole size goes
// along for the undo.
template <int32_t kId, float Point3::*kSide, int kLabelId>
PropRow<PhotoAccessory> PhotoAccessory::SizeRow() {
  return PropRow<PhotoAccessory>::Number(
             kId, [](const PhotoAccessory& a) { return a.size_.*kSide; },
             [](PhotoAccessory& a, float value) {
               // A value that is not finite counts as 0 and so ends at the smallest size.
               value = Finite(value, 0.0f);
               a.size_.*kSide = value;
               if (a.keepAspect_) {
                 // KeepAspect scales from the width, so another side is first turned into the
                 // width that goes with it. With extents of (40, 20, 10) and the height set to 30,
                 // the width becomes 40 * 30 / 20 = 60 and KeepAspect completes (60, 30, 15).
                 if (kSide != &Point3::x) a.size_.x = a.baseSize_.x * value / a.baseSize_.*kSide;
                 a.KeepAspect();
               }
               a.size_ = FitSizeToRange(a.size_, kMinSize, a.maxSize_);
             })
      .RecordBy(SizeRecord<kId, kSide, kLabelId>)
      .Carries({&PhotoAccessory::size_})
      .Changed([](PhotoAccessory& a) { a.UpdateMatrix(); });
}

// Built once and shared by all accessories. The order given at the end is what Save and Load cut
// into runs by first and last key, so a key added between "Pos" and "Aspect" is written with that
// run.
const PropTable<PhotoAccessory>& PhotoAccessory::Props() {
  using Row = PropRow<PhotoAccessory>;
  using Self = PhotoAccessory;
  // For rows whose value enters the matrix. The offset rows do without it, since BuildPhotoCamera
  // reads the offset each time it runs.
  static constexpr auto kUpdate = [](Self& accessory) { accessory.UpdateMatrix(); };
  // The model, the priority and the version are saved by hand, between
  // runs of the rows' keys.
  static const PropTable<Self> table(
      {Row::Field(kPropFileOnly, "Pos", &Self::position_).Missing(PropMissing::kZero),
       Row::Field(kPropFileOnly, "Size", &Self::size_).Missing(PropMissing::kZero),
       Row::Field(kPropFileOnly, "Angles", &Self::angles_).Missing(PropMissing::kZero),
       Row::Field(kPropFileOnly, "PerspOffset", &Self::perspOffset_).Missing(PropMissing::kZero),
       Row::Field(kPropFileOnly, "OldMethod", &Self::oldMethod_, 1.0)
           .Missing(PropMissing::kDefault),
       Row::Group<kPropModelGroup, kModelGroupId>(),
       Row::Record(kPropModel, AccessoryPicker),
       Row::Group<kPropOptionsGroup, kOptionsGroupId>().ObjectOnly(),
       SizeRow<kPropWidth, &Point3::x, kWidthId>(),
       SizeRow<kPropDepth, &Point3::z, kDepthId>(),
       SizeRow<kPropHeight, &Point3::y, kHeightLabelId>(),
       Row::Number(
           kPropAngleX, [](const Self& a) { return a.angles_.x; },
           [](Self& a, float value) { a.angles_.x = value; })
           .Limits(PropShown(0.0f, 70.0f))
           .Panel(PropPanel::Number(kRotateXId, ValueKind::Angle).ObjectOnly())
           .Changed(kUpdate),
       Row::Number(
           kPropAngleY, [](const Self& a) { return a.angles_.y; },
           [](Self& a, float value) { a.angles_.y = value; })
           .Limits(PropShown(-180.0f, 180.0f))
           .Panel(PropPanel::Number(kRotateYId, ValueKind::Angle).ObjectOnly())
           .Changed(kUpdate),
       Row::Number(
           kPropAngleZ, [](const Self& a) { return a.angles_.z; },
           [](Self& a, float value) { a.angles_.z = value; })
           .Limits(PropShown(-180.0f, 180.0f))
           .Panel(PropPanel::Number(kRotateZId, ValueKind::Angle).ObjectOnly())
           .Changed(kUpdate),
       Row::Field(kPropAspect, "Aspect", &Self::keepAspect_, 1.0)
           .Panel(PropPanel::Check(kScaleEvenlyId).ObjectOnly())
           .Missing(PropMissing::kZero)
           .Carries({&Self::size_},
                    [](Self& a) {
                      // Switching even scaling on refits height and depth to the present width,
                      // which is why size_ is carried with this row. Switching it off leaves the
                      // size as it is.
                      if (a.keepAspect_) a.KeepAspect();
                    })
           .Changed(kUpdate),
       Row::Field(kPropShadow, "Shadow", &Self::castShadow_, 1.0)
           .Panel(PropPanel::Check(kCastShadowId)),
       Row::Group<kPropAdvancedGroup, kAdvancedId, false>().ObjectOnly(),
       photo_rows::PerspRow<Self>(kPropPersp, &Self::persp_, kDefaultPersp),
       Row::Number(
           kPropOffsetX, [](const Self& a) { return a.perspOffset_.x; },
           [](Self& a, float value) { a.perspOffset_.x = value; })
           .Limits(PropClamped(-100.0f, 100.0f))
           .Panel(PropPanel::Number(kOffsetXId).ObjectOnly()),
       Row::Number(
           kPropOffsetY, [](const Self& a) { return a.perspOffset_.y; },
           [](Self& a, float value) { a.perspOffset_.y = value; })
           .Limits(PropClamped(-100.0f, 100.0f))
           .Panel(PropPanel::Number(kOffsetYId).ObjectOnly())},
      {.order = {"Pos", "Size", "Angles", "Persp", "PerspOffset", "Aspect", "Shadow",
                 "OldMethod"}});
  return table;
}

// The model is set by hand because it brings its size and materials with it; other properties go
// through the table.
void PhotoAccessory::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (propertyId != kPropModel) {
    Props().Set(*this, propertyId, text, blocks);
    return;
  }
  // Zeroed first so that SetModelPath gives the new model its default size, which stands unless
  // the blocks supply another.
  size_ = Point3();
  SetModelPath(text, false);
  if (blocks) {
    AccessoryMaterials* materials = EditMaterials();
    Point3 size = size_;
    if (materials && materials->FromBlob(*blocks, size)) {
      // A damaged size in the blocks is passed over and the default kept, while the materials are
      // still applied.
      if (AllFinite(size)) size_ = size;
      ApplyMaterials();
    }
  }
  // SetModelPath has already built a matrix, but with the default size; the blocks may have
  // changed it since.
  UpdateMatrix();
}

void PhotoAccessory::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (propertyId != kPropModel) {
    Props().Get(*this, propertyId, out, blocks);
    return;
  }
  out = GetModelName();
  // Writes materials and size together, as the counterpart of what SetProp reads back from the
  // blocks.
  if (blocks && materials_) materials_->ToBlob(*blocks, size_);
}

void PhotoAccessory::AddAccessoryRecords(PropRecordList& list) const {
  Props().AddRecords(*this, list);
}

void PhotoAccessory::GetProps(PropRecordList& list) {
  // A list that already holds records keeps its own heading, and the accessory's records are only
  // appended.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, Titled(kEditFormatId, Text(kAccessoryNameId)), kUITitle,
                        QString(), QString()));
  }
  AddAccessoryRecords(list);
}

void PhotoAccessory::SetPartMaterials(const MaterialOverrides& list) {
  Model* model = model_.Get();
  AccessoryMaterials* materials = EditMaterials();
  if (!model || !materials) return;
  // An empty set is first filled from the model, so the incoming list is compared with the
  // materials in use and the model is touched only if something differs.
  if (materials->IsEmpty()) materials->CaptureFrom(*model);
  if (materials->TakeChangesFrom(list)) materials->ApplyTo(*model);
}

void PhotoAccessory::GetPartMaterials(MaterialOverrides& out) const {
  Model* model = model_.Get();
  // The set is created and filled on demand even when only reading, hence the cast. A set filled
  // here is no longer empty, and Save then writes it.
  auto* self = const_cast<PhotoAccessory*>(this);
  AccessoryMaterials* materials = self->EditMaterials();
  if (!model || !materials) return;
  if (materials->IsEmpty()) materials->CaptureFrom(*model);
  materials->CopyTo(out);
}

void PhotoAccessory::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddToMaterialsList(kMaterialsOtherId, kAccessoryNameId, GetModelName(), 1.0f,
                                        0, 0);
}

// Load follows the same sequence of keys and runs, so change the two together. "CustMats" is
// written only when there are overrides; Load takes its absence as false.
void PhotoAccessory::Save(PersistStream& stream) {
  PhotoObject::Save(stream);
  stream.WritePath("Path", GetModelName());
  Props().Save(*this, stream, "Pos", "Aspect");
  stream.WriteUInt("RenderPriority", GetRenderPriority());
  Props().Save(*this, stream, "Shadow", "Shadow");
  stream.WriteInt("Version", kVersion);
  Props().Save(*this, stream, "OldMethod", "OldMethod");
  if (materials_ && !materials_->IsEmpty()) {
    stream.WriteBool("CustMats", 1);
    materials_->Save(stream);
  }
}

void PhotoAccessory::Load(PersistStream& stream) {
  PhotoObject::Load(stream);
  QString path;
  stream.ReadPath("Path", path, QString());
  Props().Load(*this, stream, "Pos", "Aspect", 0);
  uint32_t priority = GetRenderPriority();
  stream.ReadUInt("RenderPriority", priority, priority);
  Props().Load(*this, stream, "Shadow", "Shadow", 0);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  // Files without the key were made the old way.
  Props().Load(*this, stream, "OldMethod", "OldMethod", 0);

  // Damaged numbers are brought back to what an edit could have made.
  if (!AllFinite(position_)) position_ = Point3();
  // Keeps a loaded object at the same height that Move, Rotate and Scale enforce.
  position_.y = 0.0f;
  if (!AllFinite(angles_)) angles_ = Point3();
  // The comparison is negated so that zero and negative sizes both fall back to the marker, which
  // UpdateMatrix turns into a default size. A size with at least one positive side is kept and
  // brought into range.
  if (!AllFinite(size_) || !(Largest(size_) > 0.0f)) size_ = Point3();
  else size_ = FitSizeToRange(size_, kMinSize, maxSize_);
  perspOffset_.x = std::clamp(Finite(perspOffset_.x, 0.0f), -100.0f, 100.0f);
  perspOffset_.y = std::clamp(Finite(perspOffset_.y, 0.0f), -100.0f, 100.0f);

  // Older files hold the y angle with the opposite sign: 30 is read as -30. A file without a
  // version reads as 0. This must come before SetModelPath, which builds the matrix from the
  // angle.
  if (version < kHeadingVersion) angles_.y = -angles_.y;
  SetRenderPriority(IntoPhotoGroup(priority));
  // Taken without adjusting, so the loaded size stands even if it does not match the model's
  // proportions.
  SetModelPath(path, false);
  bool custom = false;
  stream.ReadBool("CustMats", custom, false);
  if (custom) {
    AccessoryMaterials* materials = EditMaterials();
    if (materials) {
      materials->Load(stream);
      Model* model = model_.Get();
      // Overrides can only be checked once the model is held, so they are read after it. If they
      // do not fit its parts, or there is no model, they are dropped instead of landing on the
      // wrong parts.
      if (model && materials->Matches(*model)) {
        materials->ApplyTo(*model);
      } else {
        materials->ClearEntries();
      }
    }
  }
}

// Filled on the first call and handed out by reference, so a change made to the list lasts as the
// class's default for the rest of the run.
PropRecordList& PhotoAccessory::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, Titled(kAddFormatId, Text(kAccessoryNameId)), kUITitle,
                      QString(), QString()));
  Props().AddDefaultRecords(list);
  return list;
}

// One creator serves the whole program; callers must not delete it.
ControlCreator* GetCreatorPhotoAccessory() {
  static CreatorPhotoAccessory creator;
  return &creator;
}

// ---- PhotoLight.

PhotoLight::PhotoLight(int id, uint32_t serial) : PhotoAccessory(id, serial) {
  // The strip's order: the four corners form the triangles 0-1-2 and 1-2-3, so BuildGlow has to
  // list them edge by edge and not around the outline.
  glowIndices_ = {0, 1, 2, 3};
}

PhotoLight::~PhotoLight() = default;

// Starts a new light from the class's defaults, so edits to that list show in the lights placed
// afterwards.
void PhotoLight::Setup(const Point3& position) {
  const PropRecordList& defaults = ClassPropList();
  const QString path =
      defaults.GetString(kPropModel, QString::fromLatin1(kDefaultModel));
  const bool shadow = defaults.GetBool(kPropShadow, false);
  // A new light is enabled whatever its default says.
  const bool enabled = enableLight_;
  // Overwrites the light's fields, enableLight_ among them, which is why that one is set aside and
  // put back.
  Props().ApplyDefaults(*this, defaults);
  enableLight_ = enabled;
  // Comes last, once the light's fields are in place. The zero size leaves the choice to
  // UpdateMatrix.
  PhotoAccessory::Setup(path, position, Point3(), Point3(), true, shadow, 10.0f, Point2());
}

// Chooses a light's default size before the accessory's version runs, which then finds a size and
// leaves it alone. The longest side becomes three quarters of its length held within 20 to 200:
// 100 gives 75, 8 gives 15 and 400 gives 150. The glow comes last because it reads the bounds of
// the placed model.
void PhotoLight::UpdateMatrix() {
  if (IsNearZero(size_)) {
    const float m = Largest(baseSize_);
    const float d = std::clamp(m, 20.0f, 200.0f);
    const float k = 0.75f * d / m;
    size_ = Point3(baseSize_.x * k, baseSize_.y * k, baseSize_.z * k);
  }
  PhotoAccessory::UpdateMatrix();
  BuildGlow();
}

// Rebuilds the glow's four corners and picks its texture. Clearing first means a disabled light
// keeps no corners, and DrawGlow skips it.
void PhotoLight::BuildGlow() {
  glowVertices_.clear();
  Model* model = GetModel();
  if (enableLight_) {
    // The glow grows with the fixture, measured by the width alone.
    const float k = size_.x / baseSize_.x;
    float length = lightSize_ * k;
    float width = spotWidth_ * k;
    const float largest = Largest(baseSize_);
    if (largest > 200.0f) {
      // Makes up for large models being scaled down further. With extents of 400 scaled to 150, k
      // is 0.375, and a light size of 50 gives 18.75, doubled here to 37.5: the same as for a 200
      // model scaled to 150.
      length *= largest / 200.0f;
      width *= largest / 200.0f;
    }
    // The centre of the bounds and an upward normal stand in until a lamp is found in the model.
    Point3 lamp = GetBounds().Center();
    Point3 normal(0.0f, 1.0f, 0.0f);
    if (model) {
      if (PhotoModelServices* services = GetPhotoModelServices()) {
        const PhotoLamp found = services->FindLamp(*model);
        // Taken over even when no lamp position was found. With no model or no services, the
        // previous kind stays.
        isSpot_ = found.spot;
        if (found.found) {
          lamp = found.position;
          normal = found.normal;
        }
      }
    }
    Point3 corners[4];
    if (isSpot_) {
      // A spot is a strip laid out along +z from the lamp, `width` wide and `length` long, and
      // then turned about the lamp towards its normal. The turn is about y only, so the strip
      // stays level at the lamp's height.
      const Point3 h(width * 0.5f, 0.0f, 0.0f);
      const Point3 tip = lamp + Point3(0.0f, 0.0f, length);
      corners[0] = lamp - h;
      corners[1] = lamp + h;
      corners[2] = tip - h;
      corners[3] = tip + h;
      const Matrix4 turn = Matrix4::RotationY(AngleInGroundPlanePlus90(normal));
      for (Point3& c : corners) c = TransformCoord(c - lamp, turn) + lamp;
    } else {
      // A point light is a level square centred on the lamp with sides of `length`; the spot width
      // plays no part.
      const float s = length * 0.5f;
      corners[0] = Point3(lamp.x - s, lamp.y, lamp.z - s);
      corners[1] = Point3(lamp.x + s, lamp.y, lamp.z - s);
      corners[2] = Point3(lamp.x - s, lamp.y, lamp.z + s);
      corners[3] = Point3(lamp.x + s, lamp.y, lamp.z + s);
    }
    // The texture's top tenth is never used.
    const float uv[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.1f}, {1.0f, 0.1f}};
    // Corners and texture pairs share an index, so for a spot the edge at the lamp (0 and 1) takes
    // v = 1 and the far edge (2 and 3) takes 0.1.
    for (int i = 0; i < 4; ++i) {
      PhotoVertex vertex;
      vertex.position = corners[i];
      vertex.u = uv[i][0];
      vertex.v = uv[i][1];
      glowVertices_.push_back(vertex);
    }
  }
  glowTexture_ = QString::fromLatin1(isSpot_ ? kSpotTexture : kPointTexture);
  PhotoTextureInfo info;
  PhotoRenderer* renderer = GetPhotoRenderer();
  // Remembered here so that DrawGlow need not ask on each draw. Without a renderer it is false,
  // and the glow stays hidden until the next rebuild.
  glowTextureLoaded_ = renderer && renderer->DescribeTexture(glowTexture_, 0, info);
}

// The wattage scales the colour and alpha stays 1; from 120 upwards the colour is at full
// strength. A colour of 0xFF8000 at 60 gives about (0.5, 0.25, 0).
Color4 PhotoLight::GlowColour() const {
  const float intensity = std::min(wattage_ / 120.0f, 1.0f);
  return Color4(((lightColor_ >> 16) & 0xFF) / 255.0f * intensity,
                ((lightColor_ >> 8) & 0xFF) / 255.0f * intensity,
                (lightColor_ & 0xFF) / 255.0f * intensity, 1.0f);
}

void PhotoLight::DrawGlow(RenderContext& context) {
  PhotoRenderer* renderer = GetPhotoRenderer();
  if (!enableLight_ || !renderer || !GetPhotoEnvironment().GetLighting().lights) return;
  if (!glowTextureLoaded_ || glowVertices_.size() != 4) return;
  PhotoMaterial material;
  material.colour = GlowColour();
  material.texture = glowTexture_;
  material.shaderKind = kPhotoGlowShader;
  // The corners are already in scene coordinates, hence the identity matrix; root_ would transform
  // them a second time.
  renderer->DrawStrip(context, material, Matrix4(), glowVertices_, glowIndices_,
                      PhotoDepthTest::kLessEqual);
}

// The order decides what lies on top: a spot's glow is drawn before the fixture, a point light's
// after it. Hiding the fixture leaves the glow.
void PhotoLight::DrawModelWithShadow(RenderContext& context, Model& model, bool castShadow) {
  if (isSpot_) {
    DrawGlow(context);
    if (showFixture_) PhotoAccessory::DrawModelWithShadow(context, model, castShadow);
  } else {
    if (showFixture_) PhotoAccessory::DrawModelWithShadow(context, model, castShadow);
    DrawGlow(context);
  }
}

void PhotoLight::ReplaceModel(Model* model, const QString& newPath) {
  Model* own = GetModel();
  if (!model || !own || !Maker()->IsSourceOf(*model, *own)) return;
  // No rebuild here, as it would resolve the zero size against the old model's extents;
  // SetModelPath rebuilds with the new ones.
  SetSize(Point3(), false);
  SetModelPath(newPath, false);
}

const PropTable<PhotoLight>& PhotoLight::Props() {
  using Row = PropRow<PhotoLight>;
  // For the rows that change the glow's shape or presence. Colour and wattage do without it,
  // because GlowColour reads them at each draw.
  static constexpr auto kUpdate = [](PhotoLight& light) { light.UpdateMatrix(); };
  // A file without the light's keys reads them as 0 (a dark light).
  static const PropTable<PhotoLight> table(
      {// Takes the place of the accessory's picker.
       Row::Record(kPropModel, LightPicker),
       Row::Record(kPropLightingGroup, LightingGroup),
       Row::Field(kPropShowFixture, "ShowFixture", &PhotoLight::showFixture_, 1.0)
           .Panel(PropPanel::Check("Show fixture"))
           .Missing(PropMissing::kZero),
       Row::Field(kPropEnableLight, "EnableLight", &PhotoLight::enableLight_, 1.0)
           .Panel(PropPanel::Check("Enable light"))
           .Missing(PropMissing::kZero)
           .Changed(kUpdate),
       Row::Field(kPropColor, "LightColor", &PhotoLight::lightColor_, 0xFFFFFFFFu)
           .Panel(PropPanel::Colour(kColorId))
           .Missing(PropMissing::kZero),
       Row::Field(kPropWattage, "Wattage", &PhotoLight::wattage_, 60.0)
           .Limits(PropClamped(kMinWattage, kMaxWattage))
           .LoadedBy(LoadedWattage)
           .Panel(PropPanel::Number("Wattage"))
           .Missing(PropMissing::kZero),
       Row::Field(kPropLightSize, "LightSize", &PhotoLight::lightSize_, 50.0)
           .Limits(PropClamped(kMinGlow, kMaxGlow))
           .LoadedBy(LoadedGlow)
           .Panel(PropPanel::Number("Light size"))
           .Missing(PropMissing::kZero)
           .Changed(kUpdate),
       Row::Field(kPropSpotWidth, "SpotWidth", &PhotoLight::spotWidth_, 25.0)
           .Limits(PropClamped(kMinGlow, kMaxGlow))
           .LoadedBy(LoadedGlow)
           .Panel(PropPanel::Number(kSpotWidthId))
           .Missing(PropMissing::kZero)
           .Changed(kUpdate)},
      {.order = {"ShowFixture", "EnableLight", "SpotWidth", "LightSize", "LightColor", "Wattage"}});
  return table;
}

void PhotoLight::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // The light's own table is tried first; what it does not take goes to the accessory, which loads
  // models and reads the blocks.
  if (!Props().Set(*this, propertyId, text)) PhotoAccessory::SetProp(propertyId, text, blocks);
}

void PhotoLight::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!Props().Get(*this, propertyId, out)) PhotoAccessory::GetProp(propertyId, out, blocks);
}

void PhotoLight::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, Titled(kEditFormatId, Text(kLightNameId)), kUITitle,
                        QString(), QString()));
  }
  // The accessory's records to the shadow, with the light's picker.
  PhotoAccessory::Props().AddRecords(*this, list, kPropModelGroup, kPropModelGroup);
  Props().AddRecords(*this, list, kPropModel, kPropModel);
  // Ending this run at the shadow leaves out the accessory's perspective and offset rows, which
  // come after it in the table.
  PhotoAccessory::Props().AddRecords(*this, list, kPropOptionsGroup, kPropShadow);
  Props().AddRecords(*this, list, kPropLightingGroup, kPropSpotWidth);
}

void PhotoLight::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddToMaterialsList(kMaterialsOtherId, kLightNameId, GetModelName(), 1.0f, 0,
                                        0);
}

void PhotoLight::Save(PersistStream& stream) {
  // The light's keys go ahead of the accessory's, and Load reads them in that order.
  Props().Save(*this, stream);
  PhotoAccessory::Save(stream);
}

void PhotoLight::Load(PersistStream& stream) {
  // Read first so that the light's fields are in place when the accessory's Load takes the model
  // and builds the matrix.
  Props().Load(*this, stream);
  PhotoAccessory::Load(stream);
}

// Uses the same four runs as GetProps, so the defaults and a placed light show their rows in the
// same order; change both together. Setup reads the model path and the shadow from this list.
PropRecordList& PhotoLight::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, Titled(kAddFormatId, Text(kLightNameId)), kUITitle, QString(),
                      QString()));
  PhotoAccessory::Props().AddDefaultRecords(list, kPropModelGroup, kPropModelGroup);
  Props().AddDefaultRecords(list, kPropModel, kPropModel);
  PhotoAccessory::Props().AddDefaultRecords(list, kPropOptionsGroup, kPropShadow);
  Props().AddDefaultRecords(list, kPropLightingGroup, kPropSpotWidth);
  return list;
}

ControlCreator* GetCreatorPhotoLight() {
  static CreatorPhotoLight creator;
  return &creator;
}

std::vector<ControlCreator*> PhotoModelObjectCreators() {
  return {GetCreatorPhotoAccessory(), GetCreatorPhotoLight(), GetCreatorPhotoEdging(),
          GetCreatorPhotoRetWall()};
}
