/*
 * Paints a plant zone map for a numbered region and gives the map's file name and the colours of
 * the zones. A region pairs hand-set coast outlines with a formula that yields a zone for a point,
 * both in unit coordinates with y running down. Drawing colours the pixels by that formula, trims
 * the colours to the smoothed coast, then reads the result back to learn which zones the legend
 * must show. The region table is built on first use and shared by the calls that follow. Numbers
 * and the north mark are drawn as plain strokes, so no font is needed.
 */
#include "content/zonemaps.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zonemaps_detail {

// Where the land is drawn; the legend goes below.
constexpr double kMapLeft = 24;
constexpr double kMapTop = 24;
constexpr double kMapWidth = 464;
constexpr double kMapHeight = 376;
// The map area ends at y = 24 + 376 = 400, which leaves 16 pixels of sea above the legend.
constexpr int kLegendTop = 416;

const QColor kSea(206, 226, 240);
const QColor kGrid(186, 208, 226);
const QColor kCoast(52, 60, 72);
const QColor kInk(36, 40, 48);
const QColor kPaper(246, 246, 240);

// Cold to warm: purples and blues, greens, yellows, oranges, reds.
constexpr std::array<QRgb, 11> kZoneColours = {
    qRgb(104, 64, 164),  qRgb(146, 116, 206), qRgb(72, 112, 212), qRgb(62, 160, 222),
    qRgb(64, 182, 164),  qRgb(92, 190, 92),   qRgb(168, 210, 82), qRgb(238, 220, 84),
    qRgb(246, 172, 64),  qRgb(236, 112, 62),  qRgb(200, 62, 72)};

using Outline = std::vector<QPointF>;
using ZoneField = double (*)(double x, double y);

// One map's data. An outline is closed by joining its last point to its first, so the first point
// is not repeated at the end.
struct Region {
  const char* file;
  std::vector<Outline> land;  // unit coordinates, y down
  ZoneField field;            // the zone (as a real number) at a unit point
  // The coldest and warmest zones limit what the field may give. Both must lie in 1 to 11 with the
  // coldest not above the warmest, because the clamped zone indexes the colour table directly.
  int coldest;
  int warmest;
};

// A gentle, repeatable ripple so that the bands do not run as straight
// lines.
double Ripple(double x, double y) {
  // The three amplitudes add up to 0.75, so the ripple moves a zone value by less than one zone
  // either way. It uses no random numbers, so a map comes out the same each time.
  return 0.35 * std::sin(x * 11.0 + y * 3.0) + 0.25 * std::sin(y * 17.0 - x * 5.0) +
         0.15 * std::sin((x + y) * 29.0);
}

// A round hill of height 1 at its centre that falls to about 0.37 at one radius and fades smoothly
// to nothing. Callers scale it and subtract it to cool a spot.
double Bump(double x, double y, double cx, double cy, double radius) {
  const double dx = x - cx, dy = y - cy;
  return std::exp(-(dx * dx + dy * dy) / (radius * radius));
}

