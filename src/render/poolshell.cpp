#include "render/poolshell.h"

#include <algorithm>
#include <cmath>

#include "geometry/planoutline.h"
#include "geometry/polyline.h"
#include "geometry/profilesweeper.h"
#include "geometry/queries.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/meshcsgmesh.h"
#include "render/sweepmesh.h"

namespace {

constexpr float kTile = 1.0f / 36.0f;
constexpr float kQuarterTurn = 1.5707964f;
// Nearly collinear outline points closer than this to the chord go.
constexpr float kSimplifyTolerance = 0.001f;
constexpr float kNoLimit = 9999999.0f;

void DeleteMeshes(std::vector<Mesh*>& meshes) {
  for (Mesh* mesh : meshes) delete mesh;
  meshes.clear();
}

template <class T>
void EraseRemoved(std::vector<T>& values, const std::vector<int32_t>& removed) {
  for (int32_t index : removed) {
    if (index >= 0 && static_cast<size_t>(index) < values.size()) {
      values.erase(values.begin() + index);
    }
  }
}

// Merges the meshes into one mesh set with the first mesh's material (the
// originals are deleted).
void MergeMeshes(std::vector<Mesh*>& meshes) {
  if (meshes.empty()) return;
  const RenderMaterial material = meshes.front()->Material();
  MeshBuilder builder(true);
  builder.AddMeshes(meshes, nullptr, 0.0f);
  DeleteMeshes(meshes);
  if (builder.TriangleCount() > 0) builder.MakeMeshes(meshes, material, true);
}

// Merges the meshes by material id: each group of equal id becomes one
// mesh set with its first mesh's material, in the order the ids first
// appear.
void MergeByMaterialId(std::vector<Mesh*>& meshes) {
  std::vector<Mesh*> remaining = std::move(meshes);
  meshes.clear();
  while (!remaining.empty()) {
    const int id = remaining.front()->Material().RenderClass();
    std::vector<Mesh*> group;
    std::vector<Mesh*> rest;
    for (Mesh* mesh : remaining) {
      (mesh->Material().RenderClass() == id ? group : rest).push_back(mesh);
    }
    remaining = std::move(rest);
    MergeMeshes(group);
    meshes.insert(meshes.end(), group.begin(), group.end());
  }
}

// Cuts away what of the meshes lies inside the solid (the meshes are
// replaced by the cut ones).
void CutAwayInside(std::vector<Mesh*>& meshes, MeshCsgMeshes& solid) {
  if (meshes.empty()) return;
  solid.SetA(meshes);
  std::vector<Mesh*> cut;
  solid.Apply(cut, static_cast<unsigned>(CsgOperation::kCutAway));
  DeleteMeshes(meshes);
  meshes = std::move(cut);
}

// One run of the outline: consecutive points of one edge kind.
struct PoolRun {
  std::vector<size_t> points;
  uint8_t kind = 0;
  bool closed = false;
};

// Splits the closed outline into runs. A run starts at a point and takes
// the following points up to and including the first whose kind differs or
// whose corner flag is set; the run that reaches the end ends at point 0.
// When every point has one kind and no flag is set after point 0, the
// whole outline is one closed run.
std::vector<PoolRun> SplitRuns(const std::vector<uint8_t>& kinds,
                               const std::vector<uint8_t>& flags) {
  std::vector<PoolRun> runs;
  const size_t n = kinds.size();
  if (n < 2) return runs;
  auto flagged = [&](size_t i) { return i < flags.size() && flags[i] != 0; };
  size_t start = 0;
  while (true) {
    PoolRun run;
    run.kind = kinds[start];
    run.points.push_back(start);
    size_t j = start;
    bool wrapped = false;
    while (true) {
      j = j + 1 == n ? 0 : j + 1;
      if (j == 0) wrapped = true;
      if (start == 0 && j == 0) {
        // Round the whole outline without a break: one closed run.
        run.closed = true;
        break;
      }
      run.points.push_back(j);
      if (wrapped || kinds[j] != run.kind || flagged(j)) break;
    }
    runs.push_back(std::move(run));
    if (runs.back().closed || wrapped) break;
    start = j;
  }
  return runs;
}

template <class T>
std::vector<T> Pick(const std::vector<T>& values, const std::vector<size_t>& indices) {
  std::vector<T> out;
  out.reserve(indices.size());
  for (size_t i : indices) out.push_back(i < values.size() ? values[i] : T{});
  return out;
}

}  // namespace

PoolShellSource::~PoolShellSource() = default;

PoolShellBuilder::PoolShellBuilder() {
  const int ids[kRoleCount] = {kPoolCopingMaterialId, kPoolTileMaterialId,
                               kPoolInteriorMaterialId, kPoolWallMaterialId, kPoolEdgeMaterialId};
  for (int role = 0; role < kRoleCount; ++role) {
    materials[static_cast<size_t>(role)].SetRenderClass(ids[role]);
  }
}

