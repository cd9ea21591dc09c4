// The surface textures of the outdoor objects: the terrain ground and its far
// detail, the region materials (grass, pavers, concrete), the road surfaces
// and joint decals, the parking-sign decal, deck and fence boards, building walls and roofs,
// retaining-wall stones, rocks, pool tile and coping, lattice and metal.
//
// Every picture is drawn from numbers and a fixed seed and tiles without a
// seam: the noise lattices wrap around the picture, and the patterns (bonds,
// boards, shingles, lattice) repeat a whole number of times across it, with
// their joints straddling the picture's edges.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/contentgen.h"
#include "content/texturekit.h"

namespace {

constexpr int kSide = 256;

using namespace texturekit;

template <typename Texel>
QImage Draw(int side, Texel texel) {
  QImage picture(side, side, QImage::Format_RGB32);
  for (int y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < side; ++x) row[x] = ToRgb(texel(x, y));
  }
  return picture;
}

// ---- Noise surfaces: grass, soil, concrete, asphalt, stone, metal.

struct NoiseLook {
  Rgb dark, light;
  int period;        // cells across the picture of the coarsest octave
  int octaves;
  double contrast;
  double grain;      // strength of per-texel speckle, in colour units
  double strands;    // strength of vertical blade streaks (grass)
};

QImage NoiseSurface(uint64_t seed, const NoiseLook& look, int side = kSide) {
  const Fractal body(seed, look.period, look.period, look.octaves);
  const Fractal blades(seed + 101, side / 2, side / 16, 2);
  return Draw(side, [&](int x, int y) {
    const double u = double(x) / side, v = double(y) / side;
    double t = Contrast(body.At(u, v), look.contrast);
    if (look.strands > 0) t = std::clamp(t + (blades.At(u, v) - 0.5) * look.strands, 0.0, 1.0);
    Rgb c = Mix(look.dark, look.light, t);
    const double speck = (Hash(seed, x, y) - 0.5) * look.grain;
    return Rgb{c.r + speck, c.g + speck, c.b + speck};
  });
}

// Pebbles: the nearest of jittered points on a wrapping grid, each its own
// shade, darker towards its rim.
QImage Pebbles(uint64_t seed, int cells, const Rgb& dark, const Rgb& light, const Rgb& gap) {
  const double cell = double(kSide) / cells;
  return Draw(kSide, [&](int x, int y) {
    const int cx = static_cast<int>(x / cell), cy = static_cast<int>(y / cell);
    double best = 1e9, second = 1e9;
    int bestX = 0, bestY = 0;
    for (int j = -1; j <= 1; ++j) {
      for (int i = -1; i <= 1; ++i) {
        const int gx = cx + i, gy = cy + j;
        const int wx = Wrap(gx, cells), wy = Wrap(gy, cells);
        const double px = (gx + 0.15 + 0.7 * Hash(seed, wx, wy)) * cell;
        const double py = (gy + 0.15 + 0.7 * Hash(seed + 1, wx, wy)) * cell;
        const double d = std::hypot(px - x, py - y);
        if (d < best) {
          second = best;
          best = d;
          bestX = wx;
          bestY = wy;
        } else if (d < second) {
          second = d;
        }
      }
    }
    const double edge = std::clamp((second - best) / (cell * 0.25), 0.0, 1.0);
    const Rgb stone = Mix(dark, light, Hash(seed + 2, bestX, bestY));
    const double shade = 0.75 + 0.25 * std::sqrt(edge) - 0.1 * Hash(seed + 3, x, y);
    return Mix(gap, Scale(stone, shade), std::min(1.0, edge * 4));
  });
}

// ---- Bond patterns: bricks, pavers, stone blocks, tiles.

enum class Bond { kRunning, kStack, kBasket };

