#include <QByteArray>
#include <QString>
#include <cmath>
#include <memory>
#include <vector>

#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "core/classes.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/resource.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "geometry/vertex.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"

// ---- The sidewalk piece library (road/data/Sidewalk.qvm).
//
// The sidewalk and curb builder stretches short cross-section pieces along
// a path. Each piece lies along +x from the origin, its height along +y and
// its width along +z, the road side at z = 0. A piece is a row of
// cross-section slices at increasing x; every slice of a piece has the same
// vertices in the same order, written slice by slice into the vertex list,
// each slice's vertices following the profile from the road-side bottom
// (z = 0, y = 0), over the top, down to the back bottom. The profile is
// open along the ground: the builder closes the ends itself.
//
// At a sharp corner of the profile the point is written twice, once with
// each face's normal, so that faces stay flat; points on a rounded nose are
// written once and shared by both faces. The triangles join each profile
// edge of one slice to the same edge of the next, facing outwards.
//
// Kinds: "straight" (a plain run), "walk_ramp" (a curb cut: full height at
// both ends, lowered to a lip from 30 % to 70 % of its length, as the ramp
// joints expect), and the driveway apron "drive_left" (full height down to
// the lowered drive profile), "drive_ramp" (the lowered drive profile) and
// "drive_right" (back up to full height).

namespace {

// Texture lookups while the library is built for writing: the generator has
// neither a device nor pictures to read, and the model file keeps only the
// texture's name. Registered for the life of the object; every material
// that holds one of its textures must be gone before it.

// The sizes of the pieces, in inches: the default walk (60 wide, 6 high)
// and the lip left where a curb is cut down.
constexpr float kWalkWidth = 60.0f;
constexpr float kPieceHeight = 6.0f;
constexpr float kLip = 0.5f;
constexpr float kRunLength = 120.0f;    // straight, walk_ramp, drive_ramp
constexpr float kFlareLength = 36.0f;   // drive_left, drive_right
constexpr float kApronDepth = 24.0f;    // how far the drive slope reaches into the walk

// One point of a cross-section: lateral z, height y, and whether the
// surface bends smoothly through it (one shared vertex) or sharply (one
// vertex per face).
struct ProfilePoint {
  float z;
  float y;
  bool smooth = false;
};
using Profile = std::vector<ProfilePoint>;

// A slice: a profile at a distance along x.
struct Slice {
  float x;
  Profile profile;
};

const char* const kPieceKinds[] = {"straight", "drive_left", "drive_ramp", "drive_right",
                                   "walk_ramp"};

// The vertex order of one profile: each edge k runs from slot a to slot b
// of the slice; a sharp point gets a slot per face.
struct SliceLayout {
  int slotCount = 0;
  std::vector<int> edgeStart, edgeEnd;
};

SliceLayout LayoutOf(const Profile& profile) {
  SliceLayout layout;
  int slot = 0;
  for (size_t k = 0; k + 1 < profile.size(); ++k) {
    layout.edgeStart.push_back(slot);
    // The end point shares its slot with the next edge when it is smooth
    // (and not the last point).
    const bool shared = profile[k + 1].smooth && k + 2 < profile.size();
    slot += 1;
    layout.edgeEnd.push_back(slot);
    if (!shared) slot += 1;
  }
  if (!layout.edgeEnd.empty()) layout.slotCount = layout.edgeEnd.back() + 1;
  return layout;
}

// The mesh of a piece: slices written in order, the faces' normals
// accumulated into their vertices.
Mesh* BuildPieceMesh(const std::vector<Slice>& slices, const RenderMaterial& material) {
  const SliceLayout layout = LayoutOf(slices.front().profile);
  const int width = layout.slotCount;
  std::vector<Vertex> vertices;
  for (const Slice& slice : slices) {
    std::vector<Vertex> row(width);
    for (size_t k = 0; k < layout.edgeStart.size(); ++k) {
      const ProfilePoint& a = slice.profile[k];
      const ProfilePoint& b = slice.profile[k + 1];
      row[layout.edgeStart[k]] = {slice.x, a.y, a.z, 0, 0, 0, slice.x / 36.0f, a.z / 60.0f};
      row[layout.edgeEnd[k]] = {slice.x, b.y, b.z, 0, 0, 0, slice.x / 36.0f, b.z / 60.0f};
    }
    vertices.insert(vertices.end(), row.begin(), row.end());
  }

  std::vector<uint16_t> indices;
  auto position = [&](int i) { return Point3(vertices[i].x, vertices[i].y, vertices[i].z); };
  auto addNormal = [&](int i, const Point3& n) {
    vertices[i].nx += n.x;
    vertices[i].ny += n.y;
    vertices[i].nz += n.z;
  };
  for (size_t s = 0; s + 1 < slices.size(); ++s) {
    const int here = static_cast<int>(s) * width, next = here + width;
    for (size_t k = 0; k < layout.edgeStart.size(); ++k) {
      const int a = here + layout.edgeStart[k], b = here + layout.edgeEnd[k];
      const int c = next + layout.edgeEnd[k], d = next + layout.edgeStart[k];
      // Two triangles (a, b, c) and (a, c, d); their face normals (area
      // weighted) go into the four corners.
      const Point3 n1 = (position(b) - position(a)).Cross(position(c) - position(a));
      const Point3 n2 = (position(c) - position(a)).Cross(position(d) - position(a));
      if (n1.Length() > 1e-6f) {
        indices.insert(indices.end(), {static_cast<uint16_t>(a), static_cast<uint16_t>(b),
                                       static_cast<uint16_t>(c)});
        for (int i : {a, b, c}) addNormal(i, n1);
      }
      if (n2.Length() > 1e-6f) {
        indices.insert(indices.end(), {static_cast<uint16_t>(a), static_cast<uint16_t>(c),
                                       static_cast<uint16_t>(d)});
        for (int i : {a, c, d}) addNormal(i, n2);
      }
    }
  }
  for (Vertex& v : vertices) {
    const float length = std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz);
    if (length > 1e-6f) {
      v.nx /= length;
      v.ny /= length;
      v.nz /= length;
    } else {
      v.nx = 0;
      v.ny = 1;
      v.nz = 0;
    }
  }
  return new Mesh(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                  static_cast<int>(indices.size()), material, nullptr);
}

