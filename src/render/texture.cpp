// Textures: the key text, the resource's life cycle (loading colours,
// gradients and picture files with their fallback, unloading, locking) and
// the changes of size and format. The in-place pixel operations are in
// texture_ops.cpp.

#include "render/texture.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/resourceinfo.h"
#include "platform/cformat.h"
#include "render/compressedfacecache.h"
#include "render/device.h"
#include "render/pixelops.h"
#include "render/renderservices.h"
#include "render/renderstates.h"
#include "render/surfaceops.h"
#include "render/texturefile.h"
#include "util/appservices.h"
#include "util/dxerror.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

// Borrowed pointer, null until SetTextureResourceInfo sets it. Nothing here deletes it, so the
// caller must keep the table alive while pictures may load. With null, loads keep the default
// world size and specular level 0.
ResourceInfo* gResourceInfo = nullptr;

constexpr float kDefaultWorldSize = 36.0f;
// Flags that end with the texel data.
constexpr uint32_t kContentFlags =
    Texture::kHasAlpha | Texture::kAlphaFade | Texture::kContrastFade | Texture::kTransparentBorder;
// Flags cleared by every re-creation in memory.
constexpr uint32_t kRecreateClears =
    Texture::kAlphaFade | Texture::kContrastFade | Texture::kTransparentBorder | Texture::kPadded;

// A number of a key text: read as a 64-bit decimal integer (either sign,
// so that the unsigned form of a negative value reads back), low 32 bits
// kept.
uint32_t KeyNumber(const QString& text) {
  return static_cast<uint32_t>(static_cast<uint64_t>(platform::ParseCInteger(text, 10)));
}

// The cast back to signed is what restores negatives: the text "4294967286" arrives as 0xFFFFFFF6
// and becomes -10. A value such as 250 is cut to 100.
int32_t ClampPercent(uint32_t value) { return std::clamp(static_cast<int32_t>(value), -100, 100); }

// The stored form of the path part of a key text (before its first '*'),
// followed unchanged by the rest. A path that has no stored form (refused,
// or no application folders known) stays as it is.
QString RelativeKeyText(const QString& text) {
  const qsizetype star = text.indexOf(QLatin1Char('*'));
  const QString path = star >= 0 ? text.left(star) : text;
  // A colour or gradient key begins with '*', so its path part is empty and the text must pass
  // through unchanged.
  if (path.isEmpty()) return text;
  const QString relative = MakePathRelative(path);
  if (relative.isEmpty()) return text;
  return star >= 0 ? relative + text.mid(star) : relative;
}

// The extension of a path with its dot, or empty.
QString ExtensionOf(const QString& path) {
  const qsizetype separator =
      std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot counts only behind the last separator: "a.b/c" has its dot at 1 and its separator at 3
  // and gives an empty result. With neither present both are -1, which is empty too.
  return dot > separator ? path.mid(dot) : QString();
}