struct BondLook {
  Bond bond;
  int unitW, unitH;  // unit size in texels; both divide the picture
  int joint;         // joint width in texels; a multiple of 4 keeps the
                     // picture's edges clear of JPEG's paired colour samples
  Rgb mortar;
  std::vector<Rgb> units;  // unit colours, chosen per unit
  double variation;        // per-unit brightness spread
  double roughness;        // surface noise strength
  double bevel;            // darkening towards the unit's rim
};

QImage BondSurface(uint64_t seed, const BondLook& look) {
  const Fractal surface(seed, 16, 16, 4);
  const int half = look.joint / 2;
  return Draw(kSide, [&](int x0, int y0) {
    // Shifted by half a joint so that the picture's edges cut through joints.
    const int x = Wrap(x0 + half, kSide), y = Wrap(y0 + half, kSide);
    int unitX, unitY, lx, ly, w = look.unitW, h = look.unitH;
    if (look.bond == Bond::kBasket) {
      // Squares of two units, alternately lying and standing.
      const int block = look.unitW;
      const int bx = x / block, by = y / block;
      const bool lying = (bx + by) % 2 == 0;
      const int inX = x % block, inY = y % block;
      const int pair = block / 2;
      if (lying) {
        unitX = bx * 2;
        unitY = by * 2 + inY / pair;
        lx = inX;
        ly = inY % pair;
        w = block;
        h = pair;
      } else {
        unitX = bx * 2 + inX / pair;
        unitY = by * 2;
        lx = inX % pair;
        ly = inY;
        w = pair;
        h = block;
      }
    } else {
      unitY = y / look.unitH;
      const int shift = (look.bond == Bond::kRunning && unitY % 2 == 1) ? look.unitW / 2 : 0;
      const int sx = Wrap(x + shift, kSide);
      unitX = sx / look.unitW;
      lx = sx % look.unitW;
      ly = y % look.unitH;
    }
    const double u = double(x0) / kSide, v = double(y0) / kSide;
    const double rough = (surface.At(u, v) - 0.5) * look.roughness;
    if (lx < look.joint || ly < look.joint) {
      const double speck = (Hash(seed + 9, x0, y0) - 0.5) * 0.03;
      return Scale(look.mortar, 1 + rough * 0.3 + speck);
    }
    const size_t pick =
        static_cast<size_t>(Hash(seed + 3, unitX, unitY) * look.units.size()) % look.units.size();
    const double tint = 1 + (Hash(seed + 4, unitX, unitY) - 0.5) * look.variation;
    // Distance to the unit's rim, in texels.
    const int rim = std::min({lx - look.joint, ly - look.joint, w - 1 - lx, h - 1 - ly});
    const double bevel = rim < 3 ? 1 - look.bevel * (3 - rim) / 3.0 : 1.0;
    const double speck = (Hash(seed + 5, x0, y0) - 0.5) * 0.08;
    return Scale(look.units[pick], tint * bevel * (1 + rough + speck));
  });
}

// ---- Boards: deck and fence boards, siding, shingles.

// Boards side by side, standing (grain down the picture), `count` across,
// with dark gaps and butt joints where one board ends and the next begins.
QImage Boards(uint64_t seed, int count, const Rgb& dark, const Rgb& light, double spread) {
  const int width = kSide / count;
  const Fractal grain(seed, 48, 3, 3);
  const Fractal rings(seed + 11, 6, 1, 2);
  return Draw(kSide, [&](int x0, int y) {
    const int x = Wrap(x0 + 1, kSide);  // the gap straddles the left and right edges
    const int board = x / width, lx = x % width;
    // Board ends keep clear of the picture's top and bottom rows.
    const int end = 8 + static_cast<int>(Hash(seed + 1, board, 0) * (kSide - 16));
    if (lx < 2) return Scale(dark, 0.35);
    const int along = Wrap(y - end, kSide);
    if (along < 1 || along >= kSide - 1) return Scale(dark, 0.45);
    const double u = double(x0) / kSide, v = double(y) / kSide;
    const double ring = 0.5 + 0.5 * std::sin((rings.At(u, v) * 8 + double(lx) / width) * 6.2832);
    double t = 0.55 * grain.At(u, v) + 0.45 * ring;
    t = Contrast(t, 1.6);
    const double tint = 1 + (Hash(seed + 2, board, 1) - 0.5) * spread;
    const double edge = (lx == 2 || lx == width - 1) ? 0.85 : 1.0;
    return Scale(Mix(dark, light, t), tint * edge);
  });
}

