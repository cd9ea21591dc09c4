#pragma once
// What a mesh is drawn with (RenderMaterial) and the device inputs of one
// draw resolved from it (ShaderState).
//
// A material holds counted references to its textures (render/texture.h),
// obtained through the render services by key text ("name*kind*values": a
// colour, a gradient or a picture file). The state resolved from it holds
// plain texture pointers, compared by identity, and a bit for every input
// that changed since it was last handed to the device.

#include <QString>
#include <cstdint>

#include "core/control.h"
#include "core/resource.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "render/texture.h"

class DataStream;
class PersistStream;
class ShaderState;

// The render class of rough-cut materials (written as the name option ",rc").
inline constexpr int kRenderClassRoughCut = 42;

// Specular strength of a lighting quality level: 0 while the
// "AdvancedLighting" option is off (or no device is current); else level 1
// gives 0, 2 gives 0.1, 4 gives 0.6, 5 gives 0.9, 6 gives 1 and any other
// level 0.2.
float SpecularForQuality(int level);

class RenderMaterial {
 public:
  // White, quality level 0, kind 0, class 0, no owner, both companion flags
  // on, the white one-colour texture and the default light map.
  RenderMaterial();
  // A material of the colour and texture file (empty: a one-colour texture
  // of the colour, whose kind is taken when the kind given is 0) with the
  // kind and class; a bare file name lies in the data folder. The name is
  // set from the kind.
  RenderMaterial(const Color4& colour, const QString& textureName, int kind, int renderClass,
                 bool detail);
  // The same with a texture (null: a one-colour texture of the colour) and
  // a quality level.
  RenderMaterial(const Color4& colour, Texture* texture, int kind, int renderClass, int level,
                 bool detail);
  RenderMaterial(const RenderMaterial&) = default;
  RenderMaterial& operator=(const RenderMaterial&) = default;
  ~RenderMaterial();

  const QString& Name() const { return name_; }
  void SetName(const QString& name) { name_ = name; }
  const Color4& Colour() const { return colour_; }
  int Level() const { return qualityLevel_; }
  int RenderClass() const { return renderClass_; }
  void SetRenderClass(int renderClass) { renderClass_ = renderClass; }
  int RenderKind() const { return renderKind_; }
  bool DetailFlag() const { return detail_; }
  bool BumpFlag() const { return bump_; }
  // The control that supplies this material's device inputs itself (none by
  // default).
  const ControlRef& Owner() const { return owner_; }
  void SetOwner(const ControlRef& owner) { owner_ = owner; }

  Texture* GetTexture() const { return texture_.Get(); }
  Texture* SecondTexture() const { return secondTexture_.Get(); }
  // The key texts of the two textures (empty for none).
  QString TextureName() const;
  QString SecondTextureName() const;

  // The texture becomes the one-colour texture of the colour; the colour
  // white. Kind 0 with an alpha below 0.95 becomes 16 (see-through).
  void SetColour(const Color4& colour);
  // The diffuse texture (null: the plain white texture) and the detail flag.
  void SetTexture(Texture* texture, bool detail);
  // The same by key text (empty: the plain white texture).
  void SetTexture(const QString& key, bool detail);
  void SetTextureMode(bool detail);
  void SetSecondTexture(Texture* texture) { secondTexture_ = texture; }
  void SetSecondTexture(const QString& key);
  // The render kind; with writeName the name follows the kind.
  void SetShaderKind(int kind, bool writeName);
  void SetPhongQuality(int level, bool writeName);

  // The material's level, or the texture's when the material's is 0 and it
  // has a texture (unless ignoreTexture).
  int QualityLevel(bool ignoreTexture = false) const;
  float Specular() const;
  // An alpha below 0.95, else the texture's own alpha.
  bool TextureHasAlpha() const;
  // Kinds 13 and 14 always, 15 to 21 when the texture has alpha.
  bool IsTransparent() const;
  // The bump map bound as texture 2 and the detail map bound as texture 3.
  Texture* BumpTexture() const;
  Texture* DetailTexture() const;
  // Class and resolved device inputs alike.
  bool Equals(const RenderMaterial& other) const;
  // The order of draw batches: the resolved inputs compared.
  bool DrawsBefore(const RenderMaterial& other) const;

  // Fills the state with this material's inputs, marking what changed. A
  // material owned by a live control lets the control fill the state.
  void ResolveState(ShaderState& state) const;

  // The 532-byte material record of the model file. A read that is short or
  // finds the wrong marker returns false and leaves the material as it was.
  bool Read(DataStream& stream, PersistStream* persist);
  bool Write(DataStream& stream, PersistStream* persist) const;

  static constexpr uint32_t kRecordMarker = 0x33333333;
  static constexpr uint32_t kRecordSize = 532;

 private:
  void DropCaches() const {
    detailCache_.Release();
    bumpCache_.Release();
  }

  QString name_;
  Color4 colour_{1.0f, 1.0f, 1.0f, 1.0f};
  int qualityLevel_ = 0;
  ResRef<Texture> texture_;
  ResRef<Texture> secondTexture_;
  int renderClass_ = 0;
  int renderKind_ = 0;
  ControlRef owner_;
  bool detail_ = true;
  bool bump_ = true;
  // The companions, fetched on first use.
  mutable ResRef<Texture> detailCache_;
  mutable ResRef<Texture> bumpCache_;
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

  // Every input unset, the five textures the default texture. With
  // noCompanions the bump and detail textures are not resolved.
  explicit ShaderState(bool noCompanions = false);

  int RenderKind() const { return kind_; }
  // Takes the kind and marks it changed when it differs.
  void SetRenderKind(int kind);
  ::Texture* Texture(int slot) const { return textures_[slot]; }
  void SetTexture(int slot, ::Texture* texture);
  float Specular() const { return specular_; }
  void SetSpecular(float specular);
  const Color4& Colour() const { return colour_; }
  void SetColour(const Color4& colour);
  uint32_t CullMode() const { return cullMode_; }
  void SetCullMode(uint32_t mode);
  void SetTextureMatrices(const Matrix4& textureMatrix, const Matrix4& bumpMatrix);
  void SetTextureMatrix(const Matrix4& worldToTexture);
  const Matrix4& TextureMatrix() const { return textureMatrix_; }
  const Matrix4& WorldToTexture() const { return worldToTexture_; }
  void GetBumpMatrix(Matrix4& out) const { out = bumpMatrix_; }
  bool NoCompanions() const { return noCompanions_; }
  uint32_t ChangeBits() const { return changes_; }
  uint32_t AccumulatedBits() const { return accumulated_; }

  // Hands the changed inputs to the current device and clears the change
  // bits.
  void Apply();

  bool Equals(const ShaderState& other) const;
  // Ordered by kind (signed), the five textures (by identity), the colour
  // packed as ARGB, the specular and the cull mode.
  bool Less(const ShaderState& other) const;

 private:
  void Mark(uint32_t bits) {
    changes_ |= bits;
    accumulated_ |= bits;
  }

  int kind_ = -1;
  ::Texture* textures_[5] = {};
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
