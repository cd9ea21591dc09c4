#pragma once
// Textures: the shared picture resource every textured surface, swatch,
// font and plan symbol draws from.
//
// A Texture is named by a key text (TextureKey): a flat colour
// ("*0*<argb>"), a horizontal gradient ("*1*<start>*<end>") or a picture
// file with an optional colour adjustment
// ("name*2*<brightness>*<contrast>*<saturation>*<hue>", or the bare name).
// Its texel data (a DeviceTexture) is made on first use and may be dropped
// at any time and made again from the name, so the Texture outlives its
// device data.

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/resource.h"
#include "geometry/box.h"
#include "render/devicetexture.h"

// ---- Key text.

struct TextureKey {
  enum Kind : int32_t { kColour = 0, kGradient = 1, kPicture = 2 };

  int32_t kind = kPicture;
  QString name;  // the picture file (kind 2); empty for colours
  int32_t brightness = 0, contrast = 0, saturation = 0, hue = 0;  // percentages, kind 2
  uint32_t colour = 0;                                            // A8R8G8B8, kind 0
  uint32_t gradientStart = 0;                                     // kind 1
  uint32_t gradientEnd = 0xFFFFFFFFu;                             // kind 1

  // A picture key with all four adjustments 0.
  bool IsPlainPicture() const {
    return kind == kPicture && brightness == 0 && contrast == 0 && saturation == 0 && hue == 0;
  }
};

TextureKey ParseTextureKey(const QString& text);
QString FormatTextureKey(const TextureKey& key);
// The kind-0 text of a nameless key of that colour: "*0*<colour>".
QString FormatColorTextureKey(uint32_t argb);
// The kind number after the first '*' when it is 0, 1 or 2; else 2.
int TextureKindOfName(const QString& name);

// ---- The default pictures every program has.

inline constexpr const char* kDefaultTexture = "data\\default\\default.jpg";
inline constexpr const char* kPlainWhiteTexture = "data\\default\\default_white.jpg";
inline constexpr const char* kDefaultLightmapTexture = "data\\default\\default_lmap.jpg";
inline constexpr const char* kNullBumpTexture = "data\\default\\null_bump_map.jpg";
inline constexpr const char* kNullFarDetailTexture = "data\\default\\null_far_detail.tga";
inline constexpr const char* kRoughCutBumpTexture = "data\\default\\roughcut_bump_map.jpg";

// ---- The resource.

class Texture : public Resource {
 public:
  enum Flags : uint32_t {
    kCreated = 0x01,
    kHasAlpha = 0x02,
    kAlphaFade = 0x04,
    kContrastFade = 0x08,
    kTransparentBorder = 0x10,
    kNoMipmaps = 0x20,
    kUncompressed = 0x40,
    kPadded = 0x80,
  };

  explicit Texture(const QString& name);
  ~Texture() override;

  // Resource: Load parses the name and makes the texel data; Unload drops it
  // (always false: the texture stays registered); MarkUsed(true) on a first
  // use takes the application's next running number as the load number.
  void Load() override;
  bool Unload() override;
  void MarkUsed(bool on) override;
  // Logs "Force-unloading %s" and unloads, when loaded.
  void ForceUnload();

  // Load options, set before the first load.
  void SetHasAlpha(bool on);
  void SetMipmapped(bool on);
  void SetFileBacked(bool on);
  void SetPadded(bool on);

  // The texel data (loading when needed); never null once loaded.
  DeviceTexture* GetD3DTexture();
  const DeviceTexturePtr& GetD3DTexturePtr();

  uint32_t Flags() const { return flags_; }
  // Marks the texture as fading its alpha rather than its contrast over the
  // mip levels (the neutral far-detail map).
  void SetFadeFlags() { flags_ = (flags_ | kHasAlpha | kAlphaFade) & ~uint32_t{kContrastFade}; }
  bool HasAlpha();  // loads first
  int TextureWidth() const { return textureWidth_; }
  int TextureHeight() const { return textureHeight_; }
  int ImageWidth() const { return imageWidth_; }
  int ImageHeight() const { return imageHeight_; }
  int32_t LoadNumber() const { return loadNumber_; }
  float Aspect() const { return aspect_; }
  float WorldWidth() const { return worldWidth_; }
  float WorldHeight() const { return worldHeight_; }
  int32_t SpecularLevel();  // loads first
  const QString& BumpMapName() const { return bumpMapName_; }
  const QString& DetailMapName() const { return detailMapName_; }

  int VariantKind() const;
  int GetLevelCount();

  // Locked access to a level for the CPU: mode 1 read-only. Nested locks of
  // a level return the first lock's bits.
  uint8_t* LockLevel(int mode, int* pitch, int level);
  void UnlockLevel(int level);

  // ---- Device data operations.

  void CreateBlank(int width, int height, int levels, uint32_t format);
  void AttachD3DTexture(const DeviceTexturePtr& texture);
  void ResizeTo(int width, int height, uint32_t format, int levels, bool rebuildMips, int filter);
  void RebuildMipmaps();
  // A new unregistered texture of that name holding a one-level copy of
  // level 0; the caller owns it.
  Texture* CloneAsNew(const QString& name);
  void FillColour(uint32_t colour, bool withAlpha);
  void SetColourKeyAlpha(uint8_t alpha, uint32_t keyColour);
  void MakeAlphaFromLuminance(const ScreenRect& rect);
  void DetectAlpha();
  void FillMipFade(bool inverse);
  void FillMipContrastFade(bool graded);
  void MakeTransparentBorder();
  // The picture part as a 24-bit picture of the size.
  QImage MakeBitmap(int width, int height, bool fit, int sharpen);
  // "Color R=.., G=.., B=.." / "Gradient r,g,b - r,g,b" / the picture name.
  QString DescribeColourRange() const;

 private:
  struct LockRecord {
    uint16_t count = 0;
    int32_t pitch = 0;  // bytes; a 16384-texel row of 32-bit texels needs more than 16 bits
    bool readOnly = false;
    uint8_t* bits = nullptr;
  };

  void LoadFile(const TextureKey& key);
  void MakeColourTexture(uint32_t colour);
  void MakeGradientTexture(uint32_t start, uint32_t end);
  // Unlocks every locked level and empties the lock records.
  void ReleaseLocks();
  // ReleaseLocks and lets go of the texel data.
  void DropDeviceData();
  // Reads the world size and specular level of the picture from the
  // resource information.
  void ReadResourceInfo(const QString& picture, const QString& typeName);

  DeviceTexturePtr texture_;
  uint16_t textureWidth_ = 0;
  uint16_t textureHeight_ = 0;
  uint16_t imageWidth_ = 0;
  uint16_t imageHeight_ = 0;
  uint32_t flags_ = 0;
  int32_t loadNumber_ = 0;
  float aspect_ = 1.0f;
  float worldWidth_ = 36.0f;
  float worldHeight_ = 36.0f;
  int32_t specularLevel_ = 0;
  QString bumpMapName_;
  QString detailMapName_;
  std::vector<LockRecord> locks_;
};

// The resource-information table that picture loads read a picture's
// "_Size" (world size of one repeat) and "_Specular" values from; none by
// default. Returns the previous one.
class ResourceInfo;
ResourceInfo* SetTextureResourceInfo(ResourceInfo* info);
ResourceInfo* GetTextureResourceInfo();

// Adjusts level 0 of the texture by the key's brightness, contrast,
// saturation and hue; nothing for a plain picture key.
void ApplyTextureVariation(DeviceTexture& texture, const TextureKey& key);
