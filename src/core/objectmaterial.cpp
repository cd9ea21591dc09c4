/*
 * Keeps one material's texture, size, angle, offset, shininess and bump switch, and turns them
 * into texture matrices. Values arrive through Init, the property panel, the defaults or a saved
 * design; each of these paths sets the texture first and ends in UpdateTransform, because a size
 * of 0 stands for the texture's own width and can be resolved only once the texture is known.
 * Texture lookup, measuring and drawing go through one registered MaterialServices object shared
 * by all materials; with none registered, names and numbers are still kept. Detail and bump
 * companions are fetched on first use and dropped when the texture changes.
 */
#include "core/objectmaterial.h"

#include <cmath>
#include <cstring>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/sceneobjectlist.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/paths.h"

namespace {

constexpr float kMaterialRadiansPerDegree = 0.017453292f;
// Absolute difference below which Equals takes two sizes, angles or offsets as the same.
constexpr float kTolerance = 0.00001f;

// Label string ids.
constexpr int kSizeLabelId = 6323;       // "Size"
constexpr int kAngleLabelId = 6322;      // "Angle"
constexpr int kOffsetXLabelId = 6332;    // "Offset X"
constexpr int kOffsetYLabelId = 6333;    // "Offset Y"
constexpr int kShininessLabelId = 9196;  // "Shininess"
constexpr int kShininessItemsId = 9197;  // "Default, Off, Low, Medium, High"
constexpr int kBumpLabelId = 9198;       // "Enable enhanced surface detail"

// The shininess modes the list offers.
constexpr int32_t kShininessDefault = 0;
constexpr int32_t kShininessOff = 1;
constexpr int32_t kShininessHigh = 4;

// Not owned: nothing here deletes it. It may be null, so each use tests it first.
MaterialServices* gServices = nullptr;

float MaterialFiniteOr(float value, float def) { return std::isfinite(value) ? value : def; }

// A mode outside the list is the default mode.
int32_t KnownMode(long long mode) {
  // The range is tested before narrowing, since 4294967297 cut to 32 bits would pass as mode 1.
  return mode >= kShininessDefault && mode <= kShininessHigh ? static_cast<int32_t>(mode)
                                                             : kShininessDefault;
}

// How the panel's texts read: a number as it reads (one that is not
// finite leaves the value), a shininess mode outside the list as the
// default mode, a switch on above 0.
float ParsedFloat(const QString& text, float) {
  return static_cast<float>(platform::ParseCDouble(text));
}
int32_t ParsedMode(const QString& text) { return KnownMode(platform::ParseCInteger(text)); }
// "2" reads as on, "0" and "-1" as off.
bool ParsedSwitch(const QString& text) { return platform::ParseCInteger(text) > 0; }

// A size read from a file that is not finite becomes the texture's own.
float LoadedSize(float value) { return MaterialFiniteOr(value, 0.0f); }

}  // namespace

MaterialServices::~MaterialServices() = default;

MaterialServices* GetMaterialServices() { return gServices; }

// Returns the earlier registration so that a caller can put it back afterwards.
MaterialServices* SetMaterialServices(MaterialServices* services) {
  MaterialServices* previous = gServices;
  gServices = services;
  return previous;
}

// ---- ObjectMaterial.

ObjectMaterial::ObjectMaterial() = default;

ObjectMaterial::~ObjectMaterial() = default;

// Leaves size, angle and offset alone, so a second Init keeps those already set; a size still 0
// takes the width of the texture named here.
void ObjectMaterial::Init(int32_t baseId, const QString& textureName, const QString& folders,
                          const QString& caption, const QString& category, intptr_t context,
                          int32_t pickerParam, uint32_t options) {
  baseId_ = baseId;
  folders_ = folders;
  caption_ = caption;
  category_ = category;
  context_ = context;
  pickerParam_ = pickerParam;
  options_ = options;
  SetTextureByName(textureName);
  UpdateTransform();
}

bool ObjectMaterial::OwnsProp(int32_t id) const {
  // Computed wide so that a base id near the end of the range cannot wrap.
  const int64_t offset = static_cast<int64_t>(id) - baseId_;
  // With a base id of 100, id 99 gives -1 and belongs to someone else, while id 100 gives 0 and is
  // the first one owned.
  return offset >= 0 && offset < kRecordCount;
}

