#include "render/rendermaterial.h"

#include <QStringList>
#include <cmath>
#include <cstring>

#include "core/datastream.h"
#include "core/persist.h"
#include "render/cp1252.h"
#include "render/device.h"

namespace {

constexpr float kAlphaOpaque = 0.95f;
constexpr int kKindModelAlpha = 16;

// The names of the shader kinds that have one.
const char* KindName(int kind) {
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

const char* const kPhongNames[7] = {
    "shader_phong_default", "shader_phong_none", "shader_phong_min", "shader_phong_low",
    "shader_phong_med",     "shader_phong_high", "shader_phong_max",
};

// The colour of a one-colour texture key ("*0*<argb>"); false for any
// other key.
bool ParseColorKey(const QString& key, uint32_t& argb) {
  const QStringList pieces = key.split(u'*');
  if (pieces.size() != 3 || pieces[1].trimmed() != u"0") return false;
  bool ok = false;
  const qlonglong value = pieces[2].toLongLong(&ok);
  if (!ok) return false;
  argb = static_cast<uint32_t>(value);
  return true;
}

bool IsPlainWhite(const QString& key) {
  return key.isEmpty() || key.compare(QLatin1String(kPlainWhiteTexture), Qt::CaseInsensitive) == 0;
}

// Record layout.
constexpr int kNameOffset = 4;
constexpr int kTextureOffset = 260;
constexpr int kFieldSize = 256;
constexpr int kColourOffset = 516;

QString ReadTextureField(const uint8_t* field) {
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

void WriteTextureField(uint8_t* field, const QString& name) {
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

QString FormatColorTextureKey(uint32_t argb) { return QStringLiteral("*0*%1").arg(argb); }

float SpecularForQuality(int /*level*/) {
  // Advanced lighting is off until the settings reach the renderer.
  return 0.0f;
}

// ---- RenderMaterial.

RenderMaterial::RenderMaterial() : secondTexture_(QLatin1String(kDefaultLightmapTexture)) {
  SetColour(colour_);
}

RenderMaterial::RenderMaterial(const Color4& colour, const QString& textureKey, int kind,
                               int renderClass, bool detail)
    : colour_(colour),
      secondTexture_(QLatin1String(kDefaultLightmapTexture)),
      renderClass_(renderClass),
      detail_(detail) {
  if (!textureKey.isEmpty()) {
    QString key = textureKey;
    // A bare file name lies in the data folder.
    if (!key.contains(u'\\') && !key.contains(u'/') && !key.contains(u':') &&
        !key.startsWith(u'*')) {
      key = QStringLiteral("data\\") + key;
    }
    SetTexture(key, true);
  } else {
    SetColour(colour);
    if (kind == 0) kind = renderKind_;
  }
  SetShaderKind(kind, true);
}

RenderMaterial::~RenderMaterial() = default;

void RenderMaterial::SetColour(const Color4& colour) {
  texture_ = FormatColorTextureKey(ColorToArgb(colour));
  colour_ = Color4(1.0f, 1.0f, 1.0f, 1.0f);
  if (renderKind_ == 0 && colour.a < kAlphaOpaque) renderKind_ = kKindModelAlpha;
}

void RenderMaterial::SetTexture(const QString& key, bool detail) {
  detail_ = detail;
  texture_ = key.isEmpty() ? QString(QLatin1String(kPlainWhiteTexture)) : key;
}

void RenderMaterial::SetShaderKind(int kind, bool writeName) {
  renderKind_ = kind;
  if (!writeName) return;
  name_.clear();
  if (const char* name = KindName(kind)) name_ = QLatin1String(name);
  SetPhongQuality(qualityLevel_, writeName);
}

void RenderMaterial::SetPhongQuality(int level, bool writeName) {
  qualityLevel_ = level;
  if (!writeName) return;
  if (renderKind_ == 0 || renderKind_ == 3) {
    if (level >= 0 && level <= 6) name_ = QLatin1String(kPhongNames[level]);
  } else if (renderKind_ == 9) {
    name_ = QLatin1String(level == 4 ? "shader_phongenv_med" : "shader_phongenv_low");
  }
}

float RenderMaterial::Specular() const { return SpecularForQuality(qualityLevel_); }

bool RenderMaterial::TextureHasAlpha() const {
  if (colour_.a < kAlphaOpaque) return true;
  uint32_t argb = 0;
  // A one-colour texture has alpha when its alpha byte is at most 0xF2.
  if (ParseColorKey(texture_, argb)) return (argb >> 24) <= 0xF2;
  return false;
}

bool RenderMaterial::IsTransparent() const {
  if (renderKind_ == 13 || renderKind_ == 14) return true;
  if (renderKind_ >= 15 && renderKind_ <= 21) return TextureHasAlpha();
  return false;
}

bool RenderMaterial::Equals(const RenderMaterial& other) const {
  if (renderClass_ != other.renderClass_) return false;
  ShaderState mine;
  ShaderState theirs;
  ResolveState(mine);
  other.ResolveState(theirs);
  return mine.Equals(theirs);
}

void RenderMaterial::ResolveState(ShaderState& state) const {
  state.SetTextureMatrices(Matrix4(), Matrix4());
  state.SetTexture(0, texture_);
  state.SetTexture(1, secondTexture_);
  if (!state.noCompanions_) {
    // The bump and detail companions of the diffuse texture come with the
    // textures; until then the null maps are bound.
    state.SetTexture(2, QStringLiteral("data\\default\\null_bump_map.jpg"));
    state.SetTexture(3, detail_ ? QString() : QStringLiteral("data\\default\\null_far_detail.tga"));
  }
  if (!(state.colour_ == colour_)) {
    state.colour_ = colour_;
    state.Mark(ShaderState::kColourChanged);
  }
  const float specular = Specular();
  if (std::fabs(state.specular_ - specular) >= 0.00001f) {
    state.specular_ = specular;
    state.Mark(ShaderState::kSpecularChanged);
  }
  state.SetRenderKind(renderKind_);
}

bool RenderMaterial::Read(DataStream& stream, PersistStream* persist) {
  uint8_t record[kRecordSize];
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

  const QStringList pieces = fullName.split(u',');
  name_ = pieces.isEmpty() ? fullName : pieces.front();
  renderClass_ = 0;
  for (qsizetype i = 1; i < pieces.size(); ++i) {
    if (pieces[i].compare(u"rc", Qt::CaseInsensitive) == 0) renderClass_ = kRenderClassRoughCut;
  }
  colour_ = colour;
  renderKind_ = 0;
  qualityLevel_ = 0;

  if (!textureName.isEmpty()) {
    if (persist) persist->NoteCustomDataPath(textureName);
    SetTexture(textureName, true);
    uint32_t argb = 0;
    if (colour.a < kAlphaOpaque) {
      renderKind_ = kKindModelAlpha;
    } else if (ParseColorKey(textureName, argb)) {
      if ((argb >> 24) < 0xF3) renderKind_ = kKindModelAlpha;
    } else {
      colour_ = Color4(1.0f, 1.0f, 1.0f, 1.0f);
    }
  } else {
    secondTexture_ = QLatin1String(kDefaultLightmapTexture);
    if (colour.a < kAlphaOpaque) renderKind_ = kKindModelAlpha;
    SetColour(colour);
  }

  const qsizetype at = name_.indexOf(QLatin1String("shader_"), 0, Qt::CaseInsensitive);
  if (at >= 0) {
    const QString shader = name_.mid(at);
    struct NamedShader {
      const char* name;
      int kind;   // -1: keep
      int level;  // -1: keep
    };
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
  std::memset(record, 0, sizeof(record));
  const uint32_t marker = kRecordMarker;
  std::memcpy(record, &marker, 4);

  // The ",rc" option must survive a long name: the name gives way to it.
  char* nameField = reinterpret_cast<char*>(record + kNameOffset);
  if (renderClass_ == kRenderClassRoughCut) {
    const int length = EncodeCp1252(name_, nameField, kFieldSize - 3);
    std::memcpy(nameField + length, ",rc", 4);
  } else {
    EncodeCp1252(name_, nameField, kFieldSize);
  }
  if (!IsPlainWhite(texture_)) WriteTextureField(record + kTextureOffset, texture_);
  std::memcpy(record + kColourOffset, &colour_.r, 4);
  std::memcpy(record + kColourOffset + 4, &colour_.g, 4);
  std::memcpy(record + kColourOffset + 8, &colour_.b, 4);
  std::memcpy(record + kColourOffset + 12, &colour_.a, 4);
  return stream.Write(record, kRecordSize) == kRecordSize;
}

// ---- ShaderState.

ShaderState::ShaderState(bool noCompanions) : noCompanions_(noCompanions) {
  textureMatrix_.m[0] = 1e7f;
  worldToTexture_.m[0] = 1e7f;
}

void ShaderState::SetRenderKind(int kind) {
  if (kind == kind_) return;
  kind_ = kind;
  Mark(kKindChanged);
}

void ShaderState::SetTexture(int slot, const QString& key) {
  if (slot < 0 || slot > 4 || textures_[slot] == key) return;
  textures_[slot] = key;
  static constexpr uint32_t kBits[5] = {kTexture0Changed, kTexture1Changed, kTexture2Changed,
                                        kTextures34Changed, kTextures34Changed};
  Mark(kBits[slot]);
}

void ShaderState::SetCullMode(uint32_t mode) {
  if (mode == cullMode_) return;
  cullMode_ = mode;
  Mark(kCullModeChanged);
}

void ShaderState::SetTextureMatrices(const Matrix4& textureMatrix, const Matrix4& bumpMatrix) {
  if (textureMatrix_.NearlyEquals(textureMatrix, 0.00001f) &&
      bumpMatrix_.NearlyEquals(bumpMatrix, 0.00001f)) {
    return;
  }
  textureMatrix_ = textureMatrix;
  bumpMatrix_ = bumpMatrix;
  Mark(kTextureMatricesChanged);
}

void ShaderState::SetTextureMatrix(const Matrix4& worldToTexture) {
  if (worldToTexture_.NearlyEquals(worldToTexture, 0.00001f)) return;
  worldToTexture_ = worldToTexture;
  Mark(kWorldToTextureChanged);
}

void ShaderState::Apply() {
  Device* device = GetDevice();
  if (!device) {
    changes_ = 0;
    return;
  }
  if ((changes_ & kKindChanged) && device->InPass()) device->EndPass();
  if (changes_ & kTexture0Changed) device->SetTexture0(textures_[0]);
  if (changes_ & kTexture1Changed) device->SetTexture1(textures_[1]);
  if (changes_ & kTexture2Changed) device->SetTexture2(textures_[2]);
  if (changes_ & kTextures34Changed) {
    device->SetTexture3(textures_[3]);
    device->SetTexture4(textures_[4]);
  }
  if (changes_ & kSpecularChanged) device->SetPhongSpecular(specular_);
  if (changes_ & kColourChanged)
    device->SetDiffuseColor(colour_.r, colour_.g, colour_.b, colour_.a);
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
  return std::fabs(specular_ - other.specular_) <= 0.00001f && colour_ == other.colour_ &&
         textureMatrix_.NearlyEquals(other.textureMatrix_, 0.00001f) &&
         worldToTexture_.NearlyEquals(other.worldToTexture_, 0.00001f) &&
         cullMode_ == other.cullMode_;
}
