// The pool's body on the render side: the shell built with the pool shell
// builder into the model's "coping", "wall" and "floor" parts, the opening
// meshes, the floor's accent objects and the areas of the materials list.

#include "render/bodies/pool_maker.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/objectiterator.h"
#include "core/objectmaterial.h"
#include "core/viewmaterial.h"
#include "geometry/attachedmeshes.h"
#include "geometry/planoutline.h"
#include "geometry/queries.h"
#include "objects/water/pool.h"
#include "objects/water/poolseat.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/poolseat_maker.h"
#include "render/mesh.h"
#include "render/meshcsgmesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/poolshell.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "render/water.h"
#include "render/waterfallsheet.h"

namespace {

// Null when the resource is null or is not a Texture, so a surface without a picture reaches the
// shell builder as a null texture.
Texture* PoolAsTexture(Resource* resource) { return dynamic_cast<Texture*>(resource); }

// The name part of a texture key "name*kind*values".
QString TextureNameOfKey(const QString& key) {
  // "stone*2*5" gives "stone"; a key without a star is returned whole.
  const qsizetype star = key.indexOf(QLatin1Char('*'));
  return star < 0 ? key : key.left(star);
}

// BuildShell creates the parts under these names and the floor methods find theirs again by
// kFloorPart, so both sides must use the same constant.
const QString kCopingPart = QStringLiteral("coping");
const QString kWallPart = QStringLiteral("wall");
const QString kFloorPart = QStringLiteral("floor");

// The shell builder's view of a pool. The pool's own view answers its
// shell solid from the inner outline the running build has filled; the
// views of other pools answer from their last build.
class PoolShellView final : public PoolShellSource {
 public:
  // With a null building the view answers from the pool's last build. Otherwise the outputs are
  // held by pointer, not copied, so they must outlive the view.
  PoolShellView(Pool& pool, const PoolShellOutputs* building) : pool_(pool), building_(building) {}

  ControlRef ShellOwner() const override { return pool_.GetRef(); }
  BoundingBox ShellBounds() const override { return pool_.GetBounds(); }
  const PlanOutline* GetCutSolid() override { return pool_.GetCutSolid(); }
  // During a build the solid is made on the first call and kept, so that call must come after
  // innerOutline is filled; later changes to the outline are not picked up. An outline that cannot
  // be built leaves an empty solid, answered as null and not tried again.
  const PlanOutline* GetShellSolid() override {
    if (!building_) return pool_.GetShellSolid();
    if (!shell_) {
      shell_ = std::make_unique<PlanOutline>();
      if (!shell_->Build(building_->innerOutline, pool_.LowestLevel(), pool_.TopLevel() + 0.5f,
                         PlanOutline::kKeepInside))
        shell_->Clear();
    }
    return shell_->IsEmpty() ? nullptr : shell_.get();
  }
  const std::vector<Point3>& ShellOuterOutline() const override {
    return building_ ? building_->outerOutline : pool_.CutOutline();
  }

