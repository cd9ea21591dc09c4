// The ground textures of the region picker: lawns, mulches, gravels, soils
// and sands. Each is built from layers that wrap around the picture, so it
// tiles without a seam:
//   a body of tiling noise between a dark and a light colour;
//   optionally blades (short upright strokes) for lawns;
//   optionally chips (short strokes at random angles) for mulches;
//   optionally stones (shaded discs) for gravels and pebbly soils;
//   a per-texel grain.
// Strokes and stones near an edge are drawn again shifted by the picture's
// side, so the part that leaves one edge enters at the opposite one.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/contentgen.h"
#include "content/texturekit.h"

namespace {

using namespace texturekit;

constexpr int kGroundSide = 256;
constexpr double kPi = 3.14159265358979323846;

struct StrokeLayer {
  int count = 0;          // strokes in the picture
  double length = 0;      // texels
  double width = 0;       // texels
  double angleSpread = 0; // radians either side of upright; pi: any angle
  std::vector<Rgb> colours;
};

struct StoneLayer {
  int count = 0;
  double minRadius = 0, maxRadius = 0;  // texels
  std::vector<Rgb> colours;
};

struct GroundLook {
  Rgb dark, light;
  int period;       // cells across the picture of the coarsest octave
  int octaves;
  double contrast;
  double grain;     // per-texel speckle, in colour units
  StrokeLayer strokes;
  StoneLayer stones;
};

QImage NoiseBody(uint64_t seed, const GroundLook& look) {
  QImage picture(kGroundSide, kGroundSide, QImage::Format_RGB32);
  const Fractal body(seed, look.period, look.period, look.octaves);
  for (int y = 0; y < kGroundSide; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kGroundSide; ++x) {
      const double t = Contrast(body.At(double(x) / kGroundSide, double(y) / kGroundSide),
                                look.contrast);
      row[x] = ToRgb(Mix(look.dark, look.light, t));
    }
  }
  return picture;
}

// Calls draw(dx, dy) for the picture itself and for each neighbouring copy
// that a shape of the given reach around (x, y) would spill into.
template <typename DrawAt>
void DrawWrapped(double x, double y, double reach, DrawAt draw) {
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const double cx = x + i * kGroundSide, cy = y + j * kGroundSide;
      if (cx + reach < 0 || cx - reach > kGroundSide || cy + reach < 0 ||
          cy - reach > kGroundSide) {
        continue;
      }
      draw(i * kGroundSide, j * kGroundSide);
    }
  }
}

QColor ColourOf(const Rgb& c) { return QColor(ToRgb(c)); }

void DrawStrokes(QPainter& painter, uint64_t seed, const StrokeLayer& layer) {
  if (layer.count <= 0 || layer.colours.empty()) return;
  ContentRandom random(seed);
  for (int k = 0; k < layer.count; ++k) {
    const double x = random.NextDouble() * kGroundSide;
    const double y = random.NextDouble() * kGroundSide;
    const double angle = (random.NextDouble() * 2 - 1) * layer.angleSpread;
    const double length = layer.length * (0.6 + 0.8 * random.NextDouble());
    const Rgb& base = layer.colours[static_cast<size_t>(random.NextDouble() * layer.colours.size()) %
                                    layer.colours.size()];
    const Rgb colour = Scale(base, 0.8 + 0.4 * random.NextDouble());
    const double dx = std::sin(angle) * length / 2, dy = -std::cos(angle) * length / 2;
    painter.setPen(QPen(ColourOf(colour), layer.width, Qt::SolidLine, Qt::RoundCap));
    DrawWrapped(x, y, length, [&](double ox, double oy) {
      painter.drawLine(QPointF(x + ox - dx, y + oy - dy), QPointF(x + ox + dx, y + oy + dy));
    });
  }
}

