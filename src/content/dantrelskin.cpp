#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

#include "content/contentgen.h"

// The picture editor's skin (dantrel/res/<id>.png): shade maps of its three
// frame sets, the slider track, the swatch frame, the check box and the
// radio button; the five-state button face; the eight scheme backgrounds.
//
// Shade maps are grey pictures read through their green channel: 128 leaves
// the pixel beneath nearly as it is, lower values darken, higher lighten.

namespace {

const QRgb kDantrelSkinMagenta = qRgb(255, 0, 255);
constexpr double kDantrelSkinPi = 3.14159265358979323846;

QImage DantrelShadeMap(int width, int height) {
  QImage map(width, height, QImage::Format_RGB32);
  map.fill(qRgb(128, 128, 128));
  return map;
}

void DantrelSetShade(QImage& map, int x, int y, int shade) {
  if (x < 0 || y < 0 || x >= map.width() || y >= map.height()) return;
  shade = std::clamp(shade, 0, 255);
  map.setPixel(x, y, qRgb(shade, shade, shade));
}

// ---- Frames

// A whole frame of (2 corner + 1) square: a band of `edge` pixels on each
// side, shaded by its distance from the outer rim. Sunken frames are dark on
// the top and left and light on the bottom and right; raised ones the other
// way round. The pieces are cut out of it.
QImage DantrelFrame(int corner, int edge, bool sunken) {
  const int size = 2 * corner + 1;
  QImage map = DantrelShadeMap(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int top = y, left = x, bottom = size - 1 - y, right = size - 1 - x;
      const int nearest = std::min({top, left, bottom, right});
      if (nearest >= edge) continue;
      // The top-left sides own the pixels above the rising diagonal.
      const bool topLeft = (top == nearest || left == nearest) && x + y < size - 1;
      const bool dark = sunken ? topLeft : !topLeft;
      const int fade = nearest * 100 / edge;
      int shade = dark ? 64 + (128 - 64) * fade / 100 : 200 - (200 - 128) * fade / 100;
      // Soften the outer corner pixels.
      const bool atCorner = (x < 1 || x >= size - 1) && (y < 1 || y >= size - 1);
      if (atCorner) shade = (shade + 128) / 2;
      DantrelSetShade(map, x, y, shade);
    }
  }
  return map;
}

void DantrelWriteFrameSet(ContentWriter& out, const int (&ids)[8], int corner, int edge,
                          bool sunken) {
  const QImage frame = DantrelFrame(corner, edge, sunken);
  const int size = frame.width();
  const QRect pieces[8] = {
      QRect(corner, 0, 1, edge),                       // top edge
      QRect(0, 0, corner, corner),                     // top-left corner
      QRect(0, corner, edge, 1),                       // left edge
      QRect(0, size - corner, corner, corner),         // bottom-left corner
      QRect(corner, size - edge, 1, edge),             // bottom edge
      QRect(size - corner, size - corner, corner, corner),  // bottom-right corner
      QRect(size - edge, corner, edge, 1),             // right edge
      QRect(size - corner, 0, corner, corner),         // top-right corner
  };
  for (int i = 0; i < 8; ++i)
    out.WriteImage(QStringLiteral("dantrel/") + BitmapResourcePath(ids[i]), frame.copy(pieces[i]));
}

// ---- Small tiles

// The slider track: a sunken groove with round ends across a 16-row band;
// cut into its left end (16 x 16), middle (1 x 16) and right end (16 x 16).
void DantrelWriteBar(ContentWriter& out) {
  const int width = 33, height = 16;
  QImage map = DantrelShadeMap(width, height);
  const double top = 5.5, bottom = 10.5, radius = (bottom - top) / 2;
  const double centreY = (top + bottom) / 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Distance from the groove's axis segment.
      const double cx = std::clamp(double(x), 3 + radius, width - 4 - radius);
      const double d = std::hypot(x - cx, y - centreY);
      if (d > radius + 0.5) continue;
      const bool upper = y < centreY;
      int shade;
      if (d > radius - 0.7) shade = upper ? 52 : 190;  // the rim
      else shade = 84;                                   // the groove's floor
      DantrelSetShade(map, x, y, shade);
    }
  }
  const QString prefix = QStringLiteral("dantrel/");
  out.WriteImage(prefix + BitmapResourcePath(2042), map.copy(0, 0, 16, 16));
  out.WriteImage(prefix + BitmapResourcePath(2043), map.copy(16, 0, 1, 16));
  out.WriteImage(prefix + BitmapResourcePath(2044), map.copy(17, 0, 16, 16));
}