// Mostly a north to south rise, from 3.2 at the top to 10.8 at the bottom before the ripple. East
// of x = 0.55 it warms a little more.
double UsEast(double x, double y) {
  return 3.2 + 7.6 * y + 1.4 * std::max(0.0, x - 0.55) + Ripple(x, y);
}
// The coast term is 1 up to x = 0.1 and falls to 0 at x = 0.4, while the mountain term peaks at x
// = 0.45. Halfway down the map, x = 0.1 gives about 3.4 + 2.6 + 3.2 = 9.2 and x = 0.45 gives 3.4 +
// 2.6 - 1.6 = 4.4, before the ripple.
double UsWest(double x, double y) {
  const double coast = std::clamp(1.0 - (x - 0.1) / 0.3, 0.0, 1.0);
  const double mountains = std::exp(-std::pow((x - 0.45) / 0.12, 2.0));
  return 3.4 + 5.2 * y + 3.2 * coast - 1.6 * mountains + Ripple(x, y);
}
double CanadaEast(double x, double y) {
  return 1.0 + 5.4 * y + 1.2 * std::max(0.0, x - 0.8) + 0.6 * Ripple(x, y);
}
// The coast's warmth is multiplied by y, so it has no effect at the top edge and its full effect
// at the bottom: at x = 0.2 the value runs from 1.0 to 9.2 before the ripple.
double CanadaWest(double x, double y) {
  const double coast = std::exp(-std::pow((x - 0.2) / 0.12, 2.0));
  return 1.0 + 3.6 * y + 4.6 * coast * y + 0.6 * Ripple(x, y);
}
// The southern warming starts only below the middle of the map and is stronger east of x = 0.7.
double Alaska(double x, double y) {
  const double south = std::clamp((y - 0.5) / 0.5, 0.0, 1.0);
  return 1.0 + 3.0 * y + 3.8 * south * (x > 0.7 ? 1.2 : 0.8) + 0.5 * Ripple(x, y);
}
// The western bonus is 2.6 at the left edge and fades to nothing at x = 0.6. Past x = 0.75 the
// value drops again, so the far east is colder at the same height.
double Europe(double x, double y) {
  return 1.8 + 7.2 * y + 2.6 * std::max(0.0, 0.6 - x) / 0.6 - 1.4 * std::max(0.0, x - 0.75) +
         Ripple(x, y);
}
// Here the value falls with y, so the north is the warm end, unlike in the fields above.
double Australia(double x, double y) {
  return 11.3 - 3.4 * y - 0.6 * Bump(x, y, 0.86, 0.72, 0.12) + 0.4 * Ripple(x, y);
}
// The highlands cool a vertical strip around x = 0.46, and their effect halves towards the bottom
// edge.
double Mexico(double x, double y) {
  const double highlands = std::exp(-std::pow((x - 0.46) / 0.12, 2.0)) * (1.0 - 0.5 * y);
  return 8.4 + 3.0 * y - 2.4 * highlands + 0.5 * Ripple(x, y);
}
// The three bumps sit on islands placed in MakeRegions, so moving one of those islands means
// moving its bump too. At (0.80, 0.68) the value is about 11.3 - 3.8 - 0.1 = 7.4 before the
// ripple, which is zone 7.
double Hawaii(double x, double y) {
  // Cooler on the mountains, a little cooler on the wetter north-east
  // sides.
  return 11.3 - 3.8 * Bump(x, y, 0.80, 0.68, 0.08) - 2.2 * Bump(x, y, 0.63, 0.47, 0.04) -
         0.9 * Bump(x, y, 0.12, 0.21, 0.035) - 0.6 * std::max(0.0, 0.7 - y + (x - 0.5) * 0.5) +
         0.6 * Ripple(x * 1.7, y * 1.7);
}

// A rounded island: an ellipse whose radius wobbles a little.
Outline Island(double cx, double cy, double rx, double ry, double phase) {
  // The wobble keeps the radius between 0.82 and 1.18 of the given one, so an island can reach a
  // little past rx and ry. The phase turns the three broad lobes, which gives islands of equal
  // size different shapes.
  Outline points;
  constexpr int kSteps = 28;
  for (int i = 0; i < kSteps; ++i) {
    const double a = 2.0 * 3.14159265358979 * i / kSteps;
    const double wobble = 1.0 + 0.12 * std::sin(3.0 * a + phase) + 0.06 * std::sin(7.0 * a);
    points.emplace_back(cx + rx * wobble * std::cos(a), cy + ry * wobble * std::sin(a));
  }
  return points;
}

