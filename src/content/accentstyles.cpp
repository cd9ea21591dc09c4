// The accent styles of the accent wizard: ready-made groups of accent
// shapes and strips in "accent/style/*.sty", with a plan picture of each
// in "accent/style/preview/preview_<name>.bmp". The patio styles hold a
// whole patio as well, with its accents lying on it, cut into its paving
// once the style is placed.
//
// A style file is a copied selection (UTF-16 key=value text: "FileVersion",
// then "[SceneObjects]"). Its objects are real accents and patios, made
// through a control table of their own, set up here and written by their
// own Save, so that a style always reads back as the objects read
// themselves. The pictures are drawn from the same outlines,
// filled with the paving textures they name (generated before the styles;
// a flat colour stands in when a texture is missing).
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "content/stylepreviews.h"
#include "content/contentgen.h"
#include "content/datafolderscope.h"
#include "content/styleobjecttable.h"
#include "core/clipboard.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/paving/accent.h"
#include "objects/paving/patio.h"

namespace {

constexpr int kPreviewSize = kStylePreviewSize;

struct PlanPoint {
  float x;
  float z;
};
using PlanLoop = std::vector<PlanPoint>;

// One accent of a style: a shape (outer loop and holes) or a strip along a
// path.
struct AccentPiece {
  bool strip = false;
  PlanLoop outline;
  std::vector<PlanLoop> holes;  // shapes only
  bool closed = true;           // strips only; a shape is always closed
  float width = 10.0f;          // strips only
  bool spline = false;          // the points' curve type: spline, else line
  const char* texture = "";     // a paving texture's name
  QColor standIn;               // the picture's colour without the texture
  bool border = false;
  uint32_t borderColour = 0xFF000000u;
  float borderWidth = 0.5f;
};

// The patio under a patio style's accents: its outline, paving and the
// border laid along every edge.
struct PatioPiece {
  PlanLoop outline;
  const char* paving = "";
  QColor pavingStandIn;
  const char* border = "";
  QColor borderStandIn;
};

// How wide the picture draws a patio's border band.
constexpr float kPatioBorderBand = 8.0f;

struct AccentStyleDef {
  AccentStyleDef(const char* styleName, std::vector<AccentPiece> accents,
                 std::optional<PatioPiece> under = std::nullopt)
      : name(styleName), pieces(std::move(accents)), patio(std::move(under)) {}

