/*
 * Turns materials (colour, textures, render kind, quality level) into the state a draw needs, and
 * stores them as fixed-size records. ResolveState fills a ShaderState, either through the control
 * that owns the material or from the material's own fields. The ShaderState notes in change bits
 * what differs from before, and Apply sends only those parts to the device and clears the bits.
 * Equals and DrawsBefore resolve both materials first, so they compare what would be drawn and not
 * the stored fields. Bump and detail textures are fetched on first use and cached, which ties them
 * to the current main texture.
 */
#include "render/rendermaterial.h"

#include <QStringList>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/datastream.h"
#include "core/persist.h"
#include "render/cp1252.h"
#include "render/device.h"
#include "render/renderservices.h"

namespace {

// Alpha below this counts as transparent. In bytes the border lies between 242 (0.949,
// transparent) and 243 (0.953, opaque).
constexpr float kAlphaOpaque = 0.95f;
constexpr int kKindModelAlpha = 16;
// Differences below this in specular strength and matrices count as none, so rounding noise does
// not cause device calls.
constexpr float kTolerance = 0.00001f;

// The names of the shader kinds that have one.
const char* KindName(int kind) {
  // Each name here also stands in the shader table in Read with the same kind, and the two must
  // stay in step or a stored material comes back as another kind. Kind 16 has no name because Read
  // derives it from the alpha.
  switch (kind) {
    case 11:
      return "shader_chrome";
    case 13:
      return "shader_glass";
    case 20:
      return "shader_decal";
    case 23:
      return "shader_picture";
    case 25:
      return "shader_modelz";
    case 36:
      return "shader_plant";
    case 54:
      return "shader_water";
    default:
      return nullptr;
  }
}

// Indexed by quality level, 0 to 6. The order must agree with the levels that Read assigns to the
// same names.
const char* const kPhongNames[7] = {
    "shader_phong_default", "shader_phong_none", "shader_phong_min", "shader_phong_low",
    "shader_phong_med",     "shader_phong_high", "shader_phong_max",
};

Texture* LookUpTexture(const QString& key) {
  return GetRenderServices()->GetTexture(key, false, true, false);
}

Texture* LookUpTexture(const char* key) { return LookUpTexture(QString::fromLatin1(key)); }

bool BumpMappingOn() {
  const Device* device = GetDevice();
  return device ? device->Settings().bumpMapping : false;
}

// A file name without drive and folder.
bool IsBareFileName(const QString& name) {
  return !name.contains(u'\\') && !name.contains(u'/') && !name.contains(u':');
}

// Record layout.
constexpr int kNameOffset = 4;
// The fields follow each other without gaps: the name fills bytes 4 to 259, the texture 260 to
// 515, and four floats of colour start at 516.
constexpr int kTextureOffset = 260;
constexpr int kFieldSize = 256;
constexpr int kColourOffset = 516;

QString ReadTextureField(const uint8_t* field) {
  // The mark FF FE selects UTF-16 with the low byte first; anything else is taken as code-page
  // text. The loop ends at a zero unit or at the end of the field, so a missing terminator cannot
  // lead it past the 256 bytes.
  if (field[0] == 0xFF && field[1] == 0xFE) {
    QString text;
    for (int i = 2; i + 1 < kFieldSize; i += 2) {
      const char16_t c = char16_t(field[i] | (field[i + 1] << 8));
      if (c == 0) break;
      text.append(QChar(c));
    }
    return text;
  }
  return DecodeCp1252(reinterpret_cast<const char*>(field), kFieldSize);
}

// Names that fit are written as UTF-16 behind the byte-order mark, so that
// any character survives; longer ones in the 8-bit code page.
void WriteTextureField(uint8_t* field, const QString& name) {
  // The mark and 126 units take 2 + 252 = 254 bytes, which leaves exactly two for the zero
  // terminator.
  if (name.size() <= 126) {
    field[0] = 0xFF;
    field[1] = 0xFE;
    int at = 2;
    for (QChar c : name) {
      field[at] = static_cast<uint8_t>(c.unicode() & 0xFF);
      field[at + 1] = static_cast<uint8_t>(c.unicode() >> 8);
      at += 2;
    }
    // The terminator (the field is zeroed by the caller).
    return;
  }
  EncodeCp1252(name, reinterpret_cast<char*>(field), kFieldSize);
}

}  // namespace

