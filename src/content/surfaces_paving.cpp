// The paving textures of the patio, walk and edging pickers: brick bonds
// (running, stack, basket weave, herringbone, soldier courses), random
// ashlar, flagstone, slate, concrete (scored, stamped, exposed aggregate,
// tinted), hexagonal pavers and cobbles; for each a joint picture that is
// opaque exactly where the paving shows its joints; and the face textures
// of edging strips.
//
// Every unit is laid on a wrapping grid of 256 texels, so each picture
// tiles without a seam. Units are painted into a label map first (which
// unit covers each texel, and where in it); the colours and the joints are
// then read from the map, so a paving picture and its joint picture always
// agree.
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "content/contentgen.h"
#include "content/texturekit.h"

namespace {

using namespace texturekit;

constexpr int kSide = 256;

// Which unit covers a texel and how far the texel lies inside it (texels to
// the unit's nearest rim). Unit -1 is joint.
struct Cover {
  int unit = -1;
  double rim = 0.0;
};

using CoverMap = std::vector<Cover>;

// Rectangles laid with wrap-around: each texel remembers its rectangle and
// its distance to the rectangle's rim.
class RectLayout {
 public:
  RectLayout() : map_(kSide * kSide) {}
  void Lay(int x0, int y0, int w, int h) {
    const int unit = next_++;
    for (int ly = 0; ly < h; ++ly)
      for (int lx = 0; lx < w; ++lx) {
        Cover& c = map_[static_cast<size_t>(Wrap(y0 + ly, kSide) * kSide + Wrap(x0 + lx, kSide))];
        c.unit = unit;
        // Distance from the texel's centre to the nearest edge.
        c.rim = std::min({lx + 0.5, ly + 0.5, w - lx - 0.5, h - ly - 0.5});
      }
  }
  const CoverMap& Map() const { return map_; }

 private:
  CoverMap map_;
  int next_ = 0;
};

// Rows of unitW x unitH, every other row shifted by `shift` texels.
CoverMap Rows(int unitW, int unitH, int shift) {
  RectLayout layout;
  for (int row = 0; row < kSide / unitH; ++row)
    for (int col = 0; col < kSide / unitW; ++col)
      layout.Lay(col * unitW + (row % 2) * shift, row * unitH, unitW, unitH);
  return layout.Map();
}

// Squares of two units side by side, alternately lying and standing.
CoverMap BasketWeave(int block) {
  RectLayout layout;
  const int half = block / 2;
  for (int by = 0; by < kSide / block; ++by)
    for (int bx = 0; bx < kSide / block; ++bx) {
      const int x = bx * block, y = by * block;
      if ((bx + by) % 2 == 0) {
        layout.Lay(x, y, block, half);
        layout.Lay(x, y + half, block, half);
      } else {
        layout.Lay(x, y, half, block);
        layout.Lay(x + half, y, half, block);
      }
    }
  return layout.Map();
}

// Bricks of 2s x s at right angles: a lying and a standing brick per step
// of the staircase (s, s); the staircases repeat every (2s, -2s). Both
// steps divide the picture when s divides 64.
CoverMap Herringbone(int s) {
  RectLayout layout;
  const int steps = kSide / s;
  for (int a = 0; a < steps; ++a)
    for (int b = 0; b < steps / 2; ++b) {
      const int x = a * s + 2 * b * s, y = a * s - 2 * b * s;
      layout.Lay(x, y, 2 * s, s);
      layout.Lay(x, y + s, s, 2 * s);
    }
  return layout.Map();
}

// Rows of the given heights (summing to the picture), each filled with
// units of random widths drawn from the list (the last unit takes what is
// left, so each row closes on itself).
CoverMap Ashlar(uint64_t seed, const std::vector<int>& rowHeights, const std::vector<int>& widths) {
  RectLayout layout;
  int y = 0;
  for (size_t row = 0; row < rowHeights.size(); ++row) {
    const int start = static_cast<int>(Hash(seed, static_cast<int64_t>(row), 7) * kSide);
    int x = 0;
    int k = 0;
    while (x < kSide) {
      int w = widths[static_cast<size_t>(Hash(seed, static_cast<int64_t>(row), k++) *
                                         widths.size()) % widths.size()];
      if (kSide - x < w + widths.front()) w = kSide - x;
      layout.Lay(start + x, y, w, rowHeights[row]);
      x += w;
    }
    y += rowHeights[row];
  }
  return layout.Map();
}

// Irregular stones: the nearest of the points of a wrapping grid of
// `cells` x `cells`, jittered by `jitter` of a cell (0 gives a regular
// grid; `stagger` shifts every other row by half a cell, which turns a
// regular grid into hexagons). The rim is half the gap between the nearest
// and second-nearest point.
CoverMap Stones(uint64_t seed, int cells, double jitter, bool stagger) {
  CoverMap map(kSide * kSide);
  const double cell = double(kSide) / cells;
  auto site = [&](int gx, int gy, double& px, double& py) {
    const int wx = Wrap(gx, cells), wy = Wrap(gy, cells);
    const double offset = stagger && (wy % 2 == 1) ? 0.5 : 0.0;
    // Sites on the grid lines, so that the picture's edges run through
    // stones rather than along a row of joints.
    px = (gx + offset + (Hash(seed, wx, wy) - 0.5) * jitter) * cell;
    py = (gy + (Hash(seed + 1, wx, wy) - 0.5) * jitter) * cell;
  };
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int cx = static_cast<int>(x / cell), cy = static_cast<int>(y / cell);
      double best = 1e9, second = 1e9;
      int bestX = 0, bestY = 0;
      for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
          double px, py;
          site(cx + i, cy + j, px, py);
          const double d = std::hypot(px - (x + 0.5), py - (y + 0.5));
          if (d < best) {
            second = best;
            best = d;
            bestX = Wrap(cx + i, cells);
            bestY = Wrap(cy + j, cells);
          } else if (d < second) {
            second = d;
          }
        }
      Cover& c = map[static_cast<size_t>(y * kSide + x)];
      c.unit = bestY * cells + bestX;
      c.rim = (second - best) / 2.0;
    }
  return map;
}