// Horizontal lap siding: `count` boards down the picture, each shaded from
// its lit top to the shadow under the next board.
QImage Siding(uint64_t seed, int count, const Rgb& colour) {
  const int height = kSide / count;
  const Fractal grain(seed, 2, 48, 3);
  return Draw(kSide, [&](int x, int y0) {
    const int y = Wrap(y0 + 1, kSide);
    const int ly = y % height;
    const double u = double(x) / kSide, v = double(y0) / kSide;
    double shade = 1.05 - 0.25 * double(ly) / height;
    if (ly < 2) shade = 0.55;
    return Scale(colour, shade * (0.92 + 0.16 * grain.At(u, v)));
  });
}

// Shingles: rows of tabs offset by half a tab, darker at each row's lower
// edge and in the slots between tabs.
QImage Shingles(uint64_t seed, int rows, int tabs, const std::vector<Rgb>& colours) {
  const int rowH = kSide / rows, tabW = kSide / tabs;
  const Fractal granules(seed, 32, 32, 3);
  return Draw(kSide, [&](int x0, int y0) {
    const int x = Wrap(x0 + 1, kSide), y = Wrap(y0 + 1, kSide);
    const int row = y / rowH, ly = y % rowH;
    const int sx = Wrap(x + (row % 2) * tabW / 2, kSide);
    const int tab = sx / tabW, lx = sx % tabW;
    const Rgb base = colours[static_cast<size_t>(Hash(seed, tab, row) * colours.size()) %
                             colours.size()];
    double shade = 0.8 + 0.3 * double(ly) / rowH;
    if (ly < 2) shade = 0.45;
    if (lx < 2 && ly < rowH * 2 / 3) shade *= 0.55;
    const double u = double(x0) / kSide, v = double(y0) / kSide;
    const double speck = (Hash(seed + 1, x0, y0) - 0.5) * 0.25;
    return Scale(base, shade * (0.85 + 0.3 * granules.At(u, v) + speck));
  });
}

// Diagonal lattice: wooden strips crossing at right angles over a dark
// ground, `count` strips each way across the picture.
QImage Lattice(uint64_t seed, int count, const Rgb& wood, const Rgb& ground) {
  const int pitch = kSide / count;
  const int strip = pitch / 3;
  const Fractal grain(seed, 8, 8, 3);
  return Draw(kSide, [&](int x, int y) {
    const int a = Wrap(x + y, pitch), b = Wrap(x - y, pitch);
    const bool onA = a < strip, onB = b < strip;
    if (!onA && !onB) return ground;
    const double u = double(x) / kSide, v = double(y) / kSide;
    // Where they cross, the strip running one way lies on top.
    const bool top = onA && (!onB || ((x + y) / pitch + (x - y + kSide) / pitch) % 2 == 0);
    const int across = top ? a : b;
    const double rim = (across == 0 || across == strip - 1) ? 0.75 : 1.0;
    return Scale(wood, rim * (0.85 + 0.3 * grain.At(u, v)) * (top ? 1.0 : 0.9));
  });
}

// Brushed, bright metal: streaks along the picture and a soft sheen.
QImage Metal(uint64_t seed, const Rgb& dark, const Rgb& light) {
  const Fractal streaks(seed, 2, 64, 3);
  const Fractal sheen(seed + 1, 2, 2, 2);
  return Draw(kSide, [&](int x, int y) {
    const double u = double(x) / kSide, v = double(y) / kSide;
    const double t = Contrast(0.6 * sheen.At(u, v) + 0.4 * streaks.At(u, v), 2.0);
    return Mix(dark, light, t);
  });
}

