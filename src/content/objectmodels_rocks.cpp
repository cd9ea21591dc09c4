// The rock library, and the rest of the column and part libraries, with
// the folder lists the model browser reads.
//
// Rocks are spheres squashed to their radii and pushed in and out by
// smooth three-octave value noise, some of them cut by a few flat faces
// (split stone); each stands on a flattened base with a little of it below
// y = 0. Every rock has its own fixed seed, so the library comes out the
// same on every run.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace objectmodels {

namespace {

// ---- Value noise.

class ValueNoise {
 public:
  explicit ValueNoise(uint64_t seed) : seed_(seed) {}

  // Smooth noise in about [-1, 1].
  float At(float x, float y, float z) const {
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y)),
              zi = static_cast<int>(std::floor(z));
    const float fx = Fade(x - static_cast<float>(xi)), fy = Fade(y - static_cast<float>(yi)),
                fz = Fade(z - static_cast<float>(zi));
    float corners[2][2][2];
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b)
        for (int c = 0; c < 2; ++c) corners[a][b][c] = Lattice(xi + a, yi + b, zi + c);
    auto mix = [](float p, float q, float t) { return p + (q - p) * t; };
    const float x00 = mix(corners[0][0][0], corners[1][0][0], fx);
    const float x10 = mix(corners[0][1][0], corners[1][1][0], fx);
    const float x01 = mix(corners[0][0][1], corners[1][0][1], fx);
    const float x11 = mix(corners[0][1][1], corners[1][1][1], fx);
    return mix(mix(x00, x10, fy), mix(x01, x11, fy), fz);
  }

  // Three octaves, each twice the frequency and half the weight.
  float Fractal(const Point3& p) const {
    float sum = 0, weight = 1, scale = 1, total = 0;
    for (int octave = 0; octave < 3; ++octave) {
      sum += weight * At(p.x * scale, p.y * scale, p.z * scale);
      total += weight;
      weight *= 0.5f;
      scale *= 2.0f;
    }
    return sum / total;
  }

 private:
  static float Fade(float t) { return t * t * (3 - 2 * t); }
  float Lattice(int x, int y, int z) const {
    uint64_t h = seed_ ^ (static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0x9E3779B97F4A7C15ull);
    h ^= static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<uint64_t>(static_cast<uint32_t>(z)) * 0x165667B19E3779F9ull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<float>(h >> 40) / static_cast<float>(1u << 23) - 1.0f;
  }
  uint64_t seed_;
};

// ---- Rocks.

struct RockShape {
  const char* name;
  Point3 radii;
  float roughness;  // share of the radius the noise moves a point
  float frequency;  // noise cycles over the unit sphere
  int cuts;         // flat split faces
  const char* texture;
  uint64_t seed;
};

// The rock's grid: rows from the bottom up round the vertical axis.
std::vector<std::vector<Point3>> RockGrid(const RockShape& shape) {
  ContentRandom random(shape.seed);
  const ValueNoise noise(random.Next());
  const Point3 offset(static_cast<float>(random.NextDouble() * 64),
                      static_cast<float>(random.NextDouble() * 64),
                      static_cast<float>(random.NextDouble() * 64));
  // Split faces: planes at 70 to 90 per cent of the way out, none from below.
  std::vector<RockCut> cuts;
  for (int i = 0; i < shape.cuts; ++i) {
    Point3 n(static_cast<float>(random.NextDouble() * 2 - 1),
             static_cast<float>(random.NextDouble() * 1.2 - 0.2),
             static_cast<float>(random.NextDouble() * 2 - 1));
    if (n.Length() < 0.1f) n = Point3(1, 0.3f, 0);
    n.Normalize();
    cuts.push_back({n, static_cast<float>(0.7 + random.NextDouble() * 0.2)});
  }

  // The lowest quarter is flattened into the base.
  return SphereRockGrid(14, 24, shape.radii, cuts, 0.25f, [&](const Point3& dir) -> float {
    return 1 + shape.roughness * noise.Fractal(dir * shape.frequency + offset);
  });
}

