// The styles of the deck, house and pond wizards: ready-made groups of
// objects in "deck_fence/deck_type/*.sty" ("Deck1" first, the wizard's
// default), "building/style/*.sty" ("house style1" first) and
// "pond/*.sty" ("Pond Style1" first), each with a plan picture in the
// folder's "preview/preview_<name>.bmp" and a display name in the
// folder's ".inf" list.
//
// A style file is a copied selection (UTF-16 key=value text: "FileVersion",
// then "[SceneObjects]"). Its objects are real decks, stairs, houses,
// doors, windows, ponds, streams, waterfalls, fountains and plants, set up
// here and written by their own Save, so that a style always reads back as
// the objects read themselves. Stairs name their deck and doors and
// windows their house through a control table that lives while the styles
// are built.
//
// The deck types: a single level against a wall, two levels joined by
// stairs, and a deck wrapping round the corner of a house (the house comes
// with the file; the deck wizard leaves houses out, the file shows the
// deck in place). The houses: a gabled house with a back deck, an L-shaped
// house with a hipped roof and a side deck, and a low-pitched cottage with
// a front porch deck. The ponds: each a pond fed by a stream that falls
// from a waterfall, with a fountain in the water and plants round the
// edge.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QMap>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "content/stylepreviews.h"
#include "content/contentgen.h"
#include "content/datafolderscope.h"
#include "content/styleobjecttable.h"
#include "content/plantlibrary.h"
#include "content/wizardstyles.h"
#include "core/classes.h"
#include "core/clipboard.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/buildings/building.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckstairs.h"
#include "objects/general/door.h"
#include "objects/general/window.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plants/plant.h"
#include "objects/water/fountain.h"
#include "objects/water/pond.h"
#include "objects/water/stream.h"
#include "objects/water/waterfall.h"

namespace wizardstyles_detail {

constexpr int kPreviewSize = kStylePreviewSize;

struct PlanXZ {
  float x;
  float z;
};
using PlanLoop = std::vector<PlanXZ>;

std::vector<Point3> ToPoints(const PlanLoop& loop) {
  std::vector<Point3> points;
  points.reserve(loop.size());
  for (const PlanXZ& p : loop) points.emplace_back(p.x, 0.0f, p.z);
  return points;
}

// A loop round an ellipse, each radius varied by the factors in turn (a
// pond's irregular edge).
PlanLoop Blob(float cx, float cz, float rx, float rz, const std::vector<float>& factors) {
  PlanLoop loop;
  const size_t count = factors.size();
  for (size_t i = 0; i < count; ++i) {
    const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / count;
    loop.push_back({cx + rx * factors[i] * static_cast<float>(std::cos(angle)),
                    cz + rz * factors[i] * static_cast<float>(std::sin(angle))});
  }
  return loop;
}

// A closed band of the width along the path (a stream's outline).
PlanLoop Band(const PlanLoop& path, float width) {
  PlanLoop left, right;
  for (size_t i = 0; i < path.size(); ++i) {
    const PlanXZ& a = path[i == 0 ? 0 : i - 1];
    const PlanXZ& b = path[i + 1 < path.size() ? i + 1 : i];
    float dx = b.x - a.x, dz = b.z - a.z;
    const float length = std::max(std::sqrt(dx * dx + dz * dz), 0.001f);
    dx /= length, dz /= length;
    const float half = width * 0.5f;
    left.push_back({path[i].x - dz * half, path[i].z + dx * half});
    right.push_back({path[i].x + dz * half, path[i].z - dx * half});
  }
  PlanLoop band = left;
  for (auto it = right.rbegin(); it != right.rend(); ++it) band.push_back(*it);
  return band;
}

// Marks the edges of the object's outline whose middle lies within an
// inch of one of the points: parameter `param` of an edge's first point
// becomes `marked`, of the others `unmarked`. (The outline may have been
// turned round when it was set, so edges are found by place, not index.)
void MarkEdges(Shape* outline, const std::vector<PlanXZ>& middles, int param, float marked,
               float unmarked) {
  if (outline == nullptr || outline->curves.empty()) return;
  std::vector<CurvePoint>& points = outline->curves[0]->points;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point3& a = points[i].position;
    const Point3& b = points[(i + 1) % points.size()].position;
    const float mx = (a.x + b.x) * 0.5f, mz = (a.z + b.z) * 0.5f;
    const bool hit = std::any_of(middles.begin(), middles.end(), [&](const PlanXZ& m) {
      return std::abs(m.x - mx) < 1.0f && std::abs(m.z - mz) < 1.0f;
    });
    points[i].params[param] = hit ? marked : unmarked;
  }
}

