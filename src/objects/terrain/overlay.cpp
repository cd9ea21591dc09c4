#include "objects/terrain/overlay.h"

#include <algorithm>
#include <cmath>

#include "core/geomobj.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "core/walkthroughstate.h"
#include "core/propidnumbering.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "objects/plan/planrender.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"
#include "util/edition.h"

namespace {

constexpr int kEditFormatId = 6445;     // "Edit %s"
constexpr int kAddFormatId = 6438;      // "Add %s"
constexpr int kNameId = 6462;           // "Overlay"
constexpr int kPictureLabelId = 6340;   // "Picture"
constexpr int kPickerFlagsId = 5323;    // "Overlays"
constexpr int kTransparencyId = 6409;   // "Transparency"
constexpr int kWidthId = 6425;          // "Width"
constexpr int kLengthId = 6310;         // "Length"
constexpr int kAngleId = 6244;          // "Angle"
constexpr int kScaleEvenlyId = 6320;    // "Scale evenly"
constexpr int kLivewalkId = 6371;       // "Show in Livewalk Walkthrough"
constexpr int kResizeId = 8425;         // "Resize using known distance"
constexpr int kMaterialsCategoryId = 6068;  // "Utility"
constexpr int kMaterialsItemId = 6089;      // "Overlay"
constexpr int kMaterialLabelId = 6321;      // "Material"
constexpr int kFillLabelId = 5331;          // "Region Fill"
constexpr uint32_t kMaterialOptions = 248;

constexpr float kDefaultSize = 240.0f;
constexpr uint32_t kGroupMask = 0xFF000000u;
// Undo of "Scale evenly" carries the size in the first block.
// The picture as a padded texture with alpha.
constexpr int kPictureOptions = 9;
// Files before this version kept the angle in radians; before kSenseVersion
// it turned the other way.
constexpr int32_t kDegreesVersion = 300;
constexpr int32_t kSenseVersion = 400;
// Files up to this version wrote "Persp".
constexpr int32_t kLastPerspVersion = 400;

QString Title(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), platform::LoadString(kNameId));
}

// A number from the panel or a default list: one that is not finite keeps
// the field as it was.
float ParsedFloat(const QString& text, float current) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}

// Whether a record of the region's list stays in the overlay's.
const int kPlanPictureId =
    PropIdNumbering::BlockRecordId(Region::kPropMaterial, PropIdNumbering::kPlanMaterial);

bool KeptFromRegion(int id, int lastBorderId) {
  // The photo edition's records of the picture's block: its switch, tabs,
  // plan picture, transparency and line style stay; the plan material's
  // size, angle, offsets, shininess and bump go, as the main one's do.
  int blockStart = 0;
  int offset = 0;
  if (PropIdNumbering::DecodeBlockRecordId(id, blockStart, offset)) {
    if (blockStart != Region::kPropMaterial) return false;
    return offset <= PropIdNumbering::kPlanMaterial ||
           offset >= PropIdNumbering::kPlanTransparency;
  }
  switch (id) {
    case Region::kPropHeight:
    case Region::kPropTaper:
    case Region::kPropEdgeEffect:
    case Region::kPropEditPoints:
    case Region::kPropShapeOptions:
    case Region::kPropCurveType:
    case Region::kPropCornerType:
    case Region::kPropInfoGroup:
    case Region::kPropArea:
    case Region::kPropPerimeter:
      return false;
    default:
      break;
  }
  if (id >= Region::kPropBorderGroup && id <= lastBorderId) return false;
  // The picture's size, angle, offsets, shininess and bump.
  const int lastMaterialId = Region::kPropMaterial + ObjectMaterial::kRecordCount - 1;
  return id <= Region::kPropMaterial || id > lastMaterialId;
}

// The list rebuilt from `from`: the region's records that stay, the picker
// in place of the material's texture and the transparency before "Options".
void FilterRegionRecords(const PropRecordList& from, PropRecordList& into, int lastBorderId,
                         const PropRecord& picker, const PropRecord& transparency) {
  for (const PropRecord& record : from.Records()) {
    if (!KeptFromRegion(record.id, lastBorderId)) continue;
    if (record.id == Region::kPropMaterial) {
      into.Add(picker);
      continue;
    }
    if (record.id == kPlanPictureId) {
      // The plan appearance is chosen from the same pictures.
      PropRecord plan = picker;
      plan.id = kPlanPictureId;
      plan.value = record.value;
      plan.param = 1;
      into.Add(plan);
      continue;
    }
    if (record.id == Region::kPropOptionsGroup) into.Add(transparency);
    into.Add(record);
  }
}

}  // namespace

