// Makes the default pictures every program falls back on (data/default/):
// the grey default picture, the plain white picture and light map, the
// neutral bump and detail maps, the rough-cut bump map and the default sky
// cube. Everything is drawn by code; run it again after changing it.
//
// Build and run from the repository root:
//   g++ -std=c++20 -O2 -fPIC -Isrc tools/make_default_content.cpp \
//       src/render/ddscube.cpp src/render/devicetexture.cpp src/render/dxtcodec.cpp \
//       src/render/picturefile_tga.cpp $(pkg-config --cflags --libs Qt6Gui) \
//       -o /tmp/make_default_content
//   /tmp/make_default_content data/default

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "render/ddscube.h"
#include "render/devicetexture.h"
#include "render/picturefile.h"
#include "render/renderstates.h"

namespace {

QImage Flat(int side, QRgb colour) {
  QImage picture(side, side, QImage::Format_ARGB32);
  picture.fill(colour);
  return picture;
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly)) return false;
  return file.write(bytes) == bytes.size();
}

bool WriteJpeg(const QString& path, const QImage& picture) {
  return picture.convertToFormat(QImage::Format_RGB32).save(path, "JPG", 100);
}

// Smooth value noise over a tiling lattice, 0..1.
class Noise {
 public:
  explicit Noise(int period) : period_(period) {}

  double At(double x, double y) const {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = Smooth(x - x0), fy = Smooth(y - y0);
    const double a = Lattice(x0, y0), b = Lattice(x0 + 1, y0);
    const double c = Lattice(x0, y0 + 1), d = Lattice(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
  }

 private:
  static double Smooth(double t) { return t * t * (3 - 2 * t); }
  double Lattice(int x, int y) const {
    x = ((x % period_) + period_) % period_;
    y = ((y % period_) + period_) % period_;
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 65535.0;
  }

  int period_;
};

// A tiling normal map of a rough, sawn surface: a few octaves of noise as
// height, its slopes as normals (0x8080FF is flat).
QImage RoughCutNormals(int side) {
  std::vector<double> height(static_cast<size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      double h = 0, amplitude = 1;
      for (int octave = 0, cells = 8; octave < 4; ++octave, cells *= 2, amplitude *= 0.5) {
        const Noise noise(cells);
        h += amplitude * noise.At(x * cells / double(side), y * cells / double(side));
      }
      height[static_cast<size_t>(y) * side + x] = h;
    }
  }
  auto at = [&](int x, int y) {
    x = (x + side) % side;
    y = (y + side) % side;
    return height[static_cast<size_t>(y) * side + x];
  };
  constexpr double kStrength = 1.5;
  QImage picture(side, side, QImage::Format_ARGB32);
  for (int y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < side; ++x) {
      const double dx = (at(x + 1, y) - at(x - 1, y)) * kStrength;
      const double dy = (at(x, y + 1) - at(x, y - 1)) * kStrength;
      const double length = std::sqrt(dx * dx + dy * dy + 1);
      auto channel = [](double v) {
        return std::clamp(int(std::lround((v * 0.5 + 0.5) * 255)), 0, 255);
      };
      row[x] = qRgb(channel(-dx / length), channel(-dy / length), channel(1 / length));
    }
  }
  return picture;
}

// The sky colour of a direction: pale at the horizon, blue overhead, a dim
// grey-green below the horizon.
QRgb SkyColour(double x, double y, double z) {
  const double elevation = y / std::sqrt(x * x + y * y + z * z);
  auto mix = [](QRgb a, QRgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto lerp = [t](int p, int q) { return int(std::lround(p + (q - p) * t)); };
    return qRgb(lerp(qRed(a), qRed(b)), lerp(qGreen(a), qGreen(b)), lerp(qBlue(a), qBlue(b)));
  };
  const QRgb horizon = qRgb(222, 232, 240), zenith = qRgb(96, 146, 214);
  const QRgb ground = qRgb(120, 128, 110);
  if (elevation >= 0) return mix(horizon, zenith, std::pow(elevation, 0.6));
  return mix(horizon, ground, std::pow(-elevation, 0.4));
}

// The direction of a texel of a cube face (+X, -X, +Y, -Y, +Z, -Z): the
// face's axis plus s (-1..1, to the right) and t (-1..1, down) along its
// right and down vectors.
void FaceDirection(int face, double s, double t, double& x, double& y, double& z) {
  struct Basis {
    double axis[3], right[3], down[3];
  };
  static const Basis kFaces[6] = {
      {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
  };
  const Basis& b = kFaces[face];
  x = b.axis[0] + s * b.right[0] + t * b.down[0];
  y = b.axis[1] + s * b.right[1] + t * b.down[1];
  z = b.axis[2] + s * b.right[2] + t * b.down[2];
}

// Each level of a face drawn from the directions themselves, so every mip
// level is as smooth as the first.
QByteArray SkyCube(int side) {
  DeviceTexturePtr cube = DeviceTexture::Create(side, side, 0, kFormatX8R8G8B8, kPoolManaged, 0, 6);
  if (!cube) return {};
  for (int face = 0; face < 6; ++face) {
    for (int level = 0; level < cube->LevelCount(); ++level) {
      const int n = cube->Width(level);
      QImage picture(n, n, QImage::Format_ARGB32);
      for (int py = 0; py < n; ++py) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(py));
        for (int px = 0; px < n; ++px) {
          double x, y, z;
          FaceDirection(face, 2 * (px + 0.5) / n - 1, 2 * (py + 0.5) / n - 1, x, y, z);
          row[px] = SkyColour(x, y, z);
        }
      }
      if (!cube->SetLevelImage(picture, level, face)) return {};
    }
  }
  return WriteDdsCube(*cube);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
  QDir().mkpath(folder);
  bool ok = true;
  ok &= WriteJpeg(folder + "default.jpg", Flat(64, qRgb(128, 128, 128)));
  ok &= WriteJpeg(folder + "default_white.jpg", Flat(32, qRgb(255, 255, 255)));
  ok &= WriteJpeg(folder + "default_lmap.jpg", Flat(32, qRgb(255, 255, 255)));
  ok &= WriteJpeg(folder + "null_bump_map.jpg", Flat(32, qRgb(128, 128, 255)));
  ok &= WriteBytes(folder + "null_far_detail.tga", WriteTga(Flat(32, qRgb(128, 128, 128)), true));
  ok &= WriteJpeg(folder + "roughcut_bump_map.jpg", RoughCutNormals(128));
  ok &= WriteBytes(folder + "default_cube.dds", SkyCube(64));
  if (!ok) {
    std::fprintf(stderr, "could not write every picture into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