const std::vector<RockShape>& RockShapes() {
  static const std::vector<RockShape> shapes = {
      {"Boulder1", {22, 16, 18}, 0.18f, 1.6f, 0, "rock6.jpg", 0x526F636B31ull},
      {"Boulder2", {30, 20, 26}, 0.22f, 1.3f, 1, "rock6.jpg", 0x526F636B32ull},
      {"Boulder3", {16, 14, 15}, 0.15f, 2.0f, 0, "rock30.jpg", 0x526F636B33ull},
      {"Round Boulder1", {18, 17, 18}, 0.08f, 1.2f, 0, "rock30.jpg", 0x526F636B34ull},
      {"Flat Rock1", {26, 6, 20}, 0.14f, 1.8f, 0, "rock6.jpg", 0x526F636B35ull},
      {"Flat Rock2", {34, 8, 22}, 0.18f, 1.5f, 2, "rock30.jpg", 0x526F636B36ull},
      {"Stepping Stone1", {14, 3, 12}, 0.10f, 2.2f, 0, "rock6.jpg", 0x526F636B37ull},
      {"Tall Rock1", {12, 36, 11}, 0.20f, 1.7f, 1, "rock6.jpg", 0x526F636B38ull},
      {"Tall Rock2", {10, 48, 9}, 0.24f, 1.4f, 2, "rock30.jpg", 0x526F636B39ull},
      {"Angular Rock1", {20, 15, 17}, 0.16f, 1.9f, 4, "rock6.jpg", 0x526F636B3Aull},
      {"Angular Rock2", {26, 22, 20}, 0.20f, 1.6f, 5, "rock30.jpg", 0x526F636B3Bull},
      {"River Rock1", {8, 4, 6}, 0.06f, 1.5f, 0, "rock30.jpg", 0x526F636B3Cull},
      {"River Rock2", {11, 5, 7}, 0.07f, 1.3f, 0, "rock6.jpg", 0x526F636B3Dull},
      {"Outcrop1", {48, 20, 36}, 0.30f, 2.4f, 3, "rock6.jpg", 0x526F636B3Eull},
  };
  return shapes;
}

void WriteRocks(ContentWriter& out) {
  for (const RockShape& shape : RockShapes()) {
    const QString name = QString::fromLatin1(shape.name);
    NewModel rock(name);
    Sketch surface;
    surface.ClosedGrid(RockGrid(shape), 36);
    AddSketch(AddPart(rock.Root(), QStringLiteral("rock")), surface,
              TextureMaterial(QStringLiteral("rock"),
                              QStringLiteral("data\\rock\\") + QString::fromLatin1(shape.texture)));
    WriteModel(out, QStringLiteral("rock/model/") + name + QStringLiteral(".qvm"), rock.model);
  }
}

// ---- Columns.

RenderMaterial ColumnStone() { return ColourMaterial(QStringLiteral("stone"), 0xFFE6E0D2); }

// A square pillar on a plinth under a cap.
void WriteSquarePillar(ContentWriter& out) {
  NewModel column(QStringLiteral("column1"));
  Sketch shape;
  shape.Box({-9, 0, -9}, {9, 4, 9}, 24);
  shape.Box({-7, 4, -7}, {7, 92, 7}, 24);
  shape.Box({-9, 92, -9}, {9, 96, 9}, 24);
  AddSketch(AddPart(column.Root(), QStringLiteral("column")), shape, ColumnStone());
  WriteModel(out, QStringLiteral("column/column1.qvm"), column.model);
}

// A fluted column: a twelve-sided shaft between turned base and capital.
void WriteFlutedColumn(ContentWriter& out) {
  NewModel column(QStringLiteral("column2"));
  Sketch shape;
  shape.Revolve({{0, 0}, {8, 0}, {8, 3}, {7, 4}, {6.5f, 5}, {0, 5}}, 24, 24, false);
  shape.Revolve({{6, 5}, {5.6f, 100}}, 12, 24, false, true);
  shape.Revolve({{0, 100}, {6.5f, 100}, {7.5f, 102}, {8.5f, 106}, {8.5f, 108}, {0, 108}}, 24, 24,
                false);
  AddSketch(AddPart(column.Root(), QStringLiteral("column")), shape,
            ColourMaterial(QStringLiteral("marble"), 0xFFF2F0EA));
  WriteModel(out, QStringLiteral("column/column2.qvm"), column.model);
}

// A stone pier: courses of slightly offset blocks with a cap stone.
void WriteStonePier(ContentWriter& out) {
  NewModel column(QStringLiteral("column3"));
  ContentRandom random(0x5069657231ull);
  Sketch shape;
  float y = 0;
  for (int course = 0; course < 8; ++course) {
    const float dx = static_cast<float>(random.NextDouble() - 0.5) * 0.8f;
    const float dz = static_cast<float>(random.NextDouble() - 0.5) * 0.8f;
    shape.Box({-10 + dx, y, -10 + dz}, {10 + dx, y + 5.5f, 10 + dz}, 24);
    y += 6;
  }
  shape.Box({-12, y, -12}, {12, y + 3, 12}, 24);
  AddSketch(AddPart(column.Root(), QStringLiteral("column")), shape,
            TextureMaterial(QStringLiteral("stone"), QStringLiteral("data\\rock\\rock30.jpg")));
  WriteModel(out, QStringLiteral("column/column3.qvm"), column.model);
}