// The position in this list is the region number that the public functions take, so the order
// matters and there must be at least kZoneMapCount entries. Outlines within a region run the same
// way round, clockwise on the screen, which the winding fill in Draw relies on.
std::vector<Region> MakeRegions() {
  std::vector<Region> regions;
  regions.push_back(
      {"plantzone_us_east.jpg",
       {{{0.00, 0.10}, {0.20, 0.08}, {0.30, 0.14}, {0.36, 0.06}, {0.42, 0.12}, {0.50, 0.20},
         {0.56, 0.16}, {0.60, 0.22}, {0.70, 0.16}, {0.76, 0.10}, {0.82, 0.02}, {0.88, 0.00},
         {0.92, 0.08}, {0.86, 0.16}, {0.84, 0.22}, {0.78, 0.26}, {0.74, 0.32}, {0.72, 0.40},
         {0.76, 0.48}, {0.70, 0.54}, {0.64, 0.62}, {0.62, 0.70}, {0.66, 0.80}, {0.70, 0.90},
         {0.68, 0.98}, {0.64, 0.96}, {0.60, 0.86}, {0.56, 0.80}, {0.48, 0.80}, {0.40, 0.82},
         {0.34, 0.84}, {0.30, 0.92}, {0.24, 0.90}, {0.16, 0.86}, {0.08, 0.88}, {0.00, 0.90}}},
       UsEast, 3, 11});
  regions.push_back(
      {"plantzone_us_west.jpg",
       {{{1.00, 0.04}, {0.30, 0.04}, {0.18, 0.02}, {0.12, 0.10}, {0.14, 0.18}, {0.10, 0.30},
         {0.12, 0.42}, {0.16, 0.52}, {0.20, 0.62}, {0.28, 0.74}, {0.34, 0.84}, {0.40, 0.88},
         {0.56, 0.88}, {0.66, 0.92}, {0.76, 0.98}, {0.86, 0.90}, {1.00, 0.94}}},
       UsWest, 2, 11});
  regions.push_back(
      {"plantzone_canada_east.jpg",
       {{{0.00, 0.05}, {0.18, 0.05}, {0.22, 0.30}, {0.30, 0.38}, {0.38, 0.30}, {0.44, 0.10},
         {0.52, 0.04}, {0.62, 0.10}, {0.72, 0.06}, {0.80, 0.14}, {0.84, 0.28}, {0.88, 0.40},
         {0.86, 0.52}, {0.84, 0.64}, {0.88, 0.74}, {0.80, 0.74}, {0.74, 0.80}, {0.66, 0.82},
         {0.58, 0.78}, {0.50, 0.84}, {0.44, 0.92}, {0.38, 0.98}, {0.32, 0.90}, {0.28, 0.84},
         {0.20, 0.86}, {0.12, 0.80}, {0.00, 0.82}},
        {{0.90, 0.52}, {0.97, 0.48}, {1.00, 0.58}, {0.96, 0.66}, {0.91, 0.62}}},
       CanadaEast, 1, 7});
  regions.push_back(
      {"plantzone_canada_west.jpg",
       {{{0.10, 0.04}, {0.40, 0.08}, {0.55, 0.02}, {0.70, 0.10}, {0.85, 0.04}, {1.00, 0.08},
         {1.00, 0.92}, {0.40, 0.92}, {0.34, 0.86}, {0.28, 0.80}, {0.26, 0.72}, {0.20, 0.66},
         {0.18, 0.56}, {0.12, 0.50}, {0.10, 0.40}, {0.06, 0.32}, {0.10, 0.22}, {0.04, 0.12}},
        {{0.24, 0.80}, {0.30, 0.84}, {0.36, 0.93}, {0.31, 0.95}, {0.22, 0.86}},
        Island(0.09, 0.60, 0.025, 0.06, 1.0)},
       CanadaWest, 1, 9});
  Region alaska{
      "plantzone_alaska.jpg",
      {{{0.08, 0.16}, {0.30, 0.08}, {0.55, 0.02}, {0.75, 0.04}, {0.75, 0.56}, {0.84, 0.62},
        {0.92, 0.72}, {0.98, 0.86}, {0.94, 0.90}, {0.86, 0.78}, {0.78, 0.70}, {0.68, 0.64},
        {0.58, 0.66}, {0.50, 0.62}, {0.44, 0.70}, {0.36, 0.74}, {0.28, 0.80}, {0.22, 0.78},
        {0.30, 0.68}, {0.26, 0.62}, {0.16, 0.60}, {0.10, 0.52}, {0.14, 0.44}, {0.06, 0.38},
        {0.12, 0.30}, {0.02, 0.24}}},
      Alaska, 1, 8};
  // The island chain to the south-west.
  for (int i = 0; i < 6; ++i) {
    // The chain steps left and down: the first island is at (0.20, 0.84) and the last at (0.01,
    // 0.95).
    alaska.land.push_back(
        Island(0.20 - i * 0.038, 0.84 + i * 0.022, 0.016, 0.008, 0.7 * i));
  }
  // This stores a copy, so the islands have to be added before it.
  regions.push_back(alaska);
  regions.push_back(
      {"plantzone_europe.jpg",
       {{{0.06, 0.66}, {0.10, 0.58}, {0.20, 0.58}, {0.24, 0.50}, {0.22, 0.44}, {0.30, 0.40},
         {0.36, 0.34}, {0.44, 0.32}, {0.50, 0.26}, {0.54, 0.30}, {0.58, 0.26}, {0.64, 0.28},
         {0.70, 0.22}, {0.80, 0.20}, {0.90, 0.16}, {1.00, 0.14}, {1.00, 0.70}, {0.92, 0.72},
         {0.86, 0.80}, {0.80, 0.78}, {0.74, 0.84}, {0.70, 0.92}, {0.66, 0.86}, {0.68, 0.78},
         {0.62, 0.72}, {0.58, 0.74}, {0.60, 0.82}, {0.64, 0.90}, {0.62, 0.94}, {0.56, 0.86},
         {0.50, 0.78}, {0.46, 0.72}, {0.40, 0.72}, {0.34, 0.76}, {0.30, 0.82}, {0.22, 0.86},
         {0.12, 0.86}, {0.06, 0.80}},
        {{0.50, 0.24}, {0.48, 0.16}, {0.56, 0.06}, {0.66, 0.00}, {0.76, 0.02}, {0.70, 0.10},
         {0.66, 0.18}, {0.60, 0.22}, {0.56, 0.20}, {0.54, 0.24}},
        {{0.24, 0.20}, {0.30, 0.18}, {0.32, 0.26}, {0.36, 0.34}, {0.28, 0.38}, {0.22, 0.36},
         {0.26, 0.30}, {0.22, 0.26}},
        {{0.14, 0.28}, {0.20, 0.26}, {0.21, 0.34}, {0.14, 0.36}, {0.12, 0.32}},
        Island(0.05, 0.10, 0.045, 0.03, 2.0)},
       Europe, 1, 11});
  regions.push_back(
      {"plantzone_australia.jpg",
       {{{0.04, 0.40}, {0.10, 0.30}, {0.20, 0.24}, {0.30, 0.14}, {0.40, 0.10}, {0.46, 0.16},
         {0.54, 0.12}, {0.58, 0.24}, {0.64, 0.26}, {0.66, 0.14}, {0.70, 0.02}, {0.76, 0.14},
         {0.80, 0.28}, {0.88, 0.38}, {0.94, 0.50}, {0.96, 0.62}, {0.90, 0.74}, {0.82, 0.82},
         {0.72, 0.84}, {0.66, 0.76}, {0.58, 0.70}, {0.52, 0.66}, {0.44, 0.70}, {0.34, 0.70},
         {0.22, 0.74}, {0.12, 0.76}, {0.06, 0.66}, {0.08, 0.54}},
        Island(0.78, 0.94, 0.045, 0.04, 0.5)},
       Australia, 7, 11});
  regions.push_back(
      {"plantzone_mexico.jpg",
       {{{0.14, 0.02}, {0.40, 0.02}, {0.52, 0.14}, {0.60, 0.22}, {0.62, 0.36}, {0.64, 0.46},
         {0.70, 0.58}, {0.80, 0.56}, {0.84, 0.46}, {0.92, 0.42}, {1.00, 0.46}, {0.98, 0.60},
         {0.90, 0.66}, {0.84, 0.74}, {0.80, 0.80}, {0.72, 0.84}, {0.62, 0.80}, {0.52, 0.76},
         {0.42, 0.70}, {0.34, 0.60}, {0.30, 0.50}, {0.26, 0.40}, {0.20, 0.30}, {0.16, 0.18}},
        {{0.04, 0.02}, {0.10, 0.02}, {0.10, 0.12}, {0.14, 0.24}, {0.20, 0.36}, {0.22, 0.44},
         {0.18, 0.44}, {0.12, 0.32}, {0.06, 0.18}}},
       Mexico, 6, 11});
  regions.push_back({"plantzone_hawaii.jpg",
                     {Island(0.12, 0.22, 0.07, 0.06, 0.3), Island(0.32, 0.34, 0.07, 0.045, 1.1),
                      Island(0.47, 0.42, 0.075, 0.025, 2.2), Island(0.50, 0.52, 0.03, 0.03, 0.9),
                      Island(0.62, 0.48, 0.08, 0.055, 1.7), Island(0.80, 0.70, 0.16, 0.17, 2.6)},
                     Hawaii, 7, 11});
  return regions;
}

