#include "render/wallsweepmesh.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/control.h"
#include "core/object.h"
#include "geometry/clipflags.h"
#include "geometry/meshstorage.h"
#include "geometry/outlinebetween.h"
#include "geometry/polyline.h"
#include "geometry/profileloft.h"
#include "geometry/profilesweeper.h"
#include "geometry/queries.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/sweepmesh.h"

namespace {

// Faces other than the band map their textures in tiles of 36 inches.
constexpr float kTile = 1.0f / 36.0f;
// Points nearer than this to the chord through their neighbours go.
constexpr float kSimplifyTolerance = 0.001f;

const Color4 kSweepWhite(1.0f, 1.0f, 1.0f, 1.0f);

Point3 Lowered(Point3 p, float by) {
  p.y -= by;
  return p;
}

float PlanDistance(const Point3& a, const Point3& b) {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Erases the removed positions, in the order they were removed, from a
// list kept in step with the simplified line.
template <typename T>
void EraseRemoved(std::vector<T>& list, const std::vector<int32_t>& removed) {
  for (int32_t index : removed) {
    if (index >= 0 && static_cast<size_t>(index) < list.size()) list.erase(list.begin() + index);
  }
}

// A quad with the normal on all four corners, wound so that its face turns
// the same way as the normal.
void AddFacingQuad(MeshBuilder& builder, Vertex quad[4], const Point3& normal) {
  for (int k = 0; k < 4; ++k) {
    quad[k].nx = normal.x;
    quad[k].ny = normal.y;
    quad[k].nz = normal.z;
  }
  const Point3 p0{quad[0].x, quad[0].y, quad[0].z};
  const Point3 p1{quad[1].x, quad[1].y, quad[1].z};
  const Point3 p2{quad[2].x, quad[2].y, quad[2].z};
  Point3 face;
  TriangleNormal(face, p0, p1, p2);
  if (face.Dot(normal) < 0.0f) {
    builder.AddQuadVertices(quad[0], quad[3], quad[2], quad[1]);
  } else {
    builder.AddQuadVertices(quad[0], quad[1], quad[2], quad[3]);
  }
}

// The plan unit vector square to a -> b that points to the side of `away`
// from `from` (a zero vector for a segment without plan length).
Point3 SideNormal(const Point3& a, const Point3& b, const Point3& from, const Point3& away) {
  Point3 n{-(b.z - a.z), 0.0f, b.x - a.x};
  if (n.Normalize() <= kSmallLength) return {};
  const Point3 toward = away - from;
  if (n.x * toward.x + n.z * toward.z < 0.0f) n = n * -1.0f;
  return n;
}

Point3 PlanDirection(const Point3& a, const Point3& b) {
  Point3 d{b.x - a.x, 0.0f, b.z - a.z};
  d.Normalize();
  return d;
}

}  // namespace

WallSweepMesh::WallSweepMesh()
    : capMaterial(kSweepWhite, static_cast<Texture*>(nullptr), 0, kCapPart, 0, false),
      bandMaterial(kSweepWhite, static_cast<Texture*>(nullptr), 0, kBandPart, 0, false),
      wallMaterial(kSweepWhite, static_cast<Texture*>(nullptr), 0, kWallPart, 0, false) {}

void WallSweepMesh::Build(Object* owner, Texture* capTexture, float width_, Texture* bandTexture,
                          float bandHeight_, Texture* wallTexture, std::vector<Mesh*>& capOut,
                          std::vector<Mesh*>& bandOut, std::vector<Mesh*>& wallOut, bool addBand_,
                          int profileKind_, const std::vector<Point3>& path,
                          const std::vector<uint8_t>& edgeBytesIn, float height_, float depth_,
                          std::vector<std::vector<Point3>>* outline, float baseLevel_,
                          bool closed_, bool updating, const std::vector<uint8_t>& cornerFlags,
                          bool scaledTexture_) {
  // The sweep rebuilds from scratch every time; an edit in progress needs
  // nothing different from it.
  (void)updating;
  if (path.size() < 2) return;

  width = width_;
  height = height_;
  closed = closed_;
  depth = depth_;
  profileKind = profileKind_;
  addBand = addBand_;
  bandHeight = bandHeight_;
  scaledTexture = scaledTexture_;
  baseLevel = baseLevel_;
  textureScale = scaledTexture ? 1.0f / std::max(bandHeight, 0.1f) : kTile;

  const ControlRef ownerRef(static_cast<const Control*>(owner));
  for (auto [material, texture] : {std::pair{&capMaterial, capTexture},
                                   std::pair{&bandMaterial, bandTexture},
                                   std::pair{&wallMaterial, wallTexture}}) {
    material->SetOwner(ownerRef);
    material->SetTexture(texture, material->DetailFlag());
  }

  // The cap, and the two edge lines with their per-point bytes.
  {
    const RenderMaterial& sweepMaterial = profileKind == 3 ? wallMaterial : capMaterial;
    ProfileSweepOptions options;
    options.width = width;
    options.height = height;
    options.depth = depth;
    options.closed = closed;
    options.kind = static_cast<uint32_t>(profileKind);
    options.side = 1.0f;
    options.variant = true;
    options.exactHeight = true;
    options.quarterRound = false;
    options.texture = ReadSweepTextureFit(sweepMaterial, 1.0f);
    ProfileSweeper sweeper;
    sweeper.Sweep(path, edgeBytesIn, cornerFlags, options);
    MakeSweepMeshes(sweeper, capOut, sweepMaterial, nullptr, nullptr);
    lineA = sweeper.Front();
    lineB = sweeper.Back();
    edgeBytes = sweeper.SegmentFlags();
    cornerBytes = sweeper.CornerFlags();
  }

  // Nearly collinear points go, except where the cap starts or stops.
  {
    std::vector<uint8_t> keep;
    MarkFlagTransitions(edgeBytes, keep, closed);
    std::vector<int32_t> removed;
    SimplifyPolylineEx(lineA, lineB, closed, &removed, kSimplifyTolerance, kFarValue, &keep);
    EraseRemoved(edgeBytes, removed);
    EraseRemoved(cornerBytes, removed);
  }

  if (addBand) BuildTileBand(bandOut);

  MeshBuilder builder(true);
  AddTopFace(builder);
  AddSideFaces(builder);
  if (builder.VertexCount() > 0) builder.MakeMeshes(wallOut, wallMaterial, true);

  if (outline) {
    const std::vector<Point3> reversedA(lineA.rbegin(), lineA.rend());
    OutlineBetweenLines(reversedA, lineB, *outline, closed);
  }
}

void WallSweepMesh::AddTopFace(MeshBuilder& builder) const {
  const size_t n = std::min(lineA.size(), lineB.size());
  if (n < 2) return;

  if (profileKind == 0) {
    // A flat strip across the width, lofted from line A to line B.
    std::vector<Vertex> profile = {
        Vertex{-width, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
        Vertex{0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, width * kTile},
    };
    LoftSegment span;
    span.materialName = "cap";
    span.firstVertex = 0;
    span.lastVertex = 1;
    span.textureScale = kTile;
    span.textureMatrix.SetIdentity();
    span.textureMode = static_cast<int32_t>(LoftTextureMode::kInnerLength);
    std::vector<std::unique_ptr<MeshBuilder>> lofted;
    if (!LoftProfileAlongPath(lofted, {span}, profile, lineA, lineB, cornerBytes, closed, 0.0f,
                              nullptr)) {
      return;
    }
    for (const auto& piece : lofted) {
      const std::vector<Vertex>& vertices = piece->Vertices();
      const std::vector<uint32_t>& indices = piece->Indices();
      for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t i0 = builder.AddVertex(vertices[indices[t]]);
        const uint32_t i1 = builder.AddVertex(vertices[indices[t + 1]]);
        const uint32_t i2 = builder.AddVertex(vertices[indices[t + 2]]);
        builder.AddIndices(i0, i1, i2);
      }
    }
    return;
  }

  // Where no cap is laid, the wall's top lies at the cap's underside.
  const size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    if (i < edgeBytes.size() && edgeBytes[i] != 0) continue;
    const size_t j = i + 1 < n ? i + 1 : 0;
    const std::vector<Point3> b = {Lowered(lineB[i], height), Lowered(lineB[j], height)};
    const std::vector<Point3> a = {Lowered(lineA[i], height), Lowered(lineA[j], height)};
    BuildBandBetweenPolylines(builder, b, a, kTile, false, false, nullptr, false, 0.0f, false);
  }
}

