/*
 * Keeps a tree of parts that own their meshes and child parts, and walks it recursively to draw,
 * pick, measure, light, copy and search. Walks that place things carry the parent's world matrix
 * down and put each part's own matrix in front of it. Changes to the tree or to a matrix mark the
 * owning model as changed. A skinned part points at bones elsewhere in the same model; its
 * bindings must be bound by name and then sorted into tree order before a palette is computed from
 * them. Collapsing folds plain children into their parents by moving their vertices, then merges
 * the meshes that are drawn alike.
 */
#include "render/part.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/mesh.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "render/meshbuilder.h"
#include "render/meshpick.h"
#include "render/model.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "util/appservices.h"

namespace {

// The names that keep a part separate through the collapse.
constexpr const char* kKeptPrefixes[] = {"fx_",     "nocol_", "glass",     "trim",   "preview",
                                         "nozzle",  "placement", "gate_l", "gate_r"};

bool StartsWithNoCase(const QString& text, const char* prefix) {
  return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// Points are row vectors, so the local matrix stands on the left and acts first, the parent's
// after it. A null parent counts as the identity.
Matrix4 Compose(const Matrix4& local, const Matrix4* parentWorld) {
  return parentWorld ? local * *parentWorld : local;
}

}  // namespace

// The name goes through SetName, so a part created with an "fx_" name starts hidden.
Part::Part(const QString& name, Model* owner) : model_(owner) { SetName(name); }

// A part owns its meshes and children. Whatever is to outlive it must be taken out first, as
// TakeMeshes, RemoveChild and Collapse do.
Part::~Part() {
  for (Mesh* mesh : meshes_) delete mesh;
  for (Part* child : children_) delete child;
}

// ---- Identity and flags

void Part::SetName(const QString& name) {
  name_ = name;
  // This only hides. Renaming the part to something without the prefix does not show it again;
  // SetVisible has to do that.
  if (StartsWithNoCase(name_, "fx_")) flags_ &= ~kVisible;
}

void Part::MarkModelChanged() {
  if (model_) model_->MarkChanged();
}

void Part::SetMatrix(const Matrix4& matrix) {
  matrix_ = matrix;
  MarkModelChanged();
}

void Part::SetFlag(uint32_t flag, bool on) {
  if (on)
    flags_ |= flag;
  else
    flags_ &= ~flag;
}

void Part::SetVisible(bool on) {
  // An unchanged state returns here, so the model is not marked changed for nothing.
  if (IsVisible() == on) return;
  SetFlag(kVisible, on);
  MarkModelChanged();
}

// DrawShadow and DrawIds stop at a part without this flag, so children that keep it below a parent
// that lost it still cast nothing. Setting it on a deep part alone is not enough when a parent
// lacks it.
void Part::SetCastsShadows(bool on, bool subtree) {
  SetFlag(kCastsShadows, on);
  if (subtree)
    for (Part* child : children_) child->SetCastsShadows(on, true);
}

void Part::SetLightmapped(bool on, bool subtree) {
  SetFlag(kLightmapped, on);
  if (subtree)
    for (Part* child : children_) child->SetLightmapped(on, true);
}

void Part::SetTransparencyMode(int mode) {
  for (Part* child : children_) child->SetTransparencyMode(mode);
  for (Mesh* mesh : meshes_) mesh->SetTransparencyMode(mode);
}

// ---- Children and meshes

namespace {

void SetModelOfSubtree(Part* part, Model* model) {
  part->SetModel(model);
  for (Part* child : part->Children()) SetModelOfSubtree(child, model);
}

}  // namespace

// Takes ownership. A child that still hangs below another parent must be detached with RemoveChild
// first, or both destructors would delete it.
void Part::AddChild(Part* child) {
  if (!child) return;
  // The whole subtree moves into this part's model.
  SetModelOfSubtree(child, model_);
  children_.push_back(child);
  MarkModelChanged();
}

void Part::AddMesh(Mesh* mesh) {
  if (!mesh) return;
  meshes_.push_back(mesh);
  MarkModelChanged();
}

// Takes ownership of the meshes. Null entries are dropped here because the drawing and counting
// walks call each mesh without a check.
void Part::AddMeshes(const std::vector<Mesh*>& meshes) {
  if (meshes.empty()) return;
  for (Mesh* mesh : meshes)
    if (mesh) meshes_.push_back(mesh);
  MarkModelChanged();
}

// One builder can yield several meshes, all of which this part then owns. An empty builder returns
// before the maker runs, so clear has no effect in that case.
void Part::AddBuiltMesh(MeshBuilder& builder, const RenderMaterial& material, bool clear) {
  if (builder.VertexCount() == 0) return;
  std::vector<Mesh*> made;
  GetRenderMeshMaker().MakeMeshes(builder, made, material, clear);
  AddMeshes(made);
}

void Part::DeleteMeshes() {
  for (Mesh* mesh : meshes_) delete mesh;
  meshes_.clear();
  MarkModelChanged();
}

void Part::DeleteChildren() {
  for (Part* child : children_) delete child;
  children_.clear();
  MarkModelChanged();
}

// Deletes the hidden children with everything below them, then descends into those that remain.
// Each deleted child counts as one whatever hung below it: a hidden child with three descendants
// adds 1, not 4.
int Part::DeleteHiddenChildren() {
  int deleted = 0;
  for (size_t i = 0; i < children_.size();) {
    if (!children_[i]->IsVisible()) {
      delete children_[i];
      // The erase moves the next child to position i, so i advances only when a child is kept.
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
      ++deleted;
    } else {
      ++i;
    }
  }
  for (Part* child : children_) deleted += child->DeleteHiddenChildren();
  if (deleted > 0) MarkModelChanged();
  return deleted;
}

// Detaches the part without deleting it, so the caller owns it afterwards. The direct children are
// tried before any descent, and the result is false when the part is not below this one.
bool Part::RemoveChild(Part* part) {
  const auto it = std::find(children_.begin(), children_.end(), part);
  if (it != children_.end()) {
    children_.erase(it);
    MarkModelChanged();
    return true;
  }
  for (Part* child : children_)
    if (child->RemoveChild(part)) return true;
  return false;
}

std::vector<Mesh*> Part::TakeMeshes() {
  std::vector<Mesh*> taken;
  // The swap leaves this part without meshes, so its destructor cannot delete those the caller now
  // owns.
  taken.swap(meshes_);
  if (!taken.empty()) MarkModelChanged();
  return taken;
}

// ---- Searches

Part* Part::FindByName(const QString& name) {
  // The walk is depth first and tests a part before its children, so of several parts with the
  // same name the first in tree order is returned.
  if (name_.compare(name, Qt::CaseInsensitive) == 0) return this;
  for (Part* child : children_)
    if (Part* found = child->FindByName(name)) return found;
  return nullptr;
}

void Part::FindByPrefix(const QString& prefix, std::vector<FoundPart>& out,
                        const Matrix4* parentWorld) {
  const Matrix4 parent = parentWorld ? *parentWorld : Matrix4();
  // Each hit is stored with its parent's world matrix, not its own; a caller that wants the part's
  // placement multiplies the part's matrix in front. The walk goes on below a hit, so matching
  // parts nested in one another are all found.
  if (name_.startsWith(prefix, Qt::CaseInsensitive)) out.push_back({this, parent});
  const Matrix4 world = matrix_ * parent;
  for (Part* child : children_) child->FindByPrefix(prefix, out, &world);
}

// Matches by pointer and finds parents only at or below this part. The result is null for this
// part itself and for one outside its subtree.
Part* Part::FindParent(const Part* part) {
  for (Part* child : children_)
    if (child == part) return this;
  for (Part* child : children_)
    if (Part* found = child->FindParent(part)) return found;
  return nullptr;
}

// Writes out only when the part is found; on false it keeps whatever the caller had in it.
bool Part::GetWorldMatrix(const Part* part, Matrix4& out, const Matrix4* parentWorld) const {
  const Matrix4 world = Compose(matrix_, parentWorld);
  if (part == this) {
    out = world;
    return true;
  }
  for (const Part* child : children_)
    if (child->GetWorldMatrix(part, out, &world)) return true;
  return false;
}

// Appends all direct children first and then the descendants of each, without this part. For
// children A and B, where A has a child C, the order is A, B, C.
void Part::CollectDescendants(std::vector<Part*>& out) {
  out.insert(out.end(), children_.begin(), children_.end());
  for (Part* child : children_) child->CollectDescendants(out);
}

void Part::CollectMeshes(std::vector<Mesh*>& out, bool withDescendants) {
  out.insert(out.end(), meshes_.begin(), meshes_.end());
  if (withDescendants)
    for (Part* child : children_) child->CollectMeshes(out, true);
}

int Part::MeshCount() const {
  int count = static_cast<int>(meshes_.size());
  for (const Part* child : children_) count += child->MeshCount();
  return count;
}

int Part::VertexCount() const {
  int count = 0;
  for (const Mesh* mesh : meshes_) count += mesh->VertexCount();
  for (const Part* child : children_) count += child->VertexCount();
  return count;
}

int Part::TriangleCount() const {
  int count = 0;
  for (const Mesh* mesh : meshes_) count += mesh->IndexCount() / 3;
  for (const Part* child : children_) count += child->TriangleCount();
  return count;
}

// The pointer is only compared, not read through, so LiveBone can ask about a bone that may have
// been deleted.
bool Part::Contains(const Part* part) const {
  if (part == this) return true;
  for (const Part* child : children_)
    if (child->Contains(part)) return true;
  return false;
}

// Gives the bone only while it still hangs in the model's tree. A bone deleted or detached since
// it was bound gives null, as does a part without a model or a model without a root. The price is
// a walk through the tree, so it is not a lookup to repeat for every binding in a draw.
const Part* Part::LiveBone(const BoneBinding& binding) const {
  if (!binding.bone || !model_ || !model_->root_) return nullptr;
  return model_->root_->Contains(binding.bone) ? binding.bone : nullptr;
}

int Part::SubtreePartCount() const {
  int count = 1;
  for (const Part* child : children_) count += child->SubtreePartCount();
  return count;
}

// A part without children has height 1, one with a single level of children height 2.
int Part::SubtreeHeight() const {
  int height = 0;
  for (const Part* child : children_) height = std::max(height, child->SubtreeHeight());
  return height + 1;
}

// ---- Walks

void Part::AccumulateBounds(BoundingBox& box, bool exact, const Matrix4* parentWorld) const {
  // A hidden part hides its whole subtree here. The box is not cleared, so a caller that wants
  // this part's extent alone must clear it first.
  if (!IsVisible()) return;
  const Matrix4 world = Compose(matrix_, parentWorld);
  for (const Part* child : children_) child->AccumulateBounds(box, exact, &world);
  for (const Mesh* mesh : meshes_) mesh->AddTransformedBounds(world, box, exact);
}

bool Part::AddScreenRect(ScreenRect* rectangle, const ProjectionContext* view,
                         const Matrix4* parentWorld) const {
  if (!IsVisible()) return false;
  const Matrix4 world = Compose(matrix_, parentWorld);
  // The loops do not stop at the first success, because each visible mesh has to add its share to
  // the rectangle; the flag only remembers that one of them did.
  bool any = false;
  for (const Part* child : children_)
    if (child->AddScreenRect(rectangle, view, &world)) any = true;
  for (const Mesh* mesh : meshes_)
    if (mesh->AddScreenRect(world, rectangle, view)) any = true;
  return any;
}

void Part::Draw(RenderContext& context, const Matrix4* parentWorld) {
  if (!IsVisible()) return;
  if (IsSkinned()) {
    // Entry 0 is the identity; entry k the bone of binding k. A part whose
    // first binding found no bone draws its meshes from the bind pose.
    std::vector<Matrix4>& palette = context.BonePalette();
    palette.assign(bindings_.size() + 1, Matrix4());
    if (const Part* first = LiveBone(bindings_.front())) {
      size_t counter = 0;
      // The walk starts at the first binding's bone with the identity as its parent, so matrices
      // above that bone do not enter the palette. Palette entries it does not reach keep the
      // identity they were assigned above.
      first->ComputeBonePalette(palette, bindings_, counter, Matrix4());
    }
    // A skinned part ignores both its own matrix and parentWorld: the palette places its vertices
    // within the model, and the root's matrix places the model. Its children are not drawn.
    const Matrix4 world =
        model_ && model_->root_ ? model_->root_->GetMatrix() : Matrix4();
    for (Mesh* mesh : meshes_) mesh->Draw(context, world);
    // The palette belongs to the context, so it is emptied to keep these bones away from whatever
    // is drawn next.
    palette.clear();
    return;
  }
  const Matrix4 world = Compose(matrix_, parentWorld);
  for (Part* child : children_) child->Draw(context, &world);
  for (Mesh* mesh : meshes_) mesh->Draw(context, world);
}

void Part::DrawShadow(RenderContext& context, const Matrix4* parentWorld) {
  if (!IsVisible() || IsSkinned() || !HasFlag(kCastsShadows)) return;
  const Matrix4 world = Compose(matrix_, parentWorld);
  for (Part* child : children_) child->DrawShadow(context, &world);
  for (Mesh* mesh : meshes_) mesh->DrawShadow(context, world);
}

void Part::DrawIds(IdBuffer& buffer, const Matrix4* parentWorld) {
  if (!IsVisible() || IsSkinned() || !HasFlag(kCastsShadows)) return;
  if (HasFlag(kOwnId)) buffer.NextId();
  const Matrix4 world = Compose(matrix_, parentWorld);
  // The part's own meshes go before its children, so that they take the
  // part's id and not the id a descendant of its own asked for.
  for (Mesh* mesh : meshes_) mesh->DrawIds(buffer, world, 0);
  for (Part* child : children_) child->DrawIds(buffer, &world);
}

namespace {

// A search for the nearest hit must look at every candidate; only one that accepts the first hit
// may end here.
bool PickDone(const PickContext& context) {
  return context.hasHit && (context.flags & PickContext::kFirstHit);
}

// Picks the part's meshes, which share its world matrix, nearest box first.
void PickMeshesNearestFirst(const std::vector<Mesh*>& meshes, Part* part, PickContext& context,
                            Object* object, const Matrix4& world) {
  // The meshes share the part's space: the ray is taken there once. Along
  // one line every length scales alike, so distances there order the hits
  // as they lie in the scene.
  const MeshPickRay ray = MeshPickRayFor(world, context);
  if (!ray.valid) return;
  struct Candidate {
    float entry;
    size_t index;
  };
  std::vector<Candidate> order;
  order.reserve(meshes.size());
  for (size_t i = 0; i < meshes.size(); ++i) {
    // Null meshes are given a negative entry, and the test below leaves out anything negative.
    const float entry = meshes[i] ? WidenedBoxEntry(meshes[i]->Bounds(), ray.origin, ray.direction, ray.length)
                : -1.0f;
    if (entry >= 0.0f) order.push_back({entry, i});
  }
  // The sort is stable, so meshes whose boxes are entered at the same distance keep their order in
  // the part.
  std::stable_sort(order.begin(), order.end(),
                   [](const Candidate& a, const Candidate& b) { return a.entry < b.entry; });

  // The nearest box first; each mesh is searched only as far as the best
  // hit so far (with a margin for rounding), and the meshes whose boxes
  // begin beyond it are passed over. The result is the one the meshes give
  // in their own order: the nearest hit, of equally near ones the first
  // mesh's.
  // Only an affine matrix scales lengths alike all along the ray; through a
  // projective one (a model picked where another camera shows it) the best
  // hit so far cannot be carried into the part's space, and every mesh
  // whose box the ray meets is searched.
  const bool affine = world(0, 3) == 0.0f && world(1, 3) == 0.0f && world(2, 3) == 0.0f &&
                      world(3, 3) == 1.0f;
  // Converts a distance in the scene to one in the part's space; 0 switches the narrowing below
  // off.
  const float scale = context.range > 0.0f && affine ? ray.length / context.range : 0.0f;
  size_t bestIndex = SIZE_MAX;  // the mesh of this part that holds the best hit
  for (const Candidate& candidate : order) {
    float limit = ray.length;
    if (context.hasHit && scale > 0.0f && std::isfinite(scale)) {
      const float best = context.bestDistance * scale;
      // For a part scaled by 2, a range of 50 gives a ray length of 25 and a scale of 0.5. A best
      // hit at 10 in the scene is then 5 here, and the limit becomes 5 + 0.001 + 0.0005 = 5.0015.
      limit = std::min(limit, best + 0.001f + 0.0001f * best);
      // The candidates are sorted by entry, so all later ones begin beyond the limit as well and
      // the loop can end.
      if (candidate.entry > limit) break;
    }
    MeshPickHit hit;
    if (!FindMeshHit(*meshes[candidate.index], world, ray, limit, context, hit)) continue;
    // Box order can reach an earlier mesh after a later one. If mesh 2 was searched first and hit
    // at 7, and mesh 0 then also hits at 7, mesh 0 takes the hit over. SIZE_MAX means the best hit
    // came from outside this part's meshes, and then IsCloser alone decides.
    const bool tie = hit.distance == context.bestDistance && candidate.index < bestIndex &&
                     bestIndex != SIZE_MAX;
    if (!tie && !context.IsCloser(hit.distance, object)) continue;
    RecordMeshHit(context, hit, part);
    bestIndex = candidate.index;
  }
}

}  // namespace

void Part::Pick(PickContext& context, Object* object, const Matrix4* parentWorld) {
  // Each of these tests ends the walk for the whole subtree, so a flag on a parent also shuts out
  // children that do not carry it.
  if (!IsVisible() || HasFlag(kUnpickable)) return;
  if (context.viewKind == kPickShadowCasters && !HasFlag(kCastsShadows)) return;
  if (context.viewKind == kPickGlowOcclusion && HasFlag(kGlowTransparent)) return;
  if (context.IsPlanKind() && HasFlag(kUnpickableInPlan)) return;
  const Matrix4 world = Compose(matrix_, parentWorld);
  for (Part* child : children_) {
    child->Pick(context, object, &world);
    if (PickDone(context)) return;
  }
  // With fewer than two meshes there is nothing to order, and a first-hit search ends at whichever
  // mesh is hit, so both take the meshes in list order.
  if (meshes_.size() < 2 || (context.flags & PickContext::kFirstHit)) {
    for (Mesh* mesh : meshes_) {
      mesh->Pick(world, context, this, object);
      if (PickDone(context)) return;
    }
    return;
  }
  PickMeshesNearestFirst(meshes_, this, context, object, world);
}

void Part::AddToMaterialsList(std::vector<MaterialsListEntry>& entries,
                              const Matrix4* parentWorld) {
  if (!IsVisible() || !HasFlag(kInMaterialsList)) return;
  const Matrix4 world = Compose(matrix_, parentWorld);
  for (Part* child : children_) child->AddToMaterialsList(entries, &world);
  for (const Mesh* mesh : meshes_) mesh->AddToMaterialsList(entries, world);
}

void Part::AddToLightmap(LMapMgr& manager, const Matrix4* parentWorld) {
  if (!IsVisible() || !HasFlag(kLightmapped)) return;
  const Matrix4 world = Compose(matrix_, parentWorld);
  for (Part* child : children_) child->AddToLightmap(manager, &world);
  // The counting phase needs no placement.
  const Matrix4 meshWorld = manager.Phase() == 0 ? Matrix4() : world;
  for (Mesh* mesh : meshes_) mesh->PrepareLighting(meshWorld, manager);
}

void Part::ClearLightmaps() {
  for (Part* child : children_) child->ClearLightmaps();
  for (Mesh* mesh : meshes_) mesh->DiscardLightmap();
}

bool Part::LightmapsReady() const {
  // AddToLightmap passes hidden parts over, so they count as ready here together with their
  // subtree; otherwise they could hold the answer at false.
  if (!IsVisible()) return true;
  for (const Part* child : children_)
    if (!child->LightmapsReady()) return false;
  for (const Mesh* mesh : meshes_)
    if (!mesh->LightmapReady()) return false;
  return true;
}

// ---- Transforms and sharing

void Part::BakeTransforms(const Matrix4* parentWorld) {
  // An instance shares its vertex buffers with its source, so its vertices are not to be moved in
  // place. Unshare clears the flag, and is therefore called first when an instance is to be baked.
  if (IsInstance()) return;
  const Matrix4 world = Compose(matrix_, parentWorld);
  for (Part* child : children_) child->BakeTransforms(&world);
  for (Mesh* mesh : meshes_) mesh->TransformVertices(world);
  // The matrix is now in the vertices, so it must become the identity or it would be applied
  // twice. A vertex at x = 1, in a child moved by 3 below a parent moved by 2, ends at x = 6 with
  // both matrices the identity.
  SetMatrix(Matrix4());
}

// Afterwards the subtree no longer counts as instances, so BakeTransforms and Collapse accept it.
void Part::Unshare() {
  for (Part* child : children_) child->Unshare();
  for (Mesh* mesh : meshes_) mesh->Unshare();
  flags_ &= ~kInstance;
}

// Copies the subtree while sharing the mesh buffers. The name of this part stays, and the copies
// are added to the children and meshes it already has. Bindings are copied only when a rebind list
// is given, and the caller must then run BindBones with each entry's names once the copied tree
// stands.
void Part::CloneShared(const Part& source, RebindList* rebind, bool markInstances) {
  matrix_ = source.matrix_;
  // The flags are set after the constructor has applied the name rule, so an "fx_" child that was
  // made visible in the source is visible in the copy too.
  flags_ = source.flags_ | (markInstances ? kInstance : 0u);
  if (rebind) {
    bindings_ = source.bindings_;
    if (!bindings_.empty()) {
      RebindEntry entry{this, {}};
      for (size_t i = 0; i < bindings_.size(); ++i) {
        // A live bone gives its current name, which may have changed since it was bound; otherwise
        // the bound name is used. One name is appended for each binding, so that BindBones can
        // pair them by position. The pointer is cleared because it still leads to the source's
        // bone.
        const Part* bone = source.LiveBone(source.bindings_[i]);
        entry.names.append(bone ? bone->Name() : source.bindings_[i].boneName);
        bindings_[i].bone = nullptr;
      }
      rebind->push_back(std::move(entry));
    }
  }
  // The copies are attached only when all are made: when this part lies in
  // the source's subtree, the walk then sees it as it was (empty) and ends.
  std::vector<Part*> children;
  children.reserve(source.children_.size());
  for (const Part* child : source.children_) {
    Part* copy = new Part(child->Name(), model_);
    copy->CloneShared(*child, rebind, markInstances);
    children.push_back(copy);
  }
  std::vector<Mesh*> meshes;
  meshes.reserve(source.meshes_.size());
  for (const Mesh* mesh : source.meshes_) meshes.push_back(new Mesh(*mesh, ShareBuffers::kShare));
  children_.insert(children_.end(), children.begin(), children.end());
  meshes_.insert(meshes_.end(), meshes.begin(), meshes.end());
  MarkModelChanged();
}

// ---- Skinning

void Part::BindBones(const QStringList& names) {
  Part* root = model_ ? model_->root_.get() : nullptr;
  // Names and bindings are paired by index up to the shorter list; bindings beyond it keep what
  // they had.
  const size_t count = std::min(bindings_.size(), static_cast<size_t>(names.size()));
  for (size_t i = 0; i < count; ++i) {
    BoneBinding& binding = bindings_[i];
    const QString& name = names[static_cast<qsizetype>(i)];
    binding.boneName = name;
    binding.bone = root ? root->FindByName(name) : nullptr;
    if (binding.bone) {
      binding.bone->flags_ &= ~kVisible;
      // kBone is what ComputeBonePalette counts its bindings by, and it also keeps Collapse from
      // folding the part away.
      binding.bone->flags_ |= kUnpickable | kBone;
    } else {
      const QString modelName = model_ ? model_->GetName() : QString();
      AppLog("Warning: %s: Unable to bind to bone %s", modelName.toUtf8().constData(),
             name.toUtf8().constData());
    }
  }
}

namespace {

// Gives the bindings rising ranks in the order a depth-first walk meets their bones. It must visit
// parts in the same order as ComputeBonePalette.
void RankWalk(const Part* part, std::vector<Part::BoneBinding>& bindings, int& counter) {
  for (Part::BoneBinding& binding : bindings) {
    if (binding.bone == part && binding.treeRank < 0) {
      binding.treeRank = counter++;
      // One binding per part takes a rank, because ComputeBonePalette also moves on by one binding
      // for each bone it meets.
      break;
    }
  }
  for (const Part* child : part->Children()) RankWalk(child, bindings, counter);
}

}  // namespace

// Puts the bindings in tree order, as ComputeBonePalette requires. With a knee below a hip and the
// bindings listed as knee, hip, the hip gets rank 0 and the knee rank 1, so the list becomes hip,
// knee. Bindings without a bone keep -1 and come to the front.
void Part::SortBoneBindings() {
  for (BoneBinding& binding : bindings_) binding.treeRank = -1;
  const Part* root = model_ && model_->root_ ? model_->root_.get() : this;
  int counter = 0;
  RankWalk(root, bindings_, counter);
  // Only the order in the list changes: each binding carries its paletteIndex along, so its matrix
  // still lands in the same palette entry.
  std::stable_sort(bindings_.begin(), bindings_.end(),
                   [](const BoneBinding& a, const BoneBinding& b) {
                     return a.treeRank < b.treeRank;
                   });
}

// Steps through the tree and the sorted bindings together: the n-th bone met is taken to be the
// n-th binding, with no comparison of pointers. Reordering children or adding bones therefore
// calls for SortBoneBindings again.
void Part::ComputeBonePalette(std::vector<Matrix4>& palette,
                              const std::vector<BoneBinding>& bindings, size_t& counter,
                              const Matrix4& parentWorld) const {
  if (counter >= bindings.size()) return;
  const Matrix4 world = matrix_ * parentWorld;
  if (HasFlag(kBone)) {
    const BoneBinding& binding = bindings[counter];
    // An index outside the palette stores nothing, but the counter below still advances, or every
    // later bone would take its neighbour's binding.
    if (binding.paletteIndex >= 0 && static_cast<size_t>(binding.paletteIndex) < palette.size())
      palette[static_cast<size_t>(binding.paletteIndex)] = binding.matrix * world;
    ++counter;
  }
  for (const Part* child : children_) {
    if (counter >= bindings.size()) return;
    child->ComputeBonePalette(palette, bindings, counter, world);
  }
}

// ---- Collapse

bool Part::IsKeptName(const QString& name) {
  for (const char* prefix : kKeptPrefixes)
    if (StartsWithNoCase(name, prefix)) return true;
  return false;
}

// Accepts "wind" at the start of the name or after an underscore, when 0, 1 or 2 follows directly,
// in any case. "wind1" and "Leaf_Wind2" pass; "window", "rewind0" and "wind3" do not.
bool Part::IsWindName(const QString& name) {
  const qsizetype at = name.indexOf(QLatin1String("wind"), 0, Qt::CaseInsensitive);
  if (at < 0) return false;
  if (at > 0 && name[at - 1] != u'_') return false;
  // A name that ends with "wind" has no character to read after it.
  if (at + 4 >= name.size()) return false;
  const QChar next = name[at + 4];
  return next == u'0' || next == u'1' || next == u'2';
}

// Returns whether this part may be folded into its parent. Instances, kept names, skinned parts
// and bones answer false before their children are looked at, so what lies below them stays as it
// is.
bool Part::Collapse() {
  if (IsInstance()) return false;
  if (model_ && model_->root_.get() == this) {
    std::vector<Part*> parts{this};
    CollectDescendants(parts);
    // This is done once, at the root and before any folding, because a folded part's name is lost.
    // A single wind name anywhere turns the meshes of all parts not named "trunk" into plants.
    const bool wind = std::any_of(parts.begin(), parts.end(),
                                  [](const Part* part) { return IsWindName(part->Name()); });
    if (wind) {
      for (Part* part : parts) {
        if (part->Name().compare(QLatin1String("trunk"), Qt::CaseInsensitive) == 0) continue;
        for (Mesh* mesh : part->meshes_) mesh->Material().SetShaderKind(kPlantKind, true);
      }
    }
  }
  // Bones stay too: a skinned part follows them by reference.
  if (IsKeptName(name_) || IsSkinned() || HasFlag(kBone)) return false;

  for (size_t i = 0; i < children_.size();) {
    Part* child = children_[i];
    // The child collapses first, so the meshes of its own folded children already lie in its frame
    // and its matrix alone brings them into this one. A child that keeps children of its own must
    // stay, since they are placed through its matrix.
    if (child->Collapse() && child->children_.empty()) {
      for (Mesh* mesh : child->meshes_) {
        // A copy sharing another mesh's buffers (a post cap placed many
        // times) takes its own before its vertices move into this part's
        // frame: moved in place they would move every copy, and left
        // unmoved they would lie at the model's origin.
        mesh->Unshare();
        mesh->TransformVertices(child->matrix_);
        meshes_.push_back(mesh);
      }
      // Emptied before the delete, because the child's destructor would otherwise delete the
      // meshes that now belong to this part.
      child->meshes_.clear();
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
      delete child;
      MarkModelChanged();
    } else {
      ++i;
    }
  }
  // Merging comes after the folding, so that the meshes just taken over can join those already
  // here.
  MergeMeshes();
  return true;
}

// Joins the meshes with equal render class and state, each group in the place of its first mesh.
// The indices are 16 bits wide, and the vertex and index counts of a group are held below
// kCollapseLimit.
void Part::MergeMeshes() {
  // Each material is resolved once (RenderMaterial::Equals would resolve
  // both materials at every comparison, and the comparisons grow with the
  // square of the mesh count).
  struct Resolved {
    int renderClass;
    ShaderState state;
  };
  std::vector<Resolved> resolved;
  resolved.reserve(meshes_.size());
  for (const Mesh* mesh : meshes_) {
    resolved.push_back({mesh->Material().RenderClass(), ShaderState()});
    mesh->Material().ResolveState(resolved.back().state);
  }
  auto drawAlike = [&resolved](size_t a, size_t b) {
    return resolved[a].renderClass == resolved[b].renderClass &&
           resolved[a].state.Equals(resolved[b].state);
  };

  for (size_t i = 0; i < meshes_.size(); ++i) {
    Mesh* first = meshes_[i];
    const size_t firstVertices = static_cast<size_t>(first->VertexCount());
    const size_t firstIndices = static_cast<size_t>(first->IndexCount());
    // The later meshes drawn alike that still fit, in order, with the
    // vertices and indices each brings; chosen first, so that the merged
    // mesh's lists are filled once at their full size.
    struct Joined {
      size_t at;
      size_t vertices;
      size_t indices;
    };
    std::vector<Joined> joined;
    size_t pendingVertices = 0;
    size_t pendingIndices = 0;
    for (size_t j = i + 1; j < meshes_.size(); ++j) {
      const Mesh* other = meshes_[j];
      const size_t otherVertices = static_cast<size_t>(other->VertexCount());
      const size_t otherIndices = static_cast<size_t>(other->IndexCount());
      const bool fits = firstVertices + pendingVertices + otherVertices < size_t(kCollapseLimit) &&
                        firstIndices + pendingIndices + otherIndices < size_t(kCollapseLimit);
      // A mesh that does not fit is only passed over; a smaller one further on may still join the
      // group.
      if (!fits || !drawAlike(i, j)) continue;
      const VertexBuffer* vertices = other->Vertices();
      const IndexBuffer* indices = other->Indices();
      // The mesh's count and the length of its buffer may differ; the smaller one is used so that
      // the copying below stays inside the buffer. A missing buffer counts as 0.
      joined.push_back({j, vertices ? std::min(otherVertices, vertices->Count()) : 0,
                        indices ? std::min(otherIndices, indices->Count()) : 0});
      pendingVertices += joined.back().vertices;
      pendingIndices += joined.back().indices;
    }
    if (joined.empty()) continue;

    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    if (pendingVertices > 0 || pendingIndices > 0) {
      const VertexBuffer* ownVertices = first->Vertices();
      const IndexBuffer* ownIndices = first->Indices();
      const size_t keptVertices = ownVertices ? std::min(firstVertices, ownVertices->Count()) : 0;
      const size_t keptIndices = ownIndices ? std::min(firstIndices, ownIndices->Count()) : 0;
      vertices.reserve(keptVertices + pendingVertices);
      indices.reserve(keptIndices + pendingIndices);
      if (ownVertices) vertices.assign(ownVertices->Data(), ownVertices->Data() + keptVertices);
      if (ownIndices) indices.assign(ownIndices->Data(), ownIndices->Data() + keptIndices);
      // Each mesh's indices move past the vertices before it, counted from
      // the first mesh's own vertex count.
      size_t added = 0;
      for (const Joined& other : joined) {
        const Mesh& mesh = *meshes_[other.at];
        // With 4 vertices in the first mesh and 3 and 5 in the two that join, the offsets are 4
        // and 7, so index 2 of the last mesh becomes 9.
        const uint16_t offset = static_cast<uint16_t>(firstVertices + added);
        if (other.vertices > 0) {
          const Vertex* data = mesh.Vertices()->Data();
          vertices.insert(vertices.end(), data, data + other.vertices);
        }
        const uint16_t* data = other.indices > 0 ? mesh.Indices()->Data() : nullptr;
        for (size_t k = 0; k < other.indices; ++k)
          indices.push_back(static_cast<uint16_t>(data[k] + offset));
        added += other.vertices;
      }
    }
    // Erasing from the back keeps the smaller stored positions valid. The resolved states are
    // erased along with the meshes, since drawAlike uses one index for both lists.
    for (auto it = joined.rbegin(); it != joined.rend(); ++it) {
      delete meshes_[it->at];
      meshes_.erase(meshes_.begin() + static_cast<std::ptrdiff_t>(it->at));
      resolved.erase(resolved.begin() + static_cast<std::ptrdiff_t>(it->at));
    }
    // The joined meshes brought no data and are already gone, so the first mesh can stay as it is.
    if (pendingVertices == 0 && pendingIndices == 0) continue;

    // The first mesh lends its material here and is deleted only after the merged mesh has been
    // built.
    Mesh* merged = new Mesh(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                            static_cast<int>(indices.size()), first->Material(), nullptr);
    merged->SetTransparencyMode(0);
    delete first;
    // The merged mesh takes position i, so its entry in resolved still fits, as it was built with
    // the same material.
    meshes_[i] = merged;
    MarkModelChanged();
  }
}