// ---- Decks.

// A deck through the corners at the elevation, in the look of one of the
// generated deck styles, railed on every edge but the open ones (given by
// their middles: the edges against a house).
Deck* MakeDeck(StyleObjectTable& table, ContentWriter& out, const PlanLoop& corners,
               float elevation, int styleNumber, const std::vector<PlanXZ>& open) {
  auto* deck = table.Make<Deck>();
  if (deck == nullptr) return nullptr;
  const std::vector<Point3> points = ToPoints(corners);
  Shape shape;
  shape.SetFromPoints(Matrix4(), points, std::vector<int32_t>(points.size(), kPointLine), true);
  deck->SetStyleName(QString());
  deck->InitFromShape(shape, kClassCadShape, nullptr);
  const QString file = QStringLiteral("deck_fence/deck_style/Deck Style%1.sty").arg(styleNumber);
  QFile style(out.PathOf(file));
  if (style.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = style.readAll();
    MemStream memory;
    if (!bytes.isEmpty() &&
        memory.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead,
                         kTextUtf16)) {
      PersistStream reader(&memory, true, false);
      deck->ReadStyle(reader);
      deck->SetStyleName(QStringLiteral("data\\deck_fence\\deck_style\\Deck Style%1.sty")
                             .arg(styleNumber));
    }
  }
  deck->SetProp(Deck::kPropElevation, QString::number(elevation));
  MarkEdges(deck->GetShape(), open, Deck::kParamRailing, 0.0f, 1.0f);
  deck->Rebuild();
  return deck;
}

// Stairs of the width down from the deck's edge nearest the point.
DeckStairs* AddStairs(StyleObjectTable& table, Deck& deck, const PlanXZ& at, float width) {
  auto* stairs = table.Make<DeckStairs>();
  if (stairs == nullptr) return nullptr;
  DeckEdgePoint edge;
  Point3 onEdge;
  if (deck.FindEdgePoint(Point3(at.x, 0, at.z), 0, &edge, &onEdge) >= Deck::kNoEdgePoint)
    return nullptr;
  stairs->SetProp(DeckStairs::kPropWidth, QString::number(width));
  stairs->SetAttachment(edge);
  return stairs;
}

// ---- Houses.

struct Opening {
  bool door;
  PlanXZ at;  // a point on (or near) the wall
  float elevation;
};

// The natural sizes of the generated door and window models (their
// casing and sill included), so that they stand in the wall at the size
// they were made.
constexpr float kDoorWidth = 43.0f, kDoorHeight = 83.5f;
constexpr float kWindowWidth = 45.0f, kWindowHeight = 56.0f;

struct HouseLook {
  PlanLoop footprint;
  std::vector<PlanXZ> gables;  // the middles of the walls that end in a gable
  float wallHeight;
  float roofPitch;
  float overhang;
  const char* wall;  // a texture of building/wall
  const char* roof;  // a texture of building/roof
  uint32_t trim;
  std::vector<Opening> openings;
};