 private:
  Pool& pool_;
  const PoolShellOutputs* building_;
  std::unique_ptr<PlanOutline> shell_;
};

// The seats and stairs of the scene that stand in the pool.
void CollectAttachments(const Pool& pool, std::vector<PoolShellAttachment>& out) {
  const ControlRef own = pool.GetRef();
  SceneObjectIterator it;
  while (Object* object = it.Next()) {
    if (!object->IsKindOf(kClassPoolSeat) && !object->IsKindOf(kClassPoolStairs)) continue;
    auto* seat = dynamic_cast<PoolSeatBase*>(object);
    // The iterator runs over the whole scene, so seats and stairs that belong to other pools are
    // passed over here.
    if (!seat || seat->PoolRef() != own) continue;
    PoolShellAttachment attachment;
    if (GetPoolSeatAttachment(*object, attachment)) out.push_back(std::move(attachment));
  }
}

// Hands the meshes over to a new part and empties the caller's list, so that no second holder of
// the same pointers is left to delete them.
Part* NewPart(const QString& name, Model& model, std::vector<Mesh*>& meshes) {
  auto* part = new Part(name, &model);
  part->AddMeshes(meshes);
  meshes.clear();
  return part;
}

// Deep copies that the caller must own or hand on; null entries are dropped, so the result can be
// shorter than the input.
std::vector<Mesh*> CloneMeshes(const std::vector<Mesh*>& meshes) {
  std::vector<Mesh*> copies;
  copies.reserve(meshes.size());
  for (const Mesh* mesh : meshes)
    if (mesh) copies.push_back(mesh->Clone().release());
  return copies;
}

// A scene object other than a pool that owns a surface but is not itself
// in the materials list.
bool IsUnlistedOwner(const ControlRef& ref) {
  // A surface without an owner, or owned by any pool, does not count as foreign.
  const Object* owner = ref.GetObject();
  if (!owner || owner->IsKindOf(kClassPool)) return false;
  // Lacking either flag is enough: the owner must be able to list materials and also have the
  // listing switched on to be left out here.
  return !owner->HasFlags(kObjectCanListMaterials) || !(owner->GetAdvFlags() & kAdvMaterialList);
}

Point3 VertexPosition(const Vertex& v) { return Point3(v.x, v.y, v.z); }

// The true area of the mesh's triangles (only those facing up, normal y at
// least 0.5, when upOnly).
double MeshArea(const Mesh& mesh, bool upOnly) {
  const VertexBuffer* vertexBuffer = mesh.Vertices();
  const IndexBuffer* indexBuffer = mesh.Indices();
  if (!vertexBuffer || !indexBuffer) return 0.0;
  // The mesh may state fewer vertices than its buffer holds, so the smaller count rules; a
  // negative count becomes 0 before the cast, which would otherwise turn it into a huge one.
  const size_t vertexCount =
      std::min<size_t>(vertexBuffer->Count(), static_cast<size_t>(std::max(mesh.VertexCount(), 0)));
  const size_t indexCount =
      std::min<size_t>(indexBuffer->Count(), static_cast<size_t>(std::max(mesh.IndexCount(), 0)));
  const Vertex* vertices = vertexBuffer->Data();
  const uint16_t* indices = indexBuffer->Data();
  double sum = 0.0;
  // A trailing incomplete triple is ignored: with 7 indices the loop runs for t = 0 and 3 and
  // stops at 6.
  for (size_t t = 0; t + 2 < indexCount; t += 3) {
    // A triangle pointing past the usable vertices is skipped rather than read out of bounds.
    if (indices[t] >= vertexCount || indices[t + 1] >= vertexCount || indices[t + 2] >= vertexCount)
      continue;
    const Point3 a = VertexPosition(vertices[indices[t]]);
    const Point3 b = VertexPosition(vertices[indices[t + 1]]);
    const Point3 c = VertexPosition(vertices[indices[t + 2]]);
    if (upOnly) {
      Point3 normal;
      TriangleNormal(normal, a, b, c);
      // Written as a negated test so that a NaN normal, as a degenerate triangle may give, is
      // skipped too.
      if (!(normal.y >= 0.5f)) continue;
    }
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double nx = uy * vz - uz * vy;
    const double ny = uz * vx - ux * vz;
    const double nz = ux * vy - uy * vx;
    // Half the length of the cross product of two sides: perpendicular sides of 3 and 4 give a
    // cross product of length 12 and an area of 6.
    sum += 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
  }
  return sum;
}

// A hidden part takes its whole subtree out of the list, even children that are visible
// themselves. The list only borrows the meshes.
void CollectPartMeshes(Part& part, std::vector<Mesh*>& out) {
  if (!part.IsVisible()) return;
  for (Mesh* mesh : part.Meshes()) out.push_back(mesh);
  for (Part* child : part.Children()) CollectPartMeshes(*child, out);
}

}  // namespace