bool StartsWithNoCase(const QString& text, const char* prefix) {
  return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// The bytes of a file through the application's file managers (or, before
// they exist, the file system within the data folders); false when missing.
bool ReadTextureFile(const QString& name, QByteArray* bytes) {
  // The stream owns the data and dies with this function, so the bytes are copied out into the
  // caller's array before returning.
  std::unique_ptr<MemStream> stream;
  if (SuperFileMgr* files = GetSuperFileMgr()) {
    stream = files->Open(name, kTextBinary);
  } else {
    // Without a file manager the name must first pass NormalizeConfinedPath. An empty result means
    // the path was refused, which is reported like a missing file.
    const QString real = NormalizeConfinedPath(name);
    if (real.isEmpty()) return false;
    StdFileMgr fileSystem;
    stream = fileSystem.Open(real, kTextBinary);
  }
  if (!stream || !stream->IsOpen()) return false;
  *bytes = QByteArray(reinterpret_cast<const char*>(stream->Data()),
                      static_cast<qsizetype>(stream->GetSize()));
  return true;
}

// The name of the picture a container file stands for.
QString ContainedName(const QString& name) {
  // Without a file manager the container is opened through a temporary StdFileMgr. A refused path
  // or an empty contained name gives back the name itself, so the caller still has an extension to
  // judge.
  if (SuperFileMgr* files = GetSuperFileMgr()) return files->GetContainedName(name);
  const QString real = NormalizeConfinedPath(name);
  if (real.isEmpty()) return name;
  StdFileMgr fileSystem;
  const QString contained = fileSystem.GetContainedName(real);
  return contained.isEmpty() ? name : contained;
}

// The specular level of a "_Specular" value: 1 to 5 by ranges up to 1,
// 0 from 1 up.
bool StartsWithDigit(const QString& text) {
  // Tests the first character alone. ReadResourceInfo uses it to skip empty values and ones that
  // begin with a sign, a blank or a point, such as "-5" or ".5".
  return !text.isEmpty() && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
}

// A texture made through the current device, or directly when there is
// none; a failure takes the fatal path.
DeviceTexturePtr CreateDeviceTextureOrDie(int width, int height, int levels, uint32_t format,
                                          uint32_t pool) {
  // Failure shows in two ways, a negative result from the device or a pointer that stays null.
  // Both are reported, because callers use the returned texture without a check.
  DeviceTexturePtr texture;
  if (Device* device = GetDevice()) {
    const long hr = device->CreateTexture(width, height, levels, 0, format, pool, &texture);
    if (hr < 0) ReportDirectXError(hr);
  } else {
    texture = DeviceTexture::Create(width, height, levels, format, pool);
  }
  if (!texture) ReportDirectXError(kErrInvalidCall);
  return texture;
}

}  // namespace

// Returns the table that was set before, so that a caller can install its own for a while and then
// put the old one back. Textures already loaded keep the values they read.
ResourceInfo* SetTextureResourceInfo(ResourceInfo* info) {
  ResourceInfo* previous = gResourceInfo;
  gResourceInfo = info;
  return previous;
}

ResourceInfo* GetTextureResourceInfo() { return gResourceInfo; }

// ---- Key text.

TextureKey ParseTextureKey(const QString& text) {
  TextureKey key;
  QStringList pieces;
  SplitString(RelativeKeyText(text), pieces, QLatin1Char('*'));
  const qsizetype n = pieces.size();
  // The name ends at the first '|' as well as at the first '*'. What follows the bar is dropped.
  if (n >= 1) {
    key.name = pieces[0];
    const qsizetype bar = key.name.indexOf(QLatin1Char('|'));
    if (bar >= 0) key.name.truncate(bar);
  }
  // A kind counts only with its exact number of pieces: 3 for a colour, 4 for a gradient, 6 for an
  // adjusted picture. Otherwise the defaults stay, so "a.jpg*2*10" is the plain picture a.jpg.
  if (n >= 2) {
    const int32_t kind = static_cast<int32_t>(KeyNumber(pieces[1]));
    if (kind == TextureKey::kColour && n == 3) {
      key.kind = TextureKey::kColour;
      key.colour = KeyNumber(pieces[2]);
    } else if (kind == TextureKey::kGradient && n == 4) {
      key.kind = TextureKey::kGradient;
      key.gradientStart = KeyNumber(pieces[2]);
      key.gradientEnd = KeyNumber(pieces[3]);
    } else if (kind == TextureKey::kPicture && n == 6) {
      key.brightness = ClampPercent(KeyNumber(pieces[2]));
      key.contrast = ClampPercent(KeyNumber(pieces[3]));
      key.saturation = ClampPercent(KeyNumber(pieces[4]));
      key.hue = ClampPercent(KeyNumber(pieces[5]));
    }
  }
  return key;
}

