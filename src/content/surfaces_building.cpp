// The further house textures of the siding and roofing pickers: board and
// batten and stucco walls, standing-seam metal, clay barrel tile and slate
// roofs. (The default siding and shingles are made with the other object
// textures.)
//
// Like every surface they are drawn from numbers and a fixed seed and tile
// without a seam: boards, seams, tiles and slates repeat a whole number of
// times across the picture and the noise lattices wrap around it.
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/contentgen.h"
#include "content/texturekit.h"

namespace {

using namespace texturekit;

constexpr int kSide = 256;

// One colour per texel from the function of (x, y).
template <typename Colour>
QImage PaintTexels(Colour colour) {
  QImage picture(kSide, kSide, QImage::Format_RGB32);
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kSide; ++x) row[x] = ToRgb(colour(x, y));
  }
  return picture;
}

// Vertical boards, `count` across, with a narrow batten over every joint
// that throws a shadow to its right.
QImage BoardAndBatten(uint64_t seed, int count, const Rgb& paint) {
  const int width = kSide / count;
  const int batten = std::max(4, width / 6);
  const Fractal grain(seed, 2, 32, 3);
  return PaintTexels([&](int x0, int y) {
    // The batten straddles the picture's left and right edges.
    const int x = Wrap(x0 + batten / 2, kSide);
    const int lx = x % width;
    const double u = double(x0) / kSide, v = double(y) / kSide;
    const double wood = 0.93 + 0.12 * grain.At(u, v);
    if (lx < batten) {
      // Lit on its left edge, shaded on its right.
      const double edge = lx == 0 ? 1.12 : (lx == batten - 1 ? 0.8 : 1.04);
      return Scale(paint, edge * wood);
    }
    const double shadow = lx < batten + 3 ? 0.72 + 0.08 * (lx - batten) : 1.0;
    const double tint = 1 + (Hash(seed + 1, x / width, 0) - 0.5) * 0.05;
    return Scale(paint, 0.94 * shadow * tint * wood);
  });
}

// Stucco: fine, lumpy plaster with soft trowel marks.
QImage Stucco(uint64_t seed, const Rgb& dark, const Rgb& light) {
  const Fractal lumps(seed, 32, 32, 4);
  const Fractal trowel(seed + 1, 4, 4, 2);
  return PaintTexels([&](int x, int y) {
    const double u = double(x) / kSide, v = double(y) / kSide;
    double t = Contrast(0.7 * lumps.At(u, v) + 0.3 * trowel.At(u, v), 1.8);
    t = std::clamp(t + (Hash(seed + 2, x, y) - 0.5) * 0.18, 0.0, 1.0);
    return Mix(dark, light, t);
  });
}

// Standing-seam metal: `count` panels across with a raised seam between
// each two (lit on top, shaded on both sides, the picture's edges running
// through one), a faint sheen across each panel and weathering streaks.
QImage StandingSeam(uint64_t seed, int count, const Rgb& metal) {
  const int width = kSide / count;
  const Fractal streaks(seed, 16, 2, 3);
  return PaintTexels([&](int x, int y) {
    const int lx = x % width;
    const double fromSeam = std::min(lx + 0.5, width - lx - 0.5);
    const double u = double(x) / kSide, v = double(y) / kSide;
    double shade = 0.9 + 0.1 * std::sin(3.14159265 * (lx + 0.5) / width);
    if (fromSeam < 1) shade = 1.2;
    else if (fromSeam < 2) shade = 0.6;
    shade *= 0.92 + 0.12 * streaks.At(u, v);
    return Scale(metal, shade);
  });
}

// Clay barrel tiles: `rows` courses of `tiles` half-round tiles, each
// round across its width and darker where the course above overlaps it.
QImage BarrelTile(uint64_t seed, int rows, int tiles, const std::vector<Rgb>& clays) {
  const int rowH = kSide / rows, tileW = kSide / tiles;
  const Fractal surface(seed, 16, 16, 3);
  const int overlap = rowH / 4;
  return PaintTexels([&](int x, int y0) {
    // The course's lower edge straddles the picture's top and bottom, two
    // texels each side, so that JPEG's paired colour samples do not mix
    // the edge with the tile.
    const int y = Wrap(y0 + 2, kSide);
    const int row = y / rowH, ly = y % rowH;
    const int tile = x / tileW, lx = x % tileW;
    const Rgb clay =
        clays[static_cast<size_t>(Hash(seed, tile, row) * clays.size()) % clays.size()];
    // The valley between two tiles runs through the picture's sides.
    const double across = (lx + 0.5) / tileW;
    double shade = 0.55 + 0.55 * std::sin(3.14159265 * across);
    if (ly < 4) shade *= 0.6;
    else if (ly < overlap) shade *= 0.6 + 0.4 * double(ly - 3) / (overlap - 3);
    const double u = double(x) / kSide, v = double(y0) / kSide;
    return Scale(clay, shade * (0.88 + 0.2 * surface.At(u, v)));
  });
}

// Slate: rectangular slates in courses offset by half a slate, each its own
// shade, with dark gaps and a split texture along the course.
QImage Slate(uint64_t seed, int rows, int slates, const std::vector<Rgb>& stones) {
  const int rowH = kSide / rows, slateW = kSide / slates;
  const Fractal cleft(seed, 4, 32, 3);
  return PaintTexels([&](int x0, int y0) {
    const int x = Wrap(x0 + 1, kSide), y = Wrap(y0 + 1, kSide);
    const int row = y / rowH, ly = y % rowH;
    const int sx = Wrap(x + (row % 2) * slateW / 2, kSide);
    const int slate = sx / slateW, lx = sx % slateW;
    if (ly < 2 || lx < 2) return Scale(stones.front(), 0.35);
    const Rgb stone =
        stones[static_cast<size_t>(Hash(seed, slate, row) * stones.size()) % stones.size()];
    const double u = double(x0) / kSide, v = double(y0) / kSide;
    const double lower = 0.85 + 0.2 * double(ly) / rowH;
    return Scale(stone, lower * (0.85 + 0.3 * cleft.At(u, v)));
  });
}

}  // namespace

void GenerateBuildingSurfaces(ContentWriter& out) {
  // Siding.
  out.WriteImage(QStringLiteral("building/wall/wall2.jpg"),
                 BoardAndBatten(1711, 4, {168, 184, 170}));
  out.WriteImage(QStringLiteral("building/wall/wall3.jpg"),
                 Stucco(1712, {196, 182, 156}, {232, 222, 200}));
  // Roofing.
  out.WriteImage(QStringLiteral("building/roof/roof47.jpg"),
                 StandingSeam(1721, 8, {92, 112, 124}));
  out.WriteImage(QStringLiteral("building/roof/roof48.jpg"),
                 BarrelTile(1722, 8, 8, {{178, 92, 60}, {164, 82, 54}, {190, 106, 70}}));
  out.WriteImage(QStringLiteral("building/roof/roof49.jpg"),
                 Slate(1723, 8, 4, {{70, 74, 82}, {62, 66, 72}, {82, 84, 90}}));
}