// The house, then its doors and windows, appended to the objects. (A house
// hands its wall objects on by itself only while they are in a design.)
void MakeHouse(StyleObjectTable& table, const HouseLook& look, std::vector<Object*>& objects) {
  auto* house = table.Make<Building>();
  if (house == nullptr) return;
  objects.push_back(house);
  house->InitFromPoints(ToPoints(look.footprint), Building::ClassPropList());
  house->SetProp(Building::kPropWallHeight, QString::number(look.wallHeight));
  house->SetProp(Building::kPropRoofPitch, QString::number(look.roofPitch));
  house->SetProp(Building::kPropRoofOverhang, QString::number(look.overhang));
  house->SetProp(Building::kPropTrimColor, QString::number(look.trim));
  house->GetWallMaterial().SetTextureByName(
      QStringLiteral("data\\building\\wall\\%1").arg(QLatin1String(look.wall)));
  house->GetRoofMaterial().GetMainMaterial().SetTextureByName(
      QStringLiteral("data\\building\\roof\\%1").arg(QLatin1String(look.roof)));
  MarkEdges(house->GetShape(), look.gables, Building::kParamRoofType, 1.0f, 0.0f);
  house->Rebuild();

  const std::vector<Object*> host{house};
  for (const Opening& opening : look.openings) {
    WallObject* object = opening.door ? static_cast<WallObject*>(table.Make<Door>())
                                      : static_cast<WallObject*>(table.Make<Window>());
    if (object == nullptr) continue;
    const QString model = opening.door ? QStringLiteral("data\\building\\door\\door26.qvm")
                                       : QStringLiteral("data\\building\\window\\window11.qvm");
    const Point3 at(opening.at.x, 0.0f, opening.at.z);
    object->Setup(model, at, opening.elevation);
    object->AttachTo(at, 0, 120.0f, &host);
    if (object->GetHost() == nullptr) {
      table.Destroy(object);
      continue;
    }
    object->SetProp(WallObject::kPropWidth, QString::number(opening.door ? kDoorWidth
                                                                         : kWindowWidth));
    object->SetProp(WallObject::kPropHeight, QString::number(opening.door ? kDoorHeight
                                                                          : kWindowHeight));
    objects.push_back(object);
  }
  house->RefreshWallObjects();
}

// ---- Ponds.

struct PondLook {
  PlanLoop pond;
  float depth;
  PlanLoop streamPath;  // from the waterfall down to the pond
  float streamWidth;
  const char* waterfall;  // a model of data\waterfall
  const char* fountain;   // a model of data\fountain
  PlanXZ fountainAt;
  std::vector<std::pair<const char*, PlanXZ>> plants;
};

QString PlantModel(const char* name) {
  using namespace plantlibrary;
  for (const PlantEntry& entry : Entries()) {
    if (qstrcmp(entry.name, name) == 0)
      return QStringLiteral("data\\") + ModelPath(entry).replace(u'/', u'\\');
  }
  return {};
}

std::vector<Object*> MakePond(StyleObjectTable& table, const PondLook& look) {
  std::vector<Object*> objects;
  if (auto* pond = table.Make<Pond>()) {
    const std::vector<Point3> points = ToPoints(look.pond);
    pond->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointSpline),
                         Pond::ClassPropList());
    pond->SetProp(Pond::kPropDepth, QString::number(look.depth));
    objects.push_back(pond);
  }
  if (auto* stream = table.Make<Stream>()) {
    const std::vector<Point3> points = ToPoints(Band(look.streamPath, look.streamWidth));
    stream->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointSpline),
                           Stream::ClassPropList());
    objects.push_back(stream);
  }
  if (auto* waterfall = table.Make<Waterfall>()) {
    const PlanXZ& head = look.streamPath.front();
    waterfall->SetupAt(QStringLiteral("data\\waterfall\\%1").arg(QLatin1String(look.waterfall)),
                       Point3(head.x, 0, head.z), 0.0f);
    objects.push_back(waterfall);
  }
  if (auto* fountain = table.Make<Fountain>()) {
    fountain->SetupAt(QStringLiteral("data\\fountain\\%1").arg(QLatin1String(look.fountain)),
                      Point3(look.fountainAt.x, 0, look.fountainAt.z), 0.0f);
    objects.push_back(fountain);
  }
  for (const auto& [name, at] : look.plants) {
    const QString model = PlantModel(name);
    if (model.isEmpty()) continue;
    if (auto* plant = table.Make<Plant>()) {
      plant->Setup(model, Point3(at.x, 0, at.z), 0.0f);
      objects.push_back(plant);
    }
  }
  return objects;
}

// ---- The pictures: the style in plan, north up, fitted with a margin.