QString FormatTextureKey(const TextureKey& key) {
  QString name = key.name;
  const qsizetype star = name.indexOf(QLatin1Char('*'));
  // '*' separates the pieces of a key, so a star left inside the name would shift the others when
  // the text is parsed again.
  if (star >= 0) name.truncate(star);
  if (!name.isEmpty()) {
    const QString relative = MakePathRelative(name);
    if (!relative.isEmpty()) name = relative;
  }
  const QByteArray utf8 = name.toUtf8();
  switch (key.kind) {
    case TextureKey::kColour:
      return platform::CFormat("%s*%d*%u", utf8.constData(), 0, key.colour);
    case TextureKey::kGradient:
      return platform::CFormat("%s*%d*%u*%u", utf8.constData(), 1, key.gradientStart,
                               key.gradientEnd);
    case TextureKey::kPicture:
      // A picture without adjustment is written as its bare name, so "a.jpg" and "a.jpg*2*0*0*0*0"
      // come out as the same text.
      if (key.IsPlainPicture()) return name;
      // Brightness and contrast are written in their unsigned 32-bit form.
      return platform::CFormat("%s*%d*%u*%u*%d*%d", utf8.constData(), 2,
                               static_cast<uint32_t>(key.brightness),
                               static_cast<uint32_t>(key.contrast), key.saturation, key.hue);
    default:
      return name;
  }
}

// Black at full alpha, 0xFF000000, gives "*0*4278190080".
QString FormatColorTextureKey(uint32_t argb) {
  TextureKey key;
  key.kind = TextureKey::kColour;
  key.colour = argb;
  return FormatTextureKey(key);
}

// Looks at the kind number alone and not at the count of pieces, so it can differ from
// ParseTextureKey: "*1" is a gradient here, but parses as a picture because its colours are
// absent.
int TextureKindOfName(const QString& name) {
  const qsizetype star = name.indexOf(QLatin1Char('*'));
  if (star < 0) return TextureKey::kPicture;
  const long long kind = platform::ParseCInteger(QStringView(name).mid(star + 1), 10);
  return kind >= 0 && kind <= 2 ? static_cast<int>(kind) : TextureKey::kPicture;
}

// ---- The resource.

Texture::Texture(const QString& name) : Resource(name) {}

Texture::~Texture() { DropDeviceData(); }

// Unlocks a locked level once whatever its count, since nested locks share a single device lock.
// Pointers handed out by LockLevel must not be used afterwards.
void Texture::ReleaseLocks() {
  if (texture_) {
    for (size_t level = 0; level < locks_.size(); ++level) {
      if (locks_[level].count == 0) continue;
      const long hr = texture_->UnlockRect(static_cast<int>(level));
      if (hr < 0) ReportDirectXError(hr);
    }
  }
  locks_.clear();
}

// The locks must go first, because unlocking needs the texture that the reset lets go.
void Texture::DropDeviceData() {
  ReleaseLocks();
  texture_.reset();
}

void Texture::Load() {
  // A texture made again while it still holds data (a direct call) starts
  // from nothing, as after an unload.
  DropDeviceData();
  const TextureKey key = ParseTextureKey(GetName());
  switch (key.kind) {
    case TextureKey::kColour:
      MakeColourTexture(key.colour);
      break;
    case TextureKey::kGradient:
      MakeGradientTexture(key.gradientStart, key.gradientEnd);
      break;
    default:
      LoadFile(key);
      break;
  }
}

// The result is false on both paths and says nothing about whether data was dropped. A texture
// that is not in use returns at once.
bool Texture::Unload() {
  if (GetLastUse() == 0) return false;
  // Nested locks are folded to one, so that a single UnlockLevel per level really unlocks it. A
  // level locked three times goes from 3 to 1 here, then to 0 in the loop below.
  for (LockRecord& record : locks_) {
    if (record.count != 0) record.count = 1;
  }
  for (size_t level = 0; level < locks_.size(); ++level) {
    if (locks_[level].count != 0) UnlockLevel(static_cast<int>(level));
  }
  locks_.clear();
  texture_.reset();
  MarkUsed(false);
  // These flags describe the dropped texels. With kHasAlpha cleared, the next file load starts
  // opaque and finds alpha out again from the picture. Options such as kNoMipmaps and
  // kUncompressed stay.
  flags_ &= ~kContentFlags;
  loadNumber_ = 0;
  return false;
}