float SpecularForQuality(int level) {
  const Device* device = GetDevice();
  // Without a device or with advanced lighting off, the strength is 0 for every level.
  if (!device || !device->Settings().advancedLighting) return 0.0f;
  switch (level) {
    case 1:
      return 0.0f;
    case 2:
      return 0.1f;
    case 4:
      return 0.6f;
    case 5:
      return 0.9f;
    case 6:
      return 1.0f;
    default:
      // Levels 0 and 3 end here, as does any number outside 1 to 6.
      return 0.2f;
  }
}

// ---- RenderMaterial.

RenderMaterial::RenderMaterial() {
  secondTexture_ = LookUpTexture(kDefaultLightmapTexture);
  SetColour(colour_);
}

RenderMaterial::RenderMaterial(const Color4& colour, const QString& textureName, int kind,
                               int renderClass, bool detail)
    : colour_(colour), renderClass_(renderClass), detail_(detail) {
  secondTexture_ = LookUpTexture(kDefaultLightmapTexture);
  // A bare "wood.jpg" becomes "data\wood.jpg"; a name with a folder or drive, or one starting with
  // '*', is looked up as it stands.
  if (!textureName.isEmpty()) {
    // A bare file name (a key suffix included) lies in the data folder.
    const QString name = IsBareFileName(textureName) && !textureName.startsWith(u'*')
                             ? QStringLiteral("data\\") + textureName
                             : textureName;
    SetTexture(LookUpTexture(name), true);
  } else {
    SetColour(colour);
    // SetColour may just have chosen kind 16 for a transparent colour. Taking that over keeps the
    // SetShaderKind call below from resetting it to 0.
    if (kind == 0) kind = renderKind_;
  }
  SetShaderKind(kind, true);
}

RenderMaterial::RenderMaterial(const Color4& colour, Texture* texture, int kind, int renderClass,
                               int level, bool detail)
    : colour_(colour), qualityLevel_(level), renderClass_(renderClass), detail_(detail) {
  secondTexture_ = LookUpTexture(kDefaultLightmapTexture);
  if (texture) {
    SetTexture(texture, true);
  } else {
    SetColour(colour);
    if (kind == 0) kind = renderKind_;
  }
  // The level is already stored by the initialiser list, so this call can also derive the name
  // from it: kind 0 with level 4 is named "shader_phong_med".
  SetShaderKind(kind, true);
}

RenderMaterial::~RenderMaterial() = default;

QString RenderMaterial::TextureName() const { return texture_ ? texture_->GetName() : QString(); }

QString RenderMaterial::SecondTextureName() const {
  return secondTexture_ ? secondTexture_->GetName() : QString();
}

void RenderMaterial::SetColour(const Color4& colour) {
  // The colour moves into a texture made for it, and colour_ becomes white so that the tint is not
  // carried twice. Only kind 0 is raised to the alpha kind; a kind chosen on purpose stays, and an
  // opaque colour does not lower 16 again.
  texture_ = LookUpTexture(FormatColorTextureKey(ColorToArgb(colour)));
  colour_ = Color4(1.0f, 1.0f, 1.0f, 1.0f);
  if (renderKind_ == 0 && colour.a < kAlphaOpaque) renderKind_ = kKindModelAlpha;
  DropCaches();
}

void RenderMaterial::SetTexture(Texture* texture, bool detail) {
  detail_ = detail;
  // Null means plain white here, while SetSecondTexture really stores null for an empty key.
  if (!texture) texture = LookUpTexture(kPlainWhiteTexture);
  if (texture == texture_.Get()) return;
  texture_ = texture;
  // The cached bump and detail textures were derived from the previous texture.
  DropCaches();
}

void RenderMaterial::SetTexture(const QString& key, bool detail) {
  SetTexture(key.isEmpty() ? nullptr : LookUpTexture(key), detail);
}