// A joint decal: a line down the middle of the picture (the joint runs
// along v, across is u), transparent on both sides, soft at its rim.
QImage JointDecal(int width, int alpha, const Rgb& colour) {
  QImage picture(kSide, kSide, QImage::Format_ARGB32);
  const double centre = (kSide - 1) / 2.0, half = width / 2.0;
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kSide; ++x) {
      const double d = std::abs(x - centre);
      const double cover = std::clamp(half + 1 - d, 0.0, 1.0);
      const QRgb c = ToRgb(Scale(colour, 0.8 + 0.2 * d / (half + 1)));
      row[x] = qRgba(qRed(c), qGreen(c), qBlue(c), static_cast<int>(std::lround(alpha * cover)));
    }
  }
  return picture;
}

// The accessible-parking sign painted on a road: a white seated figure on a
// blue square with a white rim. Not a tiling texture: one picture per decal.
QImage WheelchairSign() {
  QImage picture(kSide, kSide, QImage::Format_RGB32);
  picture.fill(qRgb(24, 84, 168));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor white(246, 246, 246);
  painter.setPen(QPen(white, 10));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(12, 12, kSide - 24, kSide - 24));
  painter.setPen(Qt::NoPen);
  painter.setBrush(white);
  painter.drawEllipse(QPointF(118, 58), 17, 17);  // head
  QPen limb(white, 20, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(limb);
  painter.setBrush(Qt::NoBrush);
  QPainterPath body;
  body.moveTo(112, 92);   // back
  body.lineTo(116, 150);  // seat
  body.lineTo(168, 150);  // thigh
  body.lineTo(184, 200);  // shin
  painter.drawPath(body);
  painter.drawLine(QPointF(114, 112), QPointF(156, 112));  // arm
  painter.setPen(QPen(white, 12));
  painter.drawArc(QRectF(58, 118, 100, 100), 70 * 16, 250 * 16);  // wheel
  return picture;
}

// ---- The palette.

constexpr Rgb kMortar{150, 146, 138};

}  // namespace