// The cross-sections of one band (the walk or one curb type): full height,
// cut down for a ramp, and the driveway profile. All three have the same
// points in the same order, so that any two of them can be slices of one
// piece.
struct BandProfiles {
  Profile full;
  Profile ramp;
  Profile drive;
};

BandProfiles WalkProfiles() {
  BandProfiles walk;
  // Road-side face, the top (with a bend where the driveway slope ends)
  // and the back face.
  walk.full = {{0, 0}, {0, kPieceHeight}, {kApronDepth, kPieceHeight},
               {kWalkWidth, kPieceHeight}, {kWalkWidth, 0}};
  // A curb cut: the walk slopes across from the lip at the curb to full
  // height at the back.
  const float rampBend = kLip + (kPieceHeight - kLip) * kApronDepth / kWalkWidth;
  walk.ramp = {{0, 0}, {0, kLip}, {kApronDepth, rampBend}, {kWalkWidth, kPieceHeight},
               {kWalkWidth, 0}};
  // A driveway apron: the front of the walk slopes up from the lip.
  walk.drive = {{0, 0}, {0, kLip}, {kApronDepth, kPieceHeight}, {kWalkWidth, kPieceHeight},
                {kWalkWidth, 0}};
  return walk;
}

// Curb type 1: a standard curb, 6 wide, its road face slightly battered.
// Type 2: the same curb behind an 18-inch gutter pan that falls towards the
// curb. Type 3: a rounded (mountable) curb, 12 wide, with a round nose.
BandProfiles CurbProfiles(int type) {
  BandProfiles curb;
  if (type == 1) {
    curb.full = {{0, 0}, {0.5f, kPieceHeight}, {6, kPieceHeight}, {6, 0}};
  } else if (type == 2) {
    curb.full = {{0, 0}, {0, 0.75f}, {18, 0.25f}, {18.5f, kPieceHeight}, {24, kPieceHeight},
                 {24, 0}};
  } else {
    // A 2-inch face, a quarter round of radius 4 up to the top, the top.
    curb.full = {{0, 0}, {0, 2.0f, true}};
    constexpr int kSteps = 6;
    for (int i = 1; i <= kSteps; ++i) {
      const double angle = M_PI - (M_PI / 2) * i / kSteps;
      curb.full.push_back({static_cast<float>(4.0 + 4.0 * std::cos(angle)),
                           static_cast<float>(2.0 + 4.0 * std::sin(angle)), true});
    }
    curb.full.push_back({12, kPieceHeight});
    curb.full.push_back({12, 0});
  }
  curb.ramp = curb.full;
  // Cut down: every point above the lip comes down to just above it,
  // keeping a trace of its shape so that no face collapses; the gutter's
  // flow line already lies below the lip.
  for (size_t i = 0; i < curb.ramp.size(); ++i) {
    const float y = curb.full[i].y;
    if (y > kLip) curb.ramp[i].y = kLip + (y - kLip) * 0.02f;
  }
  curb.drive = curb.ramp;
  return curb;
}