QColor PlanColour(const Object& object) {
  if (object.IsKindOf(kClassDeck)) return QColor(172, 128, 84);
  if (object.IsKindOf(kClassBuilding)) return QColor(150, 84, 70);
  if (object.IsKindOf(kClassPond)) return QColor(58, 112, 168);
  if (object.IsKindOf(kClassStream)) return QColor(92, 150, 196);
  return QColor(128, 128, 128);
}

QImage StylePicture(const std::vector<Object*>& objects) {
  QImage picture(kPreviewSize, kPreviewSize, QImage::Format_RGB32);
  picture.fill(QColor(104, 140, 72));
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  auto extend = [&](const Point3& p) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
  };
  for (const Object* object : objects) {
    if (const Shape* shape = object->GetShape()) {
      for (const Point3& p : shape->outline.points) extend(p);
    } else {
      extend(object->GetMatrix().GetTranslation());
    }
  }
  if (minX > maxX) return picture;
  double scale = 0.0;
  const QTransform toPicture = StylePreviewTransform(minX, maxX, minZ, maxZ, 16, &scale);

  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setTransform(toPicture);
  // Ground-level water first, then decks, then houses over them; the
  // features that stand in the water or beside it last.
  for (int pass = 0; pass < 4; ++pass) {
    for (const Object* object : objects) {
      const bool water = object->IsKindOf(kClassPond) || object->IsKindOf(kClassStream);
      const bool deck = object->IsKindOf(kClassDeck);
      const bool house = object->IsKindOf(kClassBuilding);
      const Shape* shape = object->GetShape();
      const int wanted = water ? 0 : deck ? 1 : house ? 2 : 3;
      if (wanted != pass) continue;
      if (pass < 3) {
        if (shape == nullptr || shape->outline.points.size() < 3) continue;
        const QPainterPath path = PlanOutlinePath(shape->outline.points);
        painter.fillPath(path, PlanColour(*object));
        painter.strokePath(path, QPen(PlanColour(*object).darker(150), 1.5 / scale));
        if (deck && !shape->curves.empty()) {
          // The railing along the railed edges.
          const std::vector<CurvePoint>& corners = shape->curves[0]->points;
          painter.setPen(QPen(QColor(84, 56, 34), 3.0 / scale, Qt::SolidLine, Qt::SquareCap));
          for (size_t i = 0; i < corners.size(); ++i) {
            if (corners[i].params[Deck::kParamRailing] <= 0.0f) continue;
            const Point3& a = corners[i].position;
            const Point3& b = corners[(i + 1) % corners.size()].position;
            painter.drawLine(QPointF(a.x, a.z), QPointF(b.x, b.z));
          }
        }
        continue;
      }
      if (object->IsKindOf(kClassWallObject) || object->IsKindOf(kClassDeckStairs)) continue;
      const Point3 at = object->GetMatrix().GetTranslation();
      const bool plant = object->IsKindOf(kClassPlant);
      const bool fountain = object->IsKindOf(kClassFountain);
      const float radius = plant ? 20.0f : fountain ? 14.0f : 22.0f;
      const QColor colour = plant ? QColor(46, 104, 40) : fountain ? QColor(236, 240, 244)
                                                                    : QColor(150, 146, 138);
      painter.setPen(QPen(colour.darker(140), 1.0 / scale));
      painter.setBrush(colour);
      painter.drawEllipse(QPointF(at.x, at.z), radius, radius);
    }
  }
  painter.end();
  return picture;
}

// ---- The style tables.

struct StyleOut {
  QString folder;  // under the data folder, with '/', ending in '/'
  QString name;    // file base name
  QString displayName;
  std::vector<Object*> objects;
};