// ---- The body.

PoolBody::PoolBody() = default;

// The mesh lists hold raw pointers and need deleting by hand, while csg frees itself. The water
// goes through ReleaseWater because its effect has to return to the maker that made it.
PoolBody::~PoolBody() {
  sheets.clear();
  ReleaseWater();
  DeletePoolMeshes(holeMeshes);
  DeletePoolMeshes(holeMarkMeshes);
  DeletePoolMeshes(floorMeshes);
  DeletePoolMeshes(waterAreaMeshes);
}

// Emptying the list makes a second call harmless, as when ClearShell has run before the body is
// destroyed.
void DeletePoolMeshes(std::vector<Mesh*>& meshes) {
  for (Mesh* mesh : meshes) delete mesh;
  meshes.clear();
}

std::unique_ptr<PoolShellSource> MakePoolShellSource(Pool& pool) {
  return std::make_unique<PoolShellView>(pool, nullptr);
}

PoolBody* RenderPoolBody::CreateBody() { return new PoolBody; }

// The pool knows PoolBody only as an opaque type, so the deletion has to happen here, where its
// destructor is known.
void RenderPoolBody::DeleteBody(PoolBody* body) { delete body; }

// ---- The shell.

void RenderPoolBody::ClearShell(PoolBody& body) {
  // The water area meshes are left alone: they belong to the last measuring build and are replaced
  // only by the next one.
  DeletePoolMeshes(body.holeMeshes);
  DeletePoolMeshes(body.holeMarkMeshes);
  DeletePoolMeshes(body.floorMeshes);
  body.csg.reset();
}