void Texture::MarkUsed(bool on) {
  // The last use is tested before the base class records the new one. Further uses keep the load
  // number, so a changed number shows that the data was made anew.
  if (on && GetLastUse() == 0)
    loadNumber_ = static_cast<int32_t>(GetAppServices()->NextRunningNumber());
  Resource::MarkUsed(on);
}

void Texture::ForceUnload() {
  if (!IsLoaded()) return;
  AppLog("Force-unloading %s", GetName().toUtf8().constData());
  Unload();
}

// Set before a load, this makes a .bmp treat magenta as transparent and makes LoadFile skip
// DetectAlpha. The load itself may also set the flag.
void Texture::SetHasAlpha(bool on) {
  if (on)
    flags_ |= kHasAlpha;
  else
    flags_ &= ~kHasAlpha;
}

// The flag is stored inverted: a fresh texture, with flags 0, has mipmaps.
void Texture::SetMipmapped(bool on) {
  if (on)
    flags_ &= ~kNoMipmaps;
  else
    flags_ |= kNoMipmaps;
}

// Passing false sets kUncompressed, which keeps LoadFile from block-compressing the picture.
// CreateBlank and MakeGradientTexture set the same flag.
void Texture::SetFileBacked(bool on) {
  if (on)
    flags_ &= ~kUncompressed;
  else
    flags_ |= kUncompressed;
}

void Texture::SetPadded(bool on) {
  if (on)
    flags_ |= kPadded;
  else
    flags_ &= ~kPadded;
}

DeviceTexture* Texture::GetD3DTexture() {
  Use();
  return texture_.get();
}

// The reference is to the member itself, so it follows later unloads and resizes. Copy the pointer
// to hold on to the present data.
const DeviceTexturePtr& Texture::GetD3DTexturePtr() {
  Use();
  return texture_;
}

bool Texture::HasAlpha() {
  Use();
  return (flags_ & kHasAlpha) != 0;
}

int32_t Texture::SpecularLevel() {
  Use();
  return specularLevel_;
}

int Texture::VariantKind() const { return TextureKindOfName(GetName()); }

int Texture::GetLevelCount() {
  Use();
  return texture_ ? texture_->LevelCount() : 0;
}

// ---- Loading.

void Texture::MakeColourTexture(uint32_t colour) {
  // Alpha from 0xF3 up counts as opaque and gets the format without alpha; 0xF2 and below keep it.
  const uint32_t format = (colour >> 24) > 0xF2 ? kFormatX8R8G8B8 : kFormatA8R8G8B8;
  CreateBlank(32, 32, 1, format);
  int pitch = 0;
  // CreateBlank has already marked the texture as used. LockLevel calls Use(), which would
  // otherwise start another load from inside this one.
  uint8_t* bits = LockLevel(0, &pitch, 0);
  for (int y = 0; y < 32; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bits + static_cast<ptrdiff_t>(y) * pitch);
    std::fill(row, row + 32, colour);
  }
  UnlockLevel(0);
}

void Texture::MakeGradientTexture(uint32_t start, uint32_t end) {
  DropDeviceData();
  flags_ |= kUncompressed;
  textureWidth_ = textureHeight_ = 256;
  imageWidth_ = imageHeight_ = 256;
  texture_ = CreateDeviceTextureOrDie(256, 256, 1, kFormatX8R8G8B8, kPoolManaged);
  flags_ |= kCreated;
  flags_ &= ~kRecreateClears;
  // Must come before LockLevel, whose Use() loads a texture that is not yet in use.
  MarkUsed(true);
  int pitch = 0;
  uint8_t* bits = LockLevel(0, &pitch, 0);
  // The fill counts its row step in 32-bit texels while the lock gives bytes, hence pitch / 4.
  FillHorizontalGradient(reinterpret_cast<uint32_t*>(bits), 256, 256, pitch / 4, start, end);
  UnlockLevel(0);
}