// The slices of a piece kind from a band's profiles.
std::vector<Slice> SlicesOf(int kind, const BandProfiles& band) {
  switch (kind) {
    case 1:  // drive_left
      return {{0, band.full}, {kFlareLength, band.drive}};
    case 2:  // drive_ramp
      return {{0, band.drive}, {kRunLength, band.drive}};
    case 3:  // drive_right
      return {{0, band.drive}, {kFlareLength, band.full}};
    case 4:  // walk_ramp
      return {{0, band.full},
              {0.3f * kRunLength, band.ramp},
              {0.7f * kRunLength, band.ramp},
              {kRunLength, band.full}};
    default:  // straight
      return {{0, band.full}, {kRunLength, band.full}};
  }
}

// Plain concrete colours as one-colour texture keys: no picture needed.
RenderMaterial ConcreteMaterial(uint32_t argb, const char* name) {
  RenderMaterial material(Color4(1, 1, 1, 1), FormatColorTextureKey(argb), 0, 0, true);
  material.SetName(QString::fromLatin1(name));
  return material;
}

// Appends a part holding the one mesh of a piece.
void AddPiece(Part* root, const QString& name, const std::vector<Slice>& slices,
              const RenderMaterial& material) {
  Part* part = new Part(name, root->GetModel());
  part->AddMesh(BuildPieceMesh(slices, material));
  root->AddChild(part);
}

// The library: the five walk pieces "nocol_<kind>" and, for each curb type
// 1 to 3, the five curb pieces "nocol_curb<type>_<kind>", each a part of its
// own under the root with exactly one mesh.
void BuildSidewalkLibrary(Model& model) {
  model.MakeEmpty();
  Part* root = model.RootPart();
  root->SetName(QStringLiteral("Sidewalk"));
  const RenderMaterial walk = ConcreteMaterial(0xFFC8C4BC, "Walk");
  const RenderMaterial curb = ConcreteMaterial(0xFFB4B2AE, "Curb");
  const BandProfiles walkProfiles = WalkProfiles();
  for (int kind = 0; kind < 5; ++kind)
    AddPiece(root, QStringLiteral("nocol_%1").arg(QLatin1String(kPieceKinds[kind])),
             SlicesOf(kind, walkProfiles), walk);
  for (int type = 1; type <= 3; ++type) {
    const BandProfiles curbProfiles = CurbProfiles(type);
    for (int kind = 0; kind < 5; ++kind)
      AddPiece(root,
               QStringLiteral("nocol_curb%1_%2").arg(type).arg(QLatin1String(kPieceKinds[kind])),
               SlicesOf(kind, curbProfiles), curb);
  }
}

