/*
 * Builds the meshes and measures of a slab with a coping round its edges. BuildCoping turns the
 * request into a set of levels, then sweeps the profile along each path; the lines left by a sweep
 * carry the vertical faces, the top and bottom surfaces and the measures, so the sweep runs even
 * when no coping mesh is wanted. Faces and tiles of all paths gather in shared builders, and the
 * cutting solids trim a builder's triangles before they become meshes. The measures come after the
 * sweeps because they read the swept base lines.
 */
#include "render/coping.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "core/control.h"
#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "geometry/planoutline.h"
#include "geometry/polyline.h"
#include "geometry/profilesweeper.h"
#include "geometry/queries.h"
#include "geometry/tessellator.h"
#include "render/loftmeshes.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/rendermaterial.h"
#include "render/sweepmesh.h"

namespace {

// Texture repeats per inch: one repeat every 36 inches, so a 72 inch edge runs through 2 repeats.
constexpr float kTile = 1.0f / 36.0f;
// Shader kind of the plain materials the measures are made with.
constexpr int kMeasureShaderKind = 15;
// Below this a tile band or a face is too thin to build.
constexpr float kThinBand = 0.1f;
// Point normals that agree this well with the face shade smoothly across.
constexpr float kSmoothDot = 0.9f;
// The outline tracer counts a contour facing up as positive winding.
constexpr bool kTracerPositiveFacesUp = true;

const Color4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The cutting prisms of a request, as solids for the mesh builder.
class CuttingSolids {
 public:
  explicit CuttingSolids(const std::vector<const PlanOutline*>* prisms) {
    if (!prisms) return;
    for (const PlanOutline* prism : *prisms) {
      if (prism) solids_.push_back(std::make_unique<PlanPrismSolid>(*prism));
    }
    for (const auto& solid : solids_) pointers_.push_back(solid.get());
  }
  bool Empty() const { return pointers_.empty(); }

  // Replaces the builder's triangles by the pieces every solid keeps.
  void Cut(MeshBuilder& builder) const {
    // Without solids the builder keeps its shared, indexed vertices; only a real cut rebuilds it
    // as separate fans.
    if (Empty() || builder.TriangleCount() == 0) return;
    const std::vector<Vertex>& vertices = builder.Vertices();
    const std::vector<uint32_t>& indices = builder.Indices();
    std::vector<std::vector<Vertex>> polygons;
    // An incomplete triple at the end is ignored, and a triangle with an index beyond the vertices
    // is dropped.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() ||
          indices[t + 2] >= vertices.size()) {
        continue;
      }
      // The corners are copied out because the builder is emptied before the pieces go back in.
      polygons.push_back({vertices[indices[t]], vertices[indices[t + 1]], vertices[indices[t + 2]]});
    }
    // Each solid sees only what the solids before it kept, so the result is the part that all of
    // them keep. One triangle may end up as several polygons or as none.
    for (const PolygonSolid* solid : pointers_) {
      std::vector<std::vector<Vertex>> kept;
      for (const std::vector<Vertex>& polygon : polygons) {
        solid->Classify(polygon, kept, nullptr, PlanOutline::kDefaultMode);
      }
      polygons = std::move(kept);
    }
    // The two references above point into the builder, so they must not be read from here on.
    builder.ClearVertices();
    for (const std::vector<Vertex>& polygon : polygons) builder.AddTriangleFan(polygon);
  }

  // Appends the builder's triangles that the solids keep as meshes (none
  // when nothing is left) and empties the builder.
  void MakeMeshes(MeshBuilder& builder, std::vector<Mesh*>& meshes,
                  const RenderMaterial& material) const {
    Cut(builder);
    if (builder.TriangleCount() > 0) builder.MakeMeshes(meshes, material, true);
    builder.ClearVertices();
  }

 private:
  std::vector<std::unique_ptr<PlanPrismSolid>> solids_;
  // The solids as base class pointers. They stay valid because each solid is allocated on its own
  // and lives as long as solids_.
  std::vector<const PolygonSolid*> pointers_;
};

// The quarter turn about x lays the texture over the ground plane instead of a vertical one, and
// the scale sets one repeat per 36 inches in both directions.
Matrix4 SurfaceTextureMatrix() {
  Matrix4 m;
  m.SetIdentity();
  m.RotateX(-kHalfPi);
  m.Scale(kTile, kTile, 1.0f);
  return m;
}

// Takes the points by value, so the caller's line keeps its own heights.
std::vector<Point3> AtHeight(std::vector<Point3> points, float y) {
  for (Point3& p : points) p.y = y;
  return points;
}

