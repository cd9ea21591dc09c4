// Textures: the in-place pixel operations other parts ask of a texture
// (fills, alpha from colour keys and luminance, alpha detection, the mip
// fades, transparent borders, colour adjustment), the picture of a texture
// and the description of a colour key.

#include <QByteArray>
#include <algorithm>

#include "geometry/box.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "render/pixelops.h"
#include "render/renderstates.h"
#include "render/surfaceops.h"
#include "render/texture.h"
#include "render/texturefile.h"
#include "util/dxerror.h"

namespace {

// Runs change(texel) -> texel over every 32-bit texel of a level of the
// texture (locked for writing, or read-only when change is a scan that
// answers false to stop).
template <typename Change>
void ChangeTexels(Texture& texture, int level, Change change) {
  int pitch = 0;
  uint8_t* bits = texture.LockLevel(0, &pitch, level);
  const DeviceTexture* data = texture.GetD3DTexture();
  const int width = data->Width(level);
  const int height = data->Height(level);
  for (int y = 0; y < height; ++y) {
    // Pitch counts bytes, so the row is found on the byte pointer before the cast. The cast itself
    // requires that callers have put the texture into a 32-bit format first.
    auto* row = reinterpret_cast<uint32_t*>(bits + static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < width; ++x) row[x] = change(row[x], x, y, width, height);
  }
  texture.UnlockLevel(level);
}

// The fraction of the chain that a level lies down: 0 for level 0, 1 for
// the last level (0 throughout a one-level texture).
double LevelFraction(int level, int levels) {
  // Dividing by levels - 1 puts the last level at exactly 1: four levels give 0, 1/3, 2/3 and 1.
  // The test keeps a single level from dividing by zero.
  return levels > 1 ? static_cast<double>(level) / (levels - 1) : 0.0;
}

// Replaces the top byte and keeps the colour. Callers pass an alpha of 0 to 255, since higher bits
// are lost in the shift.
uint32_t WithAlpha(uint32_t texel, uint32_t alpha) { return (texel & 0x00FFFFFFu) | (alpha << 24); }

}  // namespace

void Texture::FillColour(uint32_t colour, bool withAlpha) {
  Use();
  // The 32-bit format has to be in place before ChangeTexels writes four bytes per texel.
  ResizeTo(textureWidth_, textureHeight_, withAlpha ? kFormatA8R8G8B8 : kFormatX8R8G8B8, 0, false,
           kImageFilterPoint);
  ChangeTexels(*this, 0, [colour](uint32_t, int, int, int, int) { return colour; });
  // Only level 0 was filled, so the lower levels have to follow it.
  RebuildMipmaps();
  // The flag follows the requested format, not the colour's own top byte: a fill with 0xFF in the
  // top byte still counts as having alpha.
  if (withAlpha)
    flags_ |= kHasAlpha;
  else
    flags_ &= ~kHasAlpha;
}

void Texture::SetColourKeyAlpha(uint8_t alpha, uint32_t keyColour) {
  Use();
  ResizeTo(textureWidth_, textureHeight_, kFormatA8R8G8B8, 0, false, kImageFilterPoint);
  // The top byte is masked off on both sides, so a key of 0xFF00FF00 also matches a texel of
  // 0x8000FF00. The match is exact, without tolerance.
  const uint32_t keyRgb = keyColour & 0x00FFFFFFu;
  ChangeTexels(*this, 0, [keyRgb, alpha](uint32_t texel, int, int, int, int) {
    return (texel & 0x00FFFFFFu) == keyRgb ? WithAlpha(texel, alpha) : texel;
  });
  RebuildMipmaps();
  if (alpha > 254)
    flags_ &= ~kHasAlpha;
  else
    flags_ |= kHasAlpha;
}

void Texture::MakeAlphaFromLuminance(const ScreenRect& rect) {
  Use();
  ResizeTo(textureWidth_, textureHeight_, kFormatA8R8G8B8, 1, false, kImageFilterPoint);
  ChangeTexels(*this, 0, [&rect](uint32_t texel, int x, int y, int, int) {
    // The right and bottom edges are exclusive, and texels outside the rectangle keep both colour
    // and alpha.
    if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) return texel;
    const uint32_t r = (texel >> 16) & 0xFF;
    const uint32_t g = (texel >> 8) & 0xFF;
    const uint32_t b = texel & 0xFF;
    // 0.59 G + 0.30 R + 0.11 B, truncated; exact in integers.
    const uint32_t luminance = (59 * g + 30 * r + 11 * b) / 100;
    // The colour becomes white and the brightness moves into alpha. Blue counts in full: pure blue
    // has a luminance of 11 * 255 / 100 = 28, but gets alpha 255.
    return WithAlpha(0x00FFFFFFu, std::max(luminance, b));
  });
  flags_ |= kHasAlpha;
}