void RenderMaterial::SetTextureMode(bool detail) {
  if (detail == detail_) return;
  detail_ = detail;
  // Only the detail texture depends on this flag, so the bump cache can stay.
  detailCache_.Release();
}

void RenderMaterial::SetSecondTexture(const QString& key) {
  secondTexture_ = key.isEmpty() ? nullptr : LookUpTexture(key);
}

void RenderMaterial::SetShaderKind(int kind, bool writeName) {
  renderKind_ = kind;
  // Without writeName just the kind changes, and name_ goes on naming the earlier one. Since Write
  // stores the name and not the kind, such a change is not recorded by itself.
  if (!writeName) return;
  name_.clear();
  if (const char* name = KindName(kind)) name_ = QLatin1String(name);
  SetPhongQuality(qualityLevel_, writeName);
}

void RenderMaterial::SetPhongQuality(int level, bool writeName) {
  qualityLevel_ = level;
  if (!writeName) return;
  // Kinds 0, 3 and 9 have no name of their own in KindName, so the quality supplies it. Kind 9
  // knows two names: level 4 gives "med", any other level "low", which Read takes as level 3.
  if (renderKind_ == 0 || renderKind_ == 3) {
    if (level >= 0 && level <= 6) name_ = QLatin1String(kPhongNames[level]);
  } else if (renderKind_ == 9) {
    name_ = QLatin1String(level == 4 ? "shader_phongenv_med" : "shader_phongenv_low");
  }
}

int RenderMaterial::QualityLevel(bool ignoreTexture) const {
  // Level 0 means that the material has no level of its own and the texture decides, unless the
  // caller asks for the stored value.
  if (qualityLevel_ == 0 && texture_ && !ignoreTexture) return texture_->SpecularLevel();
  return qualityLevel_;
}

float RenderMaterial::Specular() const { return SpecularForQuality(QualityLevel(false)); }

bool RenderMaterial::TextureHasAlpha() const {
  // After SetColour colour_ is opaque white, so the answer for a plain colour comes from its
  // texture.
  if (colour_.a < kAlphaOpaque) return true;
  return texture_ && texture_->HasAlpha();
}

bool RenderMaterial::IsTransparent() const {
  // Glass is transparent whatever its alpha. Kinds 15 to 21 depend on the alpha, and the remaining
  // kinds report false even with a transparent texture.
  if (renderKind_ == 13 || renderKind_ == 14) return true;
  if (renderKind_ >= 15 && renderKind_ <= 21) return TextureHasAlpha();
  return false;
}

Texture* RenderMaterial::BumpTexture() const {
  const bool bumpMapping = BumpMappingOn();
  // A rough-cut material uses its fixed bump texture regardless of bump_, and this path leaves the
  // cache alone.
  if (renderClass_ == kRenderClassRoughCut && bumpMapping) {
    return LookUpTexture(kRoughCutBumpTexture);
  }
  if (!bump_ || !bumpMapping) {
    // Releasing the cache while bump mapping is off makes the next use after switching it on fetch
    // the texture anew.
    bumpCache_.Release();
  } else if (!bumpCache_) {
    bumpCache_ =
        GetRenderServices()->GetMaterialTexture(texture_.Get(), MaterialTextureKind::kBump);
  }
  return bumpCache_ ? bumpCache_.Get() : LookUpTexture(kNullBumpTexture);
}

Texture* RenderMaterial::DetailTexture() const {
  if (detailCache_) return detailCache_.Get();
  if (!detail_) {
    detailCache_ = LookUpTexture(kNullFarDetailTexture);
  } else {
    detailCache_ =
        GetRenderServices()->GetMaterialTexture(texture_.Get(), MaterialTextureKind::kDetail);
  }
  return detailCache_.Get();
}

bool RenderMaterial::Equals(const RenderMaterial& other) const {
  // The class is compared by itself because the resolved state does not contain it. Name and
  // quality level count only through what they change in the state.
  if (renderClass_ != other.renderClass_) return false;
  ShaderState mine;
  ShaderState theirs;
  ResolveState(mine);
  other.ResolveState(theirs);
  return mine.Equals(theirs);
}