std::vector<Point3> Reversed(const std::vector<Point3>& points) {
  return std::vector<Point3>(points.rbegin(), points.rend());
}

// Height is ignored: two points above each other are 0 apart.
float PlanDistance(const Point3& a, const Point3& b) {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

Vertex MakeVertex(const Point3& p, const Point3& n, float u, float v) {
  return Vertex{p.x, p.y, p.z, n.x, n.y, n.z, u, v};
}

// The normal a face corner takes: the point's plan normal turned to the
// face's side, or the face normal itself at a hard corner.
Point3 CornerNormal(Point3 pointNormal, const Point3& faceNormal) {
  // The turn to the face's side must come before the smoothness test, or a normal pointing the
  // opposite way would count as a hard corner. The limit of 0.9 is about 26 degrees: if the point
  // normal halves the corner, a 40 degree bend is 20 degrees off each face (0.94) and shades
  // smoothly, while a right angle is 45 degrees off (0.71) and stays hard.
  if (pointNormal.Dot(faceNormal) < 0.0f) pointNormal = pointNormal * -1.0f;
  if (pointNormal.Dot(faceNormal) < kSmoothDot) return faceNormal;
  return pointNormal;
}

// What one path's sweep leaves for the faces and surfaces.
struct SweptPath {
  std::vector<Point3> baseLine;     // the outline, in the caller's sense
  std::vector<Point3> edgeLine;     // the coping's inner edge
  std::vector<Point3> surfaceLine;  // the top surface's outline
  std::vector<Point3> faceLine;     // where the faces hang
  std::vector<uint8_t> faceBytes;   // 1 where a coping is laid
};

// The levels are y values, except copingHeight, which is a length, and tileScale, which is in
// repeats per inch.
struct Levels {
  float top = 0.0f;
  float underside = 0.0f;
  float bottom = 0.0f;
  float tileBottom = 0.0f;
  float copingHeight = 0.0f;
  float tileScale = kTile;
};

// The faces under one face line: the coping face where no coping is laid,
// the tile band and the wall down to the bottom.
void AddFaces(const SweptPath& swept, const Levels& levels, bool addTile, MeshBuilder& faces,
              MeshBuilder& tiles) {
  const std::vector<Point3>& line = swept.faceLine;
  const size_t n = line.size();
  if (n < 2) return;
  std::vector<Point3> normals;
  ComputePolylineNormals(line, nullptr, normals, nullptr, nullptr, true);
  // The loop reads a normal for every point, so a list of another size builds no faces at all.
  if (normals.size() != n) return;

  // A slab that leaves the band 0.1 or less of height gets no band, and the wall then starts at
  // the underside.
  const bool tileBand = addTile && levels.tileBottom < levels.underside - kThinBand;
  // Distance walked along the line, so the texture runs on round the corners: segments of 36 and
  // 18 inches take u from 0 to 1 and from 1 to 1.5.
  float running = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    // The last point joins the first, which closes the ring without a repeated point.
    const size_t j = (i + 1) % n;
    const Point3& p = line[i];
    const Point3& q = line[j];
    const float length = PlanDistance(p, q);
    // Points that repeat their neighbour hang no face.
    if (length <= kSmallLength) continue;
    const float u0 = running * kTile;
    const float u1 = (running + length) * kTile;

    Point3 faceNormal;
    // The direction of the line decides which side the face looks to. The full height from top to
    // bottom is used, so the coping face, the band and the wall of one segment share a normal.
    TriangleNormal(faceNormal, Point3(p.x, levels.top, p.z), Point3(q.x, levels.top, q.z),
                   Point3(q.x, levels.bottom, q.z));
    const Point3 np = CornerNormal(normals[i], faceNormal);
    const Point3 nq = CornerNormal(normals[j], faceNormal);
    // The corners go round in the same sense as the triangle that gave the normal; another order
    // would turn the quad away from it.
    auto quad = [&](MeshBuilder& builder, float upper, float lower, float pu, float qu,
                    float vUpper, float vLower) {
      builder.AddQuadVertices(MakeVertex(Point3(p.x, upper, p.z), np, pu, vUpper),
                              MakeVertex(Point3(q.x, upper, q.z), nq, qu, vUpper),
                              MakeVertex(Point3(q.x, lower, q.z), nq, qu, vLower),
                              MakeVertex(Point3(p.x, lower, p.z), np, pu, vLower));
    };

    const uint8_t laid = i < swept.faceBytes.size() ? swept.faceBytes[i] : 0;
    // v is 0 at the underside and grows upwards here, while a wall without a band goes negative
    // below it, so the texture continues across the joint. A coping height of 0 leaves no strip to
    // fill.
    if (laid == 0 && levels.copingHeight > 0.0f) {
      quad(faces, levels.top, levels.underside, u0, u1, levels.copingHeight * kTile, 0.0f);
    }
    float level = levels.underside;
    if (tileBand) {
      // v starts at 0 under the coping. A 6 inch band at a scale of 1/6 ends at -1, one whole
      // tile; if the slab leaves only 3 inches, it ends at -0.5 and the tile is cut off, not
      // squeezed.
      quad(tiles, levels.underside, levels.tileBottom, running * levels.tileScale,
           (running + length) * levels.tileScale, 0.0f,
           -(levels.underside - levels.tileBottom) * levels.tileScale);
      level = levels.tileBottom;
    }
    // Where the band reaches the bottom there is no wall left to build.
    if (level > levels.bottom) {
      quad(faces, level, levels.bottom, u0, u1, 0.0f, -(level - levels.bottom) * kTile);
    }
    running += length;
  }
}

