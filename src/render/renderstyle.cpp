#include "render/renderstyle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "core/resource.h"
#include "render/device.h"
#include "render/devicetexture.h"
#include "render/hirestarget.h"
#include "render/renderservices.h"
#include "render/renderstates.h"
#include "render/surfaceops.h"
#include "render/texture.h"
#include "util/appservices.h"
#include "util/colormatrix.h"
#include "util/pixelblock.h"

namespace renderstyle_detail {

// The mask's colour (low 24 bits) from which a pixel is graded, and from
// which it may carry a highlight; below, it is sky.
constexpr uint32_t kGradeMinimum = 17;
constexpr uint32_t kHighlightMinimum = 5;
// The glow's blur: passes of a 3 x 3 box.
constexpr int kGlowBlurPasses = 8;
constexpr int kGlowBlurRadius = 1;
// The paper: 256 x 256 texels, repeated six times along the longer side.
constexpr int kPaperSide = 256;
constexpr float kPaperRepeats = 6.0f;
// The median's block and border.
constexpr int kMedianBorder = 2;
constexpr int kMedianMinimumSide = 6;
constexpr int kMedianRank = 12;  // the 13th smallest of 25
// The line resolution of the mask render.
constexpr int kMaskTextDpi = 96;
// Pictures below this many pixels are worked in one thread.
constexpr int64_t kThreadMinimumPixels = 1 << 16;
constexpr unsigned kMaxThreads = 8;

bool Is32Bit(const DeviceTexture& surface) {
  return surface.Format() == kFormatX8R8G8B8 || surface.Format() == kFormatA8R8G8B8;
}

// The rows of level 0, taken once on the calling thread (taking the bits
// for writing marks the surface changed, which the workers must not do).
struct Rows {
  uint8_t* bits;
  size_t pitch;
  explicit Rows(DeviceTexture& surface)
      : bits(surface.MutableBits(0)), pitch(static_cast<size_t>(surface.Pitch(0))) {}
  uint32_t* operator[](int y) const {
    return reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y) * pitch);
  }
};

struct ConstRows {
  const uint8_t* bits;
  size_t pitch;
  explicit ConstRows(const DeviceTexture& surface)
      : bits(surface.Bits(0)), pitch(static_cast<size_t>(surface.Pitch(0))) {}
  const uint32_t* operator[](int y) const {
    return reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(y) * pitch);
  }
};

uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

// Runs work(firstRow, endRow) over bands of the rows, in threads when the
// picture is large. Every row is worked by exactly one call, so the result
// does not depend on the number of threads.
template <class Work>
void ForRowBands(int width, int height, const Work& work) {
  if (height <= 0) return;
  unsigned threads = std::min(std::max(std::thread::hardware_concurrency(), 1u), kMaxThreads);
  if (static_cast<int64_t>(width) * height < kThreadMinimumPixels) threads = 1;
  threads = std::min(threads, static_cast<unsigned>(height));
  if (threads <= 1) {
    work(0, height);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  const int band = (height + static_cast<int>(threads) - 1) / static_cast<int>(threads);
  // The bands no thread could be started for are worked here.
  int leftFrom = height;
  for (unsigned i = 1; i < threads; ++i) {
    const int first = static_cast<int>(i) * band;
    const int end = std::min(height, first + band);
    if (first >= end) break;
    try {
      pool.emplace_back([&work, first, end] { work(first, end); });
    } catch (const std::system_error&) {
      leftFrom = first;
      break;
    }
  }
  work(0, std::min(height, band));
  if (leftFrom < height) work(leftFrom, height);
  for (std::thread& thread : pool) thread.join();
}

int Channel(float value) {
  // Cut toward zero, then into 0..255.
  const int cut = static_cast<int>(std::clamp(value, -1.0e6f, 1.0e6f));
  return std::clamp(cut, 0, 255);
}

// Step 2: every pixel whose mask is not sky through the colour matrix.
void GradePicture(DeviceTexture& picture, const DeviceTexture& mask, const ColorMatrix& matrix) {
  const int width = picture.Width(0);
  const Rows pixels(picture);
  const ConstRows keys(mask);
  ForRowBands(width, picture.Height(0), [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      uint32_t* row = pixels[y];
      const uint32_t* key = keys[y];
      for (int x = 0; x < width; ++x) {
        if ((key[x] & 0x00FFFFFFu) < kGradeMinimum) continue;
        const uint32_t pixel = row[x];
        const float r = static_cast<float>((pixel >> 16) & 0xFF);
        const float g = static_cast<float>((pixel >> 8) & 0xFF);
        const float b = static_cast<float>(pixel & 0xFF);
        const float(*m)[3] = matrix.m;
        const int outR = Channel(m[0][0] * r + m[1][0] * g + m[2][0] * b + matrix.offset[0]);
        const int outG = Channel(m[0][1] * r + m[1][1] * g + m[2][1] * b + matrix.offset[1]);
        const int outB = Channel(m[0][2] * r + m[1][2] * g + m[2][2] * b + matrix.offset[2]);
        row[x] = Pack(static_cast<uint32_t>(outR), static_cast<uint32_t>(outG),
                      static_cast<uint32_t>(outB));
      }
    }
  });
}

