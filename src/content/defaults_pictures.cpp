// The pictures of data/default/: the grey default picture, the plain white,
// black and transparent pictures, the neutral light, bump and detail maps,
// the rough-cut bump map, the plant shadow, the preview pictures, the photo
// edition's default back picture and the two cube maps. Everything is drawn
// here from numbers; nothing is random.
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/contentgen.h"
#include "content/defaults_parts.h"
#include "render/ddscube.h"
#include "render/devicetexture.h"
#include "render/renderstates.h"

namespace {

// The picture with a fixed density (96 dots per inch), which JPEG and BMP
// files record: left alone it would follow the screen of the process
// (none, or the offscreen one), and the bytes with it.
QImage AtFixedDensity(QImage picture) {
  constexpr int kDotsPerMeter = 3780;
  picture.setDotsPerMeterX(kDotsPerMeter);
  picture.setDotsPerMeterY(kDotsPerMeter);
  return picture;
}

bool WriteImage(ContentWriter& out, const QString& relative, const QImage& picture,
                bool alpha = false) {
  return out.WriteImage(relative, AtFixedDensity(picture), alpha);
}

QImage Flat(int side, QRgb colour) {
  QImage picture(side, side, QImage::Format_ARGB32);
  picture.fill(colour);
  return picture;
}

// JPEG at the given quality: the neutral maps are stored at 100 so that
// their flat values come back as they were drawn.
bool WriteJpeg(ContentWriter& out, const QString& relative, const QImage& picture, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (picture.isNull() || !AtFixedDensity(picture.convertToFormat(QImage::Format_RGB32))
                               .save(&buffer, "JPG", quality)) {
    out.Fail(relative);
    return false;
  }
  return out.WriteFile(relative, bytes);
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

// Octaves of tiling noise over a square of the side, 0..about 2.
double Octaves(int side, int x, int y, int firstCells, int octaves) {
  double h = 0, amplitude = 1;
  for (int octave = 0, cells = firstCells; octave < octaves; ++octave, cells *= 2) {
    const Noise noise(cells);
    h += amplitude * noise.At(x * cells / double(side), y * cells / double(side));
    amplitude *= 0.5;
  }
  return h;
}

int Channel(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

// A tiling normal map of a rough, sawn surface: a few octaves of noise as
// height, its slopes as normals (0x8080FF is flat).
QImage RoughCutNormals(int side) {
  std::vector<double> height(static_cast<size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x)
      height[static_cast<size_t>(y) * side + x] = Octaves(side, x, y, 8, 4);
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
      auto channel = [](double v) { return Channel((v * 0.5 + 0.5) * 255); };
      row[x] = qRgb(channel(-dx / length), channel(-dy / length), channel(1 / length));
    }
  }
  return picture;
}

// The shadow a plant picture casts when the sun stands high: a dark disc,
// opaque in its inner half and fading to nothing at its rim.
QImage PlantShadow(int side) {
  QImage picture(side, side, QImage::Format_ARGB32);
  const double centre = side / 2.0;
  for (int y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < side; ++x) {
      const double r = std::hypot(x + 0.5 - centre, y + 0.5 - centre) / centre;
      double t = std::clamp((r - 0.5) / 0.5, 0.0, 1.0);
      t = t * t * (3 - 2 * t);
      row[x] = qRgba(32, 32, 32, Channel(255 * (1 - t)));
    }
  }
  return picture;
}

// A quiet, tiling light grey: the ground under previewed models and the
// sky and ground of rendered style scenes.
QImage PreviewBackground(int side) {
  QImage picture(side, side, QImage::Format_ARGB32);
  for (int y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < side; ++x) {
      const double v = (Octaves(side, x, y, 4, 3) - 0.875) * 8;
      row[x] = qRgb(Channel(200 + v), Channel(200 + v), Channel(196 + v));
    }
  }
  return picture;
}

// The picture of a style that has no preview of its own: a plain house on
// a lawn under a pale sky, drawn in greys and muted colours.
QImage StylePreview(int side) {
  QImage picture(side, side, QImage::Format_ARGB32);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const double s = side / 112.0;
  QLinearGradient sky(0, 0, 0, 76 * s);
  sky.setColorAt(0, QColor(196, 214, 232));
  sky.setColorAt(1, QColor(236, 240, 244));
  painter.fillRect(QRectF(0, 0, side, 76 * s), sky);
  painter.fillRect(QRectF(0, 76 * s, side, side - 76 * s), QColor(150, 172, 128));
  painter.setPen(QPen(QColor(96, 96, 96), 1.5 * s));
  painter.setBrush(QColor(214, 210, 200));
  painter.drawRect(QRectF(30 * s, 50 * s, 52 * s, 34 * s));
  QPainterPath roof;
  roof.moveTo(24 * s, 52 * s);
  roof.lineTo(56 * s, 26 * s);
  roof.lineTo(88 * s, 52 * s);
  roof.closeSubpath();
  painter.setBrush(QColor(140, 120, 110));
  painter.drawPath(roof);
  painter.setBrush(QColor(120, 100, 84));
  painter.drawRect(QRectF(50 * s, 64 * s, 12 * s, 20 * s));
  painter.setBrush(QColor(200, 216, 228));
  painter.drawRect(QRectF(36 * s, 58 * s, 9 * s, 9 * s));
  painter.drawRect(QRectF(67 * s, 58 * s, 9 * s, 9 * s));
  painter.end();
  return picture;
}