// ---- Dimension arrows (ui/arrow/*.shp).
//
// Arrow shape files as the arrow list reads them: one curve in the plan
// (x, z), the tip at x = 20 on the middle line, the arrow running back
// along +x. The list scales every outline to unit length, so the drawn
// size here only sets the proportions. A closed outline whose name holds
// "Filled" is filled as a fan from its first point: those outlines are
// convex as seen from it.

struct ArrowDrawing {
  const char* name;
  std::vector<Point3> points;
  bool closed;
};

// A circle of the radius around (cx, 0, 0) in `steps` points.
std::vector<Point3> CirclePoints(float cx, float radius, int steps) {
  std::vector<Point3> points;
  for (int i = 0; i < steps; ++i) {
    const double angle = 2 * M_PI * i / steps;
    points.push_back(Point3(static_cast<float>(cx + radius * std::cos(angle)), 0,
                            static_cast<float>(radius * std::sin(angle))));
  }
  return points;
}

std::vector<ArrowDrawing> ArrowDrawings() {
  return {
      // An open head: two strokes meeting at the tip.
      {"Arrow", {{60, 0, -12}, {20, 0, 0}, {60, 0, 12}}, false},
      // The same head as a closed outline, and filled.
      {"Arrow Closed", {{20, 0, 0}, {60, 0, 12}, {60, 0, -12}}, true},
      {"Arrow Filled", {{20, 0, 0}, {60, 0, 12}, {60, 0, -12}}, true},
      // A slim filled head.
      {"Arrow Slim Filled", {{20, 0, 0}, {60, 0, 6}, {60, 0, -6}}, true},
      // A dot centred on the end point (from x = 0 to 40, so that its
      // centre, x = 20, lands on the end point), as a ring and filled.
      {"Dot", CirclePoints(20, 20, 16), true},
      {"Dot Filled", CirclePoints(20, 20, 16), true},
      // The architect's tick: a slash through the end point.
      {"Tick", {{10, 0, 10}, {30, 0, -10}}, false},
  };
}

QByteArray ArrowFileBytes(const ArrowDrawing& arrow) {
  Shape shape;
  shape.SetFromPoints(Matrix4(), arrow.points,
                      std::vector<int32_t>(arrow.points.size(), 0), arrow.closed);
  DynMemStream memory;
  static const uint8_t kByteOrderMark[2] = {0xFF, 0xFE};
  memory.Write(kByteOrderMark, 2);
  {
    PersistStream out(&memory, false, false);
    shape.WriteShapeFile(out, kClassCadShape, false);
  }
  const std::vector<uint8_t>& bytes = memory.Content();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

}  // namespace

void GenerateModels(ContentWriter& out) {
  {
    NameOnlyRenderServices services;
    Model library(QStringLiteral("data\\road\\data\\Sidewalk.qvm"));
    BuildSidewalkLibrary(library);
    DynMemStream memory;
    if (library.WriteTo(memory, nullptr, Model::kFileKeepParts)) {
      const std::vector<uint8_t>& bytes = memory.Content();
      out.WriteFile(QStringLiteral("road/data/Sidewalk.qvm"),
                    QByteArray(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<int>(bytes.size())));
    } else {
      out.Fail(QStringLiteral("road/data/Sidewalk.qvm"));
    }
  }
  for (const ArrowDrawing& arrow : ArrowDrawings())
    out.WriteFile(QStringLiteral("ui/arrow/%1.shp").arg(QLatin1String(arrow.name)),
                  ArrowFileBytes(arrow));
}