// Step 3: the glow of the highlights, blurred on the small work surface.
void AddHighlightGlow(const HiResRenderTarget& record, DeviceTexture& picture,
                      DeviceTexture& mask) {
  DeviceTexture& work = *record.workSurface;
  const int width = picture.Width(0);
  const int height = picture.Height(0);
  const int threshold = record.level;
  const Rows pixels(picture);
  const Rows keys(mask);

  // 1. The mask keeps only what is brighter than the threshold, as grey.
  ForRowBands(width, height, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      uint32_t* row = keys[y];
      for (int x = 0; x < width; ++x) {
        const uint32_t pixel = row[x];
        if ((pixel & 0x00FFFFFFu) < kHighlightMinimum) continue;
        const float r = static_cast<float>((pixel >> 16) & 0xFF);
        const float g = static_cast<float>((pixel >> 8) & 0xFF);
        const float b = static_cast<float>(pixel & 0xFF);
        const uint32_t l = static_cast<uint32_t>(0.59f * g + 0.30f * b + 0.11f * r);
        row[x] = static_cast<int>(l) <= threshold ? 0u : l * 0x01010101u;
      }
    }
  });

  // 2. Down to the work surface.
  if (LoadSurfaceFromSurface(work, 0, nullptr, mask, 0, nullptr, kImageFilterLinear) != kDeviceOk) {
    AppLog("Render style: the highlights could not be scaled");
    return;
  }

  // 3. Blue into alpha, blurred, then grey from the alpha.
  const int side = work.Width(0);
  const int pitch = work.Pitch(0) / 4;
  uint32_t* block = Rows(work)[0];
  for (int y = 0; y < side; ++y) {
    uint32_t* row = block + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < side; ++x) row[x] = (row[x] & 0x00FFFFFFu) | (row[x] & 0xFFu) << 24;
  }
  for (int pass = 0; pass < kGlowBlurPasses; ++pass) {
    BoxBlurAlpha(block, side, kGlowBlurRadius, pitch);
  }
  for (int y = 0; y < side; ++y) {
    uint32_t* row = block + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < side; ++x) {
      const uint32_t a = row[x] >> 24;
      row[x] = Pack(a, a, a);
    }
  }
  work.Touch();

  // 4. and 5. The glow of every pixel from the work surface stretched back
  // to the picture's size with point sampling (the nearest work texel of
  // each pixel's centre), added to the pixel.
  auto nearest = [side](int count) {
    std::vector<int> index(static_cast<size_t>(count));
    const double scale = static_cast<double>(side) / count;
    for (int i = 0; i < count; ++i) {
      index[static_cast<size_t>(i)] =
          std::clamp(static_cast<int>(std::floor((i + 0.5) * scale)), 0, side - 1);
    }
    return index;
  };
  const std::vector<int> columns = nearest(width);
  const std::vector<int> rows = nearest(height);
  const float glow = record.strength;
  std::array<float, 256> amount{};
  for (int i = 0; i < 256; ++i) amount[static_cast<size_t>(i)] = static_cast<float>(i) * glow;
  ForRowBands(width, height, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      uint32_t* row = pixels[y];
      const uint32_t* texels = block + static_cast<size_t>(rows[static_cast<size_t>(y)]) * pitch;
      for (int x = 0; x < width; ++x) {
        const float g = amount[(texels[columns[static_cast<size_t>(x)]] >> 16) & 0xFF];
        if (g <= 0.0f) continue;
        const uint32_t pixel = row[x];
        auto add = [g](uint32_t channel) {
          return static_cast<uint32_t>(std::min(static_cast<float>(channel) + g, 255.0f));
        };
        row[x] = Pack(add((pixel >> 16) & 0xFF), add((pixel >> 8) & 0xFF), add(pixel & 0xFF));
      }
    }
  });
}

// The 256 x 256 paper of the picture, X8R8G8B8, from the style's texture;
// null when the texture cannot be had.
DeviceTexturePtr LoadPaper(const QString& name) {
  RenderServices* services = GetRenderServices();
  if (services == nullptr) return nullptr;
  // A use of the texture held for the duration.
  ResRef<Texture> texture(services->GetTexture(name, false, false));
  DeviceTexture* data = texture ? texture->GetD3DTexture() : nullptr;
  if (data == nullptr) return nullptr;
  DeviceTexturePtr paper =
      DeviceTexture::Create(kPaperSide, kPaperSide, 1, kFormatX8R8G8B8, kPoolSystemMem);
  if (!paper) return nullptr;
  if (LoadSurfaceFromSurface(*paper, 0, nullptr, *data, 0, nullptr, kImageFilterLinear) !=
      kDeviceOk) {
    return nullptr;
  }
  return paper;
}

