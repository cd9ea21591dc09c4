// The last two folders of the material pickers of accents, patios, paths,
// decks and houses: colour washes (data/washes: a plain colour with a
// faint mottle, for painted or stained surfaces) and hatches (data/hatch:
// black line patterns on white, for plans drawn in the drafting style).
// Every picture tiles.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>
#include <cmath>
#include <vector>

#include "content/contentgen.h"
#include "content/texturekit.h"

namespace {

constexpr int kSize = 128;

struct Wash {
  const char* name;
  texturekit::Rgb colour;
};

const std::vector<Wash>& WashTable() {
  static const std::vector<Wash> table = {
      {"Wash White", {236, 234, 228}},   {"Wash Grey", {150, 150, 148}},
      {"Wash Charcoal", {64, 64, 66}},   {"Wash Tan", {196, 172, 132}},
      {"Wash Terracotta", {180, 98, 64}}, {"Wash Brick Red", {150, 54, 42}},
      {"Wash Sage", {138, 156, 118}},    {"Wash Slate Blue", {92, 112, 138}},
  };
  return table;
}

QImage WashPicture(const Wash& wash, uint64_t seed) {
  const texturekit::Fractal mottle(seed, 4, 4, 4);
  QImage picture(kSize, kSize, QImage::Format_RGB32);
  for (int y = 0; y < kSize; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kSize; ++x) {
      const double shade = 0.94 + 0.12 * mottle.At(double(x) / kSize, double(y) / kSize);
      line[x] = texturekit::ToRgb(texturekit::Scale(wash.colour, shade));
    }
  }
  return picture;
}

// A hatch: its lines drawn over one tile, repeated by the picture's edges.
enum class Hatch { kDiagonal, kCross, kHorizontal, kGrid, kBrick, kDots };

struct HatchEntry {
  const char* name;
  Hatch kind;
};

const std::vector<HatchEntry>& HatchTable() {
  static const std::vector<HatchEntry> table = {
      {"Hatch Diagonal", Hatch::kDiagonal}, {"Hatch Cross", Hatch::kCross},
      {"Hatch Horizontal", Hatch::kHorizontal}, {"Hatch Grid", Hatch::kGrid},
      {"Hatch Brick", Hatch::kBrick},       {"Hatch Dots", Hatch::kDots},
  };
  return table;
}

QImage HatchPicture(Hatch kind) {
  QImage picture(kSize, kSize, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setPen(QPen(Qt::black, 2.0));
  const int step = kSize / 8;
  auto diagonals = [&](bool rising) {
    // Lines 45 degrees apart by `step`, drawn past the edges so they meet
    // across the seams.
    for (int offset = -kSize; offset <= kSize; offset += step * 2) {
      if (rising)
        painter.drawLine(offset, kSize, offset + kSize, 0);
      else
        painter.drawLine(offset, 0, offset + kSize, kSize);
    }
  };
  switch (kind) {
    case Hatch::kDiagonal:
      diagonals(true);
      break;
    case Hatch::kCross:
      diagonals(true);
      diagonals(false);
      break;
    case Hatch::kHorizontal:
      for (int y = step / 2; y < kSize; y += step) painter.drawLine(0, y, kSize, y);
      break;
    case Hatch::kGrid:
      for (int i = step / 2; i < kSize; i += step * 2) {
        painter.drawLine(0, i, kSize, i);
        painter.drawLine(i, 0, i, kSize);
      }
      break;
    case Hatch::kBrick:
      for (int row = 0; row < 4; ++row) {
        const int y = row * kSize / 4;
        painter.drawLine(0, y + 1, kSize, y + 1);
        const int shift = (row % 2) * kSize / 4;
        for (int x = shift; x < kSize + shift; x += kSize / 2)
          painter.drawLine(x % kSize, y + 1, x % kSize, y + kSize / 4);
      }
      break;
    case Hatch::kDots:
      painter.setBrush(Qt::black);
      for (int y = step / 2; y < kSize; y += step)
        for (int x = ((y / step) % 2) * step / 2 + step / 4; x < kSize; x += step)
          painter.drawEllipse(QPointF(x, y), 1.5, 1.5);
      break;
  }
  painter.end();
  return picture;
}

}  // namespace

void GenerateWashesAndHatches(ContentWriter& out) {
  uint64_t seed = 2301;
  for (const Wash& wash : WashTable()) {
    out.WriteImage(QStringLiteral("washes/%1.jpg").arg(QString::fromLatin1(wash.name)),
                   WashPicture(wash, seed++));
  }
  for (const HatchEntry& hatch : HatchTable()) {
    out.WriteImage(QStringLiteral("hatch/%1.jpg").arg(QString::fromLatin1(hatch.name)),
                   HatchPicture(hatch.kind));
  }
}