// Copies the pool's measures, materials and the request into the builder's parameters, runs the
// builder, then shares out what it made: masks and floor to the body, outlines and edge lines to
// the result, coping, wall and a copy of the floor to the model.
void RenderPoolBody::BuildShell(Pool& pool, PoolBody& body, Model& model,
                                const PoolShellRequest& request, PoolShellResult& result) {
  ClearShell(body);

  PoolShellParams params;
  params.copingTexture = PoolAsTexture(pool.CopingMaterial().GetMainMaterial().GetTexture());
  params.tileTexture = PoolAsTexture(pool.TileMaterial().GetTexture());
  params.interiorTexture = PoolAsTexture(pool.FinishMaterial().GetMainMaterial().GetTexture());
  params.wallTexture = PoolAsTexture(pool.WallMaterial().GetTexture());
  // Without an edge material of its own the infinity edge shows the wall's texture.
  params.edgeTexture =
      request.edgeMaterial ? PoolAsTexture(request.edgeMaterial->GetTexture()) : params.wallTexture;
  params.wallWidth = pool.WallWidth();
  params.tileSize = pool.TileSize();
  params.copingHeight = pool.CopingHeight();
  params.copingOverhang = pool.CopingOverhang();
  params.depthProfile = pool.GetDepthProfile().outline.points;
  params.shellBottom = pool.ShellBottom();
  params.lowLevel = pool.LowestLevel();
  params.topLevel = pool.TopLevel();
  params.addTile = pool.AddTile();
  params.copingType = pool.CopingType();
  params.outline = request.points;
  params.edgeKinds = request.kinds;
  params.waterLevel = pool.WaterLevel();
  params.negEdgeWater = request.negEdgeWater;
  params.flowRateScale = request.flowRateScale;
  params.updating = request.updating;
  params.cornerMarks = request.corners;
  params.edgeMaterialId = request.edgeMaterialId;
  params.edgeCoversOuterFace = request.edgeEntireSurface;
  params.singleTile = pool.SingleTile();

  // The later pools, as the builder sees them.
  std::vector<std::unique_ptr<PoolShellSource>> laterViews;
  // Plain pointers into laterViews, which owns the views. The views stay put when that vector
  // grows, but both vectors must live until BuildPoolShell returns, since params.pools points at
  // this one.
  std::vector<PoolShellSource*> laterSources;
  if (request.later) {
    for (Pool* other : *request.later) {
      if (!other || other == &pool) continue;
      laterViews.push_back(std::make_unique<PoolShellView>(*other, nullptr));
      laterSources.push_back(laterViews.back().get());
    }
    params.pools = &laterSources;
    // Seats and stairs are gathered only when a later-pool list is given, even an empty one; a
    // null list builds the shell without them.
    CollectAttachments(pool, params.attachments);
  }

  PoolShellOutputs out;
  // Only a measuring build sets these targets. Otherwise the perimeter, area and volume in the
  // result stay as the caller left them, and the previous water area meshes survive.
  if (request.measure) {
    out.perimeter = &result.perimeter;
    out.floorArea = &result.area;
    out.volume = &result.volume;
    out.mergedOutlines = &result.perimeterLines;
    DeletePoolMeshes(body.waterAreaMeshes);
    out.planWater = &body.waterAreaMeshes;
  }
  // Bound to the same outputs the builder fills, so that the pool's shell solid comes from the
  // outline of this build and not from the previous one.
  PoolShellView self(pool, &out);
  PoolShellBuilder builder;
  std::unique_ptr<MeshCsgMeshes> csg = builder.BuildPoolShell(self, params, out);
  // Without a later-pool list the record is dropped on return and body.csg stays null, as
  // ClearShell left it.
  if (request.later) body.csg = std::move(csg);

  body.holeMarkMeshes = std::move(out.shellMask);
  body.holeMeshes = std::move(out.openingMask);
  body.floorMeshes = std::move(out.floor);
  // The outlines can be moved out only now that the build is over, because the self view reads
  // them from these outputs.
  result.innerOutline = std::move(out.innerOutline);
  result.cutOutline = std::move(out.outerOutline);
  result.edgeLines = std::move(out.flowPaths);
  result.edgeTopLines = std::move(out.runPoints);
  result.edgeBottomLines = std::move(out.runDirections);

  // The model: "coping", "wall", and "floor" with copies of the floor.
  auto* root = new Part(QString(), &model);
  root->AddChild(NewPart(kCopingPart, model, out.coping));
  root->AddChild(NewPart(kWallPart, model, out.wall));
  // The model gets copies so that the body's floor stays as built; ResetFloorPart restores the
  // part from it.
  std::vector<Mesh*> floorCopies = CloneMeshes(body.floorMeshes);
  Part* floor = NewPart(kFloorPart, model, floorCopies);
  floor->SetFlag(Part::kOwnId, true);
  root->AddChild(floor);
  model.SetRootPart(root);
}

void RenderPoolBody::ClearWaterAreaMeshes(PoolBody& body) { DeletePoolMeshes(body.waterAreaMeshes); }

void RenderPoolBody::MoveWaterAreaMeshes(PoolBody& from, PoolBody& to) {
  // Appends to what the target already holds. The source is then emptied, or both bodies would
  // delete the same meshes; the two must be different bodies, as a vector cannot insert a range of
  // itself.
  to.waterAreaMeshes.insert(to.waterAreaMeshes.end(), from.waterAreaMeshes.begin(),
                            from.waterAreaMeshes.end());
  from.waterAreaMeshes.clear();
}

// ---- The floor.

bool RenderPoolBody::HasFloorPart(Model& model) { return model.FindPart(kFloorPart) != nullptr; }

// Puts the floor back as the shell builder made it, dropping whatever was gathered into the part
// since. Does nothing when the model has no floor part.
void RenderPoolBody::ResetFloorPart(PoolBody& body, Model& model) {
  Part* floor = model.FindPart(kFloorPart);
  if (!floor) return;
  floor->DeleteMeshes();
  floor->AddMeshes(CloneMeshes(body.floorMeshes));
  model.MarkChanged();
}

