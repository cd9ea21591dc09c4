// The files of data/ui that are not plain pictures (the two interface
// models, the two rich-text pages, the zone maps) and the named plan
// symbols of data/symbol/other.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cmath>
#include <vector>

#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/symbolfile.h"
#include "content/zonemaps.h"
#include "core/datastream.h"
#include "geometry/box.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// ---- Interface models.

RenderMaterial Plain(float r, float g, float b) {
  return RenderMaterial(Color4(r, g, b, 1.0f), QString(), 0, 0, false);
}

QByteArray ModelBytes(Model& model) {
  DynMemStream stream;
  if (!model.WriteTo(stream, nullptr, 0)) return {};
  const std::vector<uint8_t>& bytes = stream.Content();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

// The walkthrough camera's marker: a movie camera whose origin is the eye
// and which looks along +z (the camera path turns it about x by the tilt,
// then about y by the heading). A dark body 8 wide, 10 high and 14 long
// behind the eye, a lens reaching 5 inches forward from it, and two film
// reels on top; about the size of a real camera on a tripod head.
QByteArray CameraModel() {
  NameOnlyRenderServices services;
  Model model(QStringLiteral("camera"));
  model.MakeEmpty();
  Part* root = model.RootPart();
  root->SetName(QStringLiteral("camera"));
  const Matrix4 alongZ = Matrix4::RotationX(kPi / 2);  // +y to +z
  const Matrix4 alongX = Matrix4::RotationZ(-kPi / 2);  // +y to +x

  MeshBuilder body(true);
  body.AddBox(BoundingBox(Point3{-4.0f, -5.0f, -14.0f}, Point3{4.0f, 5.0f, 0.0f}), Matrix4(), 1.0f,
              true, true, 0.0f);
  root->AddBuiltMesh(body, Plain(0.22f, 0.22f, 0.25f), true);

  MeshBuilder lens(true);
  const Matrix4 lensPlace = alongZ;
  lens.AddCylinder(5.0f, 2.5f, 3.0f, true, true, 1.0f, 24, true, &lensPlace);
  root->AddBuiltMesh(lens, Plain(0.08f, 0.08f, 0.09f), true);

  MeshBuilder reels(true);
  for (float z : {-10.5f, -3.5f}) {
    const Matrix4 place = alongX * Matrix4::Translation(-1.0f, 8.5f, z);
    reels.AddCylinder(2.0f, 3.5f, 3.5f, true, true, 1.0f, 24, true, &place);
  }
  root->AddBuiltMesh(reels, Plain(0.55f, 0.55f, 0.58f), true);
  return ModelBytes(model);
}

// The cone shown for a spot light: apex at the origin, opening along +z to
// radius 1 at z = 1 (the light scales it by its reach and beam). The side
// is cut into rings along z so that the per-vertex fade from the apex has
// vertices to follow; the base is open. Its part name holds "glass", which
// is how the light finds the part to colour.
QByteArray LightConeModel() {
  constexpr int kRings = 8;
  NameOnlyRenderServices services;
  Model model(QStringLiteral("light_cone"));
  model.MakeEmpty();
  Part* root = model.RootPart();
  root->SetName(QStringLiteral("light_cone"));
  Part* glass = new Part(QStringLiteral("cone_glass"), &model);
  root->AddChild(glass);
  MeshBuilder cone(true);
  for (int i = 0; i < kRings; ++i) {
    const float z0 = static_cast<float>(i) / kRings, z1 = static_cast<float>(i + 1) / kRings;
    const Matrix4 place = Matrix4::RotationX(kPi / 2) * Matrix4::Translation(0.0f, 0.0f, z0);
    cone.AddCylinder(z1 - z0, z0, z1, false, false, 1.0f, 32, true, &place);
  }
  glass->AddBuiltMesh(cone, Plain(1.0f, 0.95f, 0.7f), true);
  return ModelBytes(model);
}

// ---- Rich-text pages.

QByteArray RichText(const std::vector<const char*>& paragraphs) {
  QByteArray rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\viewkind4\\uc1\\pard\\f0\\fs18 ";
  bool first = true;
  for (const char* paragraph : paragraphs) {
    if (!first) rtf += "\\par\\par\r\n";
    first = false;
    const QByteArray text(paragraph);
    if (text.startsWith("# ")) {
      rtf += "\\b\\fs22 " + text.mid(2) + "\\b0\\fs18 ";
    } else {
      rtf += text;
    }
  }
  rtf += "\\par\r\n}\r\n";
  return rtf;
}

// The start-up message of a computer whose 3-D views are drawn in
// software. "[VIDEOCARD]" becomes the card's name.
QByteArray VideoCardPage() {
  return RichText({
      "# Your video card: [VIDEOCARD]",
      "The 3-D views of this program are drawn by the video card. On this computer the card "
      "or its driver does not offer what the program needs, so the 3-D views are drawn in "
      "software instead.",
      "You can go on designing as usual. The 3-D views, walkthroughs and movies are slower, "
      "and some effects may look simpler than on a computer with a suitable video card.",
      "To get the full 3-D views:\\line - install the latest graphics driver for your video card "
      "(on most systems it comes with the system's updates);\\line - make sure that the driver "
      "supports OpenGL 3.3 or later;\\line - on a computer with two graphics chips, start the "
      "program on the more powerful one.",
      "You can turn this message off with the box below.",
  });
}

// The explanation shown before a finished movie is uploaded to a
// video-sharing site.
QByteArray UploadPage() {
  return RichText({
      "# Sharing your movie",
      "Your movie has been saved, and its file path has been copied to the clipboard.",
      "To share it on a video-sharing site:\\line 1. Open the site in your web browser and sign "
      "in to your account.\\line 2. Go to the site's upload page.\\line 3. When the site asks "
      "for the file, paste the path (Ctrl+V) into the file name box, or find the movie in the "
      "folder where you saved it.\\line 4. Add a title and a description, and start the upload.",
      "Uploading can take a while for a long movie. Large movies upload faster at a smaller "
      "size or frame rate.",
      "Tick the box below to go straight to your browser next time.",
  });
}

// ---- Plan symbols (data/symbol/other). Plan units are inches, north (+z)
// up. Wall objects fit their symbols to the opening: the first closed
// four-point shape with two corners on the symbol's lowest z is the opening
// band across the wall, the shapes inside it stay with it, and every other
// shape is the swing, set against the wall face.

constexpr uint32_t kInk = 0xFF303030u;
constexpr uint32_t kPaper = 0xFFFFFFFFu;

PlanShapeStyle Line(float width, int type = 1, uint32_t colour = kInk) {
  PlanShapeStyle style;
  style.lineType = type;
  style.lineWidth = width;
  style.lineColour = colour;
  return style;
}

PlanShapeStyle Filled(uint32_t fill, float width = 1.0f) {
  PlanShapeStyle style = Line(width);
  style.fillColour = fill;
  return style;
}

std::vector<Point3> Rect(float x0, float z0, float x1, float z1) {
  return {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}};
}

