// The two rock-border strips that ponds, streams and rock borders lay along
// their edges: a row of eight rocks along the x axis from x = 0, each its
// own part "rock1" ... "rock8" placed by its part matrix. The normal strip
// has rougher rocks, some with split faces; the smoother strip rounder
// ones. At a rock size of 12 the strip is laid at its own scale, so its
// rocks are about a foot long.
//
// A rock is a squashed sphere whose surface is moved in and out by a few
// waves over the sphere with random directions and phases, its base
// flattened and sunk a little below y = 0. Fixed seeds: the strips come
// out the same on every run. Every laid rock copies its rock's mesh, so the
// meshes are kept small: a coarse grid whose equal corners share one
// vertex.
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace objectmodels {

namespace {

constexpr int kRocksPerStrip = 8;

struct StripStyle {
  const char* file;
  float roughness;  // share of the radius the waves move a point
  int cuts;         // flat split faces per rock, at most
  uint64_t seed;
};

struct Wave {
  Point3 direction;
  float frequency;
  float phase;
  float weight;
};

// One rock's grid, rows from the bottom up round the vertical axis,
// centred on the origin in plan.
std::vector<std::vector<Point3>> StripRockGrid(ContentRandom& random, const Point3& radii,
                                               float roughness, int cuts) {
  auto unit = [&random]() {
    Point3 d(static_cast<float>(random.NextDouble() * 2 - 1),
             static_cast<float>(random.NextDouble() * 2 - 1),
             static_cast<float>(random.NextDouble() * 2 - 1));
    if (d.Length() < 0.1f) d = Point3(0.6f, 0.5f, 0.6f);
    d.Normalize();
    return d;
  };
  std::vector<Wave> waves;
  for (int i = 0; i < 4; ++i)
    waves.push_back({unit(), static_cast<float>(1.5 + random.NextDouble() * 2.5),
                     static_cast<float>(random.NextDouble() * 2 * M_PI), 1.0f / (1.0f + i)});
  float weightSum = 0;
  for (const Wave& wave : waves) weightSum += wave.weight;

  std::vector<RockCut> planes;
  const int cutCount = cuts > 0 ? static_cast<int>(random.NextDouble() * (cuts + 1)) : 0;
  for (int i = 0; i < cutCount; ++i) {
    Point3 n = unit();
    n.y = std::abs(n.y) * 0.8f + 0.1f;  // split faces look up or sideways
    n.Normalize();
    planes.push_back({n, static_cast<float>(0.72 + random.NextDouble() * 0.18)});
  }

  // The lowest third becomes the flat base.
  return SphereRockGrid(7, 12, radii, planes, 0.33f, [&](const Point3& dir) -> float {
    float bump = 0;
    for (const Wave& wave : waves)
      bump += wave.weight * std::sin(dir.Dot(wave.direction) * wave.frequency + wave.phase);
    return 1 + roughness * bump / weightSum;
  });
}

// The sketch as one mesh whose equal corners share one vertex.
void AddWelded(Part* part, const Sketch& sketch, const RenderMaterial& material) {
  const std::vector<Vertex>& vertices = sketch.Vertices();
  const std::vector<uint32_t>& indices = sketch.Indices();
  MeshBuilder welded(true);
  for (size_t t = 0; t + 2 < indices.size(); t += 3)
    welded.AddTriangle(vertices[indices[t]], vertices[indices[t + 1]], vertices[indices[t + 2]]);
  if (welded.TriangleCount() > 0) part->AddMesh(welded.MakeMesh(material, true).release());
}

void WriteStrip(ContentWriter& out, const StripStyle& style) {
  Model model(QString::fromLatin1(style.file));
  model.MakeEmpty();
  model.RootPart()->SetName(QStringLiteral("strip"));
  const RenderMaterial material =
      TextureMaterial(QStringLiteral("rock"), QStringLiteral("data\\rock\\rock30.jpg"));
  ContentRandom random(style.seed);
  float x = 0;
  for (int i = 0; i < kRocksPerStrip; ++i) {
    // Lengths of 9 to 11.5 inches, a little narrower across, low.
    const float length = static_cast<float>(9 + random.NextDouble() * 2.5);
    const Point3 radii(length / 2, static_cast<float>(3 + random.NextDouble() * 2.5),
                       static_cast<float>(length * (0.35 + random.NextDouble() * 0.15)));
    Sketch sketch;
    sketch.ClosedGrid(StripRockGrid(random, radii, style.roughness, style.cuts), 24);
    // Neighbours touch or overlap a little; each rock steps a little in or
    // out of the line and turns a little.
    const float overlap = static_cast<float>(random.NextDouble() * 1.5);
    const float centre = std::max(x - overlap, 0.0f) + radii.x;
    const float across = static_cast<float>(random.NextDouble() * 3 - 1.5);
    Part* part = AddPart(model.RootPart(), QStringLiteral("rock%1").arg(i + 1));
    Matrix4 place;
    place.RotateY(static_cast<float>(random.NextDouble() * 0.4 - 0.2));
    place.AddTranslationXYZ(centre, 0, across);
    part->SetMatrix(place);
    AddWelded(part, sketch, material);
    x = centre + radii.x;
  }
  WriteModel(out, QStringLiteral("rock/rockborder/") + QString::fromLatin1(style.file), model);
}

}  // namespace

void GenerateRockStripModels(ContentWriter& out) {
  static const StripStyle kStyles[] = {
      {"rock border1.qvm", 0.22f, 2, 0x5374726970314Bull},
      {"rock border2.qvm", 0.08f, 0, 0x5374726970324Bull},
  };
  for (const StripStyle& style : kStyles) WriteStrip(out, style);
}

}  // namespace objectmodels