// One table, built on the first call, serves all materials. Its row ids are offsets from baseId_,
// so callers subtract the base before Get and Set. Rows whose value enters the matrices carry
// kUpdate; shininess and bump do not need it.
const PropTable<ObjectMaterial>& ObjectMaterial::Props() {
  using Row = PropRow<ObjectMaterial>;
  using M = ObjectMaterial;
  static constexpr auto kUpdate = [](M& material) { material.UpdateTransform(); };
  // The offsets, shininess and bump are hidden unless the owner shows them.
  static constexpr auto kOffset = [](int id, int labelId, float (*get)(const M&),
                                     void (*set)(M&, float)) {
    // The range is in percent: UpdateTransform divides the offsets by 100.
    return Row::Number(id, get, set)
        .Limits(PropFinite(0.0f, 100.0f))
        .Panel(PropPanel::Number(labelId, ValueKind::Number, 1).Sliders(0.0f, 100.0f))
        .HiddenWhen([](const M& material) { return !(material.options_ & kShowOffsets); })
        .Changed(kUpdate);
  };
  // The texture is chosen by its own picker record and set with its size
  // (see SetProp); the table reads and writes its name.
  static const PropTable<ObjectMaterial> table(
      {Row::Text(
           kTexture, "Material", [](const M& material) { return material.textureName_; },
           [](M& material, const QString& name) { material.SetTextureByName(name); })
           .Path()
           .Missing(PropMissing::kZero),
       Row::Field(kSize, "MatSize", &M::size_)
           .Limits(PropFinite(1.0f, 18000.0f))
           .Panel(PropPanel::Number(kSizeLabelId, ValueKind::Length).Sliders(2.0f, 360.0f))
           .LoadedBy(LoadedSize)
           .Changed(kUpdate),
       Row::Field(kAngle, "MatAngle", &M::angle_)
           .Limits(PropFinite(0.0f, 359.0f))
           .Panel(PropPanel::Number(kAngleLabelId, ValueKind::Angle))
           .Missing(PropMissing::kZero)
           .Changed(kUpdate),
       kOffset(
           kOffsetX, kOffsetXLabelId, [](const M& material) { return material.offset_.x; },
           [](M& material, float value) { material.offset_.x = value; }),
       kOffset(
           kOffsetY, kOffsetYLabelId, [](const M& material) { return material.offset_.y; },
           [](M& material, float value) { material.offset_.y = value; }),
       Row::Field(kShininess, "Shininess", &M::shininess_)
           .Panel(PropPanel::List(PropText(kShininessLabelId, kShininessItemsId)))
           .HiddenWhen([](const M& material) { return !(material.options_ & kShowShininess); })
           .Since(kVersion),
       Row::Field(kBump, "EnableBump", &M::bump_)
           .Panel(PropPanel::Check(kBumpLabelId))
           .HiddenWhen([](const M& material) { return !(material.options_ & kShowBump); })
           .Since(kVersion)},
      {}, {.number = ParsedFloat, .integer = ParsedMode, .flag = ParsedSwitch});
  return table;
}

void ObjectMaterial::GetProps(PropRecordList& list) const {
  list.Add(PropRecord::InitPicker(baseId_ + kTexture, textureName_, kUITexture, caption_,
                                  folders_, category_, context_, pickerParam_));
  // The base id is passed along so that the panel's records carry the ids that OwnsProp accepts.
  Props().AddRecordsAt(*this, list, baseId_);
}

// The presence of blocks, not the text, tells an undo from a new choice. The result says only that
// the id belongs to this material, not that the value changed.
bool ObjectMaterial::SetProp(int32_t id, const QString& text, const BlobList* blocks) {
  if (!OwnsProp(id)) return false;
  if (id - baseId_ != kTexture) {
    // No UpdateTransform is needed on this path, as the table rows that affect the matrices call
    // it themselves.
    Props().Set(*this, id - baseId_, text);
    return true;
  }
  if (blocks) {
    // An undo: the size goes back to what it was before the choice.
    uint32_t blockSize = 0;
    const uint8_t* bytes = blocks->Get(kSizeBlock, &blockSize);
    // A block that is missing or of another length leaves the size as it is.
    if (bytes && blockSize == sizeof(float)) {
      float saved = 0.0f;
      std::memcpy(&saved, bytes, sizeof saved);
      size_ = MaterialFiniteOr(saved, size_);
    }
    SetTextureByName(text);
  } else {
    // A new choice: another picture brings its own size; the same picture
    // from another folder keeps the size the user set.
    const QString previous = GetFileBaseName(textureName_);
    SetTextureByName(text);
    // Clearing the texture keeps the size. Names that differ only in case count as the same
    // picture.
    if (!textureName_.isEmpty() &&
        GetFileBaseName(textureName_).compare(previous, Qt::CaseInsensitive) != 0) {
      size_ = OwnWidth();
    }
  }
  UpdateTransform();
  return true;
}