  const char* name;
  std::vector<AccentPiece> pieces;
  std::optional<PatioPiece> patio;
};

PlanLoop Polygon(float cx, float cz, float radius, int sides, float turn = 0.0f) {
  PlanLoop loop;
  for (int i = 0; i < sides; ++i) {
    const double angle = 2.0 * std::numbers::pi * (i + turn) / sides;
    loop.push_back({cx + radius * static_cast<float>(std::cos(angle)),
                    cz + radius * static_cast<float>(std::sin(angle))});
  }
  return loop;
}

PlanLoop Rect(float x0, float z0, float x1, float z1) {
  return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
}

// A star of `points` tips between the two radii.
PlanLoop Star(float outer, float inner, int points) {
  PlanLoop loop;
  for (int i = 0; i < points * 2; ++i) {
    const double angle = std::numbers::pi * i / points + std::numbers::pi / 2.0;
    const float r = i % 2 == 0 ? outer : inner;
    loop.push_back({r * static_cast<float>(std::cos(angle)), r * static_cast<float>(std::sin(angle))});
  }
  return loop;
}

AccentPiece ShapePiece(PlanLoop outline, const char* texture, QColor standIn) {
  AccentPiece piece;
  piece.outline = std::move(outline);
  piece.texture = texture;
  piece.standIn = standIn;
  return piece;
}

AccentPiece StripPiece(PlanLoop path, bool closed, float width, const char* texture,
                       QColor standIn) {
  AccentPiece piece = ShapePiece(std::move(path), texture, standIn);
  piece.strip = true;
  piece.closed = closed;
  piece.width = width;
  return piece;
}

AccentPiece WithBorder(AccentPiece piece, uint32_t colour, float width) {
  piece.border = true;
  piece.borderColour = colour;
  piece.borderWidth = width;
  return piece;
}

AccentPiece WithHole(AccentPiece piece, PlanLoop hole) {
  piece.holes.push_back(std::move(hole));
  return piece;
}

const QColor kBrick(150, 70, 50);
const QColor kCharcoal(70, 70, 72);
const QColor kStone(176, 164, 140);
const QColor kSlate(96, 100, 108);
const QColor kTerracotta(176, 96, 66);

// Patio1 comes first: the wizard opens on it.
std::vector<AccentStyleDef> AccentStyleTable() {
  std::vector<AccentStyleDef> styles;
  // A herringbone circle in a soldier-course ring.
  styles.push_back(
      {"Patio1",
       {ShapePiece(Polygon(0, 0, 60, 24), "Brick Herringbone Red", kBrick),
        WithHole(ShapePiece(Polygon(0, 0, 70, 24), "Brick Soldier Course", kBrick),
                 Polygon(0, 0, 60, 24))}});
  // A square of charcoal pavers around a travertine diamond.
  styles.push_back(
      {"Patio2",
       {WithHole(ShapePiece(Rect(-60, -60, 60, 60), "Paver Square Charcoal", kCharcoal),
                 Polygon(0, 0, 40, 4)),
        WithBorder(ShapePiece(Polygon(0, 0, 40, 4), "Travertine", kStone), 0xFF303030u, 1.0f)}});
  // A gently winding cobblestone border.
  {
    AccentPiece path = StripPiece({{-96, 0}, {-48, 24}, {0, 0}, {48, -24}, {96, 0}}, false, 12,
                                  "Cobblestone", kSlate);
    path.spline = true;
    styles.push_back({"Border1", {path}});
  }
  // A flagstone circle.
  styles.push_back({"Circle1", {ShapePiece(Polygon(0, 0, 48, 20), "Flagstone Sandstone", kStone)}});
  // Stepping stones.
  {
    AccentStyleDef stones{"Stones1", {}};
    for (int i = 0; i < 5; ++i) {
      const float z = (i % 2 == 0) ? -6.0f : 6.0f;
      stones.pieces.push_back(
          ShapePiece(Polygon(-60.0f + 30.0f * i, z, 11, 8, 0.5f), "Slate Flag", kSlate));
    }
    styles.push_back(std::move(stones));
  }
  // A star inlay with a dark border.
  styles.push_back({"Inlay1", {WithBorder(ShapePiece(Star(54, 22, 8), "Concrete Tinted Terracotta",
                                                    kTerracotta),
                                         0xFF202020u, 1.5f)}});
  // A checkerboard of two pavers.
  {
    AccentStyleDef checker{"Checker1", {}};
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        const float x = -36.0f + 24.0f * column;
        const float z = -36.0f + 24.0f * row;
        const bool dark = (row + column) % 2 == 0;
        checker.pieces.push_back(ShapePiece(Rect(x, z, x + 24, z + 24),
                                            dark ? "Paver Square Charcoal" : "Travertine",
                                            dark ? kCharcoal : kStone));
      }
    }
    styles.push_back(std::move(checker));
  }
  // A running-bond brick band round a rectangle.
  styles.push_back({"Edge1", {StripPiece(Rect(-72, -48, 72, 48), true, 10,
                                         "Brick Running Bond Red", kBrick)}});
  // The patio styles: a 16-foot square of sandstone flags in a brick
  // soldier course, a herringbone circle in its middle...
  styles.push_back({"Patio3",
                    {ShapePiece(Polygon(0, 0, 42, 24), "Brick Herringbone Red", kBrick)},
                    PatioPiece{Rect(-96, -96, 96, 96), "Flagstone Sandstone", kStone,
                               "Brick Soldier Course", kBrick}});
  // ...and an octagon of travertine bordered in charcoal pavers, with a
  // cobblestone ring round a slate star.
  {
    AccentPiece ring = StripPiece(Polygon(0, 0, 60, 24), true, 8, "Cobblestone", kSlate);
    styles.push_back({"Patio4",
                      {ring, WithBorder(ShapePiece(Star(40, 18, 6), "Slate Flag", kSlate),
                                        0xFF202020u, 1.0f)},
                      PatioPiece{Polygon(0, 0, 104, 8, 0.5f), "Travertine", kStone,
                                 "Paver Square Charcoal", kCharcoal}});
  }
  return styles;
}