void Texture::LoadFile(const TextureKey& key) {
  // 1. Target format and options.
  flags_ &= ~kCreated;
  uint32_t format = (flags_ & kHasAlpha) ? kFormatA8R8G8B8 : kFormatX8R8G8B8;
  const bool adjust = !key.IsPlainPicture();
  const bool mipmapped = (flags_ & kNoMipmaps) == 0;

  // 2. The kind of picture; a container stands for the picture it holds.
  QString pictureName = key.name;
  QString extension = ExtensionOf(key.name);
  // A prefix test, so longer extensions that begin with ".tex" count as containers too. From here
  // the extension is that of the picture inside, while the bytes are still read under key.name.
  if (StartsWithNoCase(extension, ".tex")) {
    pictureName = ContainedName(key.name);
    extension = ExtensionOf(pictureName);
  }

  // 3. Filter and colour key.
  int filter = kImageFilterTriangle;
  uint32_t colourKey = 0;
  // Alpha was asked for by the caller. Point filtering keeps the key colour exact; blending it
  // with its neighbours would leave magenta fringes that no longer match the key.
  if (flags_ & kHasAlpha) {
    if (StartsWithNoCase(extension, ".bmp")) {
      colourKey = 0xFFFF00FFu;  // opaque magenta becomes transparent black
      filter = kImageFilterPoint;
    }
  } else if (StartsWithNoCase(extension, ".tga") || StartsWithNoCase(extension, ".png")) {
    // These files may carry alpha, so they are decoded with it. Step 8 then inspects the texels,
    // and step 10 converts an opaque picture back to X8R8G8B8.
    format = kFormatA8R8G8B8;
  }

  // 4. The picture file.
  aspect_ = 1.0f;
  imageWidth_ = imageHeight_ = 0;
  QByteArray bytes;
  if (ReadTextureFile(key.name, &bytes)) {
    texture_ = CreateTextureFromFileData(bytes, format, filter, colourKey, &aspect_, mipmapped,
                                         kPoolManaged, -1, (flags_ & kPadded) != 0, &imageWidth_,
                                         &imageHeight_);
    if (texture_) flags_ |= kCreated;
  }
  bytes.clear();

  // 5. The default picture in its place.
  if (!texture_) {
    AppLog("Texture %s not found, loading default", key.name.toUtf8().constData());
    imageWidth_ = imageHeight_ = 0;
    aspect_ = 1.0f;
    const QString fallback = QString::fromLatin1(kDefaultTexture);
    if (ReadTextureFile(fallback, &bytes)) {
      texture_ =
          CreateTextureFromFileData(bytes, kFormatX8R8G8B8, kImageFilterTriangle, 0, &aspect_,
                                    false, kPoolManaged, -1, false, &imageWidth_, &imageHeight_);
    }
    if (texture_) {
      flags_ |= kCreated;
    } else {
      GetAppServices()->FatalError(
          platform::CFormat("Default texture %s not found", kDefaultTexture));
      // The fatal path came back (a report already under way): carry on
      // with a plain texture so that the texture is never without data.
      texture_ = CreateDeviceTextureOrDie(32, 32, 1, kFormatX8R8G8B8, kPoolManaged);
      imageWidth_ = imageHeight_ = 0;
    }
  }

  // 6. Sizes.
  textureWidth_ = static_cast<uint16_t>(texture_->Width(0));
  textureHeight_ = static_cast<uint16_t>(texture_->Height(0));
  // A size still 0 means that none was reported for the picture, so the texture's own size stands
  // in.
  if (imageWidth_ == 0) imageWidth_ = textureWidth_;
  if (imageHeight_ == 0) imageHeight_ = textureHeight_;
  // From here on the texture counts as loaded. The later steps call ResizeTo and RebuildMipmaps,
  // whose Use() would otherwise enter Load again.
  MarkUsed(true);
  // Reset before the table is read, so that a reload does not keep values from an earlier load
  // when the table has no entry.
  worldWidth_ = worldHeight_ = kDefaultWorldSize;
  specularLevel_ = 0;

  // 7. World size and specular level of the library's information.
  ReadResourceInfo(key.name, pictureName);

  // 8. Alpha from the texels.
  if ((flags_ & kHasAlpha) == 0) {
    DetectAlpha();
    format = (flags_ & kHasAlpha) ? kFormatA8R8G8B8 : kFormatX8R8G8B8;
  }

  // 9. Colour adjustment.
  if (adjust) {
    // The adjustment changes level 0 alone, so the smaller levels have to be rebuilt from it.
    ApplyTextureVariation(*texture_, key);
    if (mipmapped) RebuildMipmaps();
  }

  // 10. Format.
  const int levels = mipmapped ? 0 : 1;
  // Level count 0 asks for the full mip chain, as in Direct3D. An opaque PNG, for example, goes
  // from A8R8G8B8 to X8R8G8B8 here.
  if (texture_->Format() != format)
    ResizeTo(textureWidth_, textureHeight_, format, levels, true, kImageFilterTriangle);

  // 11. Block compression of large pictures on a hardware device.
  Device* device = GetDevice();
  // Both sides must exceed 256: 512 x 512 is compressed, 1024 x 256 is not.
  if ((flags_ & kUncompressed) == 0 && device && !device->IsLowEnd() && textureWidth_ > 256 &&
      textureHeight_ > 256) {
    const uint32_t compressed = (flags_ & kHasAlpha) ? kFormatDxt3 : kFormatDxt1;
    // The sky's faces are compressed once and kept: compressing them again
    // on every start would hold up the first frame.
    const bool cached = IsCachedFacePicture(key.name) && texture_->Format() != compressed;
    // The entry is worked out from the uncompressed texels, so it must be taken before ResizeTo
    // replaces them. The same entry then serves both the search and the store.
    const QString entry = cached ? CompressedFaceEntry(*texture_, compressed, levels) : QString();
    DeviceTexturePtr found = FindCompressedFace(entry, *texture_, compressed, levels);
    if (found) {
      DropDeviceData();
      texture_ = std::move(found);
    } else {
      ResizeTo(textureWidth_, textureHeight_, compressed, levels, true, kImageFilterTriangle);
      StoreCompressedFace(entry, *texture_);
    }
  }

  // 12. Companion pictures.
  RenderServices* services = GetRenderServices();
  // The companions are looked up by the whole key text, adjustments included, not by the file name
  // alone. Without render services both names become empty.
  bumpMapName_ =
      services ? services->CompanionName(GetName(), MaterialTextureKind::kBump) : QString();
  detailMapName_ =
      services ? services->CompanionName(GetName(), MaterialTextureKind::kDetail) : QString();
}

