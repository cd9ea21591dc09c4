// The swimming pool styles of the pool wizard: ready-made pools with their
// decking in "pool/style/*.sty" ("Pool Style1" first, the wizard's
// default), each with a plan picture in
// "pool/style/preview/preview_<name>.bmp".
//
// A style file is a copied selection (UTF-16 key=value text: "FileVersion",
// then "[SceneObjects]"). Its pool and decking are real objects, set up
// here from their outlines and written by their own Save, so that a style
// always reads back as they read themselves. The decking is a rectangle
// round the pool that the pool trims. The pictures are drawn from the same
// outlines: the decking on a lawn, coping round the pool's rim, a tile line
// inside it and the water over the finish.
#include <QBrush>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "content/stylepreviews.h"
#include "content/contentgen.h"
#include "content/datafolderscope.h"
#include "core/clipboard.h"
#include "geometry/box.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/water/pool.h"
#include "objects/water/pooldecking.h"

namespace {

constexpr int kPreviewSize = kStylePreviewSize;
// The coping band and the tile line as the picture draws them (inches).
constexpr float kCopingWidth = 12.0f;
constexpr float kTileLine = 4.0f;
// How far the decking reaches beyond the pool's bounds.
constexpr float kDeckingMargin = 48.0f;

struct PoolStyleDef {
  const char* name;
  std::vector<Point3> outline;  // plan points (x, 0, z), in order round the pool
  bool spline;                  // the points' curve type: spline, else line
  float shallow;                // depth at the profile's first (min x) end
  float deep;                   // depth at its other end
  const char* finish;           // a texture of pool/finish
  const char* coping;           // a texture of pool/coping
  const char* tile;             // a texture of pool/tile
  int copingType;
};

std::vector<Point3> Loop(std::initializer_list<std::pair<float, float>> xz) {
  std::vector<Point3> points;
  for (const auto& [x, z] : xz) points.emplace_back(x, 0.0f, z);
  return points;
}

std::vector<Point3> Ellipse(float rx, float rz, int count) {
  std::vector<Point3> points;
  for (int i = 0; i < count; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / count;
    points.emplace_back(rx * static_cast<float>(std::cos(angle)), 0.0f,
                        rz * static_cast<float>(std::sin(angle)));
  }
  return points;
}

const std::vector<PoolStyleDef>& StyleTable() {
  static const std::vector<PoolStyleDef> styles = {
      // A plain rectangle, 32 by 16 feet, shallow to deep along its length.
      {"Pool Style1", Loop({{-192, -96}, {192, -96}, {192, 96}, {-192, 96}}), false, 42, 96,
       "Pebble Fina(R)-Bella blue.bmp", "Rust.jpg", "Tile692.jpg", Pool::kCopingBullnose},
      // Roman ends: a rectangle with a rounded end at each short side.
      {"Pool Style2",
       Loop({{-150, -84}, {150, -84}, {204, -48}, {216, 0}, {204, 48}, {150, 84}, {-150, 84},
             {-204, 48}, {-216, 0}, {-204, -48}}),
       true, 42, 84, "White Plaster.bmp", "Travertine.jpg", "Tile318.jpg", Pool::kCopingBullnose},
      // A kidney: two lobes of different size with a waist.
      {"Pool Style3",
       Loop({{-180, -30}, {-140, -96}, {-60, -104}, {0, -60}, {70, -96}, {160, -84}, {204, -10},
             {170, 80}, {60, 104}, {-40, 70}, {-130, 92}, {-190, 50}}),
       true, 42, 90, "Light Blue Plaster.bmp", "Sandstone.jpg", "Tile215.jpg",
       Pool::kCopingBullnose},
      // An L: a lap lane with a shallow play area at one end.
      {"Pool Style4",
       Loop({{-216, -72}, {216, -72}, {216, 72}, {-60, 72}, {-60, 168}, {-216, 168}}), false, 36,
       72, "Pebble Tahoe.bmp", "Limestone.jpg", "Tile101.jpg", Pool::kCopingFlat},
      // An oval.
      {"Pool Style5", Ellipse(200, 110, 12), true, 42, 84, "Quartz Aqua.bmp", "Travertine.jpg",
       "Tile347.jpg", Pool::kCopingBullnose},
      // A free-form lagoon with rough-cut stone coping.
      {"Pool Style6",
       Loop({{-200, -40}, {-150, -110}, {-40, -90}, {40, -130}, {150, -100}, {210, -20},
             {180, 70}, {90, 90}, {20, 130}, {-90, 110}, {-170, 60}}),
       true, 36, 84, "Pebble Midnight.bmp", "Bluestone.jpg", "Tile426.jpg",
       Pool::kCopingRoughCut},
      // Grecian: a rectangle with its corners cut.
      {"Pool Style7",
       Loop({{-156, -96}, {156, -96}, {192, -60}, {192, 60}, {156, 96}, {-156, 96}, {-192, 60},
             {-192, -60}}),
       false, 42, 96, "Blue Plaster.bmp", "Concrete.jpg", "Tile533.jpg", Pool::kCopingFlat},
  };
  return styles;
}

QString Stored(const char* folder, const char* file) {
  return QStringLiteral("data\\pool\\%1\\%2").arg(QLatin1String(folder), QString::fromLatin1(file));
}

// The pool of a style, set up without a scene: the outline with coping on
// every edge, the style's materials and coping, and its depth profile
// running from the shallow end to the deep end.
std::unique_ptr<Pool> MakePool(const PoolStyleDef& style) {
  auto pool = std::make_unique<Pool>(1, 1);
  const int32_t kind = style.spline ? kPointSpline : kPointLine;
  pool->InitFromPoints(style.outline, std::vector<int32_t>(style.outline.size(), kind));
  pool->FinishMaterial().GetMainMaterial().SetTextureByName(Stored("finish", style.finish));
  pool->CopingMaterial().GetMainMaterial().SetTextureByName(Stored("coping", style.coping));
  pool->TileMaterial().SetTextureByName(Stored("tile", style.tile));
  pool->SetCopingType(style.copingType);
  Shape& profile = pool->GetDepthProfile();
  if (!profile.curves.empty() && profile.curves[0]->points.size() == 2) {
    profile.curves[0]->points[0].params[Pool::kParamDepth] = style.shallow;
    profile.curves[0]->points[1].params[Pool::kParamDepth] = style.deep;
  }
  pool->Rebuild();
  return pool;
}

// The decking round the pool: a rectangle the margin beyond the pool's
// plan bounds, trimmed by the pool.
std::vector<Point3> DeckingOutline(const Pool& pool) {
  const BoundingBox bounds = pool.GetBounds();
  const float x0 = bounds.min.x - kDeckingMargin, x1 = bounds.max.x + kDeckingMargin;
  const float z0 = bounds.min.z - kDeckingMargin, z1 = bounds.max.z + kDeckingMargin;
  return {Point3(x0, 0, z0), Point3(x1, 0, z0), Point3(x1, 0, z1), Point3(x0, 0, z1)};
}

std::unique_ptr<PoolDecking> MakeDecking(const std::vector<Point3>& outline) {
  auto decking = std::make_unique<PoolDecking>(2, 1);
  decking->InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
  decking->SetProp(PoolDecking::kPropAutoTrim, QStringLiteral("1"));
  return decking;
}

QByteArray StyleFile(Pool& pool, PoolDecking& decking) {
  QByteArray bytes;
  WriteSelectionText({&pool, &decking}, bytes);
  return bytes;
}

// A texture of the data folder as a brush repeating every `repeat` inches,
// or the colour when the picture is missing.
QBrush TextureBrush(ContentWriter& out, const QString& relative, float repeat,
                    const QColor& standIn) {
  const QImage texture(out.PathOf(relative));
  if (texture.isNull()) return QBrush(standIn);
  QBrush brush(texture);
  brush.setTransform(QTransform::fromScale(repeat / texture.width(), repeat / texture.height()));
  return brush;
}

// The picture of a style: the pool in plan, north up, fitted into the
// picture with a margin of paving round it.
QImage StylePicture(const PoolStyleDef& style, const Pool& pool,
                    const std::vector<Point3>& deckingOutline, ContentWriter& out) {
  QImage picture(kPreviewSize, kPreviewSize, QImage::Format_RGB32);
  picture.fill(QColor(104, 140, 72));
  const std::vector<Point3>& points = pool.GetOutline().outline.points;
  if (points.size() < 3) return picture;

  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (const Point3& p : deckingOutline) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
  }
  double scale = 0.0;
  const QTransform toPicture = StylePreviewTransform(minX, maxX, minZ, maxZ, 12, &scale);

  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setTransform(toPicture);
  // The decking: its stone at 3 feet, with a darker edge.
  const QPainterPath decking = PlanOutlinePath(deckingOutline);
  painter.fillPath(decking, TextureBrush(out, QStringLiteral("retwall/Stone76.jpg"), 36.0f,
                                         QColor(206, 198, 182)));
  painter.strokePath(decking, QPen(QColor(120, 112, 100), 1.5 / scale));
  const QPainterPath rim = PlanOutlinePath(points);