struct PavingLook {
  int joint;          // joint width in texels (0: units butt together)
  Rgb mortar;
  std::vector<Rgb> units;  // unit colours, chosen per unit
  double variation;   // per-unit brightness spread
  double roughness;   // surface noise strength
  double bevel;       // darkening towards the unit's rim
  double grain;       // per-texel speckle
  double aggregate;   // share of texels shown as pebbles (exposed aggregate)
};

bool IsJoint(const Cover& c, int joint) { return c.unit < 0 || c.rim * 2.0 < joint; }

QImage Paving(uint64_t seed, const CoverMap& map, const PavingLook& look) {
  const Fractal surface(seed, 16, 16, 4);
  QImage picture(kSide, kSide, QImage::Format_RGB32);
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kSide; ++x) {
      const Cover& c = map[static_cast<size_t>(y * kSide + x)];
      const double u = double(x) / kSide, v = double(y) / kSide;
      const double rough = (surface.At(u, v) - 0.5) * look.roughness;
      const double speck = (Hash(seed + 5, x, y) - 0.5) * look.grain;
      if (IsJoint(c, look.joint)) {
        row[x] = ToRgb(Scale(look.mortar, 1 + rough * 0.3 + speck * 0.4));
        continue;
      }
      const size_t pick =
          static_cast<size_t>(Hash(seed + 3, c.unit, 0) * look.units.size()) % look.units.size();
      const double tint = 1 + (Hash(seed + 4, c.unit, 1) - 0.5) * look.variation;
      const double inside = c.rim - look.joint / 2.0;
      const double bevel = inside < 3 ? 1 - look.bevel * (3 - inside) / 3.0 : 1.0;
      Rgb colour = Scale(look.units[pick], tint * bevel * (1 + rough + speck));
      if (look.aggregate > 0 && Hash(seed + 6, x / 2, y / 2) < look.aggregate)
        colour = Scale(Mix(colour, {120, 104, 86}, 0.6), 0.8 + 0.4 * Hash(seed + 7, x / 2, y / 2));
      row[x] = ToRgb(colour);
    }
  }
  return picture;
}

// Opaque (the mortar's colour) where the paving shows a joint, clear
// elsewhere.
QImage Joints(const CoverMap& map, const PavingLook& look) {
  QImage picture(kSide, kSide, QImage::Format_ARGB32);
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kSide; ++x) {
      const bool joint = IsJoint(map[static_cast<size_t>(y * kSide + x)], look.joint);
      const QRgb c = ToRgb(look.mortar);
      row[x] = qRgba(qRed(c), qGreen(c), qBlue(c), joint ? 255 : 0);
    }
  }
  return picture;
}