// A sunken well: dark rim on the top and left, light on the bottom and
// right, its inside lightened by `inside` (128 leaves it alone).
void DantrelSunkenBox(QImage& map, const QRect& r, int inside) {
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      const int dx = std::min(x - r.left(), r.right() - x);
      const int dy = std::min(y - r.top(), r.bottom() - y);
      const int d = std::min(dx, dy);
      int shade = inside;
      if (d == 0) shade = (y == r.top() || x == r.left()) ? 60 : 196;
      else if (d == 1) shade = (y == r.top() + 1 || x == r.left() + 1) ? 92 : 168;
      DantrelSetShade(map, x, y, shade);
    }
  }
}

void DantrelWriteTiles(ContentWriter& out) {
  const QString prefix = QStringLiteral("dantrel/");
  // The colour swatch frame: a sunken well around the swatch.
  QImage swatch = DantrelShadeMap(86, 60);
  DantrelSunkenBox(swatch, QRect(0, 0, 86, 60), 128);
  out.WriteImage(prefix + BitmapResourcePath(2021), swatch);

  // The check box: a light sunken square.
  QImage check = DantrelShadeMap(16, 16);
  DantrelSunkenBox(check, QRect(1, 1, 14, 14), 220);
  out.WriteImage(prefix + BitmapResourcePath(2018), check);

  // The radio button: a light sunken disc, dark above, light below.
  QImage radio = DantrelShadeMap(16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const double dx = x - 7.5, dy = y - 7.5;
      const double d = std::hypot(dx, dy);
      if (d > 7.0) continue;
      int shade = 220;
      if (d > 5.6) shade = (dx + dy < 0) ? 64 : 190;
      else if (d > 4.8) shade = (dx + dy < 0) ? 96 : 170;
      DantrelSetShade(radio, x, y, shade);
    }
  }
  out.WriteImage(prefix + BitmapResourcePath(2038), radio);
}

// ---- The button face

// Five states of 21 rows, 7 columns: a rounded face with a vertical
// gradient; the corner pixels are magenta (transparent).
void DantrelWriteButtonFace(ContentWriter& out) {
  const int width = 7, rows = 21;
  QImage face(width, rows * 5, QImage::Format_RGB32);
  struct Look {
    QColor top, bottom, rim;
  };
  const Look looks[5] = {
      {QColor(246, 243, 236), QColor(204, 198, 186), QColor(110, 102, 90)},  // normal
      {QColor(180, 174, 162), QColor(222, 218, 208), QColor(80, 74, 64)},    // pressed
      {QColor(255, 252, 240), QColor(224, 216, 196), QColor(150, 120, 60)},  // hot
      {QColor(246, 243, 236), QColor(204, 198, 186), QColor(110, 102, 90)},  // unused
      {QColor(226, 224, 220), QColor(212, 210, 206), QColor(160, 158, 154)},  // disabled
  };
  for (int s = 0; s < 5; ++s) {
    const Look& look = looks[s];
    for (int y = 0; y < rows; ++y) {
      const double t = double(y) / (rows - 1);
      const QColor fill = QColor::fromRgbF(
          float(look.top.redF() + (look.bottom.redF() - look.top.redF()) * t),
          float(look.top.greenF() + (look.bottom.greenF() - look.top.greenF()) * t),
          float(look.top.blueF() + (look.bottom.blueF() - look.top.blueF()) * t));
      for (int x = 0; x < width; ++x) {
        const bool rimX = x == 0 || x == width - 1;
        const bool rimY = y == 0 || y == rows - 1;
        QRgb pixel = fill.rgb();
        if (rimX && rimY) pixel = kDantrelSkinMagenta;
        else if (rimX || rimY) pixel = look.rim.rgb();
        face.setPixel(x, s * rows + y, pixel);
      }
    }
  }
  out.WriteImage(QStringLiteral("dantrel/") + BitmapResourcePath(2088), face);
}

// ---- The scheme backgrounds

// Smooth value noise that repeats every 256 pixels: a lattice of `cellsX` x
// `cellsY` random values, wrapped, interpolated with a smooth step.
class DantrelTileNoise {
 public:
  DantrelTileNoise(uint64_t seed, int cellsX, int cellsY) : cellsX_(cellsX), cellsY_(cellsY) {
    ContentRandom random(seed);
    values_.resize(size_t(cellsX) * size_t(cellsY));
    for (double& v : values_) v = random.NextDouble();
  }
  double At(double x, double y) const {
    const double fx = x * cellsX_ / 256.0, fy = y * cellsY_ / 256.0;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const double tx = Smooth(fx - ix), ty = Smooth(fy - iy);
    const double a = Value(ix, iy), b = Value(ix + 1, iy);
    const double c = Value(ix, iy + 1), d = Value(ix + 1, iy + 1);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
  }