// ---- Overlay.

Overlay::Overlay(int id, uint32_t serial) : Overlay(id, serial, kClassId) {}

Overlay::Overlay(int id, uint32_t serial, int classId) : Region(id, serial) {
  // The picture and its plan appearance belong to the overlay's own class.
  GetMaterial().Init(kPropMaterial, QString::fromLatin1(kDefaultPicture),
                     QString::fromLatin1(kPictureFolder), platform::LoadString(kMaterialLabelId),
                     platform::LoadString(kFillLabelId), classId, kMaterialOptions);
}

Overlay::~Overlay() = default;

float Overlay::ClampSize(float value) {
  if (!(value > kMinSize)) return kMinSize;
  if (value >= kMaxSize) return kMaxSize;
  return value;
}

QString Overlay::TextureName() const { return GetMaterial().GetMainMaterial().GetTextureName(); }

PlanPicture* Overlay::Picture(const QString& name) {
  if (name.isEmpty()) return nullptr;
  if (!picture_ || loadedPicture_.compare(name, Qt::CaseInsensitive) != 0) {
    PlanRenderer* renderer = GetPlanRenderer();
    picture_ = renderer ? renderer->LoadPicture(name, kPictureOptions) : nullptr;
    loadedPicture_ = name;
  }
  return picture_.get();
}

float Overlay::PictureAspect() {
  const PlanPicture* picture = Picture(TextureName());
  if (!picture || picture->PictureWidth() <= 0 || picture->PictureHeight() <= 0) return 1.0f;
  return static_cast<float>(picture->PictureWidth()) / static_cast<float>(picture->PictureHeight());
}

void Overlay::ApplyPictureAspect() { length_ = width_ / PictureAspect(); }

// ---- Placement and rebuild.

std::vector<Point3> Overlay::LocalCorners() const {
  const float w = width_ * 0.5f;
  const float l = length_ * 0.5f;
  return {Point3(-w, 0, -l), Point3(-w, 0, l), Point3(w, 0, l), Point3(w, 0, -l)};
}

std::vector<Point3> Overlay::Corners() const {
  std::vector<Point3> corners = LocalCorners();
  matrix_.TransformPoints(corners.data(), static_cast<int>(corners.size()));
  return corners;
}

void Overlay::Rebuild(int kind) {
  matrix_ = Matrix4::RotationY(-angle_ * kDegreesToRadians) *
            Matrix4::Translation(pos_.x, pos_.y, pos_.z);
  const std::vector<Point3> local = LocalCorners();
  Shape& outline = *GetShape();
  outline.SetFromPoints(matrix_, local, std::vector<int32_t>(local.size(), 0), true);
  // The region part evaluates the outline, keeps the bounds and repaints
  // the ground under the old and the new rectangle.
  Region::Rebuild(kind);
  // The picture's mapping follows at once, also while the overlay is being
  // dragged: the plan view draws the picture over the rectangle as it is.
  Matrix4 inverse;
  if (!InvertMatrix(matrix_, &inverse)) inverse = Matrix4();
  const float safeWidth = width_ > 0.0f ? width_ : 1.0f;
  const float safeLength = length_ > 0.0f ? length_ : 1.0f;
  textureMatrix_ = inverse * Matrix4::Scaling(1.0f / safeWidth, 1.0f, -1.0f / safeLength) *
                   Matrix4::RotationX(kHalfPi);
  if (!mirror_) textureMatrix_ = textureMatrix_ * Matrix4::Scaling(1.0f, -1.0f, 1.0f);
  textureMatrix_ = textureMatrix_ * Matrix4::Translation(0.5f, 0.5f, 0.0f);
}