void WallSweepMesh::AddSideFaces(MeshBuilder& builder) const {
  const size_t n = std::min(lineA.size(), lineB.size());
  if (n < 2) return;
  const std::vector<uint8_t>* locked = cornerBytes.empty() ? nullptr : &cornerBytes;

  // Each side: its upper line and the same points at the base level, thinned
  // alike.
  auto side = [&](std::vector<Point3> upper, std::vector<Point3>& base) {
    std::vector<int32_t> removed;
    base = upper;
    SimplifyPolylineKeepLocked(upper, closed, &removed, locked, kSimplifyTolerance);
    EraseRemoved(base, removed);
    for (Point3& p : base) p.y = baseLevel;
    return upper;
  };
  std::vector<Point3> baseA;
  std::vector<Point3> upperA = side(std::vector<Point3>(lineA.begin(), lineA.begin() + n), baseA);
  std::vector<Point3> sideB(lineB.begin(), lineB.begin() + n);
  for (size_t i = 0; i < n; ++i) sideB[i].y = lineA[i].y;
  std::vector<Point3> baseB;
  std::vector<Point3> upperB = side(std::move(sideB), baseB);

  // Under the band and the cap.
  const float drop = (addBand ? bandHeight : 0.0f) + (profileKind != 0 ? height : 0.0f);
  if (drop != 0.0f) {
    for (Point3& p : upperA) p.y -= drop;
    for (Point3& p : upperB) p.y -= drop;
  }

  // Side A runs down and side B up, so that both face away from the wall.
  BuildBandBetweenPolylines(builder, upperA, baseA, kTile, closed, true, nullptr, false, 0.0f,
                            false);
  BuildBandBetweenPolylines(builder, baseB, upperB, kTile, closed, true, nullptr, false, 0.0f,
                            false);

  if (!closed) {
    BuildBandBetweenPolylines(builder, {baseA.front(), baseB.front()},
                              {upperA.front(), upperB.front()}, kTile, false, true, nullptr,
                              false, 0.0f, false);
    BuildBandBetweenPolylines(builder, {upperA.back(), upperB.back()},
                              {baseA.back(), baseB.back()}, kTile, false, true, nullptr, false,
                              0.0f, false);
  }
}

