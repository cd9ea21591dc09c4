#include "render/hirestarget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/angles.h"
#include "render/renderstates.h"
#include "util/dxerror.h"

namespace {

constexpr float kLumaR = 0.3f;
constexpr float kLumaG = 0.59f;
constexpr float kLumaB = 0.11f;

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

// ---- ColorMatrix.

void ColorMatrix::SetSaturation(float s) {
  const float w[3] = {kLumaR, kLumaG, kLumaB};
  float change[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) change[i][j] = (1.0f - s) * w[i] + (i == j ? s : 0.0f);
  }
  float result[3][3];
  float newOffset[3];
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      result[i][j] = m[i][0] * change[0][j] + m[i][1] * change[1][j] + m[i][2] * change[2][j];
    }
    newOffset[j] =
        offset[0] * change[0][j] + offset[1] * change[1][j] + offset[2] * change[2][j];
  }
  std::copy(&result[0][0], &result[0][0] + 9, &m[0][0]);
  std::copy(newOffset, newOffset + 3, offset);
}

void ColorMatrix::Scale(float r, float g, float b) {
  const float scale[3] = {r, g, b};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) m[i][j] *= scale[j];
    offset[j] *= scale[j];
  }
}

void ColorMatrix::AddOffset(float r, float g, float b) {
  offset[0] += r;
  offset[1] += g;
  offset[2] += b;
}

void ColorMatrix::Apply(const float in[3], float out[3]) const {
  for (int j = 0; j < 3; ++j) {
    out[j] = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j] + offset[j];
  }
}

bool ColorMatrix::IsIdentity() const {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
    }
    if (offset[i] != 0.0f) return false;
  }
  return true;
}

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
