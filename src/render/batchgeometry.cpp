// The render batch's groups: filing meshes and billboards, making the
// billboard meshes, sorting and merging, and drawing with culling.

#include "render/batchgeometry.h"

#include <algorithm>
#include <cmath>

#include "render/bodies/accessorymodel_maker.h"
#include "render/bodies/bodymakers.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendercontext.h"

namespace {

constexpr float kNoGroupDistance = 1e14f;
constexpr float kUprightEpsilon = 0.00001f;
// The shade of a card, against a model lit leaf by leaf.
constexpr float kCardShade = 0.7f;

// A mesh of a visible part with its world matrix.
struct PlacedMesh {
  Mesh* mesh;
  Matrix4 world;
};

// The meshes (of at least three indices) of the visible parts of the
// subtree under their world matrices (a part's local matrix times its
// parent's world matrix).
void CollectVisibleParts(Part& part, const Matrix4& parentWorld, std::vector<PlacedMesh>& out) {
  // A hidden part ends the descent here, so its children are left out even when they are visible
  // themselves.
  if (!part.IsVisible()) return;
  const Matrix4 world = part.GetMatrix() * parentWorld;
  for (Part* child : part.Children()) {
    if (child) CollectVisibleParts(*child, world, out);
  }
  // Children come before the part's own meshes. The order matters, since AddMesh groups greedily
  // and another order could form other groups.
  for (Mesh* mesh : part.Meshes()) {
    if (mesh && mesh->IndexCount() >= 3) out.push_back(PlacedMesh{mesh, world});
  }
}

// Files the mesh into the group.
void FileMesh(BatchGroup& group, Mesh& mesh, const Matrix4& world) {
  // A copy of the mesh's box is moved into the world; the mesh itself stays as it is. The group's
  // box grows with it, which can shift the centre that FindOrAddNearest measures for the next
  // mesh.
  BoundingBox box = mesh.Bounds();
  box.Transform(world);
  group.entries.push_back(BatchEntry{&mesh, box, world});
  group.box.Extend(box.min);
  group.box.Extend(box.max);
}

// The group's billboard set of the material, appended empty when it has
// none.
BillboardSet& SetOfMaterial(BatchGroup& group, const RenderMaterial& material) {
  // The reference handed back points into a vector, so it holds only until another set is appended
  // to this group.
  for (BillboardSet& candidate : group.billboardSets) {
    if (candidate.material.Equals(material)) return candidate;
  }
  group.billboardSets.push_back(BillboardSet{material, {}, {}, BoundingBox()});
  return group.billboardSets.back();
}

// The four billboard indices k*4 + {0, 1, 3, 1, 2, 3} for `count` billboards.
std::vector<uint16_t> BillboardIndices(int count) {
  std::vector<uint16_t> indices;
  indices.reserve(static_cast<size_t>(count) * 6);
  for (int k = 0; k < count; ++k) {
    // For k = 1 the base is 4 and the triangles are 4, 5, 7 and 5, 6, 7. The indices fit 16 bits
    // because kMaxBillboardMeshVertices keeps a mesh to 32000 vertices.
    const int base = k * 4;
    for (int corner : {0, 1, 3, 1, 2, 3}) indices.push_back(static_cast<uint16_t>(base + corner));
  }
  return indices;
}

}  // namespace

bool BatchGroup::Owns(const Mesh* mesh) const {
  return std::any_of(meshes.begin(), meshes.end(),
                     [mesh](const std::unique_ptr<Mesh>& own) { return own.get() == mesh; });
}

// ---- Filing.