void Texture::DetectAlpha() {
  Use();
  // Cleared first, so that each way out below leaves an answer that owes nothing to an earlier
  // state of the flag.
  flags_ &= ~kHasAlpha;
  const uint32_t format = texture_->Format();
  // These formats are taken to have alpha without a look at their texels. Of the rest only
  // A8R8G8B8 is scanned, and others, DXT1 included, end with the flag clear.
  if (format == kFormatA4R4G4B4 || format == kFormatDxt3 || format == kFormatDxt5) {
    flags_ |= kHasAlpha;
    return;
  }
  if (format != kFormatA8R8G8B8) return;
  int pitch = 0;
  const uint8_t* bits = LockLevel(1, &pitch, 0);
  const int width = texture_->Width(0);
  const int height = texture_->Height(0);
  // The break below leaves only the current row; the flag in this condition ends the scan, and the
  // unlock after the loop is still reached.
  for (int y = 0; y < height && !(flags_ & kHasAlpha); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(bits + static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < width; ++x) {
      // Nearly opaque texels count as opaque: alpha 248 to 255 passes, 247 sets the flag.
      if ((row[x] >> 24) < 0xF8) {
        flags_ |= kHasAlpha;
        break;
      }
    }
  }
  UnlockLevel(0);
}

void Texture::FillMipFade(bool inverse) {
  Use();
  // The flag does not record the direction, so once a fade is in place a call with the other value
  // of inverse changes nothing.
  if (flags_ & kAlphaFade) return;
  ResizeTo(textureWidth_, textureHeight_, kFormatA8R8G8B8, 0, true, kImageFilterPoint);
  const int levels = texture_->LevelCount();
  for (int level = 0; level < levels; ++level) {
    const double t = LevelFraction(level, levels);
    // With five levels, level 1 has t = 0.25 and g = 0.5625: the plain fade gives 0.1001 and alpha
    // 25, the inverse 0.4375 and alpha 111. The plain fade runs from 255 down to 0 along the
    // chain, the inverse from 0 up to 255.
    const double g = (1.0 - t) * (1.0 - t);
    const double fade = inverse ? 1.0 - g : g * g * g * g;
    const auto alpha = static_cast<uint32_t>(fade * 255.0);
    ChangeTexels(*this, level,
                 [alpha](uint32_t texel, int, int, int, int) { return WithAlpha(texel, alpha); });
  }
  flags_ |= kHasAlpha | kAlphaFade;
  // The two fade flags exclude each other; clearing this one lets FillMipContrastFade run again
  // later.
  flags_ &= ~kContrastFade;
}

void Texture::FillMipContrastFade(bool graded) {
  Use();
  if (flags_ & kContrastFade) return;
  ResizeTo(textureWidth_, textureHeight_, kFormatX8R8G8B8, 0, true, kImageFilterPoint);
  const int levels = texture_->LevelCount();
  for (int level = 0; level < levels; ++level) {
    // Graded contrast falls from 255 at level 0 to 0 at the last level, where each channel becomes
    // 128. Ungraded, all levels get the same 89.
    const int b = graded ? static_cast<int>((1.0 - LevelFraction(level, levels)) * 255.0) : 89;
    ChangeTexels(*this, level, [b](uint32_t texel, int, int, int, int) {
      uint32_t out = texel & 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        // With b = 89, a channel of 255 becomes (127 * 89 >> 8) + 128 = 172, and a channel of 0
        // becomes -45 + 128 = 83, as the shift rounds downward.
        const int c = static_cast<int>((texel >> shift) & 0xFF);
        // Toward mid grey by b / 256; the shift keeps the sign.
        const int faded = (((c - 128) * b) >> 8) + 128;
        out |= static_cast<uint32_t>(faded & 0xFF) << shift;
      }
      return out;
    });
  }
  flags_ |= kContrastFade;
  // The format chosen above has no alpha channel, so the flags that promise alpha must go.
  flags_ &= ~(kHasAlpha | kAlphaFade);
}

void Texture::MakeTransparentBorder() {
  Use();
  if (flags_ & kTransparentBorder) return;
  // A plain colour is enlarged first so that the one-texel border leaves an inside: in a 2 by 2
  // texture each texel would be border.
  if (ParseTextureKey(GetName()).kind == TextureKey::kColour) {
    textureWidth_ = textureHeight_ = 256;
    imageWidth_ = imageHeight_ = 256;
  }
  ResizeTo(textureWidth_, textureHeight_, kFormatA8R8G8B8, 0, true, kImageFilterPoint);
  const int levels = texture_->LevelCount();
  for (int level = 0; level < levels; ++level) {
    ChangeTexels(*this, level, [](uint32_t texel, int x, int y, int width, int height) {
      // The border is cut into each level separately, because averaging level 0 down would mix it
      // with its neighbours and leave it partly opaque. A level one texel wide or high becomes
      // wholly transparent.
      const bool border = x == 0 || x == width - 1 || y == 0 || y == height - 1;
      return border ? WithAlpha(texel, 0) : texel;
    });
  }
  flags_ |= kTransparentBorder | kHasAlpha;
  flags_ &= ~(kAlphaFade | kContrastFade);
}

