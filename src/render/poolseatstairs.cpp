#include "render/poolseatstairs.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/clipflags.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/offsetter.h"
#include "geometry/planoutline.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "render/coping.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/meshcsgmesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "util/appservices.h"

SeatPool::~SeatPool() = default;
SeatScene::~SeatScene() = default;

PoolSeatResult::~PoolSeatResult() {
  for (Mesh* mesh : solid) delete mesh;
}

namespace {

constexpr float kTile = 1.0f / 36.0f;
// The outline is sampled every 24 inches (at most 500 samples) to find
// its pool and the ground under it.
constexpr float kSampleSpacing = 24.0f;
constexpr int kMaxSamples = 500;
// The edge profile along every top.
constexpr float kEdgeHeight = 0.5f;
constexpr float kPlainEdgeLength = 2.0f;
constexpr uint32_t kOwnEdgeProfile = 1;
constexpr uint32_t kSurfaceEdgeProfile = 3;
// Pools whose top levels lie closer than this are at one level.
constexpr float kSameLevel = 0.1f;

std::vector<Point3> SamplesOf(const Shape& shape) {
  std::vector<Point3> samples;
  ResamplePolylineEvenly(shape.outline.points, samples, kSampleSpacing, kMaxSamples,
                         shape.outline.closed);
  return samples;
}

std::vector<Point3> AtHeight(std::vector<Point3> points, float y) {
  for (Point3& p : points) p.y = y;
  return points;
}

// One build's work state: the pool, the cutting prisms (borrowed from the
// pools, or made here for the steps) and the body the solid is made from.
struct SeatBuild {
  const PoolSeatRequest& request;
  SeatPool* pool = nullptr;
  std::vector<const PlanOutline*> solids;
  std::vector<std::unique_ptr<PlanOutline>> stepPrisms;
  MeshBuilder body{true};

  std::vector<Point3> samples;

  explicit SeatBuild(const PoolSeatRequest& r) : request(r) {}

  // Starts a build: the model's new root, the result emptied, the pool the
  // outline stands in and the cutting prisms. Null without an outline.
  Part* Start(Model& model, PoolSeatResult& result) {
    result.contours.clear();
    result.pool = nullptr;
    Part* root = new Part(QString(), &model);
    model.SetRootPart(root);
    if (!request.shape) {
      MakeSolid(result);
      return nullptr;
    }
    samples = SamplesOf(*request.shape);
    FindPool();
    return root;
  }

  void FindPool() {
    pool = request.scene ? FindPoolAt(*request.scene, samples) : nullptr;
    if (!pool) return;
    pool->GetOverlappingCutSolids(solids);
    if (const PlanOutline* shell = pool->ShellSolid()) solids.push_back(shell);
  }

  // The highest and lowest ground under the samples.
  void GroundRange(float& highest, float& lowest) const {
    highest = 0.0f;
    lowest = 0.0f;
    bool first = true;
    for (const Point3& p : samples) {
      const float h = request.scene ? request.scene->GroundHeight(p) : 0.0f;
      highest = first ? h : std::max(highest, h);
      lowest = first ? h : std::min(lowest, h);
      first = false;
    }
  }

  // The body of one top for the solid: the side band between the top line
  // (facing up) and its copy at the bottom, the top and the bottom.
  void AddBody(const std::vector<Point3>& top, float bottomLevel) {
    if (top.size() < 3) return;
    const std::vector<Point3> bottom = AtHeight(top, bottomLevel);
    BuildBandBetweenPolylines(body, bottom, top, kTile, true, true, nullptr, false, 0.0f, false);
    Matrix4 identity;
    identity.SetIdentity();
    body.AddPolygon(&top, 1, Point3(0.0f, 1.0f, 0.0f), identity);
    const std::vector<Point3> reversed(bottom.rbegin(), bottom.rend());
    body.AddPolygon(&reversed, 1, Point3(0.0f, -1.0f, 0.0f), identity);
  }