// Chaikin's corner cutting, twice: a softer, more natural coast.
QPainterPath SmoothOutline(const Outline& unit, const QRectF& area) {
  Outline points;
  for (const QPointF& p : unit)
    points.emplace_back(area.left() + p.x() * area.width(), area.top() + p.y() * area.height());
  // Each pass replaces a corner by two points, at a quarter and three quarters of each edge, so
  // the point count doubles: 28 points become 56, then 112. An edge from 0 to 100 gives points at
  // 25 and 75. Outlines of fewer than three points are left as they are.
  for (int pass = 0; pass < 2 && points.size() >= 3; ++pass) {
    Outline cut;
    for (size_t i = 0; i < points.size(); ++i) {
      const QPointF& a = points[i];
      // The remainder wraps the last point round to the first, so the closing edge is cut like the
      // others.
      const QPointF& b = points[(i + 1) % points.size()];
      cut.push_back(a * 0.75 + b * 0.25);
      cut.push_back(a * 0.25 + b * 0.75);
    }
    points.swap(cut);
  }
  QPainterPath path;
  if (points.empty()) return path;
  path.moveTo(points.front());
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  path.closeSubpath();
  return path;
}

// One digit as seven strokes in a cell of the width and height.
void DrawDigit(QPainter& painter, int digit, const QRectF& cell) {
  // Segments a (top), b, c (right), d (bottom), e, f (left), g (middle).
  static const int kMasks[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const double l = cell.left(), r = cell.right(), t = cell.top(), b = cell.bottom();
  const double m = (t + b) / 2;
  const QLineF segments[7] = {{l, t, r, t}, {r, t, r, m}, {r, m, r, b}, {l, b, r, b},
                              {l, m, l, b}, {l, t, l, m}, {l, m, r, m}};
  // Bit s of the mask switches on segment s. For 2 the mask 0x5B has bits 0, 1, 3, 4 and 6 set:
  // top, upper right, bottom, lower left and middle. The clamp keeps the index inside the table,
  // so a character that is no digit, with value -1, is drawn as 0.
  const int mask = kMasks[std::clamp(digit, 0, 9)];
  for (int s = 0; s < 7; ++s) {
    if (mask & (1 << s)) painter.drawLine(segments[s]);
  }
}

// Centres the number on the point and draws with the pen the caller has set. For 11 the width is 2
// * 7 + 5 = 19, so the first digit starts 9.5 left of the centre.
void DrawNumber(QPainter& painter, int number, const QPointF& centre) {
  const QString digits = QString::number(number);
  constexpr double kWidth = 7, kHeight = 13, kGap = 5;
  const double total = digits.size() * kWidth + (digits.size() - 1) * kGap;
  double x = centre.x() - total / 2;
  for (QChar c : digits) {
    DrawDigit(painter, c.digitValue(), QRectF(x, centre.y() - kHeight / 2, kWidth, kHeight));
    x += kWidth + kGap;
  }
}

// A north arrow at the legend's right end.
void DrawNorthArrow(QPainter& painter) {
  // The place is fixed in pixels, not taken from the image side, so a change of kZoneMapSide does
  // not move the arrow.
  const QPointF tip(486, kLegendTop + 10);
  QPainterPath left, right;
  left.moveTo(tip);
  left.lineTo(tip + QPointF(-10, 34));
  left.lineTo(tip + QPointF(0, 26));
  left.closeSubpath();
  right.moveTo(tip);
  right.lineTo(tip + QPointF(10, 34));
  right.lineTo(tip + QPointF(0, 26));
  right.closeSubpath();
  painter.fillPath(left, kInk);
  painter.fillPath(right, kPaper);
  painter.setPen(QPen(kInk, 1.5));
  painter.drawPath(right);
  // The letter N under it, in three strokes.
  const QRectF n(tip.x() - 6, tip.y() + 40, 12, 14);
  painter.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::SquareCap));
  painter.drawLine(n.bottomLeft(), n.topLeft());
  painter.drawLine(n.topLeft(), n.bottomRight());
  painter.drawLine(n.bottomRight(), n.topRight());
}