 private:
  static double Smooth(double t) { return t * t * (3 - 2 * t); }
  double Value(int x, int y) const {
    x = ((x % cellsX_) + cellsX_) % cellsX_;
    y = ((y % cellsY_) + cellsY_) % cellsY_;
    return values_[size_t(y) * size_t(cellsX_) + size_t(x)];
  }
  int cellsX_, cellsY_;
  std::vector<double> values_;
};

QRgb DantrelShadeColour(const QColor& base, double factor) {
  auto channel = [factor](int c) { return std::clamp(int(std::lround(c * factor)), 0, 255); };
  return qRgb(channel(base.red()), channel(base.green()), channel(base.blue()));
}

// A mottled texture: a few octaves of repeating noise around the colour.
QImage DantrelMottled(const QColor& base, uint64_t seed, double strength) {
  const DantrelTileNoise coarse(seed, 8, 8), middle(seed + 1, 32, 32), fine(seed + 2, 128, 128);
  QImage picture(256, 256, QImage::Format_RGB32);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const double n = 0.5 * coarse.At(x, y) + 0.3 * middle.At(x, y) + 0.2 * fine.At(x, y);
      picture.setPixel(x, y, DantrelShadeColour(base, 1.0 + strength * (n - 0.5)));
    }
  }
  return picture;
}

// Brushed metal: long horizontal streaks that vary slowly down the picture.
QImage DantrelBrushedMetal(uint64_t seed) {
  const DantrelTileNoise streaks(seed, 4, 256), fine(seed + 1, 16, 256), slow(seed + 2, 4, 4);
  const QColor base(178, 180, 184);
  QImage picture(256, 256, QImage::Format_RGB32);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const double n = 0.5 * streaks.At(x, y) + 0.3 * fine.At(x, y) + 0.2 * slow.At(x, y);
      picture.setPixel(x, y, DantrelShadeColour(base, 0.88 + 0.24 * n));
    }
  }
  return picture;
}

// Teak: warm brown grain running across, bent by repeating noise.
QImage DantrelTeak(uint64_t seed) {
  const DantrelTileNoise bend(seed, 4, 4), pores(seed + 1, 64, 256);
  const QColor light(176, 118, 66), dark(120, 72, 36);
  QImage picture(256, 256, QImage::Format_RGB32);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Eleven grain lines down the picture, so the pattern repeats.
      const double phase = 2 * kDantrelSkinPi * (11.0 * y / 256.0 + 1.5 * bend.At(x, y));
      const double grain = 0.5 + 0.5 * std::sin(phase);
      const double t = std::clamp(0.7 * grain * grain + 0.3 * pores.At(x, y), 0.0, 1.0);
      const int r = int(light.red() + (dark.red() - light.red()) * t);
      const int g = int(light.green() + (dark.green() - light.green()) * t);
      const int b = int(light.blue() + (dark.blue() - light.blue()) * t);
      picture.setPixel(x, y, qRgb(r, g, b));
    }
  }
  return picture;
}

void DantrelWriteBackgrounds(ContentWriter& out) {
  const QString prefix = QStringLiteral("dantrel/");
  struct Scheme {
    int id;
    QColor colour;
    double strength;
  };
  const Scheme mottled[] = {
      {2064, QColor(120, 150, 196), 0.22},  // blue
      {2065, QColor(92, 92, 96), 0.25},     // dark gray
      {2066, QColor(206, 170, 92), 0.20},   // gold
      {2067, QColor(184, 184, 184), 0.16},  // gray
      {2068, QColor(128, 164, 112), 0.22},  // green
      {2071, QColor(212, 190, 150), 0.14},  // tan
  };
  uint64_t seed = 0x44A7E1u;
  for (const Scheme& scheme : mottled)
    out.WriteImage(prefix + BitmapResourcePath(scheme.id),
                   DantrelMottled(scheme.colour, seed += 17, scheme.strength));
  out.WriteImage(prefix + BitmapResourcePath(2069), DantrelBrushedMetal(0x3E7A11u));
  out.WriteImage(prefix + BitmapResourcePath(2072), DantrelTeak(0x7EAC0u));
}

}  // namespace

void GenerateDantrelSkin(ContentWriter& out) {
  static const int kSetA[8] = {2030, 2031, 2028, 2026, 2025, 2027, 2029, 2032};
  static const int kSetB[8] = {2053, 2054, 2051, 2049, 2048, 2050, 2052, 2055};
  static const int kSetC[8] = {2084, 2085, 2082, 2080, 2079, 2081, 2083, 2086};
  DantrelWriteFrameSet(out, kSetA, 8, 4, true);
  DantrelWriteFrameSet(out, kSetB, 5, 3, true);
  DantrelWriteFrameSet(out, kSetC, 5, 3, false);
  DantrelWriteBar(out);
  DantrelWriteTiles(out);
  DantrelWriteButtonFace(out);
  DantrelWriteBackgrounds(out);
}