// Points on an arc about (cx, cz) from angle a0 to a1 (radians, from +x
// towards +z), `steps` segments.
std::vector<Point3> Arc(float cx, float cz, float radius, float a0, float a1, int steps) {
  std::vector<Point3> points;
  for (int i = 0; i <= steps; ++i) {
    const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
    points.push_back({cx + radius * std::cos(a), 0, cz + radius * std::sin(a)});
  }
  return points;
}

std::vector<Point3> Circle(float cx, float cz, float radius, int sides) {
  std::vector<Point3> points = Arc(cx, cz, radius, 0, 2 * kPi, sides);
  points.pop_back();
  return points;
}

constexpr float kOpening = 36.0f;  // a 3-foot opening
constexpr float kWall = 6.0f;      // the band across the wall
// The band's outline is thin, so that the symbol's lowest z (its bounds
// take in the line widths) stays within an inch of the band's wall side,
// and the lines on the band stay within an inch of its bounds.
constexpr float kBandLine = 0.5f;

// A hinged door: the opening band, the leaf standing open at the left jamb
// and its quarter-circle swing.
QByteArray DoorSymbol() {
  const float h = kOpening / 2;
  return SymbolFileBytes({
      {Rect(-h, 0, h, kWall), true, Filled(kPaper, kBandLine)},
      {Rect(-h, kWall, -h + 1.5f, kWall + kOpening), true, Filled(kInk)},
      {Arc(-h, kWall, kOpening, 0, kPi / 2, 16), false, Line(1.0f)},
  });
}

// An overhead garage door, 8 feet wide: the opening band, the door line in
// it, and the raised door's outline above the floor inside, dashed.
QByteArray GarageDoorSymbol() {
  const float h = 48.0f;
  return SymbolFileBytes({
      {Rect(-h, 0, h, kWall), true, Filled(kPaper, kBandLine)},
      {{{-h, 0, kWall / 2}, {h, 0, kWall / 2}}, false, Line(1.0f)},
      {Rect(-h + 2, kWall, h - 2, kWall + 84.0f), true, Line(1.0f, 3)},
  });
}