bool ObjectMaterial::GetProp(int32_t id, QString& out, BlobList* blocks) const {
  if (!OwnsProp(id)) return false;
  Props().Get(*this, id - baseId_, out);
  // The size travels with the texture name because choosing a texture can change both; SetProp
  // reads this block back on undo.
  if (id - baseId_ == kTexture && blocks) blocks->Set(&size_, sizeof size_, kSizeBlock);
  return true;
}

// The size is zeroed so that UpdateTransform takes the default texture's own width. Shininess and
// bump keep their values.
void ObjectMaterial::ApplyDefaultProps(const PropRecordList& defaults) {
  SetTextureByName(defaults.GetString(baseId_, QString()));
  size_ = 0.0f;
  angle_ = 0.0f;
  offset_ = Point2();
  UpdateTransform();
}

void ObjectMaterial::Save(PersistStream& stream) const {
  // Written first, because Load picks the layout to read by this number.
  stream.WriteInt("Version", kVersion);
  // The offset, a pair, goes between the table's runs.
  Props().Save(*this, stream, "Material", "MatAngle");
  stream.WritePoint2("MatOffset", offset_);
  Props().Save(*this, stream, "Shininess", "EnableBump");
}

void ObjectMaterial::Load(PersistStream& stream) {
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  if (version == 0) {
    // A path like "Material": old designs may name a file of an earlier
    // edition's Custom Data folder by its absolute path.
    QString name;
    stream.ReadPath("Texture", name, QString());
    SetTextureByName(name);
    stream.ReadFloat("MaterialSize", size_, 0.0f);
    stream.ReadFloat("MatAngle", angle_, 0.0f);
  } else {
    Props().Load(*this, stream, "Material", "MatAngle", version);
    // For versions 1 to 199 no offset is read, and offset_ keeps the value it had.
    if (version >= 200) stream.ReadPoint2("MatOffset", offset_, Point2());
    Props().Load(*this, stream, "Shininess", "EnableBump", version);
  }
  // A damaged file must not turn the texture coordinates into NaN: such a
  // size becomes the texture's own, such an angle or offset 0.
  size_ = MaterialFiniteOr(size_, 0.0f);
  angle_ = MaterialFiniteOr(angle_, 0.0f);
  offset_ = Point2(MaterialFiniteOr(offset_.x, 0.0f), MaterialFiniteOr(offset_.y, 0.0f));
  shininess_ = KnownMode(shininess_);
  UpdateTransform();
}

// Must run whenever the base texture changes: the getters look up a companion only while its
// holder is empty, so an old one would otherwise stay in use.
void ObjectMaterial::DropCompanions() {
  detailTexture_.Release();
  bumpTexture_.Release();
}

// Takes the name from the texture, and a null texture clears it. The matrices are not rebuilt
// here, so a different aspect ratio shows only after the next UpdateTransform.
void ObjectMaterial::SetTexture(Resource* texture) {
  if (texture != texture_.Get()) DropCompanions();
  texture_ = texture;
  textureName_ = texture ? texture->GetName() : QString();
}

void ObjectMaterial::SetTextureByName(const QString& name) {
  Resource* texture = nullptr;
  if (!name.isEmpty() && gServices) texture = gServices->GetTexture(name);
  // Compared before the members are overwritten. The name counts too, because two different names
  // may both resolve to null.
  if (texture != texture_.Get() || name.compare(textureName_, Qt::CaseInsensitive) != 0) {
    DropCompanions();
  }
  texture_ = texture;
  // The name is kept even when no texture was found, so saving the design does not lose it.
  textureName_ = name;
}

bool ObjectMaterial::Equals(const ObjectMaterial& other) const {
  // Both name and resolved texture must match, so a material whose texture was not found differs
  // from one with the same name that has it. Angles are compared as plain numbers: 0 and 360 are
  // not equal.
  return textureName_.compare(other.textureName_, Qt::CaseInsensitive) == 0 &&
         texture_.Get() == other.texture_.Get() && std::fabs(size_ - other.size_) < kTolerance &&
         std::fabs(angle_ - other.angle_) < kTolerance &&
         std::fabs(offset_.x - other.offset_.x) < kTolerance &&
         std::fabs(offset_.y - other.offset_.y) < kTolerance && shininess_ == other.shininess_;
}