bool RenderMaterial::DrawsBefore(const RenderMaterial& other) const {
  ShaderState mine;
  ShaderState theirs;
  ResolveState(mine);
  other.ResolveState(theirs);
  return mine.Less(theirs);
}

void RenderMaterial::ResolveState(ShaderState& state) const {
  if (!owner_.IsNone()) {
    if (Control* control = owner_.Get()) {
      // The owner fills the state in place of the fields below. If the owner can no longer be
      // reached, the material falls back to its own fields.
      control->BindPartMaterial(&state, this);
      return;
    }
  }
  state.SetTextureMatrices(Matrix4(), Matrix4());
  state.SetTexture(0, texture_.Get());
  state.SetTexture(1, secondTexture_.Get());
  // A state without companions skips both lookups; its slots 2 and 3 keep what they held.
  if (!state.NoCompanions()) {
    state.SetTexture(2, BumpTexture());
    state.SetTexture(3, DetailTexture());
  }
  state.SetColour(colour_);
  state.SetSpecular(Specular());
  state.SetRenderKind(renderKind_);
}

bool RenderMaterial::Read(DataStream& stream, PersistStream* persist) {
  uint8_t record[kRecordSize];
  // A short read or a wrong marker returns before any member is touched, so the material keeps its
  // former contents.
  if (stream.Read(record, kRecordSize) != kRecordSize) return false;
  uint32_t marker = 0;
  std::memcpy(&marker, record, 4);
  if (marker != kRecordMarker) return false;

  const QString fullName =
      DecodeCp1252(reinterpret_cast<const char*>(record + kNameOffset), kFieldSize);
  const QString textureName = ReadTextureField(record + kTextureOffset);
  Color4 colour;
  std::memcpy(&colour.r, record + kColourOffset, 4);
  std::memcpy(&colour.g, record + kColourOffset + 4, 4);
  std::memcpy(&colour.b, record + kColourOffset + 8, 4);
  std::memcpy(&colour.a, record + kColourOffset + 12, 4);

  // The name carries options after commas; "rc" marks a rough-cut material.
  const QStringList pieces = fullName.split(u',');
  name_ = pieces.isEmpty() ? fullName : pieces.front();
  for (qsizetype i = 1; i < pieces.size(); ++i) {
    if (pieces[i].compare(u"rc", Qt::CaseInsensitive) == 0) renderClass_ = kRenderClassRoughCut;
  }
  colour_ = colour;
  // The kind must be 0 before the steps below, because SetColour raises only kind 0 to the alpha
  // kind.
  renderKind_ = 0;

  if (!textureName.isEmpty()) {
    if (persist) persist->NoteCustomDataPath(textureName);
    SetTexture(LookUpTexture(textureName), true);
    if (colour.a < kAlphaOpaque) {
      renderKind_ = kKindModelAlpha;
    } else {
      const TextureKey key = ParseTextureKey(textureName);
      if (key.kind == TextureKey::kColour) {
        // The key holds alpha in its top byte: 0x80 is 128 / 255 = 0.50, below the border, so the
        // material becomes transparent even though the stored colour is opaque.
        if (static_cast<float>(key.colour >> 24) / 255.0f < kAlphaOpaque) {
          renderKind_ = kKindModelAlpha;
        }
      } else {
        // A texture that is not a plain colour is drawn untinted when the stored colour is opaque;
        // a transparent one keeps its colour, and with it the alpha.
        colour_ = Color4(1.0f, 1.0f, 1.0f, 1.0f);
      }
    }
  } else {
    secondTexture_ = LookUpTexture(kDefaultLightmapTexture);
    if (colour.a < kAlphaOpaque) renderKind_ = kKindModelAlpha;
    SetColour(colour);
  }

  // A shader name from "shader_" to the end of the name, matched whole.
  const qsizetype at = name_.indexOf(QLatin1String("shader_"), 0, Qt::CaseInsensitive);
  if (at >= 0) {
    const QString shader = name_.mid(at);
    struct NamedShader {
      const char* name;
      int kind;   // -1: keep
      int level;  // -1: keep
    };
    // The phong entries set only the level, so a kind 16 found from the alpha above survives them.
    // Entries with a kind replace it: "Pane shader_glass" gives 13.
    static const NamedShader kShaders[] = {
        {"shader_picture", 23, -1},      {"shader_water", 54, -1},
        {"shader_chrome", 11, -1},       {"shader_glass", 13, -1},
        {"shader_decal", 20, -1},        {"shader_phong_none", -1, 1},
        {"shader_phong_default", -1, 0}, {"shader_phong_min", -1, 2},
        {"shader_phong_low", -1, 3},     {"shader_phong_med", -1, 4},
        {"shader_phong_high", -1, 5},    {"shader_phong_max", -1, 6},
        {"shader_phongenv_low", 9, 3},   {"shader_phongenv_med", 9, 4},
        {"shader_plant", 36, -1},        {"shader_modelz", 25, -1},
    };
    for (const NamedShader& entry : kShaders) {
      if (shader.compare(QLatin1String(entry.name), Qt::CaseInsensitive) != 0) continue;
      if (entry.kind >= 0) renderKind_ = entry.kind;
      if (entry.level >= 0) qualityLevel_ = entry.level;
      break;
    }
  }
  return true;
}