void DrawStones(QPainter& painter, uint64_t seed, const StoneLayer& layer) {
  if (layer.count <= 0 || layer.colours.empty()) return;
  ContentRandom random(seed);
  painter.setPen(Qt::NoPen);
  for (int k = 0; k < layer.count; ++k) {
    const double x = random.NextDouble() * kGroundSide;
    const double y = random.NextDouble() * kGroundSide;
    const double r = layer.minRadius + (layer.maxRadius - layer.minRadius) * random.NextDouble();
    const double squash = 0.7 + 0.3 * random.NextDouble();
    const Rgb& base = layer.colours[static_cast<size_t>(random.NextDouble() * layer.colours.size()) %
                                    layer.colours.size()];
    const Rgb colour = Scale(base, 0.85 + 0.3 * random.NextDouble());
    // Lit from the upper left: a lighter centre offset that way, a shadow
    // below and to the right.
    QRadialGradient shade(QPointF(x - r * 0.3, y - r * 0.3), r * 1.2);
    shade.setColorAt(0, ColourOf(Scale(colour, 1.15)));
    shade.setColorAt(1, ColourOf(Scale(colour, 0.7)));
    DrawWrapped(x, y, r * 1.5, [&](double ox, double oy) {
      painter.setBrush(QColor(0, 0, 0, 70));
      painter.drawEllipse(QPointF(x + ox + r * 0.2, y + oy + r * 0.25), r, r * squash);
      QRadialGradient moved = shade;
      moved.setCenter(QPointF(x + ox - r * 0.3, y + oy - r * 0.3));
      moved.setFocalPoint(moved.center());
      painter.setBrush(moved);
      painter.drawEllipse(QPointF(x + ox, y + oy), r, r * squash);
    });
  }
}

void AddGrain(QImage& picture, uint64_t seed, double grain) {
  if (grain <= 0) return;
  for (int y = 0; y < kGroundSide; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kGroundSide; ++x) {
      const double speck = (Hash(seed, x, y) - 0.5) * grain;
      const QRgb c = row[x];
      row[x] = ToRgb(Rgb{qRed(c) + speck, qGreen(c) + speck, qBlue(c) + speck});
    }
  }
}

QImage Ground(uint64_t seed, const GroundLook& look) {
  QImage picture = NoiseBody(seed, look);
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawStones(painter, seed + 11, look.stones);
    DrawStrokes(painter, seed + 13, look.strokes);
  }
  AddGrain(picture, seed + 17, look.grain);
  return picture;
}

GroundLook Lawn(Rgb dark, Rgb light, Rgb blade1, Rgb blade2, int blades) {
  return {dark, light, 8, 4, 1.5, 12,
          {blades, 7, 1.2, 0.35, {blade1, blade2}}, {}};
}

GroundLook Mulch(Rgb dark, Rgb light, std::vector<Rgb> chips, double length) {
  return {dark, light, 16, 3, 1.3, 10, {1400, length, 2.6, kPi, std::move(chips)}, {}};
}

GroundLook Gravel(Rgb dark, Rgb light, std::vector<Rgb> stones, int count, double radius) {
  return {dark, light, 16, 3, 1.2, 8, {}, {count, radius * 0.6, radius, std::move(stones)}};
}

GroundLook Soil(Rgb dark, Rgb light, int pebbles, std::vector<Rgb> pebbleColours) {
  return {dark, light, 8, 5, 1.6, 16, {}, {pebbles, 1.0, 2.5, std::move(pebbleColours)}};
}

GroundLook Sand(Rgb dark, Rgb light, double grain) {
  return {dark, light, 4, 5, 1.2, grain, {}, {}};
}

}  // namespace

