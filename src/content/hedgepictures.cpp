// The hedge pictures beside the juniper (librarypictures.cpp): a boxwood
// and a privet hedge, each a tiling texture of clipped foliage for the
// hedge's body and top, with the leaf-card picture of the same plant in the
// hedge folder's "leaf" folder ("<name>_leaf.tga"), which the hedge
// scatters over its body.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QString>
#include <algorithm>
#include <cmath>

#include "content/contentgen.h"
#include "content/texturekit.h"

void GenerateHedgePictures(ContentWriter& out);

namespace {

using namespace texturekit;

// Clipped foliage: clumps of small leaves, darker in the hollows between
// them, lit tips speckled over the clumps. The lattices wrap, so the
// picture tiles.
QImage ClippedFoliage(uint64_t seed, const Rgb& hollow, const Rgb& tip, int leafCells) {
  constexpr int kSide = 256;
  const Fractal clumps(seed, 6, 6, 3);
  const Fractal leaves(seed + 1, leafCells, leafCells, 2);
  QImage picture(kSide, kSide, QImage::Format_RGB32);
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kSide; ++x) {
      const double u = double(x) / kSide, v = double(y) / kSide;
      double t = 0.55 * Contrast(clumps.At(u, v), 2.0) + 0.45 * Contrast(leaves.At(u, v), 1.6);
      t = std::clamp(t + (Hash(seed + 2, x, y) - 0.5) * 0.2, 0.0, 1.0);
      row[x] = ToRgb(Mix(hollow, tip, t * t));
    }
  }
  return picture;
}

QPointF Along(const QPointF& base, double length, double angle) {
  return base + QPointF(length * std::sin(angle), -length * std::cos(angle));
}

// A leaf from `base` along `angle` (0 = up, clockwise); round-tipped when
// `round`.
QPainterPath LeafShape(const QPointF& base, double angle, double length, double width,
                       bool round) {
  const QPointF tip = Along(base, length, angle);
  const QPointF side = QPointF(std::cos(angle), std::sin(angle)) * (width / 2);
  const QPointF shoulder = Along(base, length * (round ? 0.75 : 0.5), angle);
  QPainterPath path(base);
  path.quadTo(shoulder + side * 2, tip);
  path.quadTo(shoulder - side * 2, base);
  return path;
}

// A sprig for leaf cards: a stem up the middle of a transparent picture with
// pairs of leaves along it, the stem's foot at the bottom edge (where the
// card meets the hedge).
QImage Sprig(uint64_t seed, const QColor& leaf, const QColor& stem, double leafLength,
             double leafWidth, bool round) {
  constexpr int kSide = 128;
  QImage picture(kSide, kSide, QImage::Format_ARGB32);
  QColor hidden = leaf;
  hidden.setAlpha(0);
  picture.fill(hidden);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QPointF foot(64, 124), top(64, 10);
  painter.setPen(QPen(stem, 2.5));
  painter.drawLine(foot, top);
  painter.setPen(Qt::NoPen);
  ContentRandom random(seed);
  for (double y = 112; y > 14; y -= leafLength * 0.55) {
    const QPointF p(64, y);
    for (double side : {-1.0, 1.0}) {
      painter.setBrush(leaf.lighter(85 + random.NextInt(0, 35)));
      painter.drawPath(LeafShape(p, side * (0.9 + 0.2 * random.NextDouble()), leafLength,
                                 leafWidth, round));
    }
  }
  painter.setBrush(leaf.lighter(110));
  painter.drawPath(LeafShape(top + QPointF(0, 6), 0.0, leafLength * 0.8, leafWidth, round));
  painter.end();
  return picture;
}

}  // namespace

void GenerateHedgePictures(ContentWriter& out) {
  // Boxwood: tiny rounded leaves, bright green.
  out.WriteImage(QStringLiteral("hedge/Boxwood.jpg"),
                 ClippedFoliage(9310, {28, 58, 24}, {128, 168, 72}, 48));
  out.WriteImage(QStringLiteral("hedge/leaf/Boxwood_leaf.tga"),
                 Sprig(9311, QColor(74, 124, 48), QColor(96, 80, 54), 16, 9, true), true);
  // Privet: larger pointed leaves, darker and glossier.
  out.WriteImage(QStringLiteral("hedge/Privet.jpg"),
                 ClippedFoliage(9320, {20, 44, 22}, {96, 140, 70}, 32));
  out.WriteImage(QStringLiteral("hedge/leaf/Privet_leaf.tga"),
                 Sprig(9321, QColor(52, 98, 44), QColor(84, 70, 50), 24, 11, false), true);
}