void Texture::ReadResourceInfo(const QString& picture, const QString& typeName) {
  ResourceInfo* info = gResourceInfo;
  if (!info) return;
  // The type comes from the contained picture's name, but the entry is searched under the name in
  // the key. For a container file the two differ.
  const int kind = GetFileType(typeName);
  if (kind == kFileUnknown) return;
  const ResourceFolder* folder = nullptr;
  const ResourceItem* item = info->FindFile(picture, kind, &folder);
  if (!item || !folder) return;
  // The named values sit in the columns from the third on. Empty values at
  // the end of a line are not stored, so an entry may hold fewer values
  // than its folder has such columns, never more.
  const size_t columns = folder->columns.size();
  // Two leading columns hold no named values: a folder with 5 columns allows at most 3 values. An
  // entry with more does not match its folder and is ignored.
  if (columns <= 2 || item->values.size() + 2 > columns) return;
  for (size_t column = 2; column < columns; ++column) {
    const QString title = ResourceInfo::Text(folder->columns[column]);
    if (!title.startsWith(QLatin1Char('_'))) continue;
    const QString value = ResourceInfo::Text(item->Value(static_cast<int>(column)));
    if (!StartsWithDigit(value)) continue;
    if (title == QLatin1String("_Size")) {
      int consumed = 0;
      const double size = platform::ParseCDouble(value, &consumed);
      // One number sets both sides, and a second one after a comma replaces the height: "48,24"
      // gives 48 by 24, "48" gives 48 by 48. Sizes below 1 are raised to 1, while 0 leaves the
      // default of 36.
      if (size > 0.00001) worldWidth_ = worldHeight_ = static_cast<float>(std::max(size, 1.0));
      const qsizetype comma = value.indexOf(QLatin1Char(','));
      if (comma >= 0) {
        int consumedHeight = 0;
        const double height =
            platform::ParseCDouble(QStringView(value).mid(comma + 1), &consumedHeight);
        if (consumedHeight > 0 && height > 0.00001)
          worldHeight_ = static_cast<float>(std::max(height, 1.0));
      }
    } else if (title == QLatin1String("_Specular")) {
      const double specular = platform::ParseCDouble(value);
      specularLevel_ = QualityForSpecular(static_cast<float>(specular));
    }
  }
}