bool RenderMaterial::Write(DataStream& stream, PersistStream* /*persist*/) const {
  uint8_t record[kRecordSize];
  // Zeroing supplies the terminator that WriteTextureField relies on and leaves the texture field
  // empty when no name is written.
  std::memset(record, 0, sizeof(record));
  const uint32_t marker = kRecordMarker;
  std::memcpy(record, &marker, 4);

  // The ",rc" option must survive a long name: the name gives way to it.
  char* nameField = reinterpret_cast<char*>(record + kNameOffset);
  if (renderClass_ == kRenderClassRoughCut) {
    const int length = EncodeCp1252(name_, nameField, kFieldSize - 3);
    // Four bytes are copied, the option and its terminator, so the encoded name may be at most 252
    // bytes long to stay within the field.
    std::memcpy(nameField + length, ",rc", 4);
  } else {
    EncodeCp1252(name_, nameField, kFieldSize);
  }
  // The plain white texture is what a material without one draws with; it
  // is not written.
  Texture* texture = texture_.Get();
  if (texture && texture != GetRenderServices()->GetDefaultTexture() &&
      texture->GetName().compare(QLatin1String(kPlainWhiteTexture), Qt::CaseInsensitive) != 0) {
    WriteTextureField(record + kTextureOffset, texture->GetName());
  }
  std::memcpy(record + kColourOffset, &colour_.r, 4);
  std::memcpy(record + kColourOffset + 4, &colour_.g, 4);
  std::memcpy(record + kColourOffset + 8, &colour_.b, 4);
  std::memcpy(record + kColourOffset + 12, &colour_.a, 4);
  return stream.Write(record, kRecordSize) == kRecordSize;
}

// ---- ShaderState.

ShaderState::ShaderState(bool noCompanions) : noCompanions_(noCompanions) {
  // A value no ordinary matrix holds makes the first SetTextureMatrices and SetTextureMatrix calls
  // register as changes, even when they pass default matrices.
  textureMatrix_.m[0] = 1e7f;
  worldToTexture_.m[0] = 1e7f;
  ::Texture* fallback = GetRenderServices()->GetDefaultTexture();
  // A slot that is never set thus compares equal between two states.
  for (::Texture*& texture : textures_) texture = fallback;
}

void ShaderState::SetRenderKind(int kind) {
  if (kind == kind_) return;
  kind_ = kind;
  Mark(kKindChanged);
}

void ShaderState::SetTexture(int slot, ::Texture* texture) {
  if (slot < 0 || slot > 4 || textures_[slot] == texture) return;
  textures_[slot] = texture;
  // Slots 3 and 4 share one bit, so a change to either makes Apply send both.
  static constexpr uint32_t kBits[5] = {kTexture0Changed, kTexture1Changed, kTexture2Changed,
                                        kTextures34Changed, kTextures34Changed};
  Mark(kBits[slot]);
}

void ShaderState::SetSpecular(float specular) {
  // A difference within the tolerance is not stored, so small steps add up against the last stored
  // value and do register in the end.
  if (std::fabs(specular_ - specular) < kTolerance) return;
  specular_ = specular;
  Mark(kSpecularChanged);
}

