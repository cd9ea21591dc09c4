#include "content/sky_paint.h"

#include <QColor>
#include <algorithm>
#include <cmath>

#include "content/contentgen.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double SmoothStep(double low, double high, double v) {
  const double t = Clamp01((v - low) / (high - low));
  return t * t * (3 - 2 * t);
}

void Mix(double out[3], const double a[3], const double b[3], double t) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
}

SkyDirection Normalised(const SkyDirection& d) {
  const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (length <= 0) return {0, 1, 0};
  return {d.x / length, d.y / length, d.z / length};
}

double Dot(const SkyDirection& a, const SkyDirection& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

int Channel(double v) { return static_cast<int>(std::lround(Clamp01(v) * 255)); }

QRgb ToRgb(const double c[3]) { return qRgb(Channel(c[0]), Channel(c[1]), Channel(c[2])); }

// A well-mixed 64-bit hash of three integers (the stars).
uint64_t Hash(int64_t a, int64_t b, int64_t c) {
  uint64_t z = static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ull ^
               static_cast<uint64_t>(b) * 0xC2B2AE3D27D4EB4Full ^
               static_cast<uint64_t>(c) * 0x165667B19E3779F9ull ^ 0x5EED5EED5EEDull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

SkyDirection Along(const FaceBasis& b, double s, double t) {
  return {b.axis.x + s * b.right.x + t * b.down.x, b.axis.y + s * b.right.y + t * b.down.y,
          b.axis.z + s * b.right.z + t * b.down.z};
}

}  // namespace

// ---- Faces.

const std::vector<SkyFace>& SkyboxFaces() {
  static const std::vector<SkyFace> faces = {
      {"fr", {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}}},
      {"bk", {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}}},
      {"lf", {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
      {"rt", {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}},
      // Looking up with the front face ahead: the front lies at the bottom.
      {"up", {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}},
  };
  return faces;
}

const std::vector<SkyFace>& PanoramaFaces() {
  // The panorama camera keeps +y as its up direction: looking up (tilted a
  // little towards +z) the top of its picture lies towards -z; looking down
  // its right turns to -x and the top stays towards -z.
  static const std::vector<SkyFace> faces = {
      {"zpos", {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}}},
      {"xpos", {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}},
      {"zneg", {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}}},
      {"xneg", {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
      {"ypos", {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}},
      {"yneg", {{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}},
  };
  return faces;
}

FaceBasis CubeFaceBasis(int face) {
  static const FaceBasis kFaces[6] = {
      {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
  };
  return kFaces[std::clamp(face, 0, 5)];
}

// ---- Presets.

const std::vector<SkyPreset>& SkyPresets() {
  static const std::vector<SkyPreset> presets = {
      {"sunrise", "jpg", 25, false, false, {0.17, 0.15, 0.15}, {0.6, 0.5, 0.5}, true},
      {"morning", "jpg", 45, true, false, {0.4, 0.4, 0.4}, {0.6, 0.6, 0.6}, true},
      {"noon", "jpg", 89, true, false, {0.4, 0.4, 0.4}, {0.6, 0.6, 0.6}, true},
      {"afternoon", "jpg", 135, true, false, {0.4, 0.4, 0.4}, {0.6, 0.6, 0.6}, true},
      {"sunset", "jpg", 155, false, false, {0.17, 0.15, 0.15}, {0.6, 0.5, 0.5}, true},
      {"evening", "png", 135, false, true, {0.2, 0.2, 0.2}, {0.2, 0.2, 0.2}, true},
  };
  return presets;
}

SkyPreset NeutralSkyPreset() {
  return {"cube", "jpg", 60, true, false, {0.4, 0.4, 0.4}, {0.6, 0.6, 0.6}, false};
}

// ---- The sky of a preset.

SkyPainter::SkyPainter(const SkyPreset& preset) : preset_(preset) {
  const double angle = preset.sunDegrees * kPi / 180;
  sunToward_ = Normalised({std::cos(angle), std::sin(angle), 0});
  const double elevation = std::max(sunToward_.y, 0.0);

  // How much daylight: the light of the preset, from 0.4 (night) to 1 (a
  // full day).
  double light = 0;
  for (int i = 0; i < 3; ++i) light += (preset.ambient[i] + preset.sun[i]) / 3;
  const double day = preset.night ? 0.0 : Clamp01((light - 0.4) / 0.6);
  // The sun's own colour, at full strength, reddened when it stands low.
  const double peak = std::max({preset.sun[0], preset.sun[1], preset.sun[2], 1e-6});
  const double reddening[3] = {1.0, 0.78 + 0.22 * elevation, 0.55 + 0.45 * elevation};
  for (int i = 0; i < 3; ++i) glow_[i] = preset.sun[i] / peak * reddening[i];
  // Warmth: a sun redder than it is blue colours the sky around it.
  warm_ = preset.night ? 0.0 : Clamp01((glow_[0] - glow_[2]) * 1.6);

  static const double kNightZenith[3] = {0.02, 0.035, 0.10}, kDayZenith[3] = {0.22, 0.44, 0.80};
  static const double kNightHorizon[3] = {0.08, 0.10, 0.19},
                      kDayHorizon[3] = {0.74, 0.83, 0.93};
  static const double kDuskZenith[3] = {0.18, 0.25, 0.50}, kDuskAway[3] = {0.52, 0.48, 0.62};
  Mix(zenith_, kNightZenith, kDayZenith, day);
  Mix(horizon_, kNightHorizon, kDayHorizon, day);
  Mix(zenith_, zenith_, kDuskZenith, warm_ * 0.7);
  Mix(horizon_, horizon_, kDuskAway, warm_ * 0.8);
  // The horizon below the sun takes the sun's colour.
  for (int i = 0; i < 3; ++i) warmHorizon_[i] = std::min(1.0, glow_[i] * 0.95 + 0.05);

  // Clouds: white by day, tinted by a low sun, dark at night.
  static const double kNightCloud[3] = {0.09, 0.10, 0.15}, kDayCloud[3] = {0.97, 0.97, 0.98};
  Mix(cloud_, kNightCloud, kDayCloud, std::max(day, warm_ * 0.85));
  Mix(cloud_, cloud_, glow_, warm_ * 0.45);
  cloudCover_ = preset.showSun ? (preset.night ? 0.35 : 0.42) : 0.0;

  // The ground's light: ambient plus the sun by its height.
  for (int i = 0; i < 3; ++i)
    groundLight_[i] = preset.ambient[i] + preset.sun[i] * (preset.night ? 0.2 : elevation);

  // The cloud noise's lattice: one fixed shuffle.
  permutation_.resize(512);
  for (int i = 0; i < 256; ++i) permutation_[i] = static_cast<uint8_t>(i);
  ContentRandom random(0x5C1E5C1E2026ull);
  for (int i = 255; i > 0; --i) std::swap(permutation_[i], permutation_[random.NextInt(0, i)]);
  for (int i = 0; i < 256; ++i) permutation_[256 + i] = permutation_[i];
}

double SkyPainter::CloudDensity(const SkyDirection& unit) const {
  if (cloudCover_ <= 0 || unit.y <= 0.01) return 0;
  // The clouds lie on a plane above the eye; their pattern is a sum of
  // value-noise octaves over it.
  const double height = unit.y + 0.06;
  double px = unit.x / height * 1.6 + 7.3, pz = unit.z / height * 1.6 + 3.1;
  auto lattice = [this](int x, int z) {
    return permutation_[permutation_[x & 255] + (z & 255)] / 255.0;
  };
  double sum = 0, amplitude = 0.5, total = 0;
  for (int octave = 0; octave < 5; ++octave) {
    const double fx = std::floor(px), fz = std::floor(pz);
    const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    double tx = px - fx, tz = pz - fz;
    tx = tx * tx * (3 - 2 * tx);
    tz = tz * tz * (3 - 2 * tz);
    const double a = lattice(ix, iz), b = lattice(ix + 1, iz);
    const double c = lattice(ix, iz + 1), d = lattice(ix + 1, iz + 1);
    sum += amplitude * ((a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz);
    total += amplitude;
    amplitude *= 0.5;
    px = px * 2.03 + 11.7;
    pz = pz * 2.03 + 5.9;
  }
  const double n = sum / total;
  const double threshold = 1 - cloudCover_;
  // Thinner towards the horizon, where the plane recedes into haze.
  return SmoothStep(threshold, threshold + 0.22, n) * SmoothStep(0.02, 0.25, unit.y);
}

QRgb SkyPainter::Colour(const SkyDirection& direction, bool ground, bool fineDetail) const {
  const SkyDirection d = Normalised(direction);
  const double elevation = d.y;

  // The horizon's colour here: warm under the sun, cooler away from it.
  double horizon[3];
  {
    const double across = std::hypot(d.x, d.z), sunAcross = std::hypot(sunToward_.x, sunToward_.z);
    double toward = 0.5;
    if (across > 1e-9 && sunAcross > 1e-9)
      toward = ((d.x * sunToward_.x + d.z * sunToward_.z) / (across * sunAcross) + 1) / 2;
    Mix(horizon, horizon_, warmHorizon_, warm_ * (0.15 + 0.85 * std::pow(toward, 3)));
  }

  double c[3];
  if (elevation >= 0) {
    Mix(c, horizon, zenith_, std::pow(elevation, 0.5));
  } else if (ground) {
    // Lawn-coloured ground in the preset's light, a thin haze at the horizon.
    static const double kGround[3] = {0.30, 0.36, 0.20};
    double lit[3];
    for (int i = 0; i < 3; ++i) lit[i] = kGround[i] * groundLight_[i];
    Mix(c, horizon, lit, SmoothStep(0.0, 0.1, -elevation));
  } else {
    double haze[3];
    for (int i = 0; i < 3; ++i) haze[i] = horizon[i] * 0.65;
    Mix(c, horizon, haze, std::pow(-elevation, 0.6));
  }

  const double facing = Dot(d, sunToward_);
  if (preset_.showSun && !preset_.night) {
    // The sun: a wide soft glow, a bright halo and the disc.
    const double f = std::max(facing, 0.0);
    const double glow = 0.22 * std::pow(f, 6) + 0.45 * std::pow(f, 48) + 0.9 * std::pow(f, 900);
    for (int i = 0; i < 3; ++i) c[i] += glow_[i] * glow;
    if (facing > 0.99985)
      for (double& v : c) v = std::max(v, 1.0);
  }
  if (preset_.night && fineDetail && elevation > 0.04) {
    // Stars: a few sparse points of fixed places.
    const uint64_t h = Hash(static_cast<int64_t>(std::floor(d.x * 420)),
                            static_cast<int64_t>(std::floor(d.y * 420)),
                            static_cast<int64_t>(std::floor(d.z * 420)));
    if (h % 1000 < 3) {
      const double bright = 0.35 + 0.6 * ((h >> 20) % 1000) / 1000.0;
      for (double& v : c) v = std::max(v, bright);
    }
  }

  const double cloud = CloudDensity(d);
  if (cloud > 0) {
    // Lit edges: brighter on the sun's side.
    double shade[3];
    const double lift = preset_.night ? 0.0 : 0.25 * std::pow(std::max(facing, 0.0), 4);
    for (int i = 0; i < 3; ++i) shade[i] = cloud_[i] * (0.82 + 0.18 * (1 - cloud)) + glow_[i] * lift;
    Mix(c, c, shade, cloud * 0.85);
  }

  if (preset_.night && preset_.showSun) {
    // The moon's pale halo (the moon itself is drawn by the sky box).
    const double halo = 0.18 * std::pow(std::max(facing, 0.0), 60);
    static const double kMoonLight[3] = {0.75, 0.8, 0.95};
    for (int i = 0; i < 3; ++i) c[i] += kMoonLight[i] * halo;
  }
  return ToRgb(c);
}

QImage SkyPainter::Face(const FaceBasis& basis, int size, bool ground) const {
  QImage picture(size, size, QImage::Format_RGB32);
  const bool fine = size >= 256;
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const double t = 2 * (y + 0.5) / size - 1;
    for (int x = 0; x < size; ++x)
      row[x] = Colour(Along(basis, 2 * (x + 0.5) / size - 1, t), ground, fine);
  }
  return picture;
}

QImage SkyPainter::Panorama(int width, int height) const {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const double elevation = (1 - (y + 0.5) / height) * kPi / 2;
    for (int x = 0; x < width; ++x) {
      const double around = 2 * kPi * (x + 0.5) / width;
      row[x] = Colour({std::cos(elevation) * std::cos(around), std::sin(elevation),
                       std::cos(elevation) * std::sin(around)},
                      false, false);
    }
  }
  return picture;
}

QImage SkyPainter::Preview(int width, int height) const {
  // A camera looking along the sun's side of the horizon, 12 degrees up,
  // 70 degrees across.
  const double across = std::hypot(sunToward_.x, sunToward_.z);
  const SkyDirection forward0 =
      across > 1e-6 ? SkyDirection{sunToward_.x / across, 0, sunToward_.z / across}
                    : SkyDirection{1, 0, 0};
  const double pitch = 12 * kPi / 180;
  const SkyDirection forward = {forward0.x * std::cos(pitch), std::sin(pitch),
                                forward0.z * std::cos(pitch)};
  // Right = up x forward (left-handed); up = forward x right.
  const SkyDirection right = Normalised({forward0.z, 0, -forward0.x});
  const SkyDirection up = {forward.y * right.z - forward.z * right.y,
                           forward.z * right.x - forward.x * right.z,
                           forward.x * right.y - forward.y * right.x};
  const double halfWidth = std::tan(35 * kPi / 180);
  const double halfHeight = halfWidth * height / width;
  QImage picture(width, height, QImage::Format_RGB32);
  ContentRandom random(0x9E11E5ull);
  std::vector<double> speckle(static_cast<size_t>(width) * height);
  for (double& v : speckle) v = random.NextDouble();
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const double sy = (1 - 2 * (y + 0.5) / height) * halfHeight;
    for (int x = 0; x < width; ++x) {
      const double sx = (2 * (x + 0.5) / width - 1) * halfWidth;
      const SkyDirection d = {forward.x + sx * right.x + sy * up.x,
                              forward.y + sx * right.y + sy * up.y,
                              forward.z + sx * right.z + sy * up.z};
      QRgb colour = Colour(d, true, true);
      if (d.y < 0) {
        // A little texture in the lawn, none in the haze at the horizon.
        const double lawn = SmoothStep(0.0, 0.1, -Normalised(d).y);
        const double v = 1 + lawn * (0.2 * speckle[static_cast<size_t>(y) * width + x] - 0.1);
        colour = qRgb(Channel(qRed(colour) / 255.0 * v), Channel(qGreen(colour) / 255.0 * v),
                      Channel(qBlue(colour) / 255.0 * v));
      }
      if (preset_.night && Dot(Normalised(d), sunToward_) > 0.9994) colour = qRgb(232, 234, 240);
      row[x] = colour;
    }
  }
  return picture;
}

// ---- Sprites.

QImage SunGlowPicture(int size) {
  QImage picture(size, size, QImage::Format_RGB32);
  const double centre = size / 2.0;
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < size; ++x) {
      const double r = std::hypot(x + 0.5 - centre, y + 0.5 - centre) / centre;
      const double fade = Clamp01(1 - r);
      const double v = 0.55 * fade * fade + 0.45 * std::pow(fade, 8);
      const double core = r < 0.08 ? 1.0 : 0.0;
      const double c[3] = {std::max(v * 1.0, core), std::max(v * 0.95, core),
                           std::max(v * 0.8, core)};
      row[x] = ToRgb(c);
    }
  }
  return picture;
}