// The photo edition's background should the renderer not start: a pale
// sky over a lawn, 4:3 like a photograph.
QImage BackPicture(int width, int height) {
  QImage picture(width, height, QImage::Format_ARGB32);
  const int horizon = height * 9 / 20;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (y < horizon) {
        const double t = y / double(horizon);
        row[x] = qRgb(Channel(170 + 58 * t), Channel(196 + 38 * t), Channel(228 + 14 * t));
      } else {
        const double t = (y - horizon) / double(height - horizon);
        const double v = (Octaves(width, x, y, 32, 3) - 0.875) * 14;
        row[x] =
            qRgb(Channel(128 - 24 * t + v), Channel(160 - 22 * t + v), Channel(100 - 20 * t + v));
      }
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
    auto lerp = [t](int p, int q) { return static_cast<int>(std::lround(p + (q - p) * t)); };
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

// A cube of the side with every mip level, each level of each face drawn by
// the colour function of a direction, so every level is as smooth as the
// first.
template <typename ColourOf>
QByteArray Cube(int side, ColourOf colourOf) {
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
          row[px] = colourOf(x, y, z);
        }
      }
      if (!cube->SetLevelImage(picture, level, face)) return {};
    }
  }
  return WriteDdsCube(*cube);
}

}  // namespace

void GenerateDefaultPictures(ContentWriter& out) {
  const QRgb grey = qRgb(128, 128, 128), white = qRgb(255, 255, 255);
  // The picture a texture falls back on.
  WriteJpeg(out, QStringLiteral("default/default.jpg"), Flat(64, grey), 100);
  // Plain pictures: white (a material without a texture of its own), black,
  // white with an opaque alpha channel and fully transparent.
  WriteJpeg(out, QStringLiteral("default/default_white.jpg"), Flat(32, white), 100);
  WriteJpeg(out, QStringLiteral("default/default_black.jpg"), Flat(32, qRgb(0, 0, 0)), 100);
  WriteImage(out, QStringLiteral("default/default_white_alpha.tga"),
             Flat(32, qRgba(255, 255, 255, 255)), true);
  WriteImage(out, QStringLiteral("default/default_transp.tga"), Flat(32, qRgba(255, 255, 255, 0)),
             true);
  // Neutral maps: a white light map, a flat normal, mid-grey detail.
  WriteJpeg(out, QStringLiteral("default/default_lmap.jpg"), Flat(32, white), 100);
  WriteJpeg(out, QStringLiteral("default/null_bump_map.jpg"), Flat(32, qRgb(128, 128, 255)), 100);
  WriteJpeg(out, QStringLiteral("default/null_near_detail.jpg"), Flat(32, grey), 100);
  WriteImage(out, QStringLiteral("default/null_far_detail.tga"), Flat(32, grey), true);
  WriteJpeg(out, QStringLiteral("default/roughcut_bump_map.jpg"), RoughCutNormals(128), 100);
  WriteImage(out, QStringLiteral("default/plantshadow.tga"), PlantShadow(128), true);
  // Previews (112 x 112 is the preview size) and the photo edition's
  // default back picture: the first sample photograph of a house and its
  // front yard, or the painted lawn when the renderer cannot start.
  WriteImage(out, QStringLiteral("default/preview_background.bmp"), PreviewBackground(128));
  WriteImage(out, QStringLiteral("default/default_style_preview.bmp"), StylePreview(112));
  QImage backPicture = RenderSamplePhoto(0, 512, 384);
  if (backPicture.isNull()) backPicture = BackPicture(512, 384);
  WriteJpeg(out, QStringLiteral("default/default_backpicture.jpg"), backPicture, 90);
}

void GenerateDefaultCubes(ContentWriter& out) {
  out.WriteFile(QStringLiteral("default/default_cube.dds"), Cube(64, SkyColour));
  out.WriteFile(QStringLiteral("default/default_white_env.dds"),
                Cube(16, [](double, double, double) { return qRgb(255, 255, 255); }));
}