QString TexturePath(const char* texture) {
  return QStringLiteral("data\\region\\%1.jpg").arg(QString::fromLatin1(texture));
}

std::vector<Point3> ToPoints(const PlanLoop& loop) {
  std::vector<Point3> points;
  points.reserve(loop.size());
  for (const PlanPoint& p : loop) points.emplace_back(p.x, 0.0f, p.z);
  return points;
}

// The accent of a piece, set up without a scene: outline, material and
// border; the strip's corners all mitred.
AccentObject* MakeAccent(StyleObjectTable& table, const AccentPiece& piece) {
  AccentObject* accent = nullptr;
  const int32_t kind = piece.spline ? kPointSpline : kPointLine;
  if (piece.strip) {
    auto* strip = table.Make<AccentStrip>();
    if (strip == nullptr) return nullptr;
    strip->SetWidth(piece.width);
    Shape& outline = *strip->GetShape();
    outline.SetFromPoints(Matrix4(), ToPoints(piece.outline),
                          std::vector<int32_t>(piece.outline.size(), kind), piece.closed);
    for (auto& curve : outline.curves) {
      for (CurvePoint& p : curve->points) p.params[AccentStrip::kParamCorner] = AccentStrip::kCornerMiter;
    }
    accent = strip;
  } else {
    auto* shape = table.Make<AccentShape>();
    if (shape == nullptr) return nullptr;
    // The outer loop first, then the holes, one curve each.
    CurveList curves;
    auto addLoop = [&](const PlanLoop& loop) {
      Shape single;
      single.SetFromPoints(Matrix4(), ToPoints(loop), std::vector<int32_t>(loop.size(), kind), true);
      for (auto& curve : single.curves) curves.push_back(std::move(curve));
      single.curves.clear();
    };
    addLoop(piece.outline);
    for (const PlanLoop& hole : piece.holes) addLoop(hole);
    shape->GetShape()->SetCurves(curves);
    accent = shape;
  }
  accent->GetMaterial().GetMainMaterial().SetTextureByName(TexturePath(piece.texture));
  accent->SetAddBorder(piece.border);
  accent->SetBorderColor(piece.borderColour);
  accent->SetBorderWidth(piece.borderWidth);
  return accent;
}

// The patio of a patio style, on level ground: its outline, border on
// every edge, paving and border textures.
Patio* MakePatio(StyleObjectTable& table, const PatioPiece& piece) {
  auto* patio = table.Make<Patio>();
  if (patio == nullptr) return nullptr;
  const PatioSettings settings;
  const std::vector<Point3> points = ToPoints(piece.outline);
  patio->GetPavingMaterial().GetMainMaterial().SetTextureByName(TexturePath(piece.paving));
  patio->GetBorderMaterial().GetMainMaterial().SetTextureByName(TexturePath(piece.border));
  patio->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), settings);
  return patio;
}

QByteArray StyleFile(const AccentStyleDef& style) {
  StyleObjectTable table({GetCreatorAccentShape(), GetCreatorAccentStrip(), GetCreatorPatio()});
  std::vector<Object*> objects;
  // The patio first: the accents lie on it.
  if (style.patio) {
    if (Patio* patio = MakePatio(table, *style.patio)) objects.push_back(patio);
  }
  for (const AccentPiece& piece : style.pieces) {
    if (AccentObject* accent = MakeAccent(table, piece)) objects.push_back(accent);
  }
  QByteArray bytes;
  WriteSelectionText(objects, bytes);
  return bytes;
}