// The histogram of one channel of a 5 x 5 window and its running median.
struct MedianWindow {
  std::array<uint16_t, 256> count{};
  int median = 0;
  int below = 0;  // values below the median

  void Add(int value) {
    ++count[static_cast<size_t>(value)];
    if (value < median) ++below;
  }
  void Remove(int value) {
    --count[static_cast<size_t>(value)];
    if (value < median) --below;
  }
  // Moves the median to the 13th smallest value.
  int Settle() {
    while (below > kMedianRank) {
      --median;
      below -= count[static_cast<size_t>(median)];
    }
    while (below + count[static_cast<size_t>(median)] <= kMedianRank) {
      below += count[static_cast<size_t>(median)];
      ++median;
    }
    return median;
  }
};

}  // namespace renderstyle_detail

// ---- The whole style.

void ApplyRenderStyle(HiResRenderTarget& record, const RenderStyleScene& scene,
                      DeviceTexture& picture) {
  using namespace renderstyle_detail;
  if (!Is32Bit(picture) || record.style < 1 || record.style > 7) return;
  const int width = picture.Width(0);
  const int height = picture.Height(0);

  // The mask: the scene without the sky, in picture output; everything put
  // back afterwards.
  DeviceTexturePtr mask;
  if (Device* device = GetDevice()) {
    struct MaskScope {
      Device& device;
      const RenderStyleScene& scene;
      bool output;
      int dpi;
      MaskScope(Device& d, const RenderStyleScene& s)
          : device(d), scene(s), output(d.GetPictureOutput()), dpi(d.GetTextResolution()) {
        if (scene.showSky) scene.showSky(false);
        device.SetPictureOutput(true);
        device.SetTextResolution(kMaskTextDpi);
      }
      ~MaskScope() {
        device.SetPictureOutput(output);
        device.SetTextResolution(dpi);
        if (scene.showSky) scene.showSky(true);
      }
    } maskScope(*device, scene);
    OffscreenRequest request;
    request.view = scene.view;
    request.projection = scene.projection;
    request.draw = scene.draw;
    request.width = width;
    request.height = height;
    request.aspect = static_cast<float>(width) / static_cast<float>(height);
    request.clearColour = 0xFF000000u;
    device->RenderOffscreen(request, &mask);
  }
  if (!mask || mask->Width(0) != width || mask->Height(0) != height || !Is32Bit(*mask)) {
    AppLog("Render style %d: the mask could not be rendered (w=%d, h=%d)", record.style, width,
           height);
    mask.reset();
  }
  ApplyRenderStyleWithMask(record, picture, mask.get());
}

void ApplyRenderStyleWithMask(HiResRenderTarget& record, DeviceTexture& picture,
                              DeviceTexture* mask) {
  using namespace renderstyle_detail;
  if (!Is32Bit(picture) || record.style < 1 || record.style > 7) return;
  if (mask != nullptr && (!Is32Bit(*mask) || mask->Width(0) != picture.Width(0) ||
                          mask->Height(0) != picture.Height(0))) {
    mask = nullptr;
  }
  if (mask != nullptr && record.contrast != 0) GradePicture(picture, *mask, record.colorMatrix);
  if (record.workSurface && record.level >= 1) {
    if (mask != nullptr) AddHighlightGlow(record, picture, *mask);
    return;
  }
  ApplyPaperTexture(record, picture);
}

// ---- Paper.

QString PaperTextureOf(int style, float* strength) {
  float amount = 0.0f;
  QString name;
  switch (style) {
    case 5:
      name = QStringLiteral("data\\effect\\rendereffect_pencil.jpg");
      amount = 0.7f;
      break;
    case 6:
      name = QStringLiteral("data\\effect\\rendereffect_painting.jpg");
      amount = 0.5f;
      break;
    case 7:
      name = QStringLiteral("data\\effect\\rendereffect_watercolor.jpg");
      amount = 0.5f;
      break;
    default:
      break;
  }
  if (strength != nullptr) *strength = amount;
  return name;
}

void ApplyPaperTexture(const HiResRenderTarget& record, DeviceTexture& picture) {
  using namespace renderstyle_detail;
  float strength = 0.0f;
  const QString name = PaperTextureOf(record.style, &strength);
  if (name.isEmpty() || !Is32Bit(picture)) return;
  DeviceTexturePtr paper = LoadPaper(name);
  if (record.style == 7) MedianFilter5x5(picture);
  if (!paper) {
    AppLog("Render style: the paper %s could not be loaded", qUtf8Printable(name));
    return;
  }
  OverlayPaper(picture, *paper, strength);
}