  // Coping: a band on both sides of the rim line, the outer half showing.
  QPen coping(TextureBrush(out, QStringLiteral("pool/coping/") + QString::fromLatin1(style.coping),
                           24.0f, QColor(190, 150, 110)),
              2 * kCopingWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
  painter.strokePath(rim, coping);

  // The water over the finish: the finish seen through blue water, a
  // little lighter towards the shallow end.
  painter.save();
  painter.setClipPath(rim);
  painter.fillPath(rim, TextureBrush(out, QStringLiteral("pool/finish/") +
                                              QString::fromLatin1(style.finish),
                                     48.0f, QColor(96, 150, 196)));
  QLinearGradient water(QPointF(minX, 0), QPointF(maxX, 0));
  water.setColorAt(0, QColor(110, 190, 230, 120));
  water.setColorAt(1, QColor(20, 80, 150, 150));
  painter.fillPath(rim, water);
  // The tile line just inside the coping.
  QPen tile(TextureBrush(out, QStringLiteral("pool/tile/") + QString::fromLatin1(style.tile), 6.0f,
                         QColor(40, 96, 160)),
            2 * kTileLine, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
  painter.strokePath(rim, tile);
  painter.restore();

  // The rim's inner edge over the water, where the coping overhangs.
  QPen edge(QColor(80, 70, 60, 140), 1.0 / scale);
  painter.strokePath(rim, edge);
  painter.end();
  return picture;
}

}  // namespace

QStringList PoolStyleNames() {
  QStringList names;
  for (const PoolStyleDef& style : StyleTable()) names << QString::fromLatin1(style.name);
  return names;
}

void GeneratePoolStyles(ContentWriter& out) {
  // The pools write their textures as stored paths.
  const DataFolderScope storedPaths(out);
  for (const PoolStyleDef& style : StyleTable()) {
    const QString name = QString::fromLatin1(style.name);
    std::unique_ptr<Pool> pool = MakePool(style);
    const std::vector<Point3> deckingOutline = DeckingOutline(*pool);
    std::unique_ptr<PoolDecking> decking = MakeDecking(deckingOutline);
    out.WriteFile(QStringLiteral("pool/style/%1.sty").arg(name), StyleFile(*pool, *decking));
    out.WriteImage(QStringLiteral("pool/style/preview/preview_%1.bmp").arg(name),
                   StylePicture(style, *pool, deckingOutline, out));
  }
}