// ---- Locking.

uint8_t* Texture::LockLevel(int mode, int* pitch, int level) {
  Use();
  // The count of records follows the texture's levels. While the same texture is held the size
  // does not change, so records of open locks survive.
  locks_.resize(static_cast<size_t>(texture_->LevelCount()));
  if (level < 0 || level >= static_cast<int>(locks_.size())) ReportDirectXError(kErrInvalidCall);
  LockRecord& record = locks_[static_cast<size_t>(level)];
  // Only the first lock of a level reaches the device, and its mode holds for the nested ones:
  // asking for write access inside a read-only lock returns the read-only bits. Each call needs
  // its own UnlockLevel.
  if (record.count == 0) {
    uint8_t* bits = nullptr;
    int levelPitch = 0;
    const long hr =
        texture_->LockRect(level, &bits, &levelPitch, mode == 1 ? kLockReadOnlyFlag : 0);
    if (hr < 0) ReportDirectXError(hr);
    record.pitch = levelPitch;
    record.bits = bits;
    record.readOnly = mode == 1;
  }
  if (pitch) *pitch = record.pitch;
  ++record.count;
  return record.bits;
}

void Texture::UnlockLevel(int level) {
  if (level < 0 || level >= static_cast<int>(locks_.size())) return;
  LockRecord& record = locks_[static_cast<size_t>(level)];
  // An unlock without a matching lock is ignored, so the count cannot wrap below 0. The device is
  // unlocked when the count falls back to 0.
  if (record.count == 0) return;
  if (--record.count != 0) return;
  if (texture_) {
    const long hr = texture_->UnlockRect(level);
    if (hr < 0) ReportDirectXError(hr);
  }
  record = LockRecord();
}

// ---- Blank, attached, resized and copied textures.

void Texture::CreateBlank(int width, int height, int levels, uint32_t format) {
  DropDeviceData();
  MarkUsed(false);
  flags_ |= kUncompressed;
  textureWidth_ = imageWidth_ = static_cast<uint16_t>(width);
  textureHeight_ = imageHeight_ = static_cast<uint16_t>(height);
  // An alpha format sets the flag; other formats leave it as it was.
  if (FormatHasAlpha(format)) flags_ |= kHasAlpha;
  texture_ = CreateDeviceTextureOrDie(width, height, levels, format, kPoolManaged);
  flags_ |= kCreated;
  flags_ &= ~kRecreateClears;
  MarkUsed(true);
}

void Texture::AttachD3DTexture(const DeviceTexturePtr& texture) {
  DropDeviceData();
  if (!texture) {
    // Nothing to hold: the texture is unloaded and reloads from its name.
    MarkUsed(false);
    flags_ &= ~kContentFlags;
    return;
  }
  texture_ = texture;
  MarkUsed(true);
  textureWidth_ = imageWidth_ = static_cast<uint16_t>(texture->Width(0));
  textureHeight_ = imageHeight_ = static_cast<uint16_t>(texture->Height(0));
  // Width over height: 512 x 256 gives 2. The lower bound of 1 avoids a division by zero.
  aspect_ =
      static_cast<float>(textureWidth_) / static_cast<float>(std::max<int>(1, textureHeight_));
  worldWidth_ = worldHeight_ = kDefaultWorldSize;
  specularLevel_ = 0;
  // Replaces the whole flag word, so load options set earlier, such as kNoMipmaps, are gone after
  // attaching.
  flags_ = kCreated | (FormatHasAlpha(texture->Format()) ? kHasAlpha : 0u);
}