namespace {

// The index of the nearest entry whose box centre lies within the radius of
// the point (an earlier entry wins a tie), or of a new empty entry.
template <typename Entry>
size_t FindOrAddNearest(std::vector<std::unique_ptr<Entry>>& list, const Point3& point,
                        float radiusSquared) {
  size_t nearest = list.size();
  float best = kNoGroupDistance;
  for (size_t i = 0; i < list.size(); ++i) {
    const float distance = point.DistanceSquared(list[i]->box.Center());
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  // The radius itself still counts: with kGroupRadiusSquared of 360000 a centre exactly 600 units
  // away joins, one 601 away (361201) does not.
  if (nearest < list.size() && best <= radiusSquared) return nearest;
  list.push_back(std::make_unique<Entry>());
  return list.size() - 1;
}

}  // namespace

size_t BatchGroups::FindOrAddGroup(const Point3& point) {
  return FindOrAddNearest(groups_, point, kGroupRadiusSquared);
}

size_t BatchGroups::FindOrAddCell(const Point3& point) {
  return FindOrAddNearest(cells_, point, kCellRadiusSquared);
}

bool BatchGroups::AddModel(Model& model) {
  if (!model.LightmapsReady()) return false;
  Part* root = model.RootPart();
  if (!root) return false;
  std::vector<PlacedMesh> meshes;
  CollectVisibleParts(*root, Matrix4(), meshes);
  // Each mesh looks for its group by itself, so one model can be spread over several groups.
  for (const PlacedMesh& placed : meshes) AddMesh(*placed.mesh, placed.world);
  return !meshes.empty();
}

bool BatchGroups::AddMesh(Mesh& mesh, const Matrix4& world) {
  BoundingBox box = mesh.Bounds();
  box.Transform(world);
  FileMesh(*groups_[FindOrAddGroup(box.Center())], mesh, world);
  return true;
}

RenderMaterial BatchGroups::CardMaterial(const QString& card) {
  // Cards of the same picture get copies of one material, so SetOfMaterial can gather them in one
  // set.
  for (const auto& [name, material] : cardMaterials_) {
    if (name == card) return material;
  }
  // Cards take the full light (billboard.fx), models on average less.
  RenderMaterial material(Color4(kCardShade, kCardShade, kCardShade, 1.0f), card, 0, 0, false);
  material.SetShaderKind(kBillboardKind, false);
  cardMaterials_.emplace_back(card, material);
  return cardMaterials_.back().second;
}

bool BatchGroups::AddModelWithCard(Model& model, const QString& card) {
  if (card.isEmpty()) return AddModel(model);
  if (!model.LightmapsReady()) return false;
  Part* root = model.RootPart();
  if (!root) return false;
  std::vector<PlacedMesh> meshes;
  CollectVisibleParts(*root, Matrix4(), meshes);
  BoundingBox box;
  for (const PlacedMesh& placed : meshes) {
    BoundingBox meshBox = placed.mesh->Bounds();
    meshBox.Transform(placed.world);
    box.Extend(meshBox.min);
    box.Extend(meshBox.max);
  }
  const Point3 size = box.Size();
  // The refusals all come before FindOrAddCell, so a refused model leaves no empty cell behind.
  // The negated comparison also refuses a height that is not a number.
  if (meshes.empty() || !(size.y > 0.0f) || !(std::max(size.x, size.z) > 0.0f)) return false;

  const Point3 centre = box.Center();
  // The cell is chosen by the centre of the whole model, so unlike in AddModel its meshes stay
  // together and can give way to the card as one.
  DetailCell& cell = *cells_[FindOrAddCell(centre)];
  for (const PlacedMesh& placed : meshes) FileMesh(cell.models, *placed.mesh, placed.world);
  // The largest side over the cell's models decides for the whole cell in CardSuffices, so a small
  // plant beside a big one keeps its model for as long as the big one does.
  cell.largest = std::max({cell.largest, size.x, size.y, size.z});

  // The card stands on the box's footprint, facing the viewer.
  BillboardSet* set = &SetOfMaterial(cell.cards, CardMaterial(card));
  const float width = std::max(size.x, size.z);
  const Point3 reference(centre.x, box.min.y, centre.z);
  // Corners from the bottom left, counter-clockwise; v runs from the top.
  const float corners[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
  for (const auto& corner : corners) {
    // The four vertices share one position and one normal, and only u and v tell the corners
    // apart. A model 60 wide, 100 high and 40 deep puts 30, 100 and 1 into the normal.
    set->vertices.push_back(Vertex{reference.x, reference.y, reference.z, width * 0.5f, size.y,
                                   1.0f, corner[0], corner[1]});
    set->colours.push_back(0xFFFFFFFFu);
  }
  // The card turns with the viewer, so its box reaches half the width along both x and z: a width
  // of 60 gives 30 each way, even when the model is only 40 deep.
  const float half = width * 0.5f;
  const BoundingBox cardBox(Point3(centre.x - half, box.min.y, centre.z - half),
                            Point3(centre.x + half, box.max.y, centre.z + half));
  for (const Point3& corner : {cardBox.min, cardBox.max}) {
    set->box.Extend(corner);
    cell.cards.box.Extend(corner);
  }
  // The cell's box covers models and cards alike, so one visibility test and one distance serve
  // whichever of them is drawn.
  cell.box.Extend(cell.models.box.min);
  cell.box.Extend(cell.models.box.max);
  cell.box.Extend(cell.cards.box.min);
  cell.box.Extend(cell.cards.box.max);
  return true;
}

bool BatchGroups::CardSuffices(float largest, float distance, float focalPixels,
                               float cardPixels) {
  // This is largest * focalPixels / distance < cardPixels, multiplied out so that a distance of 0,
  // with the eye inside the box, needs no division and keeps the models. With a side of 60, a
  // focal length of 1000 and a limit of 24 pixels, the cards start beyond a distance of 2500.
  return largest * focalPixels < cardPixels * distance;
}

bool BatchGroups::AddBillboard(Model& model) {
  std::vector<Part::FoundPart> parts;
  model.FindPartsByPrefix(QString(), parts);
  const Part::FoundPart* quad = nullptr;
  for (const Part::FoundPart& found : parts) {
    const std::vector<Mesh*>& meshes = found.part->Meshes();
    if (meshes.size() == 1 && meshes[0] && meshes[0]->VertexCount() == 4) {
      quad = &found;
      break;
    }
  }
  if (!quad) return false;
  const Mesh& mesh = *quad->part->Meshes()[0];
  const VertexBuffer* buffer = mesh.Vertices();
  if (!buffer || buffer->Count() < 4) return false;
  const Matrix4 world = quad->part->GetMatrix() * quad->parentWorld;

  Vertex corners[4];
  Point3 c[4];
  for (int i = 0; i < 4; ++i) {
    corners[i] = buffer->Data()[i];
    c[i] = Point3::Transform(Point3(corners[i].x, corners[i].y, corners[i].z), world);
  }
  // The width is measured in plan and ignores a height difference between c0 and c1, while the
  // height is the full length of the edge from c3 to c0, tilt included.
  float width = std::hypot(c[1].x - c[0].x, c[1].z - c[0].z);
  float height = (c[3] - c[0]).Length();
  // A picture that runs backwards in u or v makes the size negative, so the mirroring travels in
  // the normal together with the size.
  if (corners[0].u > corners[1].u) width = -width;
  if (corners[0].v > corners[3].v) height = -height;
  const Point3 reference((c[2].x + c[3].x) * 0.5f, c[3].y, (c[2].z + c[3].z) * 0.5f);
  const Point3 up = c[0] - c[3];
  const float length = up.Length();
  // The vertical share of the edge's direction: 1 for a standing quad, 0 for a flat one, and 30 /
  // 50 = 0.6 for an edge of (0, 30, 40). An edge of almost no length skips the division.
  const float upright = length > kUprightEpsilon ? up.y / length : up.y;

  const StreamBuffer* stream = mesh.ColourStream();
  const bool lit = stream && stream->Count() >= 4;
  RenderMaterial material = mesh.Material();
  const int sourceKind = material.RenderKind();
  // The vertex-lit kind takes both a colour stream and a source of such a kind. Colours of other
  // sources are still copied below, but under the unlit billboard kind.
  const bool vertexLit =
      lit && (sourceKind == kVertexLitModelKind || sourceKind == kVertexLitPictureKind);
  material.SetShaderKind(vertexLit ? kVertexLitBillboardKind : kBillboardKind, false);

  BatchGroup& group = *groups_[FindOrAddGroup(reference)];
  BillboardSet* set = &SetOfMaterial(group, material);
  for (int i = 0; i < 4; ++i) {
    set->vertices.push_back(Vertex{reference.x, reference.y, reference.z, width * 0.5f, height,
                                   upright, corners[i].u, corners[i].v});
    set->colours.push_back(lit ? stream->Data()[i] : 0xFFFFFFFFu);
  }
  const float half = width * 0.5f;
  const Point3 low(reference.x - half, reference.y, reference.z - half);
  const Point3 high(reference.x + half, reference.y + height, reference.z + half);
  for (const Point3& corner : {low, high}) {
    set->box.Extend(corner);
    group.box.Extend(corner);
  }
  return true;
}

// ---- The end of the build.

namespace {

// The group's billboard sets become meshes of at most the given number of
// vertices, appended as identity entries; the sets are dropped.
void MakeGroupBillboardMeshes(BatchGroup& group, int maxVertices) {
  for (const BillboardSet& set : group.billboardSets) {
    const int total = static_cast<int>(std::min(set.vertices.size(), set.colours.size()));
    for (int first = 0; total - first >= 4;) {
      // Rounded down to whole billboards, so that none is split between two meshes: 70000 vertices
      // under a limit of 32000 give 32000, 32000 and 6000. The limit must be at least 4, or
      // `first` would not advance.
      const int count = std::min(total - first, maxVertices) / 4 * 4;
      const std::vector<uint16_t> indices = BillboardIndices(count / 4);
      auto mesh = std::make_unique<Mesh>(set.vertices.data() + first, indices.data(), 0, count,
                                         static_cast<int>(indices.size()), set.material,
                                         set.colours.data() + first);
      mesh->SetTransparencyMode(0);
      // The pieces of a split set share the box of the whole set, so they are culled alike. The
      // bare pointer is taken before the unique_ptr moves into group.meshes, and the move leaves
      // the mesh where it is.
      group.entries.push_back(BatchEntry{mesh.get(), set.box, Matrix4()});
      group.meshes.push_back(std::move(mesh));
      first += count;
    }
  }
  group.billboardSets.clear();
}

}  // namespace

std::vector<BatchGroup*> BatchGroups::AllGroups() const {
  std::vector<BatchGroup*> all;
  all.reserve(groups_.size() + cells_.size() * 2);
  for (const std::unique_ptr<BatchGroup>& group : groups_) all.push_back(group.get());
  for (const std::unique_ptr<DetailCell>& cell : cells_) {
    all.push_back(&cell->models);
    all.push_back(&cell->cards);
  }
  return all;
}

void BatchGroups::MakeBillboardMeshes() {
  for (BatchGroup* group : AllGroups()) MakeGroupBillboardMeshes(*group, kMaxBillboardMeshVertices);
}

void BatchGroups::SortGroups() {
  for (BatchGroup* group : AllGroups()) {
    // MergeGroup looks only at neighbouring entries, so this sort is what brings meshes of like
    // material side by side.
    std::stable_sort(group->entries.begin(), group->entries.end(),
                     [](const BatchEntry& a, const BatchEntry& b) {
                       return a.mesh->Material().DrawsBefore(b.mesh->Material());
                     });
  }
}

void BatchGroups::MergeGroup(BatchGroup& group, int& total) {
  if (group.entries.size() < 2) return;
  std::vector<BatchEntry> kept;
  const size_t n = group.entries.size();
  for (size_t a = 0; a < n;) {
    const Mesh& first = *group.entries[a].mesh;
    int count = first.VertexCount();
    size_t b = a + 1;
    for (; b < n; ++b) {
      const Mesh& next = *group.entries[b].mesh;
      const int grown = count + next.VertexCount();
      // Meshes of 30000, 30000 and 10000 vertices merge as the first two, 60000 together; the
      // third would make 70000, so it starts the next run. Within a run each mesh is compared with
      // the first one, not with its neighbour.
      if (grown > kMaxMergedMeshVertices || grown + total > kMaxMergedVertices) break;
      if (!next.CanBatchWith(first)) break;
      count = grown;
    }
    if (b - a == 1) {
      kept.push_back(group.entries[a]);
      a = b;
      continue;
    }

    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> colours;
    std::vector<TexCoord2> lightmapCoordinates;
    std::vector<uint32_t> tangents;
    vertices.reserve(static_cast<size_t>(count));
    // Copied out now, because `first` may be one of the group's own meshes and is then destroyed
    // in the loop below.
    const RenderMaterial material = first.Material();
    const int lightingMode = first.LightingMode();
    for (size_t i = a; i < b; ++i) {
      const BatchEntry& entry = group.entries[i];
      entry.mesh->AppendToBatch(entry.world, vertices, indices, colours, lightmapCoordinates,
                                tangents);
      // A billboard mesh is freed as soon as its data is copied, whereas model meshes belong to
      // their models. The old entry's pointer is not followed again before the entry list is
      // replaced.
      if (group.Owns(entry.mesh)) {
        std::erase_if(group.meshes, [&entry](const std::unique_ptr<Mesh>& own) {
          return own.get() == entry.mesh;
        });
      }
    }
    auto merged = std::make_unique<Mesh>();
    merged->SetGeometry(material, vertices, indices, colours, lightmapCoordinates, tangents);
    merged->SetTransparencyMode(0);
    merged->SetLightingMode(lightingMode);
    kept.push_back(BatchEntry{merged.get(), merged->Bounds(), Matrix4()});
    group.meshes.push_back(std::move(merged));
    total += count;
    a = b;
  }
  group.entries = std::move(kept);
}

void BatchGroups::Finish() {
  // The order matters: the billboard meshes must exist before the sort to take their places by
  // material, and merging needs the sorted entries.
  MakeBillboardMeshes();
  SortGroups();
  // The count is passed by reference from group to group, so the spatial groups draw on the vertex
  // limit before the cells do.
  merged_ = 0;
  for (BatchGroup* group : AllGroups()) MergeGroup(*group, merged_);
}

// ---- Drawing.

void BatchGroups::Draw(RenderContext& context) {
  Device* device = GetDevice();
  if (!device || IsEmpty()) return;
  const uint32_t cullMode = device->GetCullMode();
  const Point3& eye = context.EyePosition();
  // The visible groups, and then the visible cells, nearest first: the
  // depth test then spares the pixels of what stands behind nearer plants
  // and buildings (a rasteriser tests depth before it shades).
  std::vector<VisibleGroup> visible;
  visible.reserve(groups_.size() + cells_.size());
  for (const std::unique_ptr<BatchGroup>& group : groups_) {
    if (context.IsBoxVisible(group->box, false))
      visible.push_back(VisibleGroup{group->box.DistanceSquaredTo(eye), group.get()});
  }
  SortNearestFirst(visible);
  for (const VisibleGroup& drawn : visible) DrawGroup(context, *drawn.group);
  if (!cells_.empty()) {
    // Cards only in a perspective (a projection with a w from the depth),
    // with the level of detail on.
    const Matrix4& projection = context.ProjectionMatrix();
    const bool perspective = projection(2, 3) != 0.0f && projection(3, 3) == 0.0f;
    const bool cards = perspective && UsesAccessoryDistanceDetail();
    // Half the viewport height times the projection's vertical scale: a scale of 1.5 and 800
    // pixels give 600. The sign is dropped at the CardSuffices call, so a flipped y axis makes no
    // difference.
    const float focalPixels =
        projection(1, 1) * static_cast<float>(context.ViewportRect().Height()) * 0.5f;
    const float cardPixels = device->IsSoftwareRasterizer() ? kCardPixelsSoftware : kCardPixels;
    visible.clear();
    for (const std::unique_ptr<DetailCell>& cell : cells_) {
      if (!context.IsBoxVisible(cell->box, false)) continue;
      const float distanceSquared = cell->box.DistanceSquaredTo(eye);
      const bool card = cards && CardSuffices(cell->largest, std::sqrt(distanceSquared),
                                              std::fabs(focalPixels), cardPixels);
      visible.push_back(VisibleGroup{distanceSquared, card ? &cell->cards : &cell->models});
    }
    SortNearestFirst(visible);
    for (const VisibleGroup& drawn : visible) DrawGroup(context, *drawn.group);
  }
  // DrawGroup leaves the last entry's world matrix set, so what is drawn next starts again from
  // the identity.
  context.SetWorldMatrix(Matrix4());
  device->SetCullMode(cullMode);
  device->SetDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void BatchGroups::SortNearestFirst(std::vector<VisibleGroup>& groups) {
  // Stable: groups at the same distance keep the order of the build.
  std::stable_sort(groups.begin(), groups.end(), [](const VisibleGroup& a, const VisibleGroup& b) {
    return a.distanceSquared < b.distanceSquared;
  });
}

void BatchGroups::DrawGroup(RenderContext& context, BatchGroup& group) {
  Device* device = GetDevice();
  if (!device) return;
  // The inputs of a group start unset: a group ends its pass, and what the
  // device was handed in between (another group's cards, an object drawing
  // itself) is not what a state kept from the previous group believes.
  ShaderState state;
  for (const BatchEntry& entry : group.entries) {
    if (!context.IsBoxVisible(entry.box, false)) continue;
    if (entry.mesh->IsTransparent()) {
      // A transparent mesh is queued with its world matrix instead of being drawn now, so it stays
      // out of this nearest-first order.
      entry.mesh->QueueDeferred(context, entry.world);
      continue;
    }
    context.SetWorldMatrix(entry.world);
    // A mirroring matrix reverses the winding of the triangles, so the opposite winding has to be
    // culled.
    state.SetCullMode(entry.world.IsMirrored() ? kCullClockwise : kCullCounterClockwise);
    entry.mesh->DrawBuffers(context, state, true);
  }
  // When the entries were all culled or queued, nothing was drawn here and there may be no pass to
  // end.
  if (device->InPass()) device->EndPass();
}

// ---- Registration.

std::unique_ptr<RenderBatchGroups> BatchGroupsMaker::MakeGroups() {
  // The caller must expect null here, and then has no groups to file into.
  const Device* device = GetDevice();
  if (!device || device->IsLowEnd()) return nullptr;
  return std::make_unique<BatchGroups>();
}

namespace {

BatchGroupsMaker& TheRenderBatchMaker() {
  static BatchGroupsMaker maker;
  return maker;
}

}  // namespace

template <>
RenderBatchMaker& RenderBodyMaker<RenderBatchMaker>() {
  return TheRenderBatchMaker();
}