void Overlay::InitAt(const Point3& position, const PropRecordList* defaults) {
  const PropRecordList& list = defaults ? *defaults : ClassPropList();
  pos_ = FiniteOr(position, Point3());
  pos_.y = 0.0f;
  Props().ApplyDefaults(*this, list);
  GetMaterial().SetTextureFromProps(list);
  AssignRenderPriority();
  if (aspect_) ApplyPictureAspect();
  Rebuild(kRebuildEdit);
}

// ---- Transforms.

float Overlay::GetAngle() const { return angle_ * kDegreesToRadians; }

void Overlay::Move(const Matrix4&, const Point3& anchor, const Point3& offset, bool, bool) {
  pos_.x = FiniteOr(anchor.x + offset.x, pos_.x);
  pos_.z = FiniteOr(anchor.z + offset.z, pos_.z);
  pos_.y = 0.0f;
  Rebuild(kRebuildEdit);
}

void Overlay::Rotate(const Matrix4&, const Point3& centre, const Point3& startPosition,
                     float startAngle, float angle) {
  const Point3 turned = TransformCoord(
      Point3(startPosition.x - centre.x, 0.0f, startPosition.z - centre.z),
      Matrix4::RotationY(angle));
  pos_.x = FiniteOr(centre.x + turned.x, pos_.x);
  pos_.z = FiniteOr(centre.z + turned.z, pos_.z);
  pos_.y = 0.0f;
  angle_ = FiniteOr(WrapAngle(startAngle - angle) * kRadiansToDegrees, angle_);
  Rebuild(kRebuildEdit);
}

void Overlay::Scale(const Matrix4&, const Point3& centre, const Point3& startPosition,
                    const Point3& startScale, const Point3& addedScale) {
  pos_.x = FiniteOr(centre.x + (startPosition.x - centre.x) * (1.0f + addedScale.x), pos_.x);
  pos_.z = FiniteOr(centre.z + (startPosition.z - centre.z) * (1.0f + addedScale.z), pos_.z);
  pos_.y = 0.0f;
  width_ = ClampSize(FiniteOr((addedScale.x + 1.0f) * startScale.x, width_));
  length_ = ClampSize(FiniteOr((addedScale.z + 1.0f) * startScale.z, length_));
  Rebuild(kRebuildEdit);
}

void Overlay::BakeTransform(const Matrix4& matrix) {
  Point3 translation;
  const float plan = (matrix_ * matrix).DecomposePlan(&translation);
  pos_.x = FiniteOr(translation.x, pos_.x);
  pos_.z = FiniteOr(translation.z, pos_.z);
  pos_.y = 0.0f;
  angle_ = FiniteOr(WrapDegrees(-plan * kRadiansToDegrees), angle_);
  mirror_ = !mirror_;
  Rebuild(kRebuildEdit);
}

// ---- Keys.

void Overlay::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteInt("Version", kVersion);
  stream.WritePoint3("Pos", pos_);
  GetMaterial().Save(stream);
  stream.WriteUInt("RenderPriority", GetRenderPriority());
  Props().Save(*this, stream, "Width", "Transp");
}

void Overlay::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  uint32_t priority = GetRenderPriority();
  bool perspective = true;
  Point3 pos;
  stream.ReadPoint3("Pos", pos, Point3());
  pos_ = FiniteOr(pos, pos_);
  // The oldest form (version 0): one picture for both views, no "Mirror".
  QString texture;
  if (version != 0)
    GetMaterial().Load(stream);
  else
    stream.ReadPath("Texture", texture, QString::fromLatin1(kDefaultPicture));
  stream.ReadUInt("RenderPriority", priority, 0);
  Props().Load(*this, stream, "Width", "Aspect", kVersion);
  if (version <= kLastPerspVersion) stream.ReadBool("Persp", perspective, false);
  Props().Load(*this, stream, "Livewalk", "Transp", version != 0 ? kVersion : 0);
  if (version == 0) {
    ObjectMaterial& main = GetMaterial().GetMainMaterial();
    main.SetTextureByName(texture);
    main.UpdateTransform();
    GetMaterial().CopyMainTextureToPlan();
  }
  if (version < kDegreesVersion) angle_ *= kRadiansToDegrees;
  if (version < kSenseVersion) angle_ = -angle_;
  // A huge stored angle in radians overflows once turned into degrees.
  angle_ = FiniteOr(angle_, 0.0f);
  SetRenderPriority((priority & ~kGroupMask) | kRenderPriorityGroup);
  if (!perspective) SetAdvFlags(GetAdvFlags() & ~kAdvPerspective);
  Rebuild(kRebuildEdit);
}