// ---- Parts: simple solids at a 12 inch size, standing on y = 0.

RenderMaterial PartSurface() { return ColourMaterial(QStringLiteral("surface"), 0xFFB8BCC4); }

void WritePart(ContentWriter& out, const char* name, const Sketch& shape) {
  const QString file = QString::fromLatin1(name);
  NewModel part(file);
  AddSketch(AddPart(part.Root(), QStringLiteral("part")), shape, PartSurface());
  WriteModel(out, QStringLiteral("part/") + file + QStringLiteral(".qvm"), part.model);
}

void WriteParts(ContentWriter& out) {
  Sketch cube;
  cube.Box({-6, 0, -6}, {6, 12, 6}, 12);
  WritePart(out, "Cube1", cube);
  Sketch cylinder;
  cylinder.Revolve({{0, 0}, {6, 0}, {6, 12}, {0, 12}}, 32, 12, false);
  WritePart(out, "Cylinder1", cylinder);
  Sketch cone;
  cone.Revolve({{0, 0}, {6, 0}, {0, 12}}, 32, 12, false);
  WritePart(out, "Cone1", cone);
  Sketch pyramid;
  pyramid.Revolve({{0, 0}, {6 * 1.41421f, 0}, {0, 12}}, 4, 12, false, true);
  WritePart(out, "Pyramid1", pyramid);
  Sketch dome;
  std::vector<Flat> profile = {{0, 0}};
  for (int k = 0; k <= 8; ++k) {
    const double t = M_PI / 2 * k / 8;
    profile.push_back({static_cast<float>(6 * std::cos(t)), static_cast<float>(6 * std::sin(t))});
  }
  profile.back().a = 0;
  dome.Revolve(profile, 32, 12, true);
  WritePart(out, "Hemisphere1", dome);
}

// ---- Folder lists: file, category, display name (tab separated).

QByteArray RockInfo() {
  QByteArray text = "File\tCategory\tDisplayName\r\n";
  text += "Boulder24.qvm\tBoulders\tBoulder\r\n";
  for (const RockShape& shape : RockShapes()) {
    const QByteArray name(shape.name);
    QByteArray category = "Boulders";
    if (name.startsWith("Flat") || name.startsWith("Stepping")) category = "Flat Rocks";
    if (name.startsWith("Tall") || name.startsWith("Outcrop")) category = "Standing Rocks";
    if (name.startsWith("Angular")) category = "Split Stone";
    if (name.startsWith("River")) category = "River Rocks";
    QByteArray display = name;
    while (!display.isEmpty() && display.back() >= '0' && display.back() <= '9') display.chop(1);
    display = display.trimmed() + ' ' + name.right(1);
    text += name + ".qvm\t" + category + '\t' + display + "\r\n";
  }
  return text;
}

QByteArray ColumnInfo() {
  return "File\tCategory\tDisplayName\r\n"
         "column1.qvm\tPillars\tSquare Pillar\r\n"
         "column2.qvm\tColumns\tFluted Column\r\n"
         "column3.qvm\tPillars\tStone Pier\r\n"
         "column9.qvm\tColumns\tTuscan Column\r\n";
}

QByteArray PartInfo() {
  return "File\tCategory\tDisplayName\r\n"
         "Cone1.qvm\tSolids\tCone\r\n"
         "Cube1.qvm\tSolids\tCube\r\n"
         "Cylinder1.qvm\tSolids\tCylinder\r\n"
         "Hemisphere1.qvm\tSolids\tHemisphere\r\n"
         "Pyramid1.qvm\tSolids\tPyramid\r\n"
         "Smooth Sphere2.qvm\tSolids\tSphere\r\n";
}

}  // namespace

void GenerateRockColumnPartModels(ContentWriter& out) {
  WriteRocks(out);
  WriteSquarePillar(out);
  WriteFlutedColumn(out);
  WriteStonePier(out);
  WriteParts(out);
  out.WriteFile(QStringLiteral("rock/model/rock.inf"), RockInfo());
  out.WriteFile(QStringLiteral("column/column.inf"), ColumnInfo());
  out.WriteFile(QStringLiteral("part/part.inf"), PartInfo());
}

}  // namespace objectmodels