// Sweeps one path and reads the lines the faces and surfaces are built on.
SweptPath SweepPath(const std::vector<Point3>& path, const std::vector<uint8_t>& keep,
                    const std::vector<uint8_t>& corners, const CopingRequest& request,
                    float copingHeight, const RenderMaterial& material,
                    const CuttingSolids& solids, std::vector<Mesh*>* copingOut) {
  ProfileSweepOptions options;
  options.width = request.copingLength;
  options.height = copingHeight;
  options.depth = request.copingOverhang;
  options.closed = true;
  options.kind = request.copingType;
  // The coping lies on the inside of the outline.
  options.side = -1.0f;
  options.variant = false;
  options.exactHeight = request.exactHeight;
  options.quarterRound = request.fixedProfile;
  options.texture = ReadSweepTextureFit(material, 1.0f);
  ProfileSweeper sweeper;
  sweeper.Sweep(path, keep, corners, options);
  // Both builders are cut before meshes are made from them. The lines read further down are taken
  // from the sweeper as they are.
  solids.Cut(sweeper.MainBuilder());
  solids.Cut(sweeper.NoseBuilder());
  // Without a coping output the triangles are thrown away, but the sweep was still needed for its
  // lines.
  if (copingOut) {
    MakeSweepMeshes(sweeper, *copingOut, material, nullptr, nullptr);
  } else {
    sweeper.MainBuilder().ClearVertices();
    sweeper.NoseBuilder().ClearVertices();
  }

  SweptPath swept;
  // The sweep runs its lines the other way round for an inside coping.
  swept.baseLine = Reversed(sweeper.Front());
  swept.edgeLine = sweeper.Back();
  sweeper.GetBorderOutline(swept.surfaceLine, swept.faceLine, swept.faceBytes);
  return swept;
}