// Works in layers, each covering the last: sea, grid, zone bands, coast line, legend. kZoneMapSide
// must be at least 490, because the band loop writes columns up to 489 and rows up to 401 without
// a check.
QImage Draw(const Region& region) {
  const int side = kZoneMapSide;
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(kSea);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF area(kMapLeft, kMapTop, kMapWidth, kMapHeight);

  // The sea's graticule.
  painter.setPen(QPen(kGrid, 1.0, Qt::DashLine));
  for (int x = 56; x < side; x += 64) painter.drawLine(QLineF(x, 8, x, kLegendTop - 8));
  for (int y = 56; y < kLegendTop - 8; y += 64) painter.drawLine(QLineF(8, y, side - 8, y));

  QPainterPath land;
  for (const Outline& outline : region.land) land.addPath(SmoothOutline(outline, area));
  // With the winding rule, outlines that overlap merge into one land. The path's default odd-even
  // rule would leave a hole where two of them cross.
  land.setFillRule(Qt::WindingFill);

  // The zone bands, pixel by pixel inside the land.
  QImage bands(side, side, QImage::Format_ARGB32_Premultiplied);
  bands.fill(Qt::transparent);
  // Indexed by the zone itself, so entry 0 stays unused.
  std::array<bool, 12> used{};
  // The two extra pixels on each side give colour to the soft coast edge and to outlines that
  // reach the border of the map area.
  for (int y = static_cast<int>(kMapTop) - 2; y < static_cast<int>(kMapTop + kMapHeight) + 2;
       ++y) {
    auto* row = reinterpret_cast<QRgb*>(bands.scanLine(y));
    for (int x = static_cast<int>(kMapLeft) - 2;
         x < static_cast<int>(kMapLeft + kMapWidth) + 2; ++x) {
      // The half pixel samples the pixel's centre: column 256 gives (256.5 - 24) / 464, about
      // 0.50.
      const double ux = (x + 0.5 - kMapLeft) / kMapWidth;
      const double uy = (y + 0.5 - kMapTop) / kMapHeight;
      // Rounds to the nearest zone, then holds it in the region's range. In the eastern US map a
      // value of 2.45 near the top rounds to 2 and is raised to 3.
      const int zone = std::clamp(static_cast<int>(std::lround(region.field(ux, uy))),
                                  region.coldest, region.warmest);
      // The table's colours are opaque, so they can be written into a premultiplied image
      // unchanged.
      row[x] = kZoneColours[static_cast<size_t>(zone - 1)];
    }
  }
  {
    // Only the land keeps its colours; the zones seen are those left.
    QImage mask(side, side, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter maskPainter(&mask);
    maskPainter.setRenderHint(QPainter::Antialiasing, true);
    maskPainter.fillPath(land, Qt::black);
    maskPainter.end();
    QPainter cut(&bands);
    // This mode keeps the bands' own colours and multiplies them by the mask's alpha, so bands
    // outside the land become transparent and the coast edge is softened.
    cut.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    cut.drawImage(0, 0, mask);
    cut.end();
    for (int y = 0; y < side; ++y) {
      const auto* bandRow = reinterpret_cast<const QRgb*>(bands.constScanLine(y));
      const auto* maskRow = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
      for (int x = 0; x < side; ++x) {
        // Edge pixels are skipped because their colours have been scaled by a partial alpha and
        // would no longer match the table. A zone that shows only in such pixels gets no swatch.
        if (qAlpha(maskRow[x]) < 255) continue;
        const QRgb colour = bandRow[x] | 0xFF000000u;
        for (int zone = 1; zone <= 11; ++zone) {
          // Zones are recognised by colour alone, so the entries of the table must all differ.
          if (kZoneColours[static_cast<size_t>(zone - 1)] == colour) used[static_cast<size_t>(zone)] = true;
        }
      }
    }
  }
  painter.drawImage(0, 0, bands);
  painter.setPen(QPen(kCoast, 2.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(land);

  // The legend: a swatch for every zone on the map, its number below.
  std::vector<int> zones;
  for (int zone = 1; zone <= 11; ++zone) {
    if (used[static_cast<size_t>(zone)]) zones.push_back(zone);
  }
  const QRectF legend(8, kLegendTop, side - 16, side - kLegendTop - 8);
  painter.setPen(QPen(kInk, 1.0));
  painter.setBrush(kPaper);
  painter.drawRect(legend);
  DrawNorthArrow(painter);
  constexpr double kSwatch = 32, kGap = 5;
  // The size is unsigned, so an empty list needs its own case: 0 - 1 would wrap to a huge number.
  // Nine zones take 9 * 32 + 8 * 5 = 328 pixels.
  const double total = zones.size() * kSwatch + (zones.empty() ? 0 : (zones.size() - 1) * kGap);
  double x = legend.center().x() - total / 2;
  for (int zone : zones) {
    const QRectF swatch(x, legend.top() + 14, kSwatch, 26);
    // The pen is set again for each swatch because the number below it is drawn with a thicker
    // one.
    painter.setPen(QPen(kInk, 1.0));
    painter.setBrush(QColor(kZoneColours[static_cast<size_t>(zone - 1)]));
    painter.drawRect(swatch);
    painter.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::SquareCap));
    DrawNumber(painter, zone, QPointF(swatch.center().x(), swatch.bottom() + 20));
    x += kSwatch + kGap;
  }
  // Painting ends before the image is returned, so that no painter is still active on it.
  painter.end();
  return image;
}

const std::vector<Region>& Regions() {
  // Built on the first call and kept until the program ends, so the references handed out stay
  // valid.
  static const std::vector<Region> regions = MakeRegions();
  return regions;
}

}  // namespace zonemaps_detail

// Gives a null string for a number outside the table.
QString ZoneMapFileName(int region) {
  if (region < 0 || region >= kZoneMapCount) return QString();
  return QString::fromLatin1(zonemaps_detail::Regions()[static_cast<size_t>(region)].file);
}

// Paints a new image on each call, so a caller that needs one often should keep it. A number out
// of range gives a null image.
QImage DrawZoneMap(int region) {
  if (region < 0 || region >= kZoneMapCount) return QImage();
  return zonemaps_detail::Draw(zonemaps_detail::Regions()[static_cast<size_t>(region)]);
}

// Zones count from 1, so zone 1 is entry 0. The 0 returned for other numbers is fully transparent
// and cannot be mistaken for a zone's colour, as those are opaque.
QRgb ZoneColour(int zone) {
  if (zone < 1 || zone > 11) return 0;
  return zonemaps_detail::kZoneColours[static_cast<size_t>(zone - 1)];
}