float ObjectMaterial::OwnWidth() const {
  if (!texture_ || !gServices) return kDefaultSize;
  const float width = gServices->TextureWorldWidth(texture_.Get());
  // A width of zero or less is refused, since UpdateTransform stores this result as the size,
  // where 0 means not yet resolved.
  return std::isfinite(width) && width > 0.0f ? width : kDefaultSize;
}

float ObjectMaterial::OwnHeight() const {
  if (!texture_ || !gServices) return kDefaultSize;
  const float height = gServices->TextureWorldHeight(texture_.Get());
  // Zero and negative heights pass through; UpdateTransform raises them to 1 before dividing.
  return std::isfinite(height) ? height : kDefaultSize;
}

void ObjectMaterial::UpdateTransform() {
  // From here on the size is a real number, so a later texture change does not alter it unless the
  // caller resets it.
  if (size_ == 0.0f) size_ = OwnWidth();
  textureMatrix_.SetIdentity();
  textureMatrix_.RotateZ(angle_ * kMaterialRadiansPerDegree);
  // Copied before the tiling scale and the offset are applied, so the second matrix holds only the
  // rotation and a vertical flip.
  secondMatrix_ = textureMatrix_;
  secondMatrix_.Scale(1.0f, -1.0f, 1.0f);
  // Sizes below an inch (negative ones too) repeat every inch.
  const float repeat = size_ > 1.0f ? size_ : 1.0f;
  // A size of half kDefaultSize gives 2, one of twice kDefaultSize gives 0.5.
  const float u = kDefaultSize / repeat;
  float v = u;
  if (texture_ && gServices) {
    const float height = OwnHeight();
    // Keeps the picture's proportions: a texture 24 wide and 12 high gets v = 2u, repeating twice
    // as often vertically. Without a texture v stays equal to u.
    v = u * OwnWidth() / (height > 1.0f ? height : 1.0f);
  }
  textureMatrix_.Scale(u, -v, 1.0f);
  // An offset of 50 becomes a shift of 0.5.
  textureMatrix_.SetTranslationXYZ(offset_.x / 100.0f, offset_.y / 100.0f, 0.0f);
}

Resource* ObjectMaterial::GetDetailTexture() {
  // A lookup that yields null is not remembered and is tried again on the next call.
  if (!detailTexture_ && texture_ && gServices) {
    detailTexture_ = gServices->GetMaterialTexture(texture_.Get(),
                                                   MaterialServices::kDetailCompanion);
  }
  return detailTexture_.Get();
}

Resource* ObjectMaterial::GetBumpTexture() {
  if (!gServices) return nullptr;
  if (bump_ && texture_ && gServices->IsBumpMappingOn()) {
    if (!bumpTexture_) {
      bumpTexture_ = gServices->GetMaterialTexture(texture_.Get(),
                                                   MaterialServices::kBumpCompanion);
    }
    return bumpTexture_.Get();
  }
  // With bump switched off, no texture or bump mapping off, the material's own map is let go and
  // the stock one stands in. Switching back on fetches it again.
  bumpTexture_.Release();
  return gServices->GetStockBumpTexture();
}

float ObjectMaterial::GetSpecularPower(float def) const {
  // Without advanced lighting the result is 0 even in default mode, so def is not used.
  if (!gServices || !gServices->IsAdvancedLightingOn()) return 0.0f;
  switch (shininess_) {
    case kShininessOff: return 0.0f;
    case 2:
    case 3:
    case kShininessHigh: return gServices->SpecularForQuality(shininess_);
    // Mode 0 leaves the choice to the caller's value.
    default: return def;
  }
}

int32_t ObjectMaterial::GetShininess() const {
  return shininess_ >= kShininessOff && shininess_ <= kShininessHigh ? shininess_ : 0;
}

void ObjectMaterial::Apply(ShaderState& state, const RenderMaterial& settings) {
  if (gServices) gServices->BindMaterial(*this, state, settings);
}

void ObjectMaterial::ApplyToMeshPart(Mesh& mesh, int materialType) {
  if (gServices) gServices->MapMeshPart(*this, mesh, materialType);
}

void ObjectMaterial::ApplyToMesh(Model& model, int materialType) {
  if (gServices) gServices->MapModel(*this, model, materialType);
}

// For a texture record outside an ObjectMaterial: the id is used as given, with no base added.
void AddTexturePropRecord(int32_t id, const QString& textureName, const QString& folders,
                          const QString& caption, const QString& category, PropRecordList& list,
                          intptr_t context, int32_t pickerParam) {
  list.Add(PropRecord::InitPicker(id, textureName, kUITexture, caption, folders, category,
                                  context, pickerParam));
}