void WallSweepMesh::BuildTileBand(std::vector<Mesh*>& meshes) const {
  const size_t n = std::min(lineA.size(), lineB.size());
  if (n < 2) return;
  const float top = profileKind != 0 ? height : 0.0f;
  // v runs from 0 at the band's top down to this at its bottom: one repeat
  // when the texture is scaled to the band.
  const float bottomV = -bandHeight * textureScale;

  MeshBuilder builder(true);
  float uA = 0.0f;
  float uB = 0.0f;
  const size_t segments = closed ? n : n - 1;
  for (size_t a = 0; a < segments; ++a) {
    const size_t b = a + 1 < n ? a + 1 : 0;
    const Point3 a0 = Lowered(lineA[a], top);
    const Point3 a1 = Lowered(lineA[b], top);
    const Point3 b0 = Lowered(lineB[a], top);
    const Point3 b1 = Lowered(lineB[b], top);
    const float nextA = uA + PlanDistance(lineA[a], lineA[b]) * textureScale;
    const float nextB = uB + PlanDistance(lineB[a], lineB[b]) * textureScale;

    // At a rounded outer corner one line stands still while the other turns:
    // that line's quads have no area and are left out.
    const Point3 normalA = SideNormal(a0, a1, lineB[a], lineA[a]);
    Vertex sideA[4] = {
        {a0.x, a0.y, a0.z, 0, 0, 0, uA, 0.0f},
        {a1.x, a1.y, a1.z, 0, 0, 0, nextA, 0.0f},
        {a1.x, a1.y - bandHeight, a1.z, 0, 0, 0, nextA, bottomV},
        {a0.x, a0.y - bandHeight, a0.z, 0, 0, 0, uA, bottomV},
    };
    if (normalA.Dot(normalA) > 0.0f) AddFacingQuad(builder, sideA, normalA);

    const Point3 normalB = SideNormal(b0, b1, lineA[a], lineB[a]);
    Vertex sideB[4] = {
        {b0.x, b0.y, b0.z, 0, 0, 0, 1.0f - uB, 0.0f},
        {b1.x, b1.y, b1.z, 0, 0, 0, 1.0f - nextB, 0.0f},
        {b1.x, b1.y - bandHeight, b1.z, 0, 0, 0, 1.0f - nextB, bottomV},
        {b0.x, b0.y - bandHeight, b0.z, 0, 0, 0, 1.0f - uB, bottomV},
    };
    if (normalB.Dot(normalB) > 0.0f) AddFacingQuad(builder, sideB, normalB);

    // Across the ends of an open wall.
    const bool first = !closed && a == 0;
    const bool last = !closed && a + 1 == segments;
    if (first || last) {
      const Point3& p = first ? a0 : a1;
      const Point3& q = first ? b0 : b1;
      const Point3 outward =
          first ? PlanDirection(lineA[b], lineA[a]) : PlanDirection(lineA[a], lineA[b]);
      const float across = width * textureScale;
      Vertex end[4] = {
          {p.x, p.y, p.z, 0, 0, 0, 0.0f, 0.0f},
          {q.x, q.y, q.z, 0, 0, 0, across, 0.0f},
          {q.x, q.y - bandHeight, q.z, 0, 0, 0, across, bottomV},
          {p.x, p.y - bandHeight, p.z, 0, 0, 0, 0.0f, bottomV},
      };
      AddFacingQuad(builder, end, outward);
    }
    uA = nextA;
    uB = nextB;
  }
  if (builder.TriangleCount() > 0) builder.MakeMeshes(meshes, bandMaterial, true);
}