PoolShellBuilder::~PoolShellBuilder() = default;

void AddProfileCap(MeshBuilder& builder, const std::vector<Vertex>& polygon, const Point3& a,
                   const Point3& b, bool reversed) {
  if (polygon.size() < 3) return;
  float width = std::fabs(polygon.back().x - polygon.front().x);
  if (width <= 0.1f) width = 0.1f;
  const Point3 across = b - a;  // x = 0 on a, x = -width on b
  std::vector<Vertex> placed;
  placed.reserve(polygon.size());
  for (const Vertex& corner : polygon) {
    const Point3 p = a + across * (-corner.x / width) + Point3(0.0f, corner.y, 0.0f);
    placed.push_back(Vertex{p.x, p.y, p.z, 0.0f, 0.0f, 0.0f, corner.u, corner.v});
  }
  if (reversed) std::reverse(placed.begin(), placed.end());
  Point3 normal;
  TriangleNormal(normal, Point3(placed[0].x, placed[0].y, placed[0].z),
                 Point3(placed[1].x, placed[1].y, placed[1].z),
                 Point3(placed[2].x, placed[2].y, placed[2].z));
  for (Vertex& v : placed) {
    v.nx = normal.x;
    v.ny = normal.y;
    v.nz = normal.z;
  }
  builder.AddTriangleFan(placed);
}