// Measures the area and the visible perimeter of the base lines.
void BuildCopingMeasures(const CopingRequest& request, const std::vector<SweptPath>& swept,
                         const CuttingSolids& solids, const CopingOutput& output) {
  // The area and the flat copy share one set of meshes, trimmed by the cutting solids but not by
  // the request's holes. The perimeter below is the reverse: it takes the holes into account and
  // not the solids.
  if (output.area || output.flatCopy) {
    std::vector<std::vector<Point3>> contours;
    for (const SweptPath& s : swept) {
      if (s.baseLine.size() >= 3) contours.push_back(s.baseLine);
    }
    MeshBuilder builder(true);
    Matrix4 identity;
    identity.SetIdentity();
    if (!contours.empty()) {
      builder.AddPolygon(contours.data(), static_cast<int>(contours.size()),
                         Point3(0.0f, 1.0f, 0.0f), identity);
    }
    const RenderMaterial plain(kWhite, static_cast<Texture*>(nullptr), kMeasureShaderKind,
                               request.surfacePartId, 0, false);
    std::vector<Mesh*> meshes;
    solids.MakeMeshes(builder, meshes, plain);
    if (output.area) {
      // The entry asks for the part id that the plain material carries, so these meshes report
      // their area to it. An entry can list several areas, which are added up.
      std::vector<MaterialsListEntry> entries(1);
      entries[0].materialId = request.surfacePartId;
      entries[0].areaKind = 3;
      Matrix4 m;
      m.SetIdentity();
      for (const Mesh* mesh : meshes) mesh->AddToMaterialsList(entries, m);
      for (const MaterialsListArea& a : entries[0].areas) *output.area += a.area;
    }
    if (output.flatCopy) {
      // Gathers the meshes in one builder so that their triangles can be read back; the corners
      // are copied and then moved to the top level.
      MeshBuilder flat(true);
      flat.AddMeshes(meshes, nullptr, 0.0f);
      MeshBuilder lifted(true);
      const std::vector<Vertex>& vertices = flat.Vertices();
      const std::vector<uint32_t>& indices = flat.Indices();
      for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        Vertex corner[3] = {vertices[indices[t]], vertices[indices[t + 1]],
                            vertices[indices[t + 2]]};
        for (Vertex& v : corner) v.y = request.top;
        lifted.AddTriangle(corner[0], corner[1], corner[2]);
      }
      const RenderMaterial flatMaterial(kWhite, static_cast<Texture*>(nullptr),
                                        kMeasureShaderKind, 0, 0, false);
      // The caller's list may already hold meshes; only those added here have their mode changed.
      const size_t before = output.flatCopy->size();
      if (lifted.TriangleCount() > 0) lifted.MakeMeshes(*output.flatCopy, flatMaterial, true);
      for (size_t k = before; k < output.flatCopy->size(); ++k) {
        (*output.flatCopy)[k]->SetTransparencyMode(0);
      }
    }
    // These meshes served only the measuring and belong to this function.
    for (Mesh* mesh : meshes) delete mesh;
  }

  if (output.perimeter || output.outline) {
    std::vector<std::vector<Point3>> outlines;
    for (const SweptPath& s : swept) {
      if (s.baseLine.size() >= 3) outlines.push_back(AtHeight(s.baseLine, request.top));
    }
    std::vector<std::vector<Point3>> holes;
    if (request.holes) {
      for (const std::vector<Point3>& hole : *request.holes) {
        if (hole.size() >= 3) holes.push_back(AtHeight(hole, request.top));
      }
    }
    std::vector<std::vector<Point3>> local;
    // The perimeter needs the traced contours even if the caller does not want them. CutOutlines
    // clears its result, so a caller's outline list is replaced.
    std::vector<std::vector<Point3>>& result = output.outline ? *output.outline : local;
    CutOutlines(outlines, holes, result);
    for (std::vector<Point3>& contour : result) {
      for (Point3& p : contour) p.y = request.top;
      // The edges of holes count too: a 100 by 50 outline with a 10 by 10 hole well inside it
      // measures 300 + 40 = 340.
      if (output.perimeter) *output.perimeter += PolylineLengthOf(contour, true);
    }
  }
}