struct PavingEntry {
  const char* name;
  uint64_t seed;
  std::function<CoverMap()> layout;
  PavingLook look;
};

constexpr Rgb kSand{176, 168, 150};
constexpr Rgb kGreyMortar{128, 124, 118};
constexpr Rgb kDarkJoint{70, 66, 60};

std::vector<PavingEntry> PavingTable() {
  const std::vector<Rgb> red{{164, 76, 54}, {148, 66, 48}, {178, 92, 66}};
  const std::vector<Rgb> brown{{122, 82, 60}, {108, 72, 54}, {136, 96, 70}};
  const std::vector<Rgb> tan{{188, 160, 124}, {172, 144, 110}, {198, 172, 136}};
  const std::vector<Rgb> grey{{150, 148, 144}, {132, 130, 128}, {164, 160, 154}};
  const std::vector<Rgb> charcoal{{82, 80, 78}, {70, 68, 66}, {94, 92, 88}};
  const std::vector<Rgb> blueStone{{118, 128, 138}, {104, 112, 122}, {132, 140, 146}};
  const std::vector<Rgb> sandstone{{196, 160, 120}, {180, 132, 100}, {170, 150, 124}};
  const std::vector<Rgb> slate{{70, 78, 84}, {86, 82, 80}, {60, 66, 62}, {96, 90, 84}};
  const std::vector<Rgb> concrete{{186, 182, 174}};
  const std::vector<Rgb> terracotta{{196, 120, 84}, {184, 110, 78}};
  const std::vector<Rgb> cream{{222, 208, 184}, {210, 196, 170}, {230, 218, 196}};
  const std::vector<Rgb> twoTone{{150, 110, 80}, {96, 92, 88}};
  return {
      {"Brick Running Bond Red", 2101, [] { return Rows(64, 32, 32); },
       {4, kSand, red, 0.2, 0.15, 0.25, 0.08, 0}},
      {"Brick Running Bond Brown", 2102, [] { return Rows(64, 32, 32); },
       {4, kGreyMortar, brown, 0.2, 0.15, 0.25, 0.08, 0}},
      {"Brick Stack Bond", 2103, [] { return Rows(64, 32, 0); },
       {4, kSand, red, 0.2, 0.15, 0.25, 0.08, 0}},
      {"Brick Basket Weave", 2104, [] { return BasketWeave(64); },
       {4, kSand, tan, 0.15, 0.15, 0.25, 0.08, 0}},
      {"Brick Herringbone Red", 2105, [] { return Herringbone(32); },
       {4, kSand, red, 0.2, 0.15, 0.25, 0.08, 0}},
      {"Brick Herringbone Grey", 2106, [] { return Herringbone(16); },
       {2, kDarkJoint, grey, 0.15, 0.2, 0.25, 0.08, 0}},
      {"Brick Soldier Course", 2107, [] { return Rows(32, 64, 0); },
       {4, kSand, brown, 0.2, 0.15, 0.25, 0.08, 0}},
      {"Paver Ashlar Grey", 2108,
       [] { return Ashlar(2108, {64, 32, 64, 32, 64}, {32, 64, 96}); },
       {4, kDarkJoint, grey, 0.15, 0.2, 0.3, 0.08, 0}},
      {"Paver Ashlar Tan", 2109,
       [] { return Ashlar(2109, {32, 64, 32, 64, 64}, {32, 64, 64, 96}); },
       {4, kGreyMortar, tan, 0.15, 0.2, 0.3, 0.08, 0}},
      {"Paver Square Charcoal", 2110, [] { return Rows(128, 128, 0); },
       {4, kSand, charcoal, 0.1, 0.25, 0.2, 0.1, 0}},
      {"Paver Running Two Tone", 2111, [] { return Rows(64, 64, 32); },
       {4, kSand, twoTone, 0.15, 0.2, 0.25, 0.08, 0}},
      {"Paver Hexagon", 2112, [] { return Stones(2112, 8, 0.0, true); },
       {4, kSand, grey, 0.15, 0.2, 0.3, 0.08, 0}},
      {"Cobblestone", 2113, [] { return Stones(2113, 16, 0.6, false); },
       {4, kDarkJoint, charcoal, 0.35, 0.3, 0.6, 0.12, 0}},
      {"Flagstone Blue", 2114, [] { return Stones(2114, 5, 0.8, false); },
       {6, kGreyMortar, blueStone, 0.25, 0.35, 0.35, 0.1, 0}},
      {"Flagstone Sandstone", 2115, [] { return Stones(2115, 4, 0.8, false); },
       {6, kSand, sandstone, 0.25, 0.35, 0.35, 0.1, 0}},
      {"Slate Flag", 2116, [] { return Ashlar(2116, {96, 64, 96}, {64, 96, 128}); },
       {4, kDarkJoint, slate, 0.2, 0.3, 0.2, 0.12, 0}},
      {"Travertine", 2117, [] { return Ashlar(2117, {64, 128, 64}, {64, 128}); },
       {2, cream.front(), cream, 0.1, 0.3, 0.15, 0.06, 0}},
      {"Concrete Scored", 2118, [] { return Rows(128, 128, 0); },
       {2, {120, 118, 112}, concrete, 0.04, 0.3, 0.0, 0.12, 0}},
      {"Concrete Stamped", 2119, [] { return Stones(2119, 6, 0.7, false); },
       {2, {110, 100, 92}, {{170, 150, 130}, {160, 140, 122}}, 0.15, 0.3, 0.4, 0.1, 0}},
      {"Concrete Exposed Aggregate", 2120, [] { return Rows(256, 128, 0); },
       {2, {120, 118, 112}, concrete, 0.04, 0.2, 0.0, 0.12, 0.35}},
      {"Concrete Tinted Terracotta", 2121, [] { return Rows(128, 128, 64); },
       {2, {130, 84, 64}, terracotta, 0.05, 0.3, 0.0, 0.1, 0}},
  };
}