void ShaderState::SetColour(const Color4& colour) {
  if (colour_ == colour) return;
  colour_ = colour;
  Mark(kColourChanged);
}

void ShaderState::SetCullMode(uint32_t mode) {
  if (mode == cullMode_) return;
  cullMode_ = mode;
  Mark(kCullModeChanged);
}

void ShaderState::SetTextureMatrices(const Matrix4& textureMatrix, const Matrix4& bumpMatrix) {
  // Both matrices travel in one device call, so a change in either one stores and marks the pair.
  if (textureMatrix_.NearlyEquals(textureMatrix, kTolerance) &&
      bumpMatrix_.NearlyEquals(bumpMatrix, kTolerance)) {
    return;
  }
  textureMatrix_ = textureMatrix;
  bumpMatrix_ = bumpMatrix;
  Mark(kTextureMatricesChanged);
}

void ShaderState::SetTextureMatrix(const Matrix4& worldToTexture) {
  if (worldToTexture_.NearlyEquals(worldToTexture, kTolerance)) return;
  worldToTexture_ = worldToTexture;
  Mark(kWorldToTextureChanged);
}

void ShaderState::Apply() {
  Device* device = GetDevice();
  if (!device) {
    // Without a device the pending changes are dropped, not kept for a later call.
    changes_ = 0;
    return;
  }
  // A new kind ends the running pass before anything else is sent and is itself set last, after
  // the textures and values. Apply opens no new pass; that is left to the caller.
  if ((changes_ & kKindChanged) && device->InPass()) device->EndPass();
  if (changes_ & kTexture0Changed) device->SetTexture0(textures_[0]);
  if (changes_ & kTexture1Changed) device->SetTexture1(textures_[1]);
  if (changes_ & kTexture2Changed) device->SetTexture2(textures_[2]);
  if (changes_ & kTextures34Changed) {
    device->SetTexture3(textures_[3]);
    device->SetTexture4(textures_[4]);
  }
  if (changes_ & kSpecularChanged) device->SetPhongSpecular(specular_);
  if (changes_ & kColourChanged) {
    device->SetDiffuseColor(colour_.r, colour_.g, colour_.b, colour_.a);
  }
  if (changes_ & kTextureMatricesChanged) device->SetModelUV(textureMatrix_, bumpMatrix_);
  if (changes_ & kWorldToTextureChanged) device->SetWorldToUV(worldToTexture_);
  if (changes_ & kCullModeChanged) device->SetCullMode(cullMode_);
  if (changes_ & kKindChanged) device->SetRenderKind(kind_);
  changes_ = 0;
}

bool ShaderState::Equals(const ShaderState& other) const {
  if (kind_ != other.kind_) return false;
  for (int i = 0; i < 5; ++i) {
    if (textures_[i] != other.textures_[i]) return false;
  }
  return std::fabs(specular_ - other.specular_) <= kTolerance && colour_ == other.colour_ &&
         textureMatrix_.NearlyEquals(other.textureMatrix_, kTolerance) &&
         worldToTexture_.NearlyEquals(other.worldToTexture_, kTolerance) &&
         cullMode_ == other.cullMode_;
}

bool ShaderState::Less(const ShaderState& other) const {
  if (kind_ != other.kind_) return kind_ < other.kind_;
  // Comparing unrelated pointers with < has no guaranteed order, while std::less gives a total
  // one. It follows addresses, so the order can differ from run to run.
  const std::less<const ::Texture*> before;
  for (int i = 0; i < 5; ++i) {
    if (textures_[i] != other.textures_[i]) return before(textures_[i], other.textures_[i]);
  }
  // Packed colours give a simple order by number. The matrices take no part in the ordering, so
  // two states of which neither comes first need not be Equals.
  const uint32_t mine = ColorToArgb(colour_);
  const uint32_t theirs = ColorToArgb(other.colour_);
  if (mine != theirs) return mine < theirs;
  if (specular_ != other.specular_) return specular_ < other.specular_;
  return cullMode_ < other.cullMode_;
}