void WriteStyles(ContentWriter& out, const std::vector<StyleOut>& styles, const QString& infName) {
  QMap<QString, QByteArray> lists;
  for (const StyleOut& style : styles) {
    QByteArray bytes;
    if (!WriteSelectionText(style.objects, bytes)) bytes.clear();
    out.WriteFile(style.folder + style.name + QStringLiteral(".sty"), bytes);
    out.WriteImage(style.folder + QStringLiteral("preview/preview_") + style.name +
                       QStringLiteral(".bmp"),
                   StylePicture(style.objects));
    QByteArray& list = lists[style.folder];
    if (list.isEmpty()) list = "File\tCategory\tDisplayName\r\n";
    list += (style.name + QStringLiteral(".sty\t") + infName + u'\t' + style.displayName +
             QStringLiteral("\r\n"))
                .toUtf8();
  }
  for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
    const QString folder = it.key();
    const QString base = folder.section(u'/', -2, -2);
    out.WriteFile(folder + base + QStringLiteral(".inf"), it.value());
  }
}

std::vector<StyleOut> DeckTypes(StyleObjectTable& table, ContentWriter& out) {
  const QString folder = QStringLiteral("deck_fence/deck_type/");
  std::vector<StyleOut> styles;

  // A single level, 16 by 12 feet, 2 feet up, open on the house side,
  // with a flight of stairs down to the yard.
  {
    StyleOut style{folder, QStringLiteral("Deck1"), QStringLiteral("Single Level"), {}};
    Deck* deck = MakeDeck(table, out, {{0, 0}, {192, 0}, {192, 144}, {0, 144}}, 24, 4,
                          {{96, 0}});
    if (deck) {
      style.objects.push_back(deck);
      if (DeckStairs* stairs = AddStairs(table, *deck, {96, 144}, 48))
        style.objects.push_back(stairs);
    }
    styles.push_back(std::move(style));
  }

  // Two levels: an upper deck 3 feet up against the house and a lower
  // one 1 foot up beside it, stairs from the upper to the lower and from
  // the lower to the yard.
  {
    StyleOut style{folder, QStringLiteral("Deck2"), QStringLiteral("Two Levels with Stairs"), {}};
    Deck* upper = MakeDeck(table, out, {{0, 0}, {168, 0}, {168, 144}, {0, 144}}, 36, 2,
                           {{84, 0}});
    Deck* lower = MakeDeck(table, out, {{168, 48}, {360, 48}, {360, 240}, {168, 240}}, 12, 2,
                           {{168, 144}});
    for (Deck* deck : {upper, lower})
      if (deck) style.objects.push_back(deck);
    if (upper) {
      if (DeckStairs* stairs = AddStairs(table, *upper, {168, 96}, 42))
        style.objects.push_back(stairs);
    }
    if (lower) {
      if (DeckStairs* stairs = AddStairs(table, *lower, {300, 240}, 48))
        style.objects.push_back(stairs);
    }
    styles.push_back(std::move(style));
  }

  // Wrap-around: an L of decking 8 feet deep round two sides of a house,
  // railed on its outer edges, with stairs at the front. The house shows
  // where the deck goes; the deck wizard leaves it out.
  {
    StyleOut style{folder, QStringLiteral("Deck3"), QStringLiteral("Wrap-Around"), {}};
    const HouseLook house{{{0, 0}, {360, 0}, {360, 288}, {0, 288}},
                          {{360, 144}, {0, 144}},
                          108,
                          30,
                          12,
                          "wall2.jpg",
                          "roof47.jpg",
                          0xFFF2EEE4u,
                          {{true, {180, 0}, 30},
                           {false, {60, 0}, 60},
                           {false, {300, 0}, 60},
                           {false, {360, 144}, 60}}};
    Deck* deck = MakeDeck(
        table, out, {{360, -96}, {456, -96}, {456, 288}, {360, 288}, {360, 0}, {-96, 0},
                     {-96, -96}},
        30, 1, {{360, 144}, {132, 0}});
    // The L runs along the front (z below 0) and the right side (x above
    // 360); its inner edges meet the walls.
    if (deck) style.objects.push_back(deck);
    MakeHouse(table, house, style.objects);
    if (deck) {
      if (DeckStairs* stairs = AddStairs(table, *deck, {120, -96}, 60))
        style.objects.push_back(stairs);
    }
    styles.push_back(std::move(style));
  }
  return styles;
}