// A fixed window: the opening band with the glass line along the wall;
// the double-glazed kind has two glass lines.
QByteArray WindowSymbol(bool twoPanes) {
  const float h = kOpening / 2;
  std::vector<PlanShapeRecord> shapes = {
      {Rect(-h, 0, h, kWall), true, Filled(kPaper, kBandLine)}};
  if (twoPanes) {
    shapes.push_back({{{-h, 0, kWall / 3}, {h, 0, kWall / 3}}, false, Line(0.75f)});
    shapes.push_back({{{-h, 0, 2 * kWall / 3}, {h, 0, 2 * kWall / 3}}, false, Line(0.75f)});
  } else {
    shapes.push_back({{{-h, 0, kWall / 2}, {h, 0, kWall / 2}}, false, Line(0.75f)});
  }
  return SymbolFileBytes(shapes);
}

// An awning window: the opening band and glass line, and the sash opened
// out from its top hinge, shown dashed.
QByteArray AwningSymbol() {
  const float h = kOpening / 2;
  return SymbolFileBytes({
      {Rect(-h, 0, h, kWall), true, Filled(kPaper, kBandLine)},
      {{{-h, 0, kWall / 2}, {h, 0, kWall / 2}}, false, Line(0.75f)},
      {{{-h, 0, kWall}, {0, 0, kWall + 14.0f}, {h, 0, kWall}}, false, Line(1.0f, 3)},
  });
}

// A wall light: a short bracket from the wall and a lamp circle with a
// cross; no opening band, so it is scaled as a whole.
QByteArray LightSymbol() {
  const float r = 8.0f, c = 4.0f + r;
  const float d = r * 0.7071f;
  return SymbolFileBytes({
      {{{0, 0, 0}, {0, 0, 4.0f}}, false, Line(1.5f)},
      {Circle(0, c, r, 24), true, Filled(kPaper, 1.5f)},
      {{{-d, 0, c - d}, {d, 0, c + d}}, false, Line(1.0f)},
      {{{-d, 0, c + d}, {d, 0, c - d}}, false, Line(1.0f)},
  });
}

// The north arrow: a ring, an arrow to +z with its left half filled, and
// an "N" drawn in strokes above it.
QByteArray NorthSymbol() {
  const float r = 48.0f, tip = 60.0f;
  return SymbolFileBytes({
      {Circle(0, 0, r, 48), true, Line(2.0f)},
      {{{0, 0, tip}, {-20, 0, -40}, {0, 0, -26}}, true, Filled(kInk, 2.0f)},
      {{{0, 0, tip}, {20, 0, -40}, {0, 0, -26}}, true, Filled(kPaper, 2.0f)},
      {{{-9, 0, 68}, {-9, 0, 90}, {9, 0, 68}, {9, 0, 90}}, false, Line(3.0f)},
  });
}

}  // namespace

void GenerateExtras(ContentWriter& out) {
  out.WriteFile(QStringLiteral("ui/camera.qvm"), CameraModel());
  out.WriteFile(QStringLiteral("ui/light_cone.qvm"), LightConeModel());
  out.WriteFile(QStringLiteral("ui/videocard_low.rtf"), VideoCardPage());
  out.WriteFile(QStringLiteral("ui/upload_video.rtf"), UploadPage());
  for (int region = 0; region < kZoneMapCount; ++region)
    out.WriteImage(QStringLiteral("ui/") + ZoneMapFileName(region), DrawZoneMap(region));
  const QString folder = QStringLiteral("symbol/other/");
  out.WriteFile(folder + QStringLiteral("Door2.sym"), DoorSymbol());
  out.WriteFile(folder + QStringLiteral("Garage Door1.sym"), GarageDoorSymbol());
  out.WriteFile(folder + QStringLiteral("Window1.sym"), WindowSymbol(false));
  out.WriteFile(folder + QStringLiteral("Window2.sym"), WindowSymbol(true));
  out.WriteFile(folder + QStringLiteral("Awning2.sym"), AwningSymbol());
  out.WriteFile(folder + QStringLiteral("Light1.sym"), LightSymbol());
  out.WriteFile(folder + QStringLiteral("North Indicator2.sym"), NorthSymbol());
}