  // The tops with their edges, faces and tile bands into the part, cut by
  // the cutting prisms and by the pool's floor solid.
  void AddSurface(Part& part, const std::vector<std::vector<Point3>>& paths,
                  const std::vector<std::vector<uint8_t>>& corners, float top, float bottom) {
    const PoolEdgeSettings& s = request.settings;
    CopingRequest coping;
    coping.paths = paths;
    for (const std::vector<Point3>& path : paths) {
      coping.keepFlags.emplace_back(path.size(), 1);
    }
    coping.cornerFlags = corners;
    coping.surfaceTexture = s.surfaceTexture.Get();
    coping.copingTexture = s.ownEdge ? s.edgeTexture.Get() : s.surfaceTexture.Get();
    coping.tileTexture = s.tileTexture.Get();
    coping.surfacePartId = kPoolSeatPartId;
    coping.top = top;
    coping.depth = top - bottom;
    coping.copingType = s.ownEdge ? kOwnEdgeProfile : kSurfaceEdgeProfile;
    coping.copingLength = s.ownEdge ? s.edgeLength : kPlainEdgeLength;
    coping.copingHeight = kEdgeHeight;
    coping.copingOverhang = 0.0f;
    coping.exactHeight = true;
    coping.fixedProfile = true;
    coping.addTile = s.addTile;
    coping.tileSize = s.tileSize;
    coping.tileScaleRule = true;
    coping.cuttingSolids = &solids;

    std::vector<Mesh*> surfaces, edges, tiles;
    CopingOutput output;
    output.surfaces = &surfaces;
    output.faces = &surfaces;
    output.coping = &edges;
    output.tile = &tiles;
    BuildCoping(request.owner, coping, output);

    if (MeshCsgMeshes* floor = pool ? pool->FloorCsg() : nullptr) {
      for (std::vector<Mesh*>* list : {&surfaces, &edges, &tiles}) {
        if (list->empty()) continue;
        floor->SetA(*list);
        for (Mesh* mesh : *list) delete mesh;
        list->clear();
        floor->Apply(*list, static_cast<unsigned>(CsgOperation::kCutAway));
      }
    }
    for (Mesh* mesh : edges) {
      if (mesh->TransparencyMode() == Mesh::kAlwaysTransparent) {
        mesh->SetTransparencyMode(Mesh::kTransparentByMaterial);
      }
    }
    part.AddMeshes(edges);
    part.AddMeshes(tiles);
    part.AddMeshes(surfaces);
  }

  // The closed contour, cut by every prism in turn, appended as pieces.
  void AddClippedContour(std::vector<Point3> contour,
                         std::vector<std::vector<Point3>>& out) const {
    if (contour.empty()) return;
    contour.push_back(contour.front());
    std::vector<std::vector<Point3>> pieces = {std::move(contour)};
    for (const PlanOutline* solid : solids) {
      std::vector<std::vector<Point3>> kept;
      for (const std::vector<Point3>& piece : pieces) {
        solid->ClipPolyline(piece, kept, PlanOutline::kDefaultMode);
      }
      pieces = std::move(kept);
    }
    for (std::vector<Point3>& piece : pieces) out.push_back(std::move(piece));
  }

  // The solid that cuts the pool's interior: the body, for a seat or
  // stairs in a pool.
  void MakeSolid(PoolSeatResult& result) {
    for (Mesh* mesh : result.solid) delete mesh;
    result.solid.clear();
    if (pool && body.VertexCount() > 0) body.MakeMeshes(result.solid, RenderMaterial(), true);
  }
};

// The curves of the shape through its transform, flattened, at the top
// level, with their corner marks.
void FlattenCurves(const Shape& shape, float top, std::vector<std::vector<Point3>>& paths,
                   std::vector<std::vector<uint8_t>>& corners) {
  for (const auto& source : shape.curves) {
    if (!source) continue;
    Curve curve = *source;
    curve.Transform(shape.xform);
    std::vector<Point3> points;
    std::vector<CurveSampleInfo> infos;
    curve.Flatten(points, false, &infos);
    if (points.size() < 2) continue;
    std::vector<uint8_t> marks;
    MarkCornerSamples(infos, marks);
    marks.resize(points.size(), 0);
    paths.push_back(AtHeight(std::move(points), top));
    corners.push_back(std::move(marks));
  }
}

}  // namespace

SeatPool* FindPoolAt(SeatScene& scene, const std::vector<Point3>& points) {
  std::vector<SeatPool*> pools;
  scene.GetPools(pools);
  SeatPool* best = nullptr;
  float bestLevel = -kFarValue;
  float bestLength = 0.0f;
  bool bestWhole = false;
  for (SeatPool* candidate : pools) {
    const PlanOutline* cut = candidate ? candidate->CutSolid() : nullptr;
    if (!cut || cut->IsEmpty()) continue;
    size_t inside = 0;
    for (const Point3& p : points) {
      if (cut->Contains(p.x, p.z)) ++inside;
    }
    if (inside == 0) continue;
    const bool whole = inside == points.size();
    const float h = candidate->TopLevel();
    const float p = candidate->OutlinePlanLength();
    const bool sameLevel = std::fabs(h - bestLevel) < kSameLevel;
    bool better = false;
    if (whole) {
      better = (!bestWhole || !sameLevel) ? h > bestLevel : p < bestLength;
    } else {
      better = (!bestWhole && sameLevel) ? p < bestLength : h > bestLevel;
    }
    if (better) {
      best = candidate;
      bestLevel = h;
      bestLength = p;
      bestWhole = whole;
    }
  }
  return best;
}