std::vector<StyleOut> HouseStyles(StyleObjectTable& table, ContentWriter& out) {
  const QString folder = QStringLiteral("building/style/");
  std::vector<StyleOut> styles;

  // A gabled house, 40 by 28 feet, with a front door, a back door onto a
  // deck, and windows round it.
  {
    StyleOut style{folder, QStringLiteral("house style1"), QStringLiteral("Gabled House"), {}};
    const HouseLook look{
        {{0, 0}, {480, 0}, {480, 336}, {0, 336}},
        {{480, 168}, {0, 168}},
        108,
        35,
        16,
        "wall1.jpg",
        "roof46.jpg",
        0xFFFFFFFFu,
        {{true, {240, 0}, 0},
         {false, {96, 0}, 36},
         {false, {384, 0}, 36},
         {false, {480, 96}, 36},
         {false, {480, 240}, 36},
         {true, {320, 336}, 18},
         {false, {140, 336}, 36},
         {false, {0, 168}, 36}}};
    MakeHouse(table, look, style.objects);
    if (Deck* deck = MakeDeck(table, out, {{200, 336}, {440, 336}, {440, 480}, {200, 480}}, 18, 4,
                              {{320, 336}})) {
      style.objects.push_back(deck);
      if (DeckStairs* stairs = AddStairs(table, *deck, {320, 480}, 48))
        style.objects.push_back(stairs);
    }
    styles.push_back(std::move(style));
  }

  // An L-shaped house with a hipped roof and a side deck in the angle.
  {
    StyleOut style{folder, QStringLiteral("house style2"), QStringLiteral("L-Shaped House"), {}};
    const HouseLook look{
        {{0, 0}, {576, 0}, {576, 264}, {264, 264}, {264, 480}, {0, 480}},
        {},
        120,
        30,
        18,
        "wall3.jpg",
        "roof48.jpg",
        0xFFF4F0E0u,
        {{true, {300, 0}, 0},
         {false, {120, 0}, 36},
         {false, {460, 0}, 36},
         {false, {576, 132}, 36},
         {true, {420, 264}, 24},
         {false, {264, 380}, 36},
         {false, {132, 480}, 36},
         {false, {0, 240}, 36}}};
    MakeHouse(table, look, style.objects);
    if (Deck* deck = MakeDeck(table, out, {{264, 264}, {528, 264}, {528, 432}, {264, 432}}, 24, 3,
                              {{396, 264}, {264, 348}})) {
      style.objects.push_back(deck);
      if (DeckStairs* stairs = AddStairs(table, *deck, {528, 348}, 48))
        style.objects.push_back(stairs);
    }
    styles.push_back(std::move(style));
  }

  // A cottage, 30 by 24 feet, its low roof gabled at the sides, with a
  // front porch deck across the door.
  {
    StyleOut style{folder, QStringLiteral("house style3"), QStringLiteral("Cottage with Porch"),
                   {}};
    const HouseLook look{{{0, 0}, {360, 0}, {360, 288}, {0, 288}},
                         {{360, 144}, {0, 144}},
                         96,
                         22,
                         20,
                         "wall2.jpg",
                         "roof49.jpg",
                         0xFFFFF8F0u,
                         {{true, {180, 0}, 16},
                          {false, {72, 0}, 30},
                          {false, {288, 0}, 30},
                          {false, {360, 144}, 30},
                          {false, {180, 288}, 30},
                          {false, {0, 144}, 30}}};
    MakeHouse(table, look, style.objects);
    if (Deck* deck = MakeDeck(table, out, {{-24, -96}, {384, -96}, {384, 0}, {-24, 0}}, 16, 1,
                              {{180, 0}})) {
      style.objects.push_back(deck);
      if (DeckStairs* stairs = AddStairs(table, *deck, {180, -96}, 60))
        style.objects.push_back(stairs);
    }
    styles.push_back(std::move(style));
  }
  return styles;
}

