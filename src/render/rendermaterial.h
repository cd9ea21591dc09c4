#pragma once
// What a mesh is drawn with (RenderMaterial) and the device inputs of one
// draw resolved from it (ShaderState).
//
// Textures are named by their key text ("name*kind*values": a colour, a
// gradient or a picture file, see FormatColorTextureKey); the device binds
// them by that text.

#include <QString>
#include <cstdint>

#include "geometry/color.h"
#include "geometry/matrix4.h"

class DataStream;
class PersistStream;

// The key text of the nameless one-colour texture of an ARGB colour:
// "*0*<colour as an unsigned decimal>".
QString FormatColorTextureKey(uint32_t argb);

// The shared plain white texture (what a material without a texture uses).
inline constexpr const char* kPlainWhiteTexture = "data\\default\\default_white.jpg";
// The default light map, every material's second texture by default.
inline constexpr const char* kDefaultLightmapTexture = "data\\default\\default_lmap.jpg";

// The render class of rough-cut materials (written as the name option ",rc").
inline constexpr int kRenderClassRoughCut = 42;

// Specular strength of a lighting quality level (0 while advanced lighting
// is off, as it is until the settings reach the renderer).
float SpecularForQuality(int level);

class ShaderState;

class RenderMaterial {
 public:
  // White, quality level 0, kind 0, class 0, the white one-colour texture
  // and the default light map.
  RenderMaterial();
  // A material of the colour and texture key (empty: a one-colour texture of
  // the colour) with the kind and class; the name is set from the kind.
  RenderMaterial(const Color4& colour, const QString& textureKey, int kind, int renderClass,
                 bool detail);
  RenderMaterial(const RenderMaterial&) = default;
  RenderMaterial& operator=(const RenderMaterial&) = default;
  ~RenderMaterial();

  const QString& Name() const { return name_; }
  void SetName(const QString& name) { name_ = name; }
  const Color4& Colour() const { return colour_; }
  int QualityLevel() const { return qualityLevel_; }
  const QString& TextureName() const { return texture_; }
  const QString& SecondTextureName() const { return secondTexture_; }
  int RenderClass() const { return renderClass_; }
  void SetRenderClass(int renderClass) { renderClass_ = renderClass; }
  int RenderKind() const { return renderKind_; }
  bool DetailFlag() const { return detail_; }
  bool BumpFlag() const { return bump_; }

  // The texture becomes the one-colour texture of the colour; the colour
  // white. Kind 0 with an alpha below 0.95 becomes 16 (see-through).
  void SetColour(const Color4& colour);
  // The diffuse texture by key (empty: the plain white texture).
  void SetTexture(const QString& key, bool detail);
  void SetTextureMode(bool detail) { detail_ = detail; }
  void SetSecondTexture(const QString& key) { secondTexture_ = key; }
  // The render kind; with writeName the name follows the kind.
  void SetShaderKind(int kind, bool writeName);
  void SetPhongQuality(int level, bool writeName);

  float Specular() const;
  // An alpha below 0.95, or a one-colour texture whose alpha is below 0.95.
  bool TextureHasAlpha() const;
  // Kinds 13 and 14 always, 15 to 21 when the texture has alpha.
  bool IsTransparent() const;
  // Class and resolved device inputs alike.
  bool Equals(const RenderMaterial& other) const;

  // Fills the state with this material's inputs, marking what changed.
  void ResolveState(ShaderState& state) const;

  // The 532-byte material record of the model file. A read that is short or
  // finds the wrong marker returns false and leaves the material as it was.
  bool Read(DataStream& stream, PersistStream* persist);
  bool Write(DataStream& stream, PersistStream* persist) const;

  static constexpr uint32_t kRecordMarker = 0x33333333;
  static constexpr uint32_t kRecordSize = 532;

 private:
  QString name_;
  Color4 colour_{1.0f, 1.0f, 1.0f, 1.0f};
  int qualityLevel_ = 0;
  QString texture_;
  QString secondTexture_;
  int renderClass_ = 0;
  int renderKind_ = 0;
  bool detail_ = true;
  bool bump_ = true;
};

// The device inputs of one draw with a bit for every input that changed
// since they were last handed to the device.
class ShaderState {
 public:
  enum ChangeBits : uint32_t {
    kKindChanged = 0x1,
    kTexture0Changed = 0x2,
    kTexture1Changed = 0x4,
    kTexture2Changed = 0x8,
    kTextures34Changed = 0x10,
    kSpecularChanged = 0x40,
    kColourChanged = 0x80,
    kCullModeChanged = 0x100,
    kTextureMatricesChanged = 0x200,
    kWorldToTextureChanged = 0x400,
  };

  explicit ShaderState(bool noCompanions = false);

  int RenderKind() const { return kind_; }
  // Takes the kind and marks it changed when it differs.
  void SetRenderKind(int kind);
  const QString& Texture(int slot) const { return textures_[slot]; }
  void SetTexture(int slot, const QString& key);
  float Specular() const { return specular_; }
  const Color4& Colour() const { return colour_; }
  uint32_t CullMode() const { return cullMode_; }
  void SetCullMode(uint32_t mode);
  void SetTextureMatrices(const Matrix4& textureMatrix, const Matrix4& bumpMatrix);
  void SetTextureMatrix(const Matrix4& worldToTexture);
  const Matrix4& TextureMatrix() const { return textureMatrix_; }
  void GetBumpMatrix(Matrix4& out) const { out = bumpMatrix_; }
  bool NoCompanions() const { return noCompanions_; }
  uint32_t ChangeBits() const { return changes_; }
  uint32_t AccumulatedBits() const { return accumulated_; }

  // Hands the changed inputs to the current device and clears the change
  // bits.
  void Apply();

  bool Equals(const ShaderState& other) const;

 private:
  friend class RenderMaterial;
  void Mark(uint32_t bits) {
    changes_ |= bits;
    accumulated_ |= bits;
  }

  int kind_ = -1;
  QString textures_[5];
  float specular_ = -1e7f;
  Color4 colour_{-1.0f, -1.0f, -1.0f, -1.0f};
  uint32_t cullMode_ = 0xFFFFFFFFu;
  Matrix4 worldToTexture_;
  Matrix4 textureMatrix_;
  Matrix4 bumpMatrix_;
  uint32_t accumulated_ = 0;
  uint32_t changes_ = 0;
  bool noCompanions_ = false;
};