void GenerateSurfaces(ContentWriter& out) {
  // Terrain ground: short grass over soil, and the grey far detail that
  // breaks up the ground's repetition at a distance (mid-grey on average,
  // so it changes no overall brightness).
  out.WriteImage(QStringLiteral("terrain/terrain5.jpg"),
                 NoiseSurface(1301, {{58, 82, 34}, {118, 142, 64}, 8, 5, 1.8, 14, 0.5}, 512));
  out.WriteImage(QStringLiteral("terrain/detail/far_detail.jpg"),
                 NoiseSurface(1302, {{96, 96, 96}, {160, 160, 160}, 4, 5, 1.6, 6, 0}));

  // Regions.
  out.WriteImage(QStringLiteral("region/grass13.jpg"),
                 NoiseSurface(1401, {{52, 88, 30}, {120, 160, 62}, 8, 4, 1.6, 22, 0.9}));
  out.WriteImage(QStringLiteral("region/concrete4.jpg"),
                 NoiseSurface(1402, {{150, 147, 140}, {200, 197, 190}, 8, 5, 1.4, 16, 0}));
  out.WriteImage(QStringLiteral("region/paver132.jpg"),
                 BondSurface(1403, {Bond::kRunning, 64, 32, 4, kMortar,
                                    {{168, 88, 64}, {150, 76, 56}, {182, 104, 74}}, 0.2, 0.15,
                                    0.25}));
  out.WriteImage(QStringLiteral("region/paver137.jpg"),
                 BondSurface(1404, {Bond::kBasket, 64, 32, 4, kMortar,
                                    {{176, 150, 120}, {160, 132, 104}, {190, 166, 134}}, 0.15,
                                    0.15, 0.25}));
  out.WriteImage(QStringLiteral("region/paver138.jpg"),
                 BondSurface(1405, {Bond::kRunning, 64, 32, 4, {110, 106, 100},
                                    {{150, 146, 140}, {132, 128, 124}, {166, 160, 150}}, 0.15,
                                    0.2, 0.25}));
  out.WriteImage(QStringLiteral("region/paver140.jpg"),
                 BondSurface(1406, {Bond::kStack, 64, 64, 4, kMortar,
                                    {{148, 120, 98}, {128, 104, 86}, {164, 138, 112}}, 0.2, 0.2,
                                    0.3}));
  out.WriteImage(QStringLiteral("region/paver169.jpg"),
                 BondSurface(1407, {Bond::kBasket, 32, 16, 2, {120, 112, 100},
                                    {{158, 84, 60}, {140, 72, 52}, {170, 98, 70}}, 0.2, 0.15,
                                    0.25}));
  out.WriteImage(QStringLiteral("region/Patio96.jpg"),
                 BondSurface(1408, {Bond::kStack, 128, 128, 4, kMortar,
                                    {{196, 188, 172}, {184, 176, 160}}, 0.1, 0.25, 0.2}));

  // Roads: asphalt, concrete walks and curbs with their joint decals.
  out.WriteImage(QStringLiteral("road/surface/Asphalt6.jpg"),
                 NoiseSurface(1501, {{44, 44, 46}, {86, 86, 88}, 16, 4, 1.3, 40, 0}));
  out.WriteImage(QStringLiteral("road/sidewalk/Sidewalk1.jpg"),
                 NoiseSurface(1502, {{160, 157, 150}, {204, 200, 192}, 8, 5, 1.3, 14, 0}));
  out.WriteImage(QStringLiteral("road/curb/Curb1.jpg"),
                 NoiseSurface(1503, {{150, 148, 142}, {196, 192, 186}, 8, 5, 1.3, 12, 0}));
  out.WriteImage(QStringLiteral("road/sidewalk/joint/Default Sidewalk Joint.tga"),
                 JointDecal(8, 230, {40, 38, 36}), true);
  out.WriteImage(QStringLiteral("road/sidewalk/joint/Default Sidewalk False Joint.tga"),
                 JointDecal(4, 150, {70, 68, 64}), true);
  out.WriteImage(QStringLiteral("road/curb/joint/Default Curb Joint.tga"),
                 JointDecal(8, 230, {40, 38, 36}), true);
  out.WriteImage(QStringLiteral("road/decal/Wheelchair2.jpg"), WheelchairSign());
  out.WriteImage(QStringLiteral("road/accessory/texture/Guardrail.jpg"),
                 Metal(1504, {130, 134, 138}, {196, 200, 204}));

  // Decks and fences.
  out.WriteImage(QStringLiteral("deck_fence/wood8.jpg"),
                 Boards(1601, 4, {120, 80, 48}, {176, 128, 82}, 0.15));
  out.WriteImage(QStringLiteral("deck_fence/wood11.jpg"),
                 Boards(1602, 4, {150, 112, 70}, {204, 164, 112}, 0.12));
  out.WriteImage(QStringLiteral("deck_fence/wood12.jpg"),
                 Boards(1603, 2, {96, 70, 48}, {150, 116, 80}, 0.1));
  // The decking boards a deck lays on its surface: the same woods cut
  // into narrow boards with open gaps between them.
  out.WriteImage(QStringLiteral("deck_fence/board/wood8_boards.jpg"),
                 Boards(1611, 8, {120, 80, 48}, {176, 128, 82}, 0.2));
  out.WriteImage(QStringLiteral("deck_fence/board/wood11_boards.jpg"),
                 Boards(1612, 8, {150, 112, 70}, {204, 164, 112}, 0.16));
  out.WriteImage(QStringLiteral("deck_fence/board/wood12_boards.jpg"),
                 Boards(1613, 8, {96, 70, 48}, {150, 116, 80}, 0.14));
  out.WriteImage(QStringLiteral("accessory/texture/Lattice4.jpg"),
                 Lattice(1604, 4, {186, 150, 108}, {36, 30, 26}));
  out.WriteImage(QStringLiteral("accessory/texture/chrome.tga"),
                 Metal(1605, {120, 124, 130}, {240, 242, 246}));

  // Buildings.
  out.WriteImage(QStringLiteral("building/wall/wall1.jpg"),
                 Siding(1701, 8, {214, 208, 192}));
  out.WriteImage(QStringLiteral("building/roof/roof46.jpg"),
                 Shingles(1702, 8, 8, {{88, 84, 82}, {76, 72, 70}, {100, 94, 90}}));

  // Retaining walls, edging and pool decking stones.
  out.WriteImage(QStringLiteral("retwall/stone486.jpg"),
                 BondSurface(1801, {Bond::kRunning, 128, 64, 4, {96, 92, 86},
                                    {{150, 140, 124}, {130, 122, 110}, {166, 154, 134},
                                     {118, 112, 104}}, 0.25, 0.4, 0.35}));
  out.WriteImage(QStringLiteral("retwall/Stone76.jpg"),
                 BondSurface(1802, {Bond::kStack, 64, 64, 4, {150, 144, 134},
                                    {{206, 194, 170}, {192, 178, 154}, {214, 204, 184}}, 0.12,
                                    0.3, 0.2}));
  out.WriteImage(QStringLiteral("retwall/stone188.jpg"),
                 Pebbles(1803, 16, {112, 104, 94}, {188, 178, 160}, {60, 56, 50}));
  out.WriteImage(QStringLiteral("retwall/stone500.jpg"),
                 BondSurface(1804, {Bond::kRunning, 64, 32, 4, {88, 84, 80},
                                    {{140, 134, 126}, {122, 118, 112}, {156, 148, 136}}, 0.25,
                                    0.35, 0.3}));
  out.WriteImage(QStringLiteral("retwall/stone504.jpg"),
                 NoiseSurface(1805, {{150, 142, 128}, {200, 192, 176}, 8, 5, 1.6, 18, 0}));

  // Rocks.
  out.WriteImage(QStringLiteral("rock/rock30.jpg"),
                 NoiseSurface(1901, {{84, 80, 74}, {170, 164, 152}, 4, 6, 2.0, 26, 0}));
  out.WriteImage(QStringLiteral("rock/rock6.jpg"),
                 NoiseSurface(1902, {{96, 88, 78}, {182, 170, 150}, 4, 6, 2.0, 22, 0}));

  // Pool tile and coping.
  out.WriteImage(QStringLiteral("pool/tile/Tile692.jpg"),
                 BondSurface(2001, {Bond::kStack, 32, 32, 2, {220, 222, 220},
                                    {{40, 96, 160}, {48, 108, 172}, {34, 86, 150}}, 0.1, 0.05,
                                    0.15}));
  out.WriteImage(QStringLiteral("pool/tile/Tile549.jpg"),
                 BondSurface(2002, {Bond::kStack, 64, 64, 2, {210, 210, 204},
                                    {{30, 60, 110}, {36, 70, 124}}, 0.08, 0.05, 0.15}));
  out.WriteImage(QStringLiteral("pool/tile/Tile347.jpg"),
                 BondSurface(2003, {Bond::kStack, 16, 16, 2, {216, 216, 212},
                                    {{70, 150, 170}, {90, 168, 186}, {56, 134, 156}}, 0.1, 0.05,
                                    0.1}));
  out.WriteImage(QStringLiteral("pool/coping/Rust.jpg"),
                 NoiseSurface(2004, {{140, 86, 52}, {198, 148, 100}, 8, 5, 1.8, 18, 0}));
}