void GenerateGroundSurfaces(ContentWriter& out) {
  struct Entry {
    const char* file;
    uint64_t seed;
    GroundLook look;
  };
  const Entry entries[] = {
      // Lawns: fine fescue to coarse, dry and lush.
      {"region/Lawn1.jpg", 4101, Lawn({46, 84, 28}, {104, 150, 58}, {70, 120, 40}, {120, 170, 70}, 2600)},
      {"region/Lawn2.jpg", 4102, Lawn({36, 70, 26}, {80, 128, 48}, {56, 104, 36}, {96, 146, 58}, 3200)},
      {"region/Lawn3.jpg", 4103, Lawn({70, 96, 36}, {140, 160, 74}, {110, 138, 56}, {164, 172, 92}, 2200)},
      {"region/Lawn4.jpg", 4104, Lawn({52, 96, 36}, {116, 172, 72}, {84, 140, 52}, {130, 186, 84}, 3600)},
      {"region/Lawn5.jpg", 4105, Lawn({96, 100, 52}, {168, 160, 96}, {140, 136, 74}, {186, 176, 112}, 1800)},
      // Mulches: bark, red-dyed, cedar, dark hardwood.
      {"region/Mulch1.jpg", 4201, Mulch({58, 38, 24}, {112, 78, 50}, {{96, 64, 40}, {130, 92, 58}, {70, 46, 30}}, 9)},
      {"region/Mulch2.jpg", 4202, Mulch({76, 30, 22}, {136, 58, 40}, {{120, 46, 32}, {150, 66, 46}, {96, 36, 26}}, 8)},
      {"region/Mulch3.jpg", 4203, Mulch({110, 76, 44}, {180, 136, 90}, {{170, 124, 78}, {196, 150, 100}, {140, 100, 60}}, 11)},
      {"region/Mulch4.jpg", 4204, Mulch({30, 22, 18}, {70, 52, 40}, {{56, 42, 32}, {80, 60, 44}, {40, 30, 24}}, 7)},
      // Gravels: pea, river rock, crushed grey, decomposed granite.
      {"region/Gravel1.jpg", 4301, Gravel({110, 100, 88}, {160, 150, 136}, {{180, 168, 150}, {150, 136, 120}, {200, 190, 176}, {130, 120, 110}}, 1100, 5.5)},
      {"region/Gravel2.jpg", 4302, Gravel({80, 76, 70}, {130, 124, 116}, {{150, 140, 126}, {110, 104, 98}, {176, 164, 146}, {96, 90, 84}}, 260, 12)},
      {"region/Gravel3.jpg", 4303, Gravel({96, 96, 98}, {150, 150, 152}, {{140, 140, 144}, {170, 170, 172}, {112, 112, 116}}, 1500, 4.5)},
      {"region/Gravel4.jpg", 4304, Gravel({150, 110, 76}, {196, 160, 118}, {{190, 150, 108}, {170, 128, 90}, {210, 176, 136}}, 2000, 3)},
      // Soils: topsoil, clay, dry earth, peat.
      {"region/Soil1.jpg", 4401, Soil({54, 38, 26}, {104, 78, 56}, 160, {{120, 104, 88}, {90, 80, 70}})},
      {"region/Soil2.jpg", 4402, Soil({120, 66, 40}, {176, 110, 72}, 120, {{170, 140, 110}, {140, 110, 86}})},
      {"region/Soil3.jpg", 4403, Soil({112, 92, 68}, {176, 154, 120}, 220, {{196, 180, 156}, {150, 136, 116}})},
      {"region/Soil4.jpg", 4404, Soil({28, 22, 18}, {66, 52, 40}, 40, {{90, 80, 70}})},
      // Sands: beach, play sand, river sand.
      {"region/Sand1.jpg", 4501, Sand({196, 174, 130}, {236, 218, 176}, 26)},
      {"region/Sand2.jpg", 4502, Sand({206, 196, 170}, {242, 236, 216}, 20)},
      {"region/Sand3.jpg", 4503, Sand({150, 130, 100}, {200, 182, 148}, 32)},
  };
  for (const Entry& entry : entries) {
    out.WriteImage(QString::fromLatin1(entry.file), Ground(entry.seed, entry.look));
  }
}
