#include "render/hirestarget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/angles.h"
#include "render/renderstates.h"
#include "util/dxerror.h"

namespace {

// The work surface side: the larger picture side / 4, a power of two from
// 32, at most 512.
constexpr int kWorkSideStart = 32;
constexpr int kWorkSideMax = 512;

struct StyleRow {
  int contrast;
  int saturation;
  float strength;
  int level;
};

// Styles 1 to 7.
constexpr StyleRow kStyles[7] = {
    {8, -8, 0.0f, 0},      {15, -15, 0.0f, 0},    {5, -5, 0.3f, 160}, {15, -15, 0.5f, 140},
    {-10, -10, 0.0f, 0},   {-10, -10, 0.0f, 0},   {10, -10, 0.0f, 0},
};

// The factor of a percentage: 1 - |p| / 100 for p <= 0, else 1 + scale * p / 100.
float Factor(int percent, float scale) {
  if (percent <= 0) return 1.0f - static_cast<float>(std::abs(percent)) / 100.0f;
  return 1.0f + scale * static_cast<float>(percent) / 100.0f;
}

}  // namespace

// ---- HiResRenderTarget.

HiResRenderTarget::HiResRenderTarget(int w, int h, int pictureStyle)
    : width(w), height(h), style(pictureStyle) {
  if (style >= 1 && style <= 7) {
    const StyleRow& row = kStyles[style - 1];
    contrast = row.contrast;
    saturation = row.saturation;
    strength = row.strength;
    level = row.level;
  }
  const float s = Factor(saturation, 4.0f);
  const float c = Factor(contrast, 1.0f);
  colorMatrix.SetSaturation(s);
  colorMatrix.Scale(c, c, c);
  const float o = (1.0f - c) * 0.5f * 255.0f;
  colorMatrix.AddOffset(o, o, o);

  workSide = PickTextureSize(std::max(width, height) / 4, kWorkSideStart, kWorkSideMax);
  if (level > 0) {
    workSurface = DeviceTexture::Create(workSide, workSide, 1, kFormatX8R8G8B8, kPoolSystemMem);
    if (!workSurface) ReportDirectXError(kErrOutOfMemory);
  }
}

HiResRenderTarget::~HiResRenderTarget() = default;

void HiResRenderTarget::ReleaseSurface() { workSurface.reset(); }