// ---- Picking and drawing.

void Overlay::HitTest(PickContext& context) {
  if (WalkthroughRunningInSceneOrApp()) return;
  Region::HitTest(context);
}

bool Overlay::GetScreenRect(ScreenRect& out, int flag) {
  if (WalkthroughRunningInSceneOrApp()) return false;
  return Region::GetScreenRect(out, flag);
}

int Overlay::GroundPass(bool walkthrough) const {
  if (walkthrough && !showInLivewalk_) return kGroundPassSkip;
  return IsOnDisabledLayer() ? kGroundPassDisabled : kGroundPassPaint;
}

Region::GroundPaint Overlay::GetGroundPaint(bool walkthrough) const {
  GroundPaint paint;
  paint.pass = GroundPass(walkthrough);
  paint.worldToUV = textureMatrix_;
  paint.opacity = GroundOpacity();
  paint.clearRim = true;
  return paint;
}

void Overlay::Draw(RenderContext* context) {
  PlanRenderer* renderer = GetPlanRenderer();
  const BoundingBox bounds = GetBounds();
  if (!context || !renderer || !bounds.IsValid()) return;
  if (renderer->GetViewKind(*context) != kObjectViewPlan) return;
  if (!renderer->IsBoxVisible(*context, bounds)) return;
  const ViewMaterial& material = GetMaterial();
  const bool custom = material.IsCustomView();
  const ObjectMaterial& shown = custom ? material.GetPlanMaterial() : material.GetMainMaterial();
  const float opacity = std::clamp(
      1.0f - (custom ? material.GetPlanTransparency() : transp_) / 100.0f, 0.0f, 1.0f);
  if (PlanPicture* picture = Picture(shown.GetTextureName())) {
    PlanQuad quad;
    const std::vector<Point3> corners = Corners();
    for (int i = 0; i < 4; ++i) {
      quad.position[i] = corners[static_cast<size_t>(i)];
      const Point3 uv = TransformCoord(quad.position[i], textureMatrix_);
      quad.uv[i] = Point2(uv.x, uv.y);
    }
    renderer->DrawPicture(*context, *picture, quad, opacity, kPlanNoElevation, 0.0f);
  }
  if (custom && material.GetPlanLineStyle().type != 0) {
    const ViewMaterial::LineStyle& line = material.GetPlanLineStyle();
    PlanLineStyle style;
    style.type = line.type;
    style.width = line.width;
    style.corner = line.corner;
    style.colour = line.colour;
    renderer->DrawPolyline(*context, style, Corners(), true, kPlanNoElevation);
  }
}

void Overlay::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddTextureToMaterialsList(platform::LoadString(kMaterialsCategoryId),
                                               platform::LoadString(kMaterialsItemId),
                                               TextureName(), 1.0f, 0);
}

// ---- Properties.

PropRecord Overlay::PickerRecord(const QString& value, const char* folder, int flagsId,
                                 int classId) {
  return PropRecord::InitPicker(kPropMaterial, value, kUITexture,
                                platform::LoadString(kPictureLabelId), QString::fromLatin1(folder),
                                platform::LoadString(flagsId), classId, 0);
}