QPainterPath LoopPath(const PlanLoop& loop, bool closed) {
  QPainterPath path;
  for (size_t i = 0; i < loop.size(); ++i) {
    const QPointF p(loop[i].x, loop[i].z);
    if (i == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
  if (closed) path.closeSubpath();
  return path;
}

// The picture of a style: its accents in plan on a lawn, north up, the
// whole style fitted into the picture with a margin.
QImage StylePicture(const AccentStyleDef& style, ContentWriter& out) {
  QImage picture(kPreviewSize, kPreviewSize, QImage::Format_RGB32);
  picture.fill(QColor(104, 140, 72));

  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  if (style.patio) {
    for (const PlanPoint& p : style.patio->outline) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minZ = std::min(minZ, p.z);
      maxZ = std::max(maxZ, p.z);
    }
  }
  for (const AccentPiece& piece : style.pieces) {
    const float grow = piece.strip ? piece.width : 0.0f;
    for (const PlanPoint& p : piece.outline) {
      minX = std::min(minX, p.x - grow);
      maxX = std::max(maxX, p.x + grow);
      minZ = std::min(minZ, p.z - grow);
      maxZ = std::max(maxZ, p.z + grow);
    }
  }
  double scale = 0.0;
  const QTransform toPicture = StylePreviewTransform(minX, maxX, minZ, maxZ, 16, &scale);

  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setTransform(toPicture);
  // A paving texture's brush, one repeat over 36 inches as on the accents;
  // the flat colour without the texture.
  auto pavingBrush = [&out](const char* name, const QColor& standIn) {
    QBrush brush(standIn);
    const QImage texture(
        out.PathOf(QStringLiteral("region/%1.jpg").arg(QString::fromLatin1(name))));
    if (!texture.isNull()) {
      brush = QBrush(texture);
      brush.setTransform(QTransform::fromScale(AccentObject::kTextureTile / texture.width(),
                                               AccentObject::kTextureTile / texture.height()));
    }
    return brush;
  };
  if (style.patio) {
    // The paving, then the border band inside the outline.
    const QPainterPath area = LoopPath(style.patio->outline, true);
    painter.fillPath(area, pavingBrush(style.patio->paving, style.patio->pavingStandIn));
    painter.save();
    painter.setClipPath(area);
    painter.strokePath(area, QPen(pavingBrush(style.patio->border, style.patio->borderStandIn),
                                  kPatioBorderBand * 2.0, Qt::SolidLine, Qt::FlatCap,
                                  Qt::MiterJoin));
    painter.restore();
  }
  for (const AccentPiece& piece : style.pieces) {
    const QBrush brush = pavingBrush(piece.texture, piece.standIn);
    const QPen borderPen(QColor::fromRgba(piece.borderColour), piece.borderWidth * 2.0,
                         Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (piece.strip) {
      QPen band(brush, piece.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
      painter.strokePath(LoopPath(piece.outline, piece.closed), band);
      continue;
    }
    QPainterPath area = LoopPath(piece.outline, true);
    for (const PlanLoop& hole : piece.holes) area.addPath(LoopPath(hole, true));
    area.setFillRule(Qt::OddEvenFill);
    painter.fillPath(area, brush);
    if (piece.border) painter.strokePath(area, borderPen);
  }
  painter.end();
  return picture;
}

}  // namespace

QStringList AccentStyleNames() {
  QStringList names;
  for (const AccentStyleDef& style : AccentStyleTable()) names << QString::fromLatin1(style.name);
  return names;
}

void GenerateAccentStyles(ContentWriter& out) {
  // The accents write their textures as stored paths.
  const DataFolderScope storedPaths(out);
  for (const AccentStyleDef& style : AccentStyleTable()) {
    const QString name = QString::fromLatin1(style.name);
    out.WriteFile(QStringLiteral("accent/style/%1.sty").arg(name), StyleFile(style));
    out.WriteImage(QStringLiteral("accent/style/preview/preview_%1.bmp").arg(name),
                   StylePicture(style, out));
  }
}
