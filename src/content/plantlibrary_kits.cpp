// The tree generator's own resources: bark pictures, branch models with
// their variants and attachment markers, foliage models with their leaf
// pictures. Each kit pairs a branch model with a foliage model and a bark;
// the tree and shrub designers' defaults are the "cork" and "azalea" kits.
//
// A branch variant grows along +x from its base at the origin; its
// attachment markers are small triangles facing the way foliage grows out
// of them. A foliage cluster grows along +x from the origin (the generator
// turns +x onto the attachment's normal): two crossed cards, each drawn on
// both faces.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QString>
#include <algorithm>
#include <cmath>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "content/plantlibrary.h"
#include "geometry/matrix4.h"
#include "objects/plants/treeparams.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace plantlibrary {

using objectmodels::AddPart;
using objectmodels::Flat;
using objectmodels::Sketch;

namespace {

constexpr float kPi = 3.14159265f;

// Selects the geometry BranchModel builds. The two frond styles carry their leaves in the branch
// picture itself and get no attachment markers.
enum class BranchStyle { kLimb, kOakLimb, kConifer, kCedar, kFrond, kFanFrond, kStem, kJuniper };
// Selects what LeafPicture paints; kFruit also makes FoliageModel build its smaller upright
// cluster.
enum class LeafStyle { kBroad, kSmall, kNeedle, kScale, kFruit };

// One row of the kit table. The base names serve as file names and also as random seeds, so
// renaming a branch, foliage or bark changes its shape or picture too. Rows that share a branch
// name should share its branch style, because they share one file.
struct KitRecipe {
  Kit kit;
  const char* folder;  // "tree2" or "shrub2"
  const char* branch;  // base names
  const char* foliage;
  const char* bark;
  BranchStyle branchStyle;
  LeafStyle leafStyle;
  uint32_t leaf;
  // 0xRRGGBB, with 0 meaning no flowers; for kFruit it is the colour of the fruit.
  uint32_t flower;
  // FoliageModel derives the card's width and lift from this length, except for kFruit, whose
  // cluster has a fixed size of 12 by 12.
  float clusterLength;  // inches
};

// Row order matters twice: the first row is the fallback of RecipeOf, and in WriteKits the first
// row that names a file is the one that produces it. Kit::kNone has no row.
constexpr KitRecipe kKits[] = {
    {Kit::kCork, "tree2", "dogwood_branch", "cork_foliage", "maple", BranchStyle::kLimb, LeafStyle::kBroad, 0x3E7430, 0, 34},
    {Kit::kOak, "tree2", "oak_branch", "oak_foliage", "oak", BranchStyle::kOakLimb, LeafStyle::kBroad, 0x2E5E28, 0, 36},
    {Kit::kRedLeaf, "tree2", "dogwood_branch", "redmaple_foliage", "maple", BranchStyle::kLimb, LeafStyle::kBroad, 0xA8302A, 0, 32},
    {Kit::kGoldLeaf, "tree2", "dogwood_branch", "birch_foliage", "birch", BranchStyle::kLimb, LeafStyle::kSmall, 0x8AB040, 0, 32},
    {Kit::kBlossom, "tree2", "dogwood_branch", "cherry_foliage", "cherry", BranchStyle::kLimb, LeafStyle::kBroad, 0x4A8032, 0xF0A0C4, 32},
    {Kit::kWhiteBlossom, "tree2", "dogwood_branch", "dogwood_foliage", "maple", BranchStyle::kLimb, LeafStyle::kBroad, 0x3E7A30, 0xF4F2EA, 32},
    {Kit::kPine, "tree2", "pine_branch", "pine_foliage", "pine", BranchStyle::kConifer, LeafStyle::kNeedle, 0x2E5E32, 0, 22},
    {Kit::kSpruce, "tree2", "spruce_branch", "spruce_foliage", "pine", BranchStyle::kConifer, LeafStyle::kNeedle, 0x4A7A80, 0, 22},
    {Kit::kCedar, "tree2", "cedar_branch", "cedar_foliage", "cedar", BranchStyle::kCedar, LeafStyle::kScale, 0x2E5A30, 0, 20},
    {Kit::kPalmFrond, "tree2", "palm_branch", "palm_foliage", "palm", BranchStyle::kFrond, LeafStyle::kFruit, 0x4E8A3A, 0xC89030, 10},
    {Kit::kFanFrond, "tree2", "fanpalm_branch", "palm_foliage", "palm", BranchStyle::kFanFrond, LeafStyle::kFruit, 0x4A7E38, 0xC89030, 10},
    {Kit::kAzalea, "shrub2", "azalea_branch", "azalea_korean_foliage", "maple", BranchStyle::kStem, LeafStyle::kSmall, 0x3E6E30, 0xD86AA8, 16},
    {Kit::kBoxwood, "shrub2", "azalea_branch", "boxwood_foliage", "maple", BranchStyle::kStem, LeafStyle::kSmall, 0x2A5A2A, 0, 16},
    {Kit::kHydrangea, "shrub2", "azalea_branch", "hydrangea_foliage", "maple", BranchStyle::kStem, LeafStyle::kBroad, 0x3E7436, 0x6E8EE0, 18},
    {Kit::kRose, "shrub2", "azalea_branch", "rose_foliage", "maple", BranchStyle::kStem, LeafStyle::kSmall, 0x3A6A30, 0xD8283A, 16},
    {Kit::kYellowBloom, "shrub2", "azalea_branch", "forsythia_foliage", "maple", BranchStyle::kStem, LeafStyle::kSmall, 0x5A8A36, 0xF2D22A, 16},
    {Kit::kPurpleLeaf, "shrub2", "azalea_branch", "barberry_foliage", "maple", BranchStyle::kStem, LeafStyle::kSmall, 0x7A2A3A, 0, 16},
    {Kit::kWhiteBloom, "shrub2", "azalea_branch", "spirea_foliage", "maple", BranchStyle::kStem, LeafStyle::kSmall, 0x4E7E36, 0xF6F6F0, 16},
    {Kit::kLilac, "shrub2", "azalea_branch", "lilac_foliage", "maple", BranchStyle::kStem, LeafStyle::kBroad, 0x3E6E34, 0xA07AC8, 18},
    {Kit::kJuniper, "shrub2", "juniper_branch", "juniper_foliage", "maple", BranchStyle::kJuniper, LeafStyle::kNeedle, 0x4A7A56, 0, 16},
};

// A kit without a row, such as kNone, gets the first row, so the result is always a valid
// reference into the table.
const KitRecipe& RecipeOf(Kit kit) {
  for (const KitRecipe& recipe : kKits) {
    if (recipe.kit == kit) return recipe;
  }
  return kKits[0];
}

// The path as materials and tree parameters store it, with backslashes and the leading data
// folder, for example "data\tree2\bark\oak.jpg".
QString DataPath(const char* folder, const char* sub, const char* name, const char* extension) {
  return QStringLiteral("data\\%1\\%2\\%3.%4")
      .arg(QLatin1String(folder), QLatin1String(sub), QLatin1String(name), QLatin1String(extension));
}

// The same file as DataPath names, but relative to the data folder and with '/', as the
// ContentWriter calls here take it: "tree2/bark/oak.jpg". The two layouts must stay in step, or
// models would name pictures that are written somewhere else.
QString FilePath(const char* folder, const char* sub, const char* name, const char* extension) {
  return QStringLiteral("%1/%2/%3.%4")
      .arg(QLatin1String(folder), QLatin1String(sub), QLatin1String(name), QLatin1String(extension));
}

// Factors above 1 brighten, so each channel is clamped to the range fromRgbF accepts: a red of
// 0xF4 (0.957) times 1.15 would be 1.10 and becomes 1.
QColor Shade(uint32_t rgb, double factor) {
  QColor colour = QColor::fromRgb(rgb);
  return QColor::fromRgbF(std::clamp(colour.redF() * factor, 0.0, 1.0),
                          std::clamp(colour.greenF() * factor, 0.0, 1.0),
                          std::clamp(colour.blueF() * factor, 0.0, 1.0));
}

// ---- Pictures.

QImage BarkPicture(const char* name) {
  // Seeding by the bark's name makes the picture independent of the order in which kits are
  // written. Every later draw depends on those before it, so an extra random call changes the rest
  // of the picture.
  ContentRandom random(SeedOf(name));
  const bool birch = QLatin1String(name) == QLatin1String("birch");
  const bool palm = QLatin1String(name) == QLatin1String("palm");
  const uint32_t base = birch ? 0xE4E0D6 : palm ? 0x8A7658 : QLatin1String(name) == QLatin1String("cherry") ? 0x6A3A30 : QLatin1String(name) == QLatin1String("cedar") ? 0x7A4A32 : 0x5E4A3A;
  QImage picture(128, 128, QImage::Format_RGB32);
  picture.fill(QColor::fromRgb(base));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // Rings 8 texels apart divide the 128 evenly, so their spacing carries on where the picture
  // repeats up the trunk.
  if (palm) {
    // Rings of old leaf bases.
    for (int y = 0; y < 128; y += 8) {
      painter.setPen(QPen(Shade(base, 0.6), 2.0));
      painter.drawLine(0, y + random.NextInt(0, 2), 128, y + random.NextInt(0, 2));
    }
  } else {
    // Vertical fissures; birch gets dark horizontal marks instead.
    for (int i = 0; i < 60; ++i) {
      const double x = random.NextDouble() * 128.0;
      const double y = random.NextDouble() * 128.0;
      const double length = 10.0 + random.NextDouble() * 40.0;
      if (birch) {
        // Birch marks run across the trunk and are shorter, 0.4 of the drawn length, which makes
        // them 4 to 20 texels long.
        painter.setPen(QPen(QColor(40, 36, 30), 1.0 + random.NextDouble() * 2.0));
        painter.drawLine(QPointF(x, y), QPointF(x + length * 0.4, y));
      } else {
        painter.setPen(QPen(Shade(base, 0.55 + random.NextDouble() * 0.3), 1.5));
        painter.drawLine(QPointF(x, y), QPointF(x + random.NextDouble() * 4.0 - 2.0, y + length));
        // Draws the fissure again one picture height further up, so that what runs off the bottom
        // comes in at the top: from y = 110 with length 30 it would end at 140, and the copy
        // covers -18 to 12.
        painter.drawLine(QPointF(x, y - 128), QPointF(x, y - 128 + length));
      }
    }
  }
  return picture;
}

// A leaf cluster growing along +u from the left edge (v across).
QImage LeafPicture(const KitRecipe& recipe) {
  // Seeded by the foliage name, so kits that share a foliage name draw from the same random
  // sequence.
  ContentRandom random(SeedOf(recipe.foliage));
  QImage picture(128, 128, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels. The clear fill also provides the cut-out, since only the
  // painted leaves become opaque.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // An ellipse whose half height grows with x. It closes to a point at x = 10, reaches 42.6 texels
  // to either side of the middle at x = 70, and still has about 16.5 at the right edge.
  auto inCluster = [](double x, double y) {
    // A teardrop from the left edge's middle to the right.
    const double dx = (x - 70.0) / 60.0;
    const double dy = (y - 64.0) / (16.0 + x * 0.38);
    return dx * dx + dy * dy <= 1.0;
  };
  switch (recipe.leafStyle) {
    case LeafStyle::kNeedle: {
      // The twig is drawn first, so the needles cover it.
      painter.setPen(QPen(Shade(recipe.leaf, 0.7), 3.0));
      painter.drawLine(QPointF(0, 64), QPointF(124, 64));
      for (int i = 0; i < 260; ++i) {
        const double x = 6.0 + random.NextDouble() * 116.0;
        const double side = random.NextDouble() < 0.5 ? -1.0 : 1.0;
        // Needles shorten towards the tip: the longest possible is about 43 texels at x = 6 and 29
        // at x = 122. Each also leans forward by half its reach.
        const double reach = 10.0 + random.NextDouble() * (34.0 - x * 0.12);
        painter.setPen(QPen(Shade(recipe.leaf, 0.7 + random.NextDouble() * 0.6), 1.3));
        painter.drawLine(QPointF(x, 64), QPointF(x + reach * 0.5, 64 + side * reach));
      }
      break;
    }
    case LeafStyle::kScale: {
      for (int i = 0; i < 220; ++i) {
        const double x = random.NextDouble() * 124.0;
        // The spray widens from 10 texels either side of the middle at x = 0 to about 47 at x =
        // 124.
        const double y = 64.0 + (random.NextDouble() - 0.5) * (20.0 + x * 0.6);
        painter.setBrush(Shade(recipe.leaf, 0.7 + random.NextDouble() * 0.6));
        painter.drawEllipse(QPointF(x, y), 5.0, 3.0);
      }
      break;
    }
    case LeafStyle::kFruit: {
      for (int i = 0; i < 30; ++i) {
        const double x = 20.0 + random.NextDouble() * 80.0;
        const double y = 44.0 + random.NextDouble() * 40.0;
        // Fruit takes the flower colour; the leaf colour of the recipe plays no part in this
        // picture.
        painter.setBrush(Shade(recipe.flower, 0.7 + random.NextDouble() * 0.5));
        painter.drawEllipse(QPointF(x, y), 7.0, 7.0);
      }
      break;
    }
    case LeafStyle::kBroad:
    case LeafStyle::kSmall: {
      const bool small = recipe.leafStyle == LeafStyle::kSmall;
      // Small leaves cover about a quarter of the area of broad ones (4 by 2.2 against 8 by 4.5),
      // so more of them are needed to fill the cluster.
      const int count = small ? 320 : 150;
      for (int i = 0; i < count; ++i) {
        double x, y;
        // Points are drawn over the whole square until one falls inside the teardrop, which
        // spreads the leaves evenly over it. The number of draws varies from leaf to leaf but
        // repeats exactly for the same seed.
        do {
          x = random.NextDouble() * 128.0;
          y = random.NextDouble() * 128.0;
        } while (!inCluster(x, y));
        // The move and turn apply to this leaf alone. Without the restore they would add up from
        // leaf to leaf and also shift the flowers, which are placed in picture coordinates.
        painter.save();
        painter.translate(x, y);
        painter.rotate(random.NextDouble() * 360.0);
        painter.setBrush(Shade(recipe.leaf, 0.65 + random.NextDouble() * 0.7));
        if (small) {
          painter.drawEllipse(QPointF(0, 0), 4.0, 2.2);
        } else {
          painter.drawEllipse(QPointF(0, 0), 8.0, 4.5);
        }
        painter.restore();
      }
      // Flowers come after all the leaves so that they lie on top of them.
      if (recipe.flower != 0) {
        for (int i = 0; i < (small ? 60 : 28); ++i) {
          double x, y;
          do {
            x = random.NextDouble() * 128.0;
            y = random.NextDouble() * 128.0;
          } while (!inCluster(x, y));
          painter.setBrush(Shade(recipe.flower, 0.85 + random.NextDouble() * 0.3));
          const double r = small ? 2.5 : 4.5;
          // Five discs of radius r sit at distance r from the centre, 72 degrees apart, so they
          // all meet in the middle and form one closed blossom about 4r across.
          for (int petal = 0; petal < 5; ++petal) {
            const double a = petal * 2.0 * kPi / 5.0;
            painter.drawEllipse(QPointF(x + std::cos(a) * r, y + std::sin(a) * r), r, r);
          }
        }
      }
      break;
    }
  }
  return picture;
}

// A palm frond along +u: a rib with leaflets on both sides.
QImage FrondPicture(const KitRecipe& recipe) {
  // Seeded by the branch name, since this picture belongs to the branch model and is saved beside
  // it.
  ContentRandom random(SeedOf(recipe.branch));
  QImage picture(256, 64, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool fan = recipe.branchStyle == BranchStyle::kFanFrond;
  painter.setPen(QPen(Shade(recipe.leaf, 0.6), 3.0));
  // A fan's stalk ends at x = 120, where the blades start. That is 0.47 of the length, close to
  // the 0.45 at which Frond widens the strip, so a change to one needs a matching change to the
  // other.
  painter.drawLine(QPointF(0, 32), QPointF(fan ? 120 : 252, 32));
  if (fan) {
    // A round fan at the tip.
    for (int i = 0; i < 40; ++i) {
      // Forty blades leave 39 gaps, so the first points to -90 degrees and the last exactly to
      // +90. The radii 130 and 31 keep the tips inside the picture, up to x = 250 and rows 1 to
      // 63.
      const double a = -kPi / 2.0 + i * kPi / 39.0;
      painter.setPen(QPen(Shade(recipe.leaf, 0.75 + random.NextDouble() * 0.5), 3.0));
      painter.drawLine(QPointF(120, 32),
                       QPointF(120 + std::cos(a) * 130.0, 32 + std::sin(a) * 31.0));
    }
  } else {
    for (int x = 8; x < 250; x += 4) {
      // The leaflets are shortest at both ends and longest in the middle: at x = 128 the sine is 1
      // and the reach 32, half the picture's height.
      const double reach = 30.0 * std::sin(kPi * x / 256.0) + 2.0;
      painter.setPen(QPen(Shade(recipe.leaf, 0.75 + random.NextDouble() * 0.5), 2.0));
      painter.drawLine(QPointF(x, 32), QPointF(x + reach * 0.6, 32 - reach));
      painter.drawLine(QPointF(x, 32), QPointF(x + reach * 0.6, 32 + reach));
    }
  }
  return picture;
}

// ---- Geometry.

// A tube through the points with the radii, `sides` round, into the sketch.
void Tube(Sketch& sketch, const std::vector<Point3>& points, const std::vector<float>& radii,
          int sides) {
  const size_t n = points.size();
  // One point has no direction to build a ring around. The caller must pass at least as many radii
  // as points; the two ends of the tube are left open.
  if (n < 2) return;
  std::vector<std::vector<Point3>> rings(n);
  std::vector<std::vector<Point3>> normals(n);
  for (size_t i = 0; i < n; ++i) {
    // An inner point takes the direction between its two neighbours, which halves the bend at the
    // joint so that both pieces meet in one shared ring. The end points use the single piece they
    // have.
    Point3 along = (i + 1 < n ? points[i + 1] : points[i]) - (i > 0 ? points[i - 1] : points[i]);
    along.Normalize();
    Point3 side = along.Cross(Point3(0, 1, 0));
    // For a piece that runs nearly straight up, the cross product with the y axis almost vanishes
    // and gives no usable side, so the x axis stands in.
    if (side.Length() < 0.01f) side = along.Cross(Point3(1, 0, 0));
    side.Normalize();
    Point3 up = side.Cross(along);
    up.Normalize();
    for (int k = 0; k < sides; ++k) {
      const float a = static_cast<float>(k) * 2.0f * kPi / static_cast<float>(sides);
      const Point3 normal = side * std::cos(a) + up * std::sin(a);
      rings[i].push_back(points[i] + normal * radii[i]);
      normals[i].push_back(normal);
    }
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    for (int k = 0; k < sides; ++k) {
      // The last side closes onto corner 0 again.
      const int k1 = (k + 1) % sides;
      // Builds a corner from a ring and a place on it. The second texture coordinate grows by 0.5
      // per ring, so the bark repeats every two pieces whatever their length.
      auto v = [&](size_t ring, int at, float u) {
        const Point3& p = rings[ring][static_cast<size_t>(at)];
        const Point3& m = normals[ring][static_cast<size_t>(at)];
        return Vertex{p.x, p.y, p.z, m.x, m.y, m.z, u, static_cast<float>(ring) * 0.5f};
      };
      const float u0 = static_cast<float>(k) / static_cast<float>(sides);
      // Taken from k + 1 and not from the wrapped k1, so the last side ends at 1 and does not run
      // the whole bark backwards to 0. The seam therefore has two vertices at one place, which
      // welding keeps apart because their texture coordinates differ.
      const float u1 = static_cast<float>(k + 1) / static_cast<float>(sides);
      sketch.Triangle(v(i, k, u0), v(i + 1, k, u0), v(i + 1, k1, u1));
      sketch.Triangle(v(i, k, u0), v(i + 1, k1, u1), v(i, k1, u1));
    }
  }
}

// A curved limb from `from` along `direction` of the length, bending by
// `bend` (added to the direction per unit of length), in `steps` straight
// pieces, with its points and radii.
void Limb(const Point3& from, Point3 direction, const Point3& bend, float length, float r0,
          float r1, std::vector<Point3>& points, std::vector<float>& radii, int steps = 4) {
  // At least one piece, which keeps the divisions below from dividing by zero.
  const int pieces = std::max(steps, 1);
  Point3 at = from;
  direction.Normalize();
  // The output vectors are emptied first, so callers can reuse them from one limb to the next.
  points.clear();
  radii.clear();
  // Runs once more than there are pieces: four pieces give five points, the first being `from`
  // itself with radius r0 and the last having radius r1.
  for (int i = 0; i <= pieces; ++i) {
    const float t = static_cast<float>(i) / pieces;
    points.push_back(at);
    radii.push_back(r0 + (r1 - r0) * t);
    // The bend is added to the starting direction in proportion to t and does not build up from
    // piece to piece. Normalizing then keeps every piece at length / pieces, so bending never
    // changes the limb's total length.
    Point3 step = direction + bend * t;
    step.Normalize();
    at = at + step * (length / pieces);
  }
}

// An attachment marker: a small triangle at the point facing the normal.
void Marker(Part* parent, int variant, int index, const Point3& at, Point3 normal,
            const RenderMaterial& material) {
  // Callers pass directions of any length, but not zero.
  normal.Normalize();
  Point3 side = normal.Cross(Point3(0, 1, 0));
  // The same substitute axis as in Tube, for a normal that points nearly straight up or down.
  if (side.Length() < 0.01f) side = normal.Cross(Point3(1, 0, 0));
  side.Normalize();
  const Point3 other = side.Cross(normal);
  Sketch sketch;
  auto v = [&](const Point3& p) {
    return Vertex{p.x, p.y, p.z, normal.x, normal.y, normal.z, 0.0f, 0.0f};
  };
  // Corners whose mean is the point itself.
  sketch.Triangle(v(at + side * 0.5f), v(at + other * 0.5f), v(at - side * 0.5f - other * 0.5f));
  // Markers are parts of their own, named by variant and running number, as in "branch0_attach3".
  // The vertices all carry the marker's normal, so the direction can be read from the mesh.
  AddWeldedSketch(AddPart(parent, QStringLiteral("branch%1_attach%2").arg(variant).arg(index)), sketch,
            material);
}

// Two crossed cards along +x from the origin, both faces of each.
void CrossedCards(Sketch& sketch, float length, float width, float lift) {
  const float h = width / 2.0f;
  // u runs along +x, which puts the picture's left edge at the origin, where LeafPicture starts
  // its cluster. The leaves thus grow away from the attachment.
  const Flat uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int plane = 0; plane < 2; ++plane) {
    Point3 p[4];
    Point3 normal;
    // The first card stands in the xy plane and the second lies across it in xz, both along the x
    // axis. Lift raises only the far end.
    if (plane == 0) {
      p[0] = {0, -h, 0}; p[1] = {length, -h + lift, 0}; p[2] = {length, h + lift, 0}; p[3] = {0, h, 0};
      normal = {0, 0, 1};
    } else {
      p[0] = {0, 0, -h}; p[1] = {length, lift, -h}; p[2] = {length, lift, h}; p[3] = {0, 0, h};
      normal = {0, 1, 0};
    }
    sketch.Quad(p, normal, uv);
    // Reversed corners with their matching texture coordinates give the back face, so the leaves
    // show from both sides.
    const Point3 back[4] = {p[0], p[3], p[2], p[1]};
    const Flat backUv[4] = {uv[0], uv[3], uv[2], uv[1]};
    sketch.Quad(back, normal * -1.0f, backUv);
  }
}

// A frond: an arching strip along +x, both faces, with the frond picture.
void Frond(Sketch& sketch, float length, float width, float droop, bool fan) {
  constexpr int kSteps = 6;
  for (int i = 0; i < kSteps; ++i) {
    const float t0 = static_cast<float>(i) / kSteps;
    const float t1 = static_cast<float>(i + 1) / kSteps;
    // The arch climbs first and then falls. With droop 0.55 it peaks near t = 0.32 and ends 0.2 of
    // the length below its base, 22 inches down for a length of 110; a fan's 0.3 leaves the tip
    // slightly above the base.
    auto y = [&](float t) { return length * 0.35f * t - droop * t * t * length; };
    // For a feather frond the width goes from a quarter at the base to full at the middle and
    // back: 10, 40 and 10 for a width of 40. A fan keeps a narrow stalk of 0.15 up to t = 0.45 and
    // then opens to 1.08 at the tip, which is 9 and about 65 for a width of 60.
    auto w = [&](float t) {
      return fan ? (t < 0.45f ? width * 0.15f : width * (0.2f + (t - 0.45f) * 1.6f))
                 : width * (0.25f + std::sin(kPi * t) * 0.75f);
    };
    const Point3 p[4] = {{length * t0, y(t0), -w(t0) / 2}, {length * t1, y(t1), -w(t1) / 2},
                         {length * t1, y(t1), w(t1) / 2}, {length * t0, y(t0), w(t0) / 2}};
    // v runs across the strip, so the rib that FrondPicture draws on the middle row follows the
    // strip's centre line.
    const Flat uv[4] = {{t0, 0}, {t1, 0}, {t1, 1}, {t0, 1}};
    // The normal is straight up all along the arch, and straight down on the back, so the strip is
    // lit evenly in spite of its bends.
    sketch.Quad(p, Point3(0, 1, 0), uv);
    const Point3 back[4] = {p[0], p[3], p[2], p[1]};
    const Flat backUv[4] = {uv[0], uv[3], uv[2], uv[1]};
    sketch.Quad(back, Point3(0, -1, 0), backUv);
  }
}

// This and the next two materials only name their picture. The folder, base name and extension
// must match what WriteKits writes.
RenderMaterial BarkMaterial(const KitRecipe& recipe) {
  return objectmodels::TextureMaterial(QStringLiteral("bark"),
                                       DataPath(recipe.folder, "bark", recipe.bark, "jpg"));
}

RenderMaterial LeafMaterial(const KitRecipe& recipe) {
  return objectmodels::TextureMaterial(QStringLiteral("leaves"),
                                       DataPath(recipe.folder, "foliage", recipe.foliage, "tga"));
}

// The frond picture takes the name of the branch model and lies in the same folder, told apart by
// its extension.
RenderMaterial FrondMaterial(const KitRecipe& recipe) {
  return objectmodels::TextureMaterial(QStringLiteral("frond"),
                                       DataPath(recipe.folder, "branch", recipe.branch, "tga"));
}

std::unique_ptr<Model> NewModel(const QString& name) {
  auto model = std::make_unique<Model>(name);
  model->MakeEmpty();
  model->RootPart()->SetName(name);
  return model;
}

// Builds three variants under one root, each a part with its sketch, plus the markers beside it.
// All variants draw from one random sequence seeded by the branch name, so kits that share a
// branch name get the same shapes.
std::unique_ptr<Model> BranchModel(const KitRecipe& recipe) {
  auto model = NewModel(QString::fromLatin1(recipe.branch));
  Part* root = model->RootPart();
  ContentRandom random(SeedOf(recipe.branch));
  const RenderMaterial bark = BarkMaterial(recipe);
  const RenderMaterial marker = objectmodels::ColourMaterial(QStringLiteral("marker"), 0xFFFF00FF);
  std::vector<Point3> points;
  std::vector<float> radii;
  const int variants = 3;
  for (int a = 0; a < variants; ++a) {
    Part* variant = AddPart(root, QStringLiteral("branch%1").arg(a));
    Sketch sketch;
    std::vector<std::pair<Point3, Point3>> attachments;
    // The single random draw of a variant: its length, sideways bend and twig directions all
    // follow from it. The length factor runs from 0.85 to 1.15, so a plain tree limb measures 45.9
    // to 62.1 inches.
    const float jitter = static_cast<float>(random.NextDouble());
    switch (recipe.branchStyle) {
      case BranchStyle::kLimb:
      case BranchStyle::kOakLimb:
      case BranchStyle::kStem:
      case BranchStyle::kJuniper: {
        const bool stem = recipe.branchStyle == BranchStyle::kStem ||
                          recipe.branchStyle == BranchStyle::kJuniper;
        const bool oak = recipe.branchStyle == BranchStyle::kOakLimb;
        const float length = (stem ? 24.0f : oak ? 60.0f : 54.0f) * (0.85f + 0.3f * jitter);
        const float r0 = stem ? 0.7f : 1.8f;
        // A shrub's stems are an inch or so across and mostly hidden in its
        // leaves: three sides show them as well as five, and their twigs
        // need no more than two pieces. Tree limbs keep their roundness.
        const int limbSides = stem ? 3 : 5;
        const int twigSides = stem ? 3 : 4;
        const int twigSteps = stem ? 2 : 4;
        // Limbs curve upwards. Oak rises less but also swings sideways, by up to 0.15 to either
        // side depending on the variant.
        const Point3 bend(0.0f, oak ? 0.15f : 0.35f, oak ? 0.3f * (jitter - 0.5f) : 0.0f);
        // Leaves the step count at its default of four, hence five points. The tip direction and
        // the twigs below index points 1 to 3 and rely on that.
        Limb(Point3(), Point3(1, 0.1f, 0), bend, length, r0, r0 * 0.2f, points, radii);
        Tube(sketch, points, radii, limbSides);
        // The tip's foliage follows the last piece of the limb. That vector is not of unit length
        // (13.5 inches for a limb of 54), so the added 0.3 turns it upwards only a little.
        attachments.push_back({points.back(), (points.back() - points[3]) + Point3(0, 0.3f, 0)});
        // Side twigs, alternately to +z and -z.
        const int twigs = 3;
        for (int k = 0; k < twigs; ++k) {
          // Twigs leave from points 1, 2 and 3, never from the base or the tip.
          const size_t at = static_cast<size_t>(1 + k);
          const float side = (k % 2 == 0) ? 1.0f : -1.0f;
          std::vector<Point3> twig;
          std::vector<float> twigRadii;
          const Point3 direction(0.6f, 0.45f, side * (0.8f + 0.2f * jitter));
          // The twig starts at 0.6 of the limb's radius at that point, so its open end stays
          // hidden inside the limb.
          Limb(points[at], direction, Point3(0, 0.2f, 0), length * 0.38f, radii[at] * 0.6f,
               radii[at] * 0.15f, twig, twigRadii, twigSteps);
          Tube(sketch, twig, twigRadii, twigSides);
          // Each twig gives two attachments, which with the limb's tip makes seven per variant.
          // The halfway index suits both twig lengths: 1 of three points for shrubs, 2 of five for
          // trees.
          attachments.push_back({twig.back(), direction});
          // Halfway along the twig.
          attachments.push_back({twig[twig.size() / 2], Point3(0.2f, 1.0f, side * 0.6f)});
        }
        break;
      }
      case BranchStyle::kConifer:
      case BranchStyle::kCedar: {
        const bool cedar = recipe.branchStyle == BranchStyle::kCedar;
        const float length = (cedar ? 22.0f : 40.0f) * (0.85f + 0.3f * jitter);
        // Conifer branches start almost level and sag under a negative bend, while cedar sprays
        // start higher and keep rising.
        Limb(Point3(), Point3(1, cedar ? 0.2f : 0.05f, 0), Point3(0, cedar ? 0.2f : -0.25f, 0),
             length, cedar ? 0.6f : 1.0f, 0.15f, points, radii);
        Tube(sketch, points, radii, 4);
        // Starts at 1 so that no foliage sits where the branch meets the trunk. Points 1 to 4 get
        // markers on alternate sides, beginning with -z, and the tip gets a second one pointing
        // outwards, five in all.
        for (size_t i = 1; i < points.size(); ++i) {
          const float side = (i % 2 == 0) ? 1.0f : -1.0f;
          attachments.push_back({points[i], Point3(0.5f, 0.15f, side)});
        }
        attachments.push_back({points.back(), points.back() - points[points.size() - 2]});
        break;
      }
      case BranchStyle::kFrond:
      case BranchStyle::kFanFrond: {
        const bool fan = recipe.branchStyle == BranchStyle::kFanFrond;
        // A frond is all surface and adds no attachments, so no markers are made for it.
        // GrowthParams matches this by setting a palm's foliage counts to 0.
        Frond(sketch, (fan ? 70.0f : 110.0f) * (0.85f + 0.3f * jitter), fan ? 60.0f : 40.0f,
              fan ? 0.3f : 0.55f + 0.2f * jitter, fan);
        break;
      }
    }
    const bool frond = recipe.branchStyle == BranchStyle::kFrond ||
                       recipe.branchStyle == BranchStyle::kFanFrond;
    // The variant's tubes or strip become one mesh, so a variant can have only one material.
    AddWeldedSketch(variant, sketch, frond ? FrondMaterial(recipe) : bark);
    // Markers hang under the root, not under their variant, and are tied to it by the number in
    // their name. They are numbered from 0 in the order the attachments were added.
    for (size_t k = 0; k < attachments.size(); ++k) {
      Marker(root, a, static_cast<int>(k), attachments[k].first, attachments[k].second, marker);
    }
  }
  return model;
}

// Returns a model with a single foliage part. The part is named "foliage1_v" for fruit and
// "foliage1" for everything else.
std::unique_ptr<Model> FoliageModel(const KitRecipe& recipe) {
  auto model = NewModel(QString::fromLatin1(recipe.foliage));
  Sketch sketch;
  if (recipe.leafStyle == LeafStyle::kFruit) {
    // A hanging cluster that stands upright wherever it is attached.
    CrossedCards(sketch, 12.0f, 12.0f, 0.0f);
    AddWeldedSketch(AddPart(model->RootPart(), QStringLiteral("foliage1_v")), sketch,
              LeafMaterial(recipe));
    return model;
  }
  // A cluster length of 34 gives cards 34 long and 27.2 wide whose far end is raised by 3.4.
  CrossedCards(sketch, recipe.clusterLength, recipe.clusterLength * 0.8f, recipe.clusterLength * 0.1f);
  AddWeldedSketch(AddPart(model->RootPart(), QStringLiteral("foliage1")), sketch, LeafMaterial(recipe));
  return model;
}

}  // namespace

// Builds both models afresh on every call and hands them to the caller, so a caller that needs a
// kit repeatedly should keep the result. Nothing is written; the paths refer to files that
// WriteKits produces.
KitModels MakeKit(Kit kit) {
  const KitRecipe& recipe = RecipeOf(kit);
  KitModels models;
  models.branches = BranchModel(recipe);
  models.foliage = FoliageModel(recipe);
  models.branchPath = DataPath(recipe.folder, "branch", recipe.branch, "qvm");
  models.foliagePath = DataPath(recipe.folder, "foliage", recipe.foliage, "qvm");
  models.barkPath = DataPath(recipe.folder, "bark", recipe.bark, "jpg");
  return models;
}

void WriteKits(ContentWriter& out) {
  // Holds the paths already written, since many rows share files. The folder is part of the path,
  // so the maple bark is written twice, once under tree2 and once under shrub2.
  QSet<QString> done;
  for (const KitRecipe& recipe : kKits) {
    const QString bark = FilePath(recipe.folder, "bark", recipe.bark, "jpg");
    if (!done.contains(bark)) {
      out.WriteImage(bark, BarkPicture(recipe.bark));
      done.insert(bark);
    }
    const QString branch = FilePath(recipe.folder, "branch", recipe.branch, "qvm");
    if (!done.contains(branch)) {
      std::unique_ptr<Model> model = BranchModel(recipe);
      objectmodels::WriteModel(out, branch, *model);
      // Only frond branches have a picture of their own; the others use the bark written above.
      if (recipe.branchStyle == BranchStyle::kFrond || recipe.branchStyle == BranchStyle::kFanFrond) {
        out.WriteImage(FilePath(recipe.folder, "branch", recipe.branch, "tga"), FrondPicture(recipe),
                       true);
      }
      done.insert(branch);
    }
    // The foliage model and its leaf picture are written as a pair under one entry. Both palm rows
    // name the same foliage, so the second finds it done.
    const QString foliage = FilePath(recipe.folder, "foliage", recipe.foliage, "qvm");
    if (!done.contains(foliage)) {
      std::unique_ptr<Model> model = FoliageModel(recipe);
      objectmodels::WriteModel(out, foliage, *model);
      out.WriteImage(FilePath(recipe.folder, "foliage", recipe.foliage, "tga"), LeafPicture(recipe),
                     true);
      done.insert(foliage);
    }
  }
}

// Fills in the numbers for GenerateTree by form alone. Apart from choosing between a small and a
// tall palm, the mature height is not used, so plants of one form share the same trunk size and
// differ by seeds and kit.
TreeParams GrowthParams(const PlantEntry& entry, const KitModels& kit) {
  TreeParams p;
  p.trunkTexture = kit.barkPath;
  p.branchModel = kit.branchPath;
  p.foliageModel = kit.foliagePath;
  // The botanical name is the seed, so plants listed with the same botanical name get the same
  // three seeds.
  const uint64_t seed = SeedOf(entry.botanical);
  // Three separate 15-bit slices of the hash, bits 0 to 14, 15 to 29 and 30 to 44, give unrelated
  // seeds from 0 to 32767 that fit an int.
  p.trunkSeed = static_cast<int>(seed & 0x7FFF);
  p.branchSeed = static_cast<int>((seed >> 15) & 0x7FFF);
  p.foliageSeed = static_cast<int>((seed >> 30) & 0x7FFF);
  // Sets the four ends of a range at once. The values go in as bottom minimum, bottom maximum, top
  // minimum, top maximum; swapping any of them compiles without complaint.
  auto ranged = [](float& minBottom, float& maxBottom, float& minTop, float& maxTop, float b0,
                   float b1, float t0, float t1) {
    minBottom = b0;
    maxBottom = b1;
    minTop = t0;
    maxTop = t1;
  };
  // Foliage may roll through the full circle in every form. Fields that a case below does not set
  // keep the TreeParams defaults, as the foliage tilt does outside the broadleaf case.
  p.foliageMinRollBottom = p.foliageMinRollTop = 0.0f;
  p.foliageMaxRollBottom = p.foliageMaxRollTop = 360.0f;
  switch (entry.form) {
    case Form::kBroadleaf:
      p.trunkHeight = 170; p.trunkTopDiam = 3; p.trunkBotDiam = 9; p.trunkCurveFactor = 10;
      p.trunkNumSegs = 10; p.trunkNumSides = 6;
      // In each form the spacing is about the branched height over the number of branches: here
      // (170 - 70) / 22 = 4.55, set as 4.5. Changing the count or the heights calls for a new
      // spacing.
      p.numBranches = 22; p.branchStartHeight = 70; p.branchEndHeight = 170;
      // 137.5 degrees is close to the golden angle, which keeps successive branches from lining up
      // above one another.
      p.branchSpacingDist = 4.5f; p.branchSpacingAngle = 137.5f;
      ranged(p.branchMinScaleBottom, p.branchMaxScaleBottom, p.branchMinScaleTop,
             p.branchMaxScaleTop, 110, 130, 60, 75);
      ranged(p.branchMinTiltBottom, p.branchMaxTiltBottom, p.branchMinTiltTop, p.branchMaxTiltTop,
             25, 40, 60, 78);
      ranged(p.branchMinRollBottom, p.branchMaxRollBottom, p.branchMinRollTop, p.branchMaxRollTop,
             60, 120, 60, 120);
      p.foliageMinBottom = p.foliageMinTop = 5; p.foliageMaxBottom = p.foliageMaxTop = 7;
      ranged(p.foliageMinScaleBottom, p.foliageMaxScaleBottom, p.foliageMinScaleTop,
             p.foliageMaxScaleTop, 100, 125, 85, 110);
      ranged(p.foliageMinTiltBottom, p.foliageMaxTiltBottom, p.foliageMinTiltTop,
             p.foliageMaxTiltTop, -15, 15, -15, 15);
      break;
    case Form::kConifer:
      p.trunkHeight = 300; p.trunkTopDiam = 1; p.trunkBotDiam = 10; p.trunkCurveFactor = 3;
      p.trunkNumSegs = 12; p.trunkNumSides = 6;
      p.numBranches = 44; p.branchStartHeight = 40; p.branchEndHeight = 300;
      p.branchSpacingDist = 5.9f; p.branchSpacingAngle = 137.5f;
      // The cone shape comes from these scales, from 150 to 170 at the bottom down to 20 to 30 at
      // the top.
      ranged(p.branchMinScaleBottom, p.branchMaxScaleBottom, p.branchMinScaleTop,
             p.branchMaxScaleTop, 150, 170, 20, 30);
      ranged(p.branchMinTiltBottom, p.branchMaxTiltBottom, p.branchMinTiltTop, p.branchMaxTiltTop,
             0, 8, 25, 40);
      ranged(p.branchMinRollBottom, p.branchMaxRollBottom, p.branchMinRollTop, p.branchMaxRollTop,
             80, 100, 80, 100);
      p.foliageMinBottom = 5; p.foliageMaxBottom = 6; p.foliageMinTop = 3; p.foliageMaxTop = 4;
      ranged(p.foliageMinScaleBottom, p.foliageMaxScaleBottom, p.foliageMinScaleTop,
             p.foliageMaxScaleTop, 110, 130, 60, 80);
      break;
    case Form::kColumnar:
      p.trunkHeight = 260; p.trunkTopDiam = 1; p.trunkBotDiam = 7; p.trunkCurveFactor = 2;
      p.trunkNumSegs = 8; p.trunkNumSides = 6;
      p.numBranches = 44; p.branchStartHeight = 10; p.branchEndHeight = 260;
      p.branchSpacingDist = 5.7f; p.branchSpacingAngle = 137.5f;
      // Much less taper than the conifer above, and shorter at the bottom, for a narrow outline.
      ranged(p.branchMinScaleBottom, p.branchMaxScaleBottom, p.branchMinScaleTop,
             p.branchMaxScaleTop, 70, 90, 30, 45);
      ranged(p.branchMinTiltBottom, p.branchMaxTiltBottom, p.branchMinTiltTop, p.branchMaxTiltTop,
             55, 65, 70, 80);
      ranged(p.branchMinRollBottom, p.branchMaxRollBottom, p.branchMinRollTop, p.branchMaxRollTop,
             0, 360, 0, 360);
      p.foliageMinBottom = p.foliageMinTop = 4; p.foliageMaxBottom = p.foliageMaxTop = 5;
      ranged(p.foliageMinScaleBottom, p.foliageMaxScaleBottom, p.foliageMinScaleTop,
             p.foliageMaxScaleTop, 100, 120, 70, 90);
      break;
    case Form::kPalm: {
      // Heights under 200 inches give the small palm; exactly 200 already gives the tall one.
      const bool small = entry.matureHeight < 200.0f;
      p.trunkHeight = small ? 90 : 260; p.trunkTopDiam = small ? 6 : 9;
      p.trunkBotDiam = small ? 10 : 13; p.trunkCurveFactor = small ? 8 : 22;
      p.trunkNumSegs = 8; p.trunkNumSides = 8;
      // All 14 fronds leave from the top 2 inches of the trunk, so the spacing is only 0.15 (2 /
      // 14 = 0.143). The height must be set before this line reads it.
      p.numBranches = 14; p.branchStartHeight = p.trunkHeight - 2;
      p.branchEndHeight = p.trunkHeight; p.branchSpacingDist = 0.15f;
      p.branchSpacingAngle = 137.5f;
      ranged(p.branchMinScaleBottom, p.branchMaxScaleBottom, p.branchMinScaleTop,
             p.branchMaxScaleTop, small ? 55 : 85, small ? 70 : 110, small ? 55 : 85,
             small ? 70 : 110);
      ranged(p.branchMinTiltBottom, p.branchMaxTiltBottom, p.branchMinTiltTop, p.branchMaxTiltTop,
             -10, 45, -10, 45);
      ranged(p.branchMinRollBottom, p.branchMaxRollBottom, p.branchMinRollTop, p.branchMaxRollTop,
             -10, 10, -10, 10);
      // The fronds have no attachment markers, so no foliage is asked for.
      p.foliageMinBottom = p.foliageMinTop = p.foliageMaxBottom = p.foliageMaxTop = 0;
      break;
    }
    case Form::kShrub:
    // Forms without a case of their own fall in here and receive shrub values.
    default: {
      // Juniper is recognised by its kit, not its form. It takes lower tilt ranges, 5 to 15 at the
      // bottom where other shrubs have 15 to 30.
      const bool spreading = entry.kit == Kit::kJuniper;
      p.trunkHeight = 26; p.trunkTopDiam = 0.8f; p.trunkBotDiam = 1.6f; p.trunkCurveFactor = 20;
      p.trunkNumSegs = 4; p.trunkNumSides = 5;
      p.numBranches = 18; p.branchStartHeight = 9; p.branchEndHeight = 26;
      p.branchSpacingDist = 1.0f; p.branchSpacingAngle = 137.5f;
      ranged(p.branchMinScaleBottom, p.branchMaxScaleBottom, p.branchMinScaleTop,
             p.branchMaxScaleTop, 110, 130, 70, 90);
      ranged(p.branchMinTiltBottom, p.branchMaxTiltBottom, p.branchMinTiltTop, p.branchMaxTiltTop,
             spreading ? 5 : 15, spreading ? 15 : 30, spreading ? 20 : 50, spreading ? 30 : 70);
      ranged(p.branchMinRollBottom, p.branchMaxRollBottom, p.branchMinRollTop, p.branchMaxRollTop,
             -30, 30, -30, 30);
      p.foliageMinBottom = p.foliageMinTop = 5; p.foliageMaxBottom = p.foliageMaxTop = 7;
      ranged(p.foliageMinScaleBottom, p.foliageMaxScaleBottom, p.foliageMinScaleTop,
             p.foliageMaxScaleTop, 90, 115, 80, 100);
      break;
    }
  }
  return p;
}

}  // namespace plantlibrary