QImage MoonPicture(int size) {
  QImage picture(size, size, QImage::Format_ARGB32);
  const double centre = size / 2.0, radius = size * 0.45;
  // The seas: a few darker soft patches at fixed places.
  struct Sea {
    double x, y, r, depth;
  };
  std::vector<Sea> seas;
  ContentRandom random(0x3007ull);
  for (int i = 0; i < 7; ++i) {
    const double angle = random.NextDouble() * 2 * kPi, distance = random.NextDouble() * 0.6;
    seas.push_back({std::cos(angle) * distance, std::sin(angle) * distance,
                    0.12 + 0.2 * random.NextDouble(), 0.08 + 0.1 * random.NextDouble()});
  }
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < size; ++x) {
      const double dx = (x + 0.5 - centre) / radius, dy = (y + 0.5 - centre) / radius;
      const double r = std::hypot(dx, dy);
      double shade = 0.92 - 0.12 * r * r;  // darker towards the rim
      for (const Sea& sea : seas) {
        const double s = std::hypot(dx - sea.x, dy - sea.y) / sea.r;
        if (s < 1) shade -= sea.depth * (1 - s * s);
      }
      const int alpha = Channel(Clamp01((1 - r) * radius + 0.5));
      const double c[3] = {shade * 0.97, shade * 0.98, shade};
      const QRgb rgb = ToRgb(c);
      row[x] = qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha);
    }
  }
  return picture;
}
