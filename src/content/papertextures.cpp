// The papers of the painted picture styles (data/effect/): a pencil paper
// with a fine tooth, a woven canvas for the painting style and a cold-press
// watercolour paper. Each is a grey 256 x 256 picture that tiles, centred
// about mid-grey, since it is laid over the picture as an overlay: brighter
// than 128 lightens the picture there, darker darkens it. Fixed seeds make
// the same bytes on every run.
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>

#include "content/contentgen.h"
#include "content/texturekit.h"

namespace papertextures_detail {

constexpr int kPaperSide = 256;
constexpr double kTwoPi = 6.28318530717958647692;

using texturekit::Fractal;
using texturekit::Hash;
using texturekit::TileNoise;

// A grey picture of the side from a function of (x, y) giving 0..255.
template <class Shade>
QImage GreyPaper(const Shade& shade) {
  QImage picture(kPaperSide, kPaperSide, QImage::Format_RGB32);
  for (int y = 0; y < kPaperSide; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kPaperSide; ++x) {
      const int v = static_cast<int>(std::lround(std::clamp(shade(x, y), 0.0, 255.0)));
      row[x] = qRgb(v, v, v);
    }
  }
  return picture;
}

// Pencil paper: a fine, even tooth (texel noise softened by a finer
// fractal) with faint diagonal hatching, as left by the side of a pencil.
QImage PencilPaper() {
  const Fractal tooth(0x9e11c0ffeeull, 64, 64, 3);
  const Fractal drift(0x51a7e5ull, 4, 4, 2);
  return GreyPaper([&](int x, int y) {
    const double u = (x + 0.5) / kPaperSide, v = (y + 0.5) / kPaperSide;
    const double grain = Hash(0x7007full, x, y) - 0.5;
    // Hatching at 45 degrees, 16 strokes across the tile (so it wraps).
    const double hatch = std::sin(kTwoPi * 16.0 * (u + v) + 3.0 * drift.At(u, v));
    const double base = 150.0 + 40.0 * (tooth.At(u, v) - 0.5) + 22.0 * grain;
    return base + 10.0 * hatch * drift.At(v, u);
  });
}

// Canvas: threads woven over and under, a thread every 8 texels both ways,
// with uneven thickness along each thread.
QImage CanvasPaper() {
  constexpr int kThreads = 32;  // per tile side
  const TileNoise warp(0xca7a5ull, kThreads, 8);
  const TileNoise weft(0xca7a6ull, 8, kThreads);
  const Fractal slub(0x5100bull, 16, 16, 3);
  return GreyPaper([&](int x, int y) {
    const double u = (x + 0.5) / kPaperSide, v = (y + 0.5) / kPaperSide;
    const double cu = u * kThreads, cv = v * kThreads;
    const int column = static_cast<int>(cu), row = static_cast<int>(cv);
    // The thread on top alternates like a checkerboard.
    const bool warpOnTop = ((column + row) & 1) == 0;
    const double acrossWarp = std::sin(kTwoPi * 0.5 * (cu - column));  // 0..1..0 over a thread
    const double acrossWeft = std::sin(kTwoPi * 0.5 * (cv - row));
    const double warpShade = acrossWarp * (0.8 + 0.4 * warp.At(u, v));
    const double weftShade = acrossWeft * (0.8 + 0.4 * weft.At(u, v));
    const double top = warpOnTop ? warpShade : weftShade;
    const double gap = 1.0 - std::max(acrossWarp, acrossWeft);
    return 110.0 + 60.0 * top - 35.0 * gap + 20.0 * (slub.At(u, v) - 0.5) +
           8.0 * (Hash(0xca7a7ull, x, y) - 0.5);
  });
}

// Cold-press watercolour paper: soft hills and hollows of several sizes
// and a light speckle, brighter overall.
QImage WatercolourPaper() {
  const Fractal hills(0xc01dull, 16, 16, 4);
  const Fractal pits(0x9e7ull, 64, 64, 2);
  return GreyPaper([&](int x, int y) {
    const double u = (x + 0.5) / kPaperSide, v = (y + 0.5) / kPaperSide;
    const double h = texturekit::Contrast(hills.At(u, v), 1.6);
    const double p = pits.At(u, v);
    return 145.0 + 34.0 * (h - 0.5) - 40.0 * std::max(0.0, 0.42 - p) +
           8.0 * (Hash(0xc01e5ull, x, y) - 0.5);
  });
}

}  // namespace papertextures_detail

void GeneratePaperTextures(ContentWriter& out) {
  using namespace papertextures_detail;
  out.WriteImage(QStringLiteral("effect/rendereffect_pencil.jpg"), PencilPaper());
  out.WriteImage(QStringLiteral("effect/rendereffect_painting.jpg"), CanvasPaper());
  out.WriteImage(QStringLiteral("effect/rendereffect_watercolor.jpg"), WatercolourPaper());
}