// An edging strip's face: units standing side by side along the strip
// (which runs across the picture).
struct EdgingEntry {
  const char* name;
  uint64_t seed;
  std::function<CoverMap()> layout;
  PavingLook look;
};

std::vector<EdgingEntry> EdgingTable() {
  return {
      {"Edging Brick Soldier", 2201, [] { return Rows(32, 128, 0); },
       {4, kSand, {{160, 74, 54}, {146, 64, 48}, {174, 90, 64}}, 0.2, 0.15, 0.3, 0.08, 0}},
      {"Edging Scalloped Concrete", 2202, [] { return Stones(2202, 4, 0.0, false); },
       {4, {110, 108, 104}, {{180, 176, 168}}, 0.05, 0.25, 0.4, 0.1, 0}},
      {"Edging Granite Setts", 2203, [] { return Rows(64, 64, 32); },
       {4, kDarkJoint, {{140, 136, 134}, {120, 118, 120}, {156, 150, 146}}, 0.2, 0.35, 0.4, 0.2,
        0}},
      {"Edging Timber", 2204, [] { return Rows(256, 64, 0); },
       {2, {60, 44, 30}, {{130, 96, 62}, {116, 84, 54}, {142, 106, 70}}, 0.15, 0.45, 0.2, 0.06,
        0}},
  };
}

}  // namespace

QStringList PavingTextureNames() {
  QStringList out;
  for (const PavingEntry& entry : PavingTable()) out << QString::fromLatin1(entry.name);
  return out;
}

QStringList EdgingTextureNames() {
  QStringList out;
  for (const EdgingEntry& entry : EdgingTable()) out << QString::fromLatin1(entry.name);
  return out;
}

void GeneratePavingSurfaces(ContentWriter& out) {
  for (const PavingEntry& entry : PavingTable()) {
    const CoverMap map = entry.layout();
    const QString name = QString::fromLatin1(entry.name);
    out.WriteImage(QStringLiteral("region/%1.jpg").arg(name), Paving(entry.seed, map, entry.look));
    out.WriteImage(QStringLiteral("region/joint/%1.tga").arg(name), Joints(map, entry.look), true);
  }
  for (const EdgingEntry& entry : EdgingTable())
    out.WriteImage(QStringLiteral("retwall/%1.jpg").arg(QString::fromLatin1(entry.name)),
                   Paving(entry.seed, entry.layout(), entry.look));
}