// Reversing the order of the points turns the contour's winding round.
std::vector<Point3d> ToDouble(const std::vector<Point3>& points, bool reversed) {
  std::vector<Point3d> out;
  out.reserve(points.size());
  for (const Point3& p : points) out.emplace_back(p.x, p.y, p.z);
  if (reversed) std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

float CopingTileTextureScale(float tileSize, bool tileScaleRule) {
  if (!tileScaleRule) return kTile;
  return 1.0f / std::max(tileSize, 0.1f);
}

void CutOutlines(const std::vector<std::vector<Point3>>& outlines,
                 const std::vector<std::vector<Point3>>& holes,
                 std::vector<std::vector<Point3>>& out) {
  // Cleared before the inputs are read, so out must not be one of the input lists.
  out.clear();
  if (outlines.empty()) return;
  // The tracer keeps the region of positive winding. The outlines keep
  // their senses relative to each other (an outline's own holes run the
  // other way round); every hole is turned to run against the first
  // outline.
  const bool firstUp = IsPolygonFacingUp(outlines.front());
  // One decision for all outlines: if the first faces down, every outline is reversed, which makes
  // the first positive and keeps the others' senses relative to it.
  const bool flip = firstUp != kTracerPositiveFacesUp;
  std::vector<std::vector<Point3d>> contours;
  for (const std::vector<Point3>& outline : outlines) {
    if (outline.size() >= 3) contours.push_back(ToDouble(outline, flip));
  }
  for (const std::vector<Point3>& hole : holes) {
    if (hole.size() < 3) continue;
    const bool turn = IsPolygonFacingUp(hole) == firstUp;
    // The hole must end up facing down. If the first outline faces down, flip is true: a hole
    // facing up has turn false and is reversed, while one facing down has turn true and stays as
    // it is.
    contours.push_back(ToDouble(hole, turn != flip));
  }
  if (contours.empty()) return;
  OutlineTracer tracer;
  // If the trace fails, out stays empty.
  if (tracer.Run(contours.data(), static_cast<int>(contours.size()))) tracer.GetContours(out);
}

void BuildCoping(const Control* owner, const CopingRequest& request, const CopingOutput& output) {
  Levels levels;
  levels.copingHeight = request.copingType == 0 ? 0.0f : request.copingHeight;
  levels.top = request.top;
  // Without a coping the underside coincides with the top, so the band and the wall start right at
  // the surface.
  levels.underside = request.top - levels.copingHeight;
  levels.bottom = levels.underside - request.depth;
  // The band never reaches below the slab. With top 0, coping height 2, depth 10 and tile size 6,
  // the underside is -2, the bottom -12 and the band ends at -8; with depth 4 the bottom is -6 and
  // the band stops there.
  levels.tileBottom = std::max(levels.underside - request.tileSize, levels.bottom);
  levels.tileScale = CopingTileTextureScale(request.tileSize, request.tileScaleRule);
  if (output.area) *output.area = 0.0f;
  if (output.perimeter) *output.perimeter = 0.0f;

  const ControlRef ownerRef(owner);
  RenderMaterial surface(kWhite, static_cast<Texture*>(nullptr), 0, request.surfacePartId, 0,
                         false);
  RenderMaterial coping(kWhite, static_cast<Texture*>(nullptr), 0, kCopingPartId, 0, false);
  RenderMaterial tile(kWhite, static_cast<Texture*>(nullptr), 0, kCopingTilePartId, 0, false);
  // The list holds pointers, so the loop sets up the three materials themselves and not copies.
  for (auto [material, texture] :
       {std::pair{&surface, request.surfaceTexture}, std::pair{&coping, request.copingTexture},
        std::pair{&tile, request.tileTexture}}) {
    material->SetOwner(ownerRef);
    material->SetTexture(texture, material->DetailFlag());
  }

  const CuttingSolids solids(request.cuttingSolids);
  MeshBuilder faces(true);
  MeshBuilder tiles(true);
  const RenderMaterial& sweepMaterial = request.copingType == 3 ? surface : coping;
  // A lasting empty list for paths without flags. As a named constant it lets the references below
  // bind without copying a vector.
  static const std::vector<uint8_t> kNoBytes;
  std::vector<SweptPath> swept;
  for (size_t i = 0; i < request.paths.size(); ++i) {
    const std::vector<Point3>& path = request.paths[i];
    // Flags are looked up by the path's own index, so a skipped path does not shift them. It
    // leaves no entry in swept, however, so the edge lines count only the paths that were built.
    if (path.size() < 2) continue;
    const std::vector<uint8_t>& keep = i < request.keepFlags.size() ? request.keepFlags[i] : kNoBytes;
    const std::vector<uint8_t>& corners =
        i < request.cornerFlags.size() ? request.cornerFlags[i] : kNoBytes;
    swept.push_back(SweepPath(path, keep, corners, request, levels.copingHeight, sweepMaterial,
                              solids, output.coping));
    AddFaces(swept.back(), levels, request.addTile, faces, tiles);
  }

  if (output.surfaces) {
    MeshBuilder surfaces(true);
    const Matrix4 textureMatrix = SurfaceTextureMatrix();
    // The bottom spans the base outline, while the top fills only the surface line the sweep left.
    // The contours of all paths go into one polygon call for each side.
    std::vector<std::vector<Point3>> bottoms;
    std::vector<std::vector<Point3>> tops;
    for (const SweptPath& s : swept) {
      if (s.baseLine.size() >= 3) bottoms.push_back(AtHeight(Reversed(s.baseLine), levels.bottom));
      if (s.surfaceLine.size() >= 3) {
        tops.push_back(AtHeight(Reversed(s.surfaceLine), levels.top));
      }
    }
    if (!bottoms.empty()) {
      surfaces.AddPolygon(bottoms.data(), static_cast<int>(bottoms.size()),
                          Point3(0.0f, -1.0f, 0.0f), textureMatrix);
    }
    if (!tops.empty()) {
      surfaces.AddPolygon(tops.data(), static_cast<int>(tops.size()), Point3(0.0f, 1.0f, 0.0f),
                          textureMatrix);
    }
    solids.MakeMeshes(surfaces, *output.surfaces, surface);
  }
  // Uses the same material as the surfaces, which is why both may go to one list.
  if (output.faces) solids.MakeMeshes(faces, *output.faces, surface);
  if (output.tile && request.addTile) solids.MakeMeshes(tiles, *output.tile, tile);

  if (output.area || output.perimeter || output.outline || output.flatCopy) {
    BuildCopingMeasures(request, swept, solids, output);
  }
  if (output.edgeLines) {
    // The edge lines come straight from the sweep; the cutting solids do not shorten them.
    for (const SweptPath& s : swept) output.edgeLines->push_back(s.edgeLine);
  }
}