std::vector<StyleOut> PondStyles(StyleObjectTable& table) {
  const QString folder = QStringLiteral("pond/");
  std::vector<StyleOut> styles;
  const PondLook looks[] = {
      // A kidney pond fed from the north-east by a winding stream, a
      // bell fountain in the middle, hostas and grasses on the banks.
      {Blob(0, 0, 150, 100, {1.0f, 0.9f, 0.7f, 0.85f, 1.05f, 1.0f, 0.95f, 1.1f, 0.8f, 0.95f}),
       30,
       {{300, 220}, {230, 180}, {190, 120}, {110, 50}},
       36,
       "waterfall12.qvm",
       "Bell Fountain1.qvm",
       {-20, -10},
       {{"Hosta", {-170, 60}},
        {"Japanese Forest Grass", {-120, -120}},
        {"False Spirea", {60, -130}},
        {"Maiden Grass", {200, 60}},
        {"Hosta", {-190, -40}}}},
      // A round pond with a tiered fountain, the stream coming in from
      // the west over a wide spill.
      {Blob(0, 0, 120, 120, {1.0f, 0.95f, 1.05f, 0.98f, 1.02f, 0.96f, 1.04f, 1.0f}),
       24,
       {{-320, 40}, {-250, 10}, {-190, -10}, {-95, 0}},
       30,
       "Wide Spill1.qvm",
       "Tiered Fountain3.qvm",
       {0, 0},
       {{"False Spirea", {0, 160}},
        {"Fountain Grass", {140, 90}},
        {"Hosta", {130, -100}},
        {"Japanese Forest Grass", {-40, -160}}}},
      // A long informal pond with a cascade at its head, a trumpet
      // fountain in the wider end and planting along both sides.
      {Blob(0, 0, 220, 90, {1.0f, 0.8f, 0.75f, 0.9f, 1.1f, 1.0f, 0.85f, 0.8f, 0.95f, 1.15f}),
       36,
       {{-120, 300}, {-150, 230}, {-130, 160}, {-90, 70}},
       40,
       "waterfall12.qvm",
       "Trumpet Fountain1.qvm",
       {120, -10},
       {{"Maiden Grass", {-260, 40}},
        {"Hosta", {-40, -130}},
        {"False Spirea", {140, -120}},
        {"Fountain Grass", {250, 60}},
        {"Japanese Forest Grass", {40, 130}}}},
  };
  const char* const names[] = {"Garden Pond", "Round Fountain Pond", "Cascade Pond"};
  for (int i = 0; i < 3; ++i) {
    StyleOut style{folder, QStringLiteral("Pond Style%1").arg(i + 1), QString::fromLatin1(names[i]),
                   MakePond(table, looks[i])};
    styles.push_back(std::move(style));
  }
  return styles;
}

}  // namespace wizardstyles_detail

QStringList WizardStyleFiles() {
  return {QStringLiteral("data\\deck_fence\\deck_type\\Deck1.sty"),
          QStringLiteral("data\\deck_fence\\deck_type\\Deck2.sty"),
          QStringLiteral("data\\deck_fence\\deck_type\\Deck3.sty"),
          QStringLiteral("data\\building\\style\\house style1.sty"),
          QStringLiteral("data\\building\\style\\house style2.sty"),
          QStringLiteral("data\\building\\style\\house style3.sty"),
          QStringLiteral("data\\pond\\Pond Style1.sty"),
          QStringLiteral("data\\pond\\Pond Style2.sty"),
          QStringLiteral("data\\pond\\Pond Style3.sty")};
}

void GenerateWizardStyles(ContentWriter& out) {
  using namespace wizardstyles_detail;
  // The objects write their textures and models as stored paths.
  const DataFolderScope storedPaths(out);
  StyleObjectTable table({GetCreatorDeck(), GetCreatorDeckStairs(), GetCreatorBuilding(),
                          GetCreatorWindow(), GetCreatorDoor(), GetCreatorPond(),
                          GetCreatorStream(), GetCreatorWaterfall(), GetCreatorFountain(),
                          GetCreatorPlant(), GetCreatorCadSymbol()});
  WriteStyles(out, DeckTypes(table, out), QStringLiteral("Deck Types"));
  WriteStyles(out, HouseStyles(table, out), QStringLiteral("House Styles"));
  WriteStyles(out, PondStyles(table), QStringLiteral("Pond Styles"));
}
