// The plant library's pictures: the upright cut-out card of each plant and
// its plan symbol seen from above, drawn from the plant's form and colours
// with a seed of its own name.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "content/contentgen.h"
#include "content/plantlibrary.h"

namespace plantlibrary {

namespace {

// Paints two transparent ARGB images of a plant: a card seen from the side, sized by its form, and
// a 128 by 128 symbol seen from above. Both switch on the form and build the picture from shared
// helpers that scatter leaves and flowers or draw trunks and fronds. One random generator, seeded
// from the entry, is passed by reference through the helpers, so the same entry repeats its
// picture. Adding, removing or reordering a random draw therefore changes whatever is drawn after
// it. Paint order matters too, since later shapes cover earlier ones.
constexpr double kPi = 3.14159265358979;

// Scales the three channels separately and returns an opaque colour. The clamp is needed because
// callers pass factors above 1: a channel of 224 at 1.25 would be 280 and stops at 255, which also
// shifts the hue a little.
QColor Shade(uint32_t rgb, double factor) {
  QColor colour = QColor::fromRgb(rgb);
  return QColor::fromRgbF(std::clamp(colour.redF() * factor, 0.0, 1.0),
                          std::clamp(colour.greenF() * factor, 0.0, 1.0),
                          std::clamp(colour.blueF() * factor, 0.0, 1.0));
}

// Broadleaf, conifer, palm and vine share the tall default. DrawCard places its shapes mostly as
// fractions of this size, but leaf sizes and counts are fixed, so a larger card would look
// sparser.
QSize CardSize(Form form) {
  switch (form) {
    case Form::kColumnar: return {64, 256};
    case Form::kShrub:
    case Form::kPerennial:
    case Form::kGrass: return {128, 128};
    case Form::kGroundCover: return {256, 64};
    default: return {128, 256};
  }
}

// Leaves scattered over an ellipse, lit from the upper left.
void LeafMass(QPainter& painter, ContentRandom& random, const QRectF& area, uint32_t leaf,
              int count, double size) {
  painter.setPen(Qt::NoPen);
  const QPointF centre = area.center();
  for (int i = 0; i < count; ++i) {
    double x, y;
    // Points are drawn in the square from -1 to 1 and retried until they fall in the unit circle,
    // which spreads them evenly. About 79% pass, so the number of random draws varies with the
    // seed.
    do {
      x = random.NextDouble() * 2.0 - 1.0;
      y = random.NextDouble() * 2.0 - 1.0;
    } while (x * x + y * y > 1.0);
    // With y pointing down, -x - y is largest at the upper left. At (-0.7, -0.7) the light runs
    // from about 0.995 to 1.295, and at (0.7, 0.7) from about 0.505 to 0.805.
    const double light = 0.75 + 0.35 * (-x - y) * 0.5 + random.NextDouble() * 0.3;
    painter.setBrush(Shade(leaf, light));
    painter.drawEllipse(QPointF(centre.x() + x * area.width() / 2, centre.y() + y * area.height() / 2),
                        size, size * 0.7);
  }
}

void Flowers(QPainter& painter, ContentRandom& random, const QRectF& area, uint32_t flower,
             int count, double size) {
  // Zero means the plant has no flowers, so pure black can't be used as a flower colour. Returning
  // here also leaves the random sequence untouched.
  if (flower == 0) return;
  painter.setPen(Qt::NoPen);
  const QPointF centre = area.center();
  for (int i = 0; i < count; ++i) {
    double x, y;
    do {
      x = random.NextDouble() * 2.0 - 1.0;
      y = random.NextDouble() * 2.0 - 1.0;
    } while (x * x + y * y > 0.9);
    painter.setBrush(Shade(flower, 0.85 + random.NextDouble() * 0.3));
    painter.drawEllipse(QPointF(centre.x() + x * area.width() / 2, centre.y() + y * area.height() / 2),
                        size, size);
  }
}

// Tapers upward: the top is 0.6 of the width given, the foot the full width.
void Trunk(QPainter& painter, double x, double top, double bottom, double width, QColor bark) {
  QPainterPath path;
  path.moveTo(x - width * 0.3, top);
  path.lineTo(x + width * 0.3, top);
  path.lineTo(x + width * 0.5, bottom);
  path.lineTo(x - width * 0.5, bottom);
  path.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(bark);
  painter.drawPath(path);
}

void Frond(QPainter& painter, const QPointF& from, double angle, double length, uint32_t leaf,
           ContentRandom& random) {
  painter.setPen(QPen(Shade(leaf, 0.6), 2.0));
  QPointF previous = from;
  for (int i = 1; i <= 10; ++i) {
    const double t = i / 10.0;
    const QPointF at(from.x() + std::cos(angle) * length * t,
                     from.y() + std::sin(angle) * length * t + length * 0.5 * t * t);
    painter.setPen(QPen(Shade(leaf, 0.6), 2.0));
    painter.drawLine(previous, at);
    painter.setPen(QPen(Shade(leaf, 0.8 + random.NextDouble() * 0.4), 1.5));
    // Leaflets are longest halfway, 12 at t = 0.5, and shrink to 2 at the tip.
    const double reach = 10.0 * std::sin(kPi * t) + 2.0;
    painter.drawLine(at, at + QPointF(-reach * 0.4, reach));
    painter.drawLine(at, at + QPointF(reach * 0.4, reach));
    previous = at;
  }
}

}  // namespace

QImage DrawCard(const PlantEntry& entry) {
  const QSize size = CardSize(entry.form);
  const double w = size.width();
  const double h = size.height();
  QImage picture(size, QImage::Format_ARGB32);
  // A QImage made from a size alone has uninitialised pixels, so it must be cleared before
  // painting.
  picture.fill(Qt::transparent);
  // Declared after the image, so it is destroyed first; a QPainter must not outlive what it paints
  // on.
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  ContentRandom random(SeedOf(entry.name));
  const QColor bark(96, 74, 56);
  switch (entry.form) {
    case Form::kBroadleaf:
      // The trunk starts at 0.45 of the height and the crown reaches down to 0.65, so the leaves
      // painted next hide its top.
      Trunk(painter, w / 2, h * 0.45, h, w * 0.12, bark);
      LeafMass(painter, random, QRectF(w * 0.04, h * 0.03, w * 0.92, h * 0.62), entry.leaf, 900, 4.0);
      Flowers(painter, random, QRectF(w * 0.08, h * 0.06, w * 0.84, h * 0.55), entry.flower, 140, 2.5);
      break;
    case Form::kConifer: {
      Trunk(painter, w / 2, h * 0.8, h, w * 0.08, bark);
      painter.setPen(Qt::NoPen);
      for (int i = 0; i < 1400; ++i) {
        const double t = random.NextDouble();  // 0 at the top
        // The half width grows in step with t, which gives the cone: nothing at the top, 0.46 of
        // the card's width at the bottom.
        const double half = (w * 0.46) * t;
        const double x = w / 2 + (random.NextDouble() * 2 - 1) * half;
        const double y = h * 0.02 + t * h * 0.86;
        // The last term darkens needles to the right of the middle and lightens those to the left.
        painter.setBrush(Shade(entry.leaf, 0.7 + random.NextDouble() * 0.5 - (x - w / 2) / w * 0.4));
        painter.drawEllipse(QPointF(x, y), 2.5, 1.5);
      }
      break;
    }
    case Form::kColumnar:
      LeafMass(painter, random, QRectF(w * 0.08, h * 0.02, w * 0.84, h * 0.96), entry.leaf, 900, 3.0);
      break;
    case Form::kPalm: {
      const double top = h * 0.3;
      Trunk(painter, w / 2, top, h, w * 0.12, QColor(140, 124, 98));
      for (int i = 0; i < 12; ++i) {
        // Fans the fronds from left (-pi) through straight up to right (0), about 16 degrees
        // apart, with up to 0.1 radian of jitter either way.
        const double angle = -kPi + kPi * i / 11.0 + (random.NextDouble() - 0.5) * 0.2;
        Frond(painter, QPointF(w / 2, top), angle, w * 0.45, entry.leaf, random);
      }
      break;
    }
    case Form::kShrub:
      LeafMass(painter, random, QRectF(w * 0.04, h * 0.12, w * 0.92, h * 0.86), entry.leaf, 700, 3.5);
      Flowers(painter, random, QRectF(w * 0.08, h * 0.14, w * 0.84, h * 0.8), entry.flower, 120, 2.5);
      break;
    case Form::kPerennial:
      for (int i = 0; i < 40; ++i) {
        painter.setPen(QPen(Shade(entry.leaf, 0.7 + random.NextDouble() * 0.4), 2.0));
        const double x = w * (0.1 + random.NextDouble() * 0.8);
        // Stems converge at the foot, keeping 0.3 of their sideways offset: on a 128 wide card a
        // tip at 115.2 has its foot near 79.4.
        painter.drawLine(QPointF(w / 2 + (x - w / 2) * 0.3, h), QPointF(x, h * (0.25 + random.NextDouble() * 0.3)));
      }
      LeafMass(painter, random, QRectF(w * 0.06, h * 0.45, w * 0.88, h * 0.55), entry.leaf, 500, 3.5);
      Flowers(painter, random, QRectF(w * 0.08, h * 0.1, w * 0.84, h * 0.6), entry.flower, 60, 4.0);
      break;
    case Form::kGrass:
      for (int i = 0; i < 160; ++i) {
        const double lean = (random.NextDouble() * 2 - 1) * w * 0.45;
        const double top = h * (0.05 + random.NextDouble() * 0.3);
        QPainterPath blade;
        blade.moveTo(w / 2 + lean * 0.1, h);
        blade.quadTo(w / 2 + lean * 0.5, h * 0.5, w / 2 + lean, top);
        painter.setPen(QPen(Shade(entry.leaf, 0.7 + random.NextDouble() * 0.5), 1.5));
        // A flower head leaves its brush set, and drawPath would then fill the next blade's curve
        // as a closed shape.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(blade);
        // Every eighth blade carries a head, 20 of the 160, placed at the blade's tip.
        if (entry.flower != 0 && i % 8 == 0) {
          painter.setPen(Qt::NoPen);
          painter.setBrush(Shade(entry.flower, 0.9 + random.NextDouble() * 0.2));
          painter.drawEllipse(QPointF(w / 2 + lean, top), 3.0, 7.0);
        }
      }
      break;
    case Form::kGroundCover:
      LeafMass(painter, random, QRectF(w * 0.01, h * 0.2, w * 0.98, h * 0.8), entry.leaf, 1200, 3.0);
      Flowers(painter, random, QRectF(w * 0.03, h * 0.25, w * 0.94, h * 0.7), entry.flower, 220, 2.0);
      break;
    case Form::kVine: {
      painter.setPen(QPen(QColor(110, 84, 60), 2.0));
      for (int i = 0; i < 6; ++i) {
        const double x = w * (0.2 + 0.12 * i);
        painter.drawLine(QPointF(w / 2, h), QPointF(x + (random.NextDouble() - 0.5) * 20, h * 0.05));
      }
      LeafMass(painter, random, QRectF(w * 0.05, h * 0.03, w * 0.9, h * 0.94), entry.leaf, 800, 3.5);
      Flowers(painter, random, QRectF(w * 0.08, h * 0.05, w * 0.84, h * 0.85), entry.flower, 90, 3.0);
      break;
    }
  }
  return picture;
}

QImage DrawSymbol(const PlantEntry& entry) {
  constexpr int kSize = 128;
  QImage picture(kSize, kSize, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // Seeded from the botanical name, whereas the card uses the entry's name, so the two pictures
  // change independently.
  ContentRandom random(SeedOf(entry.botanical));
  const QPointF centre(kSize / 2.0, kSize / 2.0);
  // Leaves a margin of 3 pixels for the outline's pen and smoothed edges; the radius is 61.
  const double radius = kSize / 2.0 - 3.0;
  switch (entry.form) {
    case Form::kConifer:
    case Form::kColumnar:
    case Form::kPalm: {
      // Spokes: needles or fronds radiating from the middle.
      const int spokes = entry.form == Form::kPalm ? 12 : 24;
      for (int i = 0; i < spokes; ++i) {
        const double a = i * 2.0 * kPi / spokes + random.NextDouble() * 0.1;
        QPainterPath spoke;
        spoke.moveTo(centre);
        const QPointF tip(centre.x() + std::cos(a) * radius, centre.y() + std::sin(a) * radius);
        // An offset at right angles to the spoke, about 7.3 pixels, applied on both sides of its
        // midpoint to make a slim kite.
        const QPointF side(std::cos(a + kPi / 2) * radius * 0.12, std::sin(a + kPi / 2) * radius * 0.12);
        spoke.lineTo((centre + tip) / 2 + side);
        spoke.lineTo(tip);
        spoke.lineTo((centre + tip) / 2 - side);
        spoke.closeSubpath();
        painter.setPen(QPen(Shade(entry.leaf, 0.5), 1.0));
        painter.setBrush(Shade(entry.leaf, 0.85 + random.NextDouble() * 0.3));
        painter.drawPath(spoke);
      }
      break;
    }
    default: {
      // A lobed canopy with leaves and flowers.
      QPainterPath outline;
      const int lobes = 9;
      // Runs to 36 inclusive so that the last point meets the first; the path isn't closed
      // otherwise, and the outline would show a gap.
      for (int i = 0; i <= lobes * 4; ++i) {
        const double a = i * 2.0 * kPi / (lobes * 4);
        // Four points per lobe put the cosine at 1, 0, -1 and 0, so the radius steps through 61,
        // 54.9, 48.8 and 54.9.
        const double r = radius * (0.9 + 0.1 * std::cos(a * lobes));
        const QPointF at(centre.x() + std::cos(a) * r, centre.y() + std::sin(a) * r);
        if (i == 0) outline.moveTo(at); else outline.lineTo(at);
      }
      // The focal point is moved to the upper left to agree with the lighting in LeafMass.
      QRadialGradient fill(centre, radius, centre - QPointF(radius * 0.3, radius * 0.3));
      fill.setColorAt(0.0, Shade(entry.leaf, 1.25));
      fill.setColorAt(1.0, Shade(entry.leaf, 0.75));
      painter.setPen(QPen(Shade(entry.leaf, 0.45), 2.0));
      painter.setBrush(fill);
      painter.drawPath(outline);
      painter.save();
      // The leaf ellipse reaches a radius of 60, beyond the notches at 48.8, so the clip trims
      // what would spill out. The restore below lifts it again.
      painter.setClipPath(outline);
      LeafMass(painter, random, QRectF(4, 4, kSize - 8, kSize - 8), entry.leaf, 260, 3.0);
      Flowers(painter, random, QRectF(8, 8, kSize - 16, kSize - 16), entry.flower, 50, 3.0);
      painter.restore();
      break;
    }
  }
  // The centre mark of the plant.
  painter.setPen(Qt::NoPen);
  // Painted last so that spokes or leaves don't cover it, in a fixed brown whatever the plant's
  // colours.
  painter.setBrush(QColor(60, 40, 30));
  painter.drawEllipse(centre, 2.5, 2.5);
  return picture;
}

}  // namespace plantlibrary