std::unique_ptr<MeshCsgMeshes> PoolShellBuilder::BuildPoolShell(PoolShellSource& source,
                                                                const PoolShellParams& params,
                                                                PoolShellOutputs& out) {
  // The state, and the measurements zeroed.
  pool = &source;
  wallWidth = params.wallWidth;
  tileSize = params.tileSize;
  copingHeight = params.copingHeight;
  copingOverhang = params.copingOverhang;
  depthProfile = params.depthProfile;
  shellBottom = params.shellBottom;
  lowLevel = params.lowLevel;
  topLevel = params.topLevel;
  addTile = params.addTile;
  copingType = params.copingType;
  negEdgeWater = params.negEdgeWater;
  flowRateScale = params.flowRateScale;
  updating = params.updating;
  edgeCoversOuterFace = params.edgeCoversOuterFace;
  singleTile = params.singleTile;
  if (out.perimeter) *out.perimeter = 0.0f;
  if (out.floorArea) *out.floorArea = 0.0f;
  if (out.volume) *out.volume = 0.0f;
  if (params.outline.empty()) return nullptr;

  // Cut solids only when a pools list is given (an empty list counts).
  std::vector<const PlanOutline*> cutPrisms;
  std::vector<std::unique_ptr<PlanPrismSolid>> cutHolders;
  std::vector<const PolygonSolid*> cutSolids;
  const std::vector<const PolygonSolid*>* cuts = nullptr;
  if (params.pools) {
    for (PoolShellSource* other : *params.pools) {
      if (!other) continue;
      if (const PlanOutline* prism = other->GetCutSolid()) {
        cutPrisms.push_back(prism);
        cutHolders.push_back(std::make_unique<PlanPrismSolid>(*prism));
        cutSolids.push_back(cutHolders.back().get());
      }
    }
    cuts = &cutSolids;
  }

  textureMatrix.SetIdentity();
  textureMatrix.RotateX(-kQuarterTurn);
  textureMatrix.Scale(kTile, kTile, 1.0f);

  const ControlRef owner = source.ShellOwner();
  Texture* textures[kRoleCount] = {params.copingTexture, params.tileTexture,
                                   params.interiorTexture, params.wallTexture, params.edgeTexture};
  for (int role = 0; role < kRoleCount; ++role) {
    RenderMaterial& material = materials[static_cast<size_t>(role)];
    material.SetOwner(owner);
    material.SetTexture(textures[role], material.DetailFlag());
  }
  materials[kEdgeRole].SetRenderClass(params.edgeMaterialId);

  tileTexScale = singleTile ? 1.0f / std::max(tileSize, 0.1f) : kTile;
  depthMin = 9999999.0f;
  depthMax = -9999999.0f;
  for (const Point3& p : depthProfile) {
    const float y = std::min(p.y, topLevel);
    depthMin = std::min(depthMin, y);
    depthMax = std::max(depthMax, y);
  }
  allNegative = std::all_of(params.edgeKinds.begin(), params.edgeKinds.end(),
                            [](uint8_t kind) { return IsNegativePoolEdge(kind); }) &&
                params.edgeKinds.size() >= params.outline.size();
  FillProfiles();

  // The coping along the coping edges; the sweep also gives the inner and
  // outer outlines with their kinds and corner flags.
  std::vector<Point3> path = params.outline;
  for (Point3& p : path) p.y = topLevel;
  std::vector<uint8_t> kinds;
  std::vector<uint8_t> flags;
  {
    const RenderMaterial& sweepMaterial =
        copingType == 3 ? materials[kWallRole] : materials[kCopingRole];
    ProfileSweepOptions options;
    options.width = wallWidth;
    options.height = copingHeight;
    options.depth = copingOverhang;
    options.closed = true;
    options.kind = static_cast<uint32_t>(std::max(copingType, 0));
    options.side = 1.0f;
    options.variant = true;
    options.exactHeight = true;
    options.quarterRound = false;
    options.texture = ReadSweepTextureFit(sweepMaterial, 1.0f);
    ProfileSweeper sweeper;
    sweeper.Sweep(path, params.edgeKinds, params.cornerMarks, options);
    std::vector<Mesh*> coping;
    MakeSweepMeshes(sweeper, coping, sweepMaterial, nullptr, nullptr);
    if (!cutSolids.empty()) {
      // The coping stops where a later pool's shell begins.
      MeshBuilder clipped(true);
      clipped.AddMeshes(coping, nullptr, 0.0f);
      DeleteMeshes(coping);
      if (clipped.TriangleCount() > 0) {
        clipped.MakeMeshesClipped(coping, sweepMaterial, cutSolids, true, -1);
      }
    }
    out.coping.insert(out.coping.end(), coping.begin(), coping.end());
    out.innerOutline = sweeper.Front();
    out.outerOutline = sweeper.Back();
    kinds = sweeper.SegmentFlags();
    flags = sweeper.CornerFlags();
  }
  std::vector<Point3>& inner = out.innerOutline;
  std::vector<Point3>& outer = out.outerOutline;
  if (inner.size() != outer.size() || inner.size() < 2) {
    // The sweep could not lay the outline out (too few points).
    inner.clear();
    outer.clear();
    return nullptr;
  }
  kinds.resize(inner.size(), 0);
  flags.resize(inner.size(), 0);

  // Nearly collinear points go, except at corners and where a wall top
  // starts or stops.
  {
    std::vector<uint8_t> keep = flags;
    MarkFlagTransitions(kinds, keep, true);
    std::vector<int32_t> removed;
    SimplifyPolylineEx(inner, outer, true, &removed, kSimplifyTolerance, kNoLimit, &keep);
    EraseRemoved(kinds, removed);
    EraseRemoved(flags, removed);
  }

  for (const Mesh* mesh : out.coping) out.shellMask.push_back(mesh->Clone().release());

  // The walls, run by run. The openings over overflow edges and the shell's
  // outline are drawn in a plain material.
  const RenderMaterial openingMaterial;
  const std::vector<PoolRun> runs = SplitRuns(kinds, flags);
  LoftRunningLengths lengths;
  const bool wantFlow = !updating && negEdgeWater != 0;
  for (const PoolRun& run : runs) {
    const size_t kind = std::min<size_t>(run.kind, kPoolEdgeKindCount - 1);
    const LoftProfile& profile = profiles[kind];
    const std::vector<Point3> runInner = Pick(inner, run.points);
    const std::vector<Point3> runOuter = Pick(outer, run.points);
    const std::vector<uint8_t> runFlags = Pick(flags, run.points);
    LoftProfileMeshes(out.wall, profile.spans, profile.vertices, runInner, runOuter, runFlags,
                      run.closed, cuts, wallWidth, &lengths);

    if (wantFlow && run.points.size() > 1 && !profile.flowPath.empty()) {
      out.flowPaths.push_back(profile.flowPath);
      std::vector<Point3> points = runInner;
      std::vector<Point3> outerPoints = runOuter;
      if (run.closed) {
        points.push_back(runInner.front());
        outerPoints.push_back(runOuter.front());
      }
      std::vector<Point3> directions;
      directions.reserve(points.size());
      for (size_t k = 0; k < points.size(); ++k) {
        Point3 d = outerPoints[k] - points[k];
        if (d.Length() > kSmallLength) d.Normalize();
        directions.push_back(d);
      }
      out.runPoints.push_back(std::move(points));
      out.runDirections.push_back(std::move(directions));
    }

    // The mask takes a flat top where the coping lies.
    const LoftProfile& maskProfile =
        kind == static_cast<size_t>(PoolEdgeKind::kCoping)
            ? profiles[static_cast<size_t>(PoolEdgeKind::kPlain)]
            : profile;
    LoftProfileMeshes(out.shellMask, maskProfile.spans, maskProfile.vertices, runInner, runOuter,
                      runFlags, run.closed, nullptr, wallWidth, nullptr);

    if (!profile.overflowPolygon.empty()) {
      LoftSpan span;
      span.material = &openingMaterial;
      span.first = 0;
      span.last = static_cast<int32_t>(profile.overflowPolygon.size()) - 2;
      span.scale = 0.0f;
      span.mapping = static_cast<int32_t>(LoftTextureMode::kMeanLength);
      LoftProfileMeshes(out.openingMask, {span}, profile.overflowPolygon, runInner, runOuter,
                        runFlags, run.closed, nullptr, wallWidth, nullptr);
    }
  }

  // Caps where a wall meets a plain or coping wall of another kind.
  std::array<std::unique_ptr<MeshBuilder>, kPoolEdgeKindCount> caps;
  for (auto& builder : caps) builder = std::make_unique<MeshBuilder>(true);
  const size_t n = inner.size();
  for (size_t i = 0; i < n && n >= 2; ++i) {
    const size_t previous = i == 0 ? n - 1 : i - 1;
    const uint8_t before = kinds[previous];
    const uint8_t after = kinds[i];
    if (before == after || (before >= 2 && after >= 2)) continue;
    const size_t kindBefore = std::min<size_t>(before, kPoolEdgeKindCount - 1);
    const size_t kindAfter = std::min<size_t>(after, kPoolEdgeKindCount - 1);
    AddProfileCap(*caps[kindBefore], profiles[kindBefore].capPolygon, inner[i], outer[i], true);
    AddProfileCap(*caps[kindAfter], profiles[kindAfter].capPolygon, inner[i], outer[i], false);
  }

  // The floor, and what the measurements need of it.
  std::unique_ptr<Mesh> floorSolid = BuildPoolFloor(out.floor, params.pools ? &cutPrisms : nullptr, inner);
  std::vector<Mesh*> floorCopies;
  std::vector<Mesh*> seatMeshes;
  if (out.Measuring()) {
    for (const Mesh* mesh : out.floor) floorCopies.push_back(mesh->Clone().release());
  }

  std::unique_ptr<MeshCsgMeshes> result;
  if (floorSolid) {
    result = std::make_unique<MeshCsgMeshes>();
    result->SetBFromMesh(*floorSolid);
    // The tile and interior faces below the floor go.
    std::vector<Mesh*> interior;
    std::vector<Mesh*> others;
    for (Mesh* mesh : out.wall) {
      const int id = mesh->Material().RenderClass();
      (id == kPoolTileMaterialId || id == kPoolInteriorMaterialId ? interior : others)
          .push_back(mesh);
    }
    out.wall = std::move(others);
    CutAwayInside(interior, *result);
    // Seats and stairs open into the walls and the floor.
    for (const PoolShellAttachment& attachment : params.attachments) {
      if (attachment.solid.empty()) continue;
      MeshCsgMeshes seat;
      seat.SetB(attachment.solid);
      CutAwayInside(interior, seat);
      CutAwayInside(out.floor, seat);
      if (out.Measuring()) {
        seatMeshes.insert(seatMeshes.end(), attachment.meshes.begin(), attachment.meshes.end());
      }
    }
    out.wall.insert(out.wall.end(), interior.begin(), interior.end());
  }

  if (out.Measuring()) {
    ComputePoolMeasures(floorCopies, seatMeshes, out.perimeter, out.floorArea, out.volume,
                        params.pools, inner, out.mergedOutlines, out.planWater);
    DeleteMeshes(floorCopies);
  }

  // The opening: the shell's outer outline, flat.
  {
    MeshBuilder builder(true);
    builder.AddPolygon(&outer, 1, Point3(0.0f, 1.0f, 0.0f), Matrix4());
    if (builder.TriangleCount() > 0) builder.MakeMeshes(out.openingMask, openingMaterial, true);
  }
  // The water's outline at the water level closes the shell mask.
  {
    std::vector<Point3> water = inner;
    for (Point3& p : water) p.y = params.waterLevel;
    MeshBuilder builder(true);
    builder.AddPolygon(&water, 1, Point3(0.0f, 1.0f, 0.0f), Matrix4());
    if (builder.TriangleCount() > 0) {
      builder.MakeMeshes(out.shellMask, materials[kWallRole], true);
    }
  }
  for (size_t kind = 0; kind < caps.size(); ++kind) {
    MeshBuilder& builder = *caps[kind];
    if (builder.TriangleCount() == 0) continue;
    builder.MakeMeshes(out.shellMask, profiles[kind].material, false);
    if (!cutSolids.empty()) {
      builder.MakeMeshesClipped(out.wall, profiles[kind].material, cutSolids, true, -1);
    } else {
      builder.MakeMeshes(out.wall, profiles[kind].material, true);
    }
  }

  // The masks are not picked as the pool.
  for (Mesh* mesh : out.shellMask) mesh->Material().SetOwner(ControlRef());
  for (Mesh* mesh : out.openingMask) mesh->Material().SetOwner(ControlRef());
  MergeMeshes(out.shellMask);
  MergeMeshes(out.openingMask);
  MergeByMaterialId(out.wall);
  return result;
}