const PropTable<Overlay>& Overlay::Props() {
  using Row = PropRow<Overlay>;
  static constexpr auto kRebuild = [](Overlay& overlay) { overlay.Rebuild(kRebuildEdit); };
  const auto size = [](int32_t id, const char* key, float Overlay::*member, int32_t labelId,
                       void (*changed)(Overlay&)) {
    return Row::Field(id, key, member, kDefaultSize)
        .Limits(PropFinite(kMinSize, kMaxSize))
        .Panel(PropPanel::Number(labelId, ValueKind::Length).Sliders(kMinSize, kMaxSize))
        .Missing(PropMissing::kZero)
        .Changed(changed);
  };
  // Numbers of the panel that are not finite keep the field, as do those
  // of a damaged file; a key missing from the file reads as 0 (off).
  // Scaled evenly, a new width or the switch turned on sets the length, a
  // new length the width; undoing the switch brings the size back with it.
  static const PropTable<Overlay> table(
      {size(kPropWidth, "Width", &Overlay::width_, kWidthId,
            [](Overlay& overlay) {
              if (overlay.aspect_) overlay.ApplyPictureAspect();
              kRebuild(overlay);
            }),
       size(kPropLength, "Length", &Overlay::length_, kLengthId,
            [](Overlay& overlay) {
              if (overlay.aspect_) overlay.width_ = overlay.PictureAspect() * overlay.length_;
              kRebuild(overlay);
            }),
       Row::Field(kPropAngle, "Angle", &Overlay::angle_)
           .Limits(PropFinite(-180.0f, 180.0f))
           .Panel(PropPanel::Number(kAngleId, ValueKind::Angle, 1))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       Row::Field(kPropScaleEvenly, "Aspect", &Overlay::aspect_, 1.0)
           .Panel(PropPanel::Check(kScaleEvenlyId))
           .Missing(PropMissing::kZero)
           .Carries({&Overlay::width_, &Overlay::length_},
                    [](Overlay& overlay) {
                      if (overlay.aspect_) overlay.ApplyPictureAspect();
                    })
           .Changed(kRebuild),
       Row::Field(kPropShowInLivewalk, "Livewalk", &Overlay::showInLivewalk_, 1.0)
           .Panel(PropPanel::Check(kLivewalkId))
           .Missing(PropMissing::kZero),
       // Set by mirroring only.
       Row::Field(kPropFileOnly, "Mirror", &Overlay::mirror_).Since(1).Missing(PropMissing::kZero),
       // Shown before the options.
       Row::Field(kPropTransparency, "Transp", &Overlay::transp_)
           .Limits(PropFinite(0.0f, 100.0f))
           .Panel(PropPanel::Number(kTransparencyId))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild)},
      {}, {.number = ParsedFloat});
  return table;
}

void Overlay::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropOverlayTitle, Title(kEditFormatId), kUITitle, QString(), QString()));
  }
  PropRecordList region = list;
  Region::GetProps(region);
  list.Clear();
  PropRecordList transparency;
  Props().AddRecords(*this, transparency, kPropTransparency, kPropTransparency);
  FilterRegionRecords(region, list, kPropEditBorder,
                      PickerRecord(TextureName(), kPictureFolder, kPickerFlagsId, kClassId),
                      transparency.At(0));
  Props().AddRecords(*this, list, kPropWidth, kPropShowInLivewalk);
  // A toggle across the whole row: the caption is its value, the placement
  // its label.
  list.Add(PropRecord(kPropResize, platform::LoadString(kResizeId), kUIToggle,
                      QStringLiteral("%100"), QString()));
}

void Overlay::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!Props().Get(*this, propertyId, out, blocks)) Region::GetProp(propertyId, out, blocks);
}

void Overlay::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (GetMaterial().SetProp(propertyId, text, blocks)) {
    // A new picture keeps its proportions when scaled evenly.
    if (aspect_) ApplyPictureAspect();
    Rebuild(kRebuildEdit);
    return;
  }
  // Nothing else of the region's applies to an overlay.
  Props().Set(*this, propertyId, text, blocks);
}

PropRecordList& Overlay::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropOverlayTitle, Title(kAddFormatId), kUITitle, QString(), QString()));
    PropRecordList region;
    for (const PropRecord& record : Region::ClassPropList().Records()) {
      if (record.id != kPropTitle) region.Add(record);
    }
    PropRecordList transparency;
    Props().AddDefaultRecords(transparency, kPropTransparency, kPropTransparency);
    FilterRegionRecords(region, list, kPropBorderWidth,
                        PickerRecord(QString::fromLatin1(kDefaultPicture), kPictureFolder,
                                     kPickerFlagsId, kClassId),
                        transparency.At(0));
    Props().AddDefaultRecords(list, kPropWidth, kPropShowInLivewalk);
  }
  return list;
}

// ---- Creator.

ControlCreator* GetCreatorOverlay() {
  static CreatorOverlay creator;
  return &creator;
}