void ApplyTextureVariation(DeviceTexture& texture, const TextureKey& key) {
  if (key.IsPlainPicture()) return;
  const int width = texture.Width(0);
  const int height = texture.Height(0);
  const uint32_t format = texture.Format();
  const bool direct = format == kFormatA8R8G8B8 || format == kFormatX8R8G8B8;
  // Adjusted from a copy of level 0; block-compressed texels are adjusted
  // in 32 bits and compressed again.
  const uint32_t workFormat = direct ? format : kFormatA8R8G8B8;
  DeviceTexturePtr copy = DeviceTexture::Create(width, height, 1, workFormat, kPoolScratch);
  if (!copy) ReportDirectXError(kErrOutOfMemory);
  long hr = LoadSurfaceFromSurface(*copy, 0, nullptr, texture, 0, nullptr, kImageFilterPoint);
  if (hr < 0) ReportDirectXError(hr);
  DeviceTexturePtr work;
  DeviceTexture* target = &texture;
  // AdjustImageColors writes 32-bit texels, so a texture in another format is not written directly
  // but through this second scratch texture.
  if (!direct) {
    work = DeviceTexture::Create(width, height, 1, workFormat, kPoolScratch);
    if (!work) ReportDirectXError(kErrOutOfMemory);
    target = work.get();
  }
  // The pitches are passed in texels, hence the division of the byte counts by 4. Only level 0 is
  // adjusted.
  AdjustImageColors(reinterpret_cast<const uint32_t*>(copy->Bits(0)),
                    reinterpret_cast<uint32_t*>(target->MutableBits(0)), width, height,
                    copy->Pitch(0) / 4, target->Pitch(0) / 4, key.brightness, key.contrast,
                    key.saturation, key.hue);
  if (!direct) {
    hr = LoadSurfaceFromSurface(texture, 0, nullptr, *work, 0, nullptr, kImageFilterPoint);
    if (hr < 0) ReportDirectXError(hr);
  }
}

QImage Texture::MakeBitmap(int width, int height, bool fit, int sharpen) {
  Use();
  DeviceTexturePtr source = texture_;
  if ((flags_ & kPadded) && (imageWidth_ != textureWidth_ || imageHeight_ != textureHeight_)) {
    // Only the picture part, from the middle of the padded texture.
    const int left = textureWidth_ / 2 - imageWidth_ / 2;
    // The halves are taken as in PadTextureToPowerOfTwo, so both agree on odd sizes too: a picture
    // 101 wide in a texture of 128 starts at 64 - 50 = 14 and ends before 115.
    const int top = textureHeight_ / 2 - imageHeight_ / 2;
    const ScreenRect part(left, top, left + imageWidth_, top + imageHeight_);
    const uint32_t format =
        IsBlockCompressed(texture_->Format()) ? kFormatA8R8G8B8 : texture_->Format();
    source = DeviceTexture::Create(imageWidth_, imageHeight_, 1, format, kPoolScratch);
    if (!source) ReportDirectXError(kErrOutOfMemory);
    const long hr =
        LoadSurfaceFromSurface(*source, 0, nullptr, *texture_, 0, &part, kImageFilterTriangle);
    if (hr < 0) ReportDirectXError(hr);
  }
  // The alpha flag decides whether the colours are multiplied by alpha, which shows transparent
  // parts as black.
  return TextureToBitmap(*source, width, height, aspect_, fit, sharpen, (flags_ & kHasAlpha) != 0);
}

QString Texture::DescribeColourRange() const {
  const TextureKey key = ParseTextureKey(GetName());
  auto red = [](uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); };
  auto green = [](uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); };
  auto blue = [](uint32_t c) { return static_cast<int>(c & 0xFF); };
  switch (key.kind) {
    case TextureKey::kColour:
      // The temporary UTF-8 array lives until the end of the full expression, so its constData
      // stays valid throughout the CFormat call.
      return platform::CFormat("%s R=%d, G=%d, B=%d",
                               platform::LoadString(8440).toUtf8().constData(), red(key.colour),
                               green(key.colour), blue(key.colour));
    case TextureKey::kGradient:
      return platform::CFormat(
          "%s %d,%d,%d - %d,%d,%d", platform::LoadString(8441).toUtf8().constData(),
          red(key.gradientStart), green(key.gradientStart), blue(key.gradientStart),
          red(key.gradientEnd), green(key.gradientEnd), blue(key.gradientEnd));
    default:
      return key.name;
  }
}