float PaperScale(int width, int height) {
  using namespace renderstyle_detail;
  const int longer = std::max(std::max(width, height), 1);
  return kPaperRepeats * static_cast<float>(kPaperSide) / static_cast<float>(longer);
}

int OverlayChannel(int base, int paper, float strength) {
  const float b = static_cast<float>(base);
  const float p = static_cast<float>(paper);
  const float overlay =
      base < 128 ? b * 2.0f * p / 255.0f : 255.0f - 2.0f * (255.0f - p) * (255.0f - b) / 255.0f;
  return static_cast<int>(b + (overlay - b) * strength);
}

void OverlayPaper(DeviceTexture& picture, const DeviceTexture& paper, float strength) {
  using namespace renderstyle_detail;
  if (!Is32Bit(picture) || !Is32Bit(paper) || paper.Width(0) != kPaperSide ||
      paper.Height(0) != kPaperSide) {
    return;
  }
  const int width = picture.Width(0);
  const int height = picture.Height(0);
  const float f = PaperScale(width, height);

  // The blend of every base value with every paper value.
  std::vector<uint8_t> blend(256 * 256);
  for (int b = 0; b < 256; ++b) {
    for (int p = 0; p < 256; ++p) {
      blend[static_cast<size_t>(b) * 256 + p] =
          static_cast<uint8_t>(std::clamp(OverlayChannel(b, p, strength), 0, 255));
    }
  }
  std::vector<int> columns(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) {
    columns[static_cast<size_t>(x)] = static_cast<int>(static_cast<float>(x) * f) % kPaperSide;
  }

  const uint8_t* table = blend.data();
  const Rows pixels(picture);
  const ConstRows texelRows(paper);
  ForRowBands(width, height, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const uint32_t* texels = texelRows[static_cast<int>(static_cast<float>(y) * f) % kPaperSide];
      uint32_t* row = pixels[y];
      for (int x = 0; x < width; ++x) {
        const uint32_t pixel = row[x];
        const uint32_t texel = texels[columns[static_cast<size_t>(x)]];
        const uint32_t r = table[((pixel >> 8) & 0xFF00) | ((texel >> 16) & 0xFF)];
        const uint32_t g = table[(pixel & 0xFF00) | ((texel >> 8) & 0xFF)];
        const uint32_t b = table[((pixel & 0xFF) << 8) | (texel & 0xFF)];
        row[x] = Pack(r, g, b);
      }
    }
  });
  picture.Touch();
}

// ---- The median.

void MedianFilter5x5(DeviceTexture& picture) {
  using namespace renderstyle_detail;
  if (!Is32Bit(picture)) return;
  const int width = picture.Width(0);
  const int height = picture.Height(0);
  if (width < kMedianMinimumSide || height < kMedianMinimumSide) return;

  // The copy the medians are taken from.
  const Rows pixels(picture);
  std::vector<uint32_t> copy(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    std::memcpy(copy.data() + static_cast<size_t>(y) * width, pixels[y],
                static_cast<size_t>(width) * 4);
  }
  const uint32_t* source = copy.data();
  constexpr int kSpan = 2 * kMedianBorder + 1;

  const int rows = height - 2 * kMedianBorder;
  ForRowBands(width, rows, [&](int first, int end) {
    for (int inner = first; inner < end; ++inner) {
      const int y = inner + kMedianBorder;
      MedianWindow windows[3];
      auto addColumn = [&](int x, bool add) {
        for (int dy = -kMedianBorder; dy <= kMedianBorder; ++dy) {
          const uint32_t pixel = source[static_cast<size_t>(y + dy) * width + x];
          for (int c = 0; c < 3; ++c) {
            const int value = static_cast<int>((pixel >> (16 - 8 * c)) & 0xFF);
            if (add) {
              windows[c].Add(value);
            } else {
              windows[c].Remove(value);
            }
          }
        }
      };
      for (int x = 0; x < kSpan; ++x) addColumn(x, true);
      uint32_t* row = pixels[y];
      for (int x = kMedianBorder; x < width - kMedianBorder; ++x) {
        if (x > kMedianBorder) {
          addColumn(x - kMedianBorder - 1, false);
          addColumn(x + kMedianBorder, true);
        }
        row[x] = Pack(static_cast<uint32_t>(windows[0].Settle()),
                      static_cast<uint32_t>(windows[1].Settle()),
                      static_cast<uint32_t>(windows[2].Settle()));
      }
    }
  });
  picture.Touch();
}