void RenderPoolBody::GatherFloorAttachments(Pool& pool, PoolBody&, Model& model,
                                            const std::vector<const PlanOutline*>& solids,
                                            std::vector<ControlRef>& contributors) {
  AttachedMeshGatherer* gatherer = GetAttachedMeshGatherer();
  if (!gatherer) return;
  // A quarter unit above the deepest point of the floor: a top level of 0 and a greatest depth of
  // 60 give -59.75.
  const float floorLevel = pool.TopLevel() - pool.GetMaxDepth() + 0.25f;
  gatherer->GatherIntoPart(pool, model, kFloorPart, solids, pool.GetBounds(), floorLevel,
                           contributors);
}

// ---- The walkthrough copy and the materials list.

void RenderPoolBody::CollectResources(Pool& pool, Model& model, std::vector<Resource*>& list) {
  Model* copy = CollectWalkthroughCopy(model, list);
  if (!copy) return;
  // The materials are applied to the walkthrough copy, so the pool's own model is not changed by
  // the collecting.
  pool.FinishMaterial().GetMainMaterial().ApplyToMesh(*copy, Pool::kPartFinish);
  pool.WallMaterial().ApplyToMesh(*copy, Pool::kPartWall);
  pool.TileMaterial().ApplyToMesh(*copy, Pool::kPartTile);
  // The pool hands out its edge material as const, while ApplyToMesh is called on a non-const
  // object, hence the cast.
  const_cast<ObjectMaterial&>(pool.EdgeWallMaterial()).ApplyToMesh(*copy, Pool::kPartNegEdge);
  ObjectMaterial& coping = pool.CopingMaterial().GetMainMaterial();
  coping.ApplyToMesh(*copy, Pool::kPartCoping);
  // The rough coping surfaces have their own part id but take the same material as the smooth
  // ones.
  coping.ApplyToMesh(*copy, Pool::kPartCopingRough);
}

// Adds to the entries already in the list, so calls for several part ids or models can share one
// list and sum up per texture. Mode 1 counts only the triangles that face up; other modes count
// them all.
void RenderPoolBody::CollectSurfaceAreas(Model& model, int partId, int mode,
                                         std::vector<PoolSurfaceArea>& out) {
  Part* root = model.RootPart();
  if (!root) return;
  std::vector<Mesh*> meshes;
  CollectPartMeshes(*root, meshes);
  for (const Mesh* mesh : meshes) {
    const RenderMaterial& material = mesh->Material();
    if (material.RenderClass() != partId) continue;
    const double area = MeshArea(*mesh, mode == 1);
    // Drops empty meshes and also a NaN area, which would spoil the sum of its entry.
    if (!(area > 0.0)) continue;
    const QString texture = TextureNameOfKey(material.TextureName());
    const bool foreign = IsUnlistedOwner(material.Owner());
    // Areas merge only when both the texture name, ignoring case, and the foreign mark agree:
    // "Stone" at 10 and "stone" at 5 make one entry of 15, but a foreign "stone" gets its own.
    auto entry = std::find_if(out.begin(), out.end(), [&](const PoolSurfaceArea& e) {
      return e.foreign == foreign && e.texture.compare(texture, Qt::CaseInsensitive) == 0;
    });
    if (entry == out.end()) {
      out.push_back(PoolSurfaceArea{0.0f, texture, foreign});
      // Adding an entry may move the vector's storage, so the iterator is taken afresh.
      entry = out.end() - 1;
    }
    entry->area += static_cast<float>(area);
  }
}

// ---- Registration.

namespace {
// Created on the first call and the same object from then on; what belongs to a single pool is
// kept in its PoolBody, passed to each call.
RenderPoolBody& ThePoolBodyMaker() {
  static RenderPoolBody maker;
  return maker;
}
}  // namespace

template <>
PoolBodyMaker& RenderBodyMaker<PoolBodyMaker>() {
  return ThePoolBodyMaker();
}