float BuildPoolSeatMesh(Model& model, const PoolSeatRequest& request, float depth,
                        PoolSeatResult& result) {
  SeatBuild build(request);
  Part* root = build.Start(model, result);
  if (!root) return 0.0f;

  float reference = 0.0f, top = 0.0f, bottom = 0.0f;
  if (build.pool) {
    reference = build.pool->TopLevel();
    top = reference - depth;
    bottom = std::min(build.pool->FloorLevel(), top - 1.0f);
  } else {
    build.GroundRange(reference, bottom);
    top = depth < 0.0f ? reference - depth : std::max(reference - depth, bottom + 1.0f);
  }
  if (top < bottom) std::swap(top, bottom);

  // The body for the solid.
  std::vector<Point3> outline = AtHeight(request.shape->outline.points, top);
  if (!IsPolygonFacingUp(outline)) std::reverse(outline.begin(), outline.end());
  build.AddBody(outline, bottom);

  // The top with its edge, faces and tile band; its outlines for the plan.
  std::vector<std::vector<Point3>> paths;
  std::vector<std::vector<uint8_t>> corners;
  FlattenCurves(*request.shape, top, paths, corners);
  build.AddSurface(*root, paths, corners, top, bottom);
  for (const std::vector<Point3>& path : paths) build.AddClippedContour(path, result.contours);

  float level = reference;
  if (!build.pool && depth > -1.0f) {
    model.SetRootMatrix(Matrix4::Translation(0.0f, 1.0f, 0.0f));
    level = top + 1.0f;
  }
  build.MakeSolid(result);
  model.SetTransparencyMode(0);
  result.pool = build.pool;
  return level;
}

float BuildPoolStairsMesh(Model& model, const PoolSeatRequest& request, float rise, float run,
                          int count, float depth, PoolSeatResult& result) {
  SeatBuild build(request);
  Part* root = build.Start(model, result);
  if (!root) return 0.0f;

  std::vector<Point3> outline = request.shape->outline.points;
  std::vector<uint8_t> bytes;
  MarkCornerSamples(request.shape->outline.attributes, bytes);
  bytes.resize(outline.size(), 0);
  if (!IsPolygonFacingUp(outline)) {
    std::reverse(outline.begin(), outline.end());
    std::reverse(bytes.begin(), bytes.end());
  }

  float reference = 0.0f, firstTop = 0.0f, bottom = 0.0f;
  if (build.pool) {
    reference = build.pool->TopLevel();
    firstTop = reference - depth;
    bottom = std::max(build.pool->FloorLevel(), firstTop - static_cast<float>(count) * rise);
  } else {
    build.GroundRange(reference, bottom);
    firstTop = std::max(reference - depth, reference + 1.0f);
  }
  if (firstTop < bottom) std::swap(firstTop, bottom);
  outline = AtHeight(std::move(outline), reference);

  // Each step lies a rise below the one above; a rise that is not above 0
  // would stack every step on the first.
  if (!(rise > 0.0f) || !std::isfinite(rise) || !std::isfinite(run)) {
    AppLog("Pool stairs: cannot build steps with a rise of %g and a run of %g",
           static_cast<double>(rise), static_cast<double>(run));
    count = 0;
  }

  float top = firstTop;
  float offset = 0.0f;
  for (int i = 0; i < count && outline.size() >= 3; ++i) {
    if (i > 0 && bottom > top - rise + 1.0f) break;
    Part* part = new Part(QStringLiteral("Step%1").arg(i), &model);
    part->SetFlag(Part::kOwnId, true);
    root->AddChild(part);

    // The step's contour: the outline grown by the runs of the steps
    // above.
    std::vector<Point3> contour;
    std::vector<uint8_t> contourBytes = bytes;
    if (std::fabs(offset) < 0.00001f) {
      contour = outline;
    } else {
      PolylineOffsetter offsetter(32.0);
      offsetter.Compute(outline, offset, true, 1.0f);
      std::vector<Point3> source;
      std::vector<int32_t> removed, inserted;
      offsetter.GetPointsWithInfo(source, contour, contourBytes, removed, inserted);
    }
    contour = AtHeight(std::move(contour), top);
    contourBytes.resize(contour.size(), 0);

    build.AddClippedContour(contour, result.contours);
    build.AddBody(contour, top - rise);
    build.AddSurface(*part, {contour}, {contourBytes}, top, top - rise);

    // The lower, wider steps show only the ring outside this one.
    auto prism = std::make_unique<PlanOutline>();
    if (prism->Build(contour, bottom - 1.0f, firstTop + 1.0f, PlanOutline::kKeepOutside)) {
      build.solids.push_back(prism.get());
      build.stepPrisms.push_back(std::move(prism));
    }
    top -= rise;
    offset += run;
  }

  build.MakeSolid(result);
  model.SetTransparencyMode(0);
  result.pool = build.pool;
  return reference;
}