void Texture::ResizeTo(int width, int height, uint32_t format, int levels, bool rebuildMips,
                       int /*filter*/) {
  Use();
  DeviceTexture& old = *texture_;
  // A different level count alone does not trigger a rebuild: with equal size and format the call
  // returns and the levels stay as they are.
  if (old.Width(0) == width && old.Height(0) == height && old.Format() == format) return;
  DeviceTexturePtr resized = CreateDeviceTextureOrDie(width, height, levels, format, kPoolManaged);
  // When only the format changes and both chains have the same length, every level is copied as it
  // is. A 512 x 512 picture with 10 levels converts 10 levels and needs no rebuild. Otherwise
  // level 0 alone is copied.
  const bool copyAll = old.Width(0) == width && old.Height(0) == height &&
                       old.LevelCount() == resized->LevelCount() && old.LevelCount() > 1 &&
                       rebuildMips;
  const int copied = copyAll ? old.LevelCount() : 1;
  for (int level = 0; level < copied; ++level) {
    const long hr =
        LoadSurfaceFromSurface(*resized, level, nullptr, old, level, nullptr, kImageFilterPoint);
    if (hr < 0) ReportDirectXError(hr);
  }
  // The reference old points into the texture dropped here and must not be used below. Sizes are
  // updated for the texture alone; the image size keeps describing the source picture.
  DropDeviceData();
  texture_ = std::move(resized);
  textureWidth_ = static_cast<uint16_t>(width);
  textureHeight_ = static_cast<uint16_t>(height);
  if (rebuildMips && levels != 1 && !copyAll) RebuildMipmaps();
}

void Texture::RebuildMipmaps() {
  Use();
  // Open locks are closed first, so bits obtained from LockLevel before this call are no longer
  // valid.
  ReleaseLocks();
  RebuildTextureMips(*texture_);
}

Texture* Texture::CloneAsNew(const QString& name) {
  Use();
  auto* clone = new Texture(name);
  clone->textureWidth_ = textureWidth_;
  clone->textureHeight_ = textureHeight_;
  clone->imageWidth_ = imageWidth_;
  clone->imageHeight_ = imageHeight_;
  clone->flags_ = flags_;
  clone->aspect_ = aspect_;
  clone->worldWidth_ = worldWidth_;
  clone->worldHeight_ = worldHeight_;
  clone->specularLevel_ = specularLevel_;
  const DeviceTexture& source = *texture_;
  clone->texture_ =
      CreateDeviceTextureOrDie(source.Width(0), source.Height(0), 1, source.Format(), kPoolManaged);
  DeviceTexture& target = *clone->texture_;
  const int sourcePitch = source.Pitch(0);
  const int targetPitch = target.Pitch(0);
  const int rowBytes = std::min(sourcePitch, targetPitch);
  // Rows are counted from the byte size rather than the height, because a row of a
  // block-compressed format covers several texel lines. A pitch of 512 and 32768 bytes give 64
  // rows.
  const int rows = sourcePitch > 0 ? static_cast<int>(source.LevelByteSize(0) / sourcePitch) : 0;
  const uint8_t* from = source.Bits(0);
  uint8_t* to = target.MutableBits(0);
  for (int row = 0; row < rows; ++row) {
    std::memcpy(to + static_cast<ptrdiff_t>(row) * targetPitch,
                from + static_cast<ptrdiff_t>(row) * sourcePitch, static_cast<size_t>(rowBytes));
  }
  // Marks the clone as loaded. Without this its first Use() would load from the new name and
  // replace the copied texels.
  clone->MarkUsed(true);
  return clone;
}
