/*
 * Keeps one tree of parts per model and answers for it: lookup, copying, bounds, screen rectangle,
 * drawing and picking. Operations that need the tree go through UseTree, which may load the model,
 * and then hand the work to the root part, often with an identity matrix as the parent's. Changes
 * to the tree set flags instead of recomputing; GetBounds and GetScreenRect clear them when they
 * next rebuild their cached results. Drawing and picking test the model's box before they descend
 * into the parts. The view info and the still-frame pass are globals that all models share.
 */
#include "render/model.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/clipflags.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "render/mesh.h"
#include "render/meshpick.h"
#include "render/rendercontext.h"
#include "util/edition.h"

namespace {

ModelViewInfo* gViewInfo = nullptr;
int gStillFramePass = 0;

bool IsEmptyRect(const ScreenRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Strict comparisons, so rectangles that only share an edge do not meet: 0..10 and 10..20 fail on
// 10 < 10.
bool RectsMeet(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Disjoint rectangles give an inverted result, which IsEmptyRect reports as empty: 0..5 clipped to
// 10..20 becomes left 10, right 5.
ScreenRect ClipRect(const ScreenRect& r, const ScreenRect& to) {
  return {std::max(r.left, to.left), std::max(r.top, to.top), std::min(r.right, to.right),
          std::min(r.bottom, to.bottom)};
}

bool BoxesOverlap(const BoundingBox& a, const BoundingBox& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

void SetModelOfSubtree(Part* part, Model* model) {
  part->SetModel(model);
  for (Part* child : part->Children()) SetModelOfSubtree(child, model);
}

// The name cut at its first '*' and its first '|'.
QString CutEntryName(const QString& name) {
  // The nearer mark wins, whatever the order: in "wall|2*b" the star is at 6 and the bar at 4, so
  // "wall" is left. A name with neither mark is kept whole.
  qsizetype cut = name.size();
  const qsizetype star = name.indexOf(u'*');
  const qsizetype bar = name.indexOf(u'|');
  if (star >= 0) cut = star;
  if (bar >= 0 && bar < cut) cut = bar;
  return name.left(cut);
}

// The main view's camera slot of the perspective camera.
constexpr int kPerspectiveSlot = 2;

}  // namespace

ModelViewInfo* GetModelViewInfo() { return gViewInfo; }

ModelViewInfo* SetModelViewInfo(ModelViewInfo* info) {
  ModelViewInfo* previous = gViewInfo;
  gViewInfo = info;
  return previous;
}

int Model::StillFramePass() { return gStillFramePass; }

void Model::SetStillFramePass(int pass) { gStillFramePass = pass; }

Model::Model(const QString& name)
    : Resource(name),
      root_(std::make_unique<Part>(QString(), this)),
      screenRect_(kEmptyGrowRect) {}

Model::~Model() = default;

void Model::ReplaceRoot() { root_ = std::make_unique<Part>(QString(), this); }

// The root is tested after Use, because loading puts a new root in place; a root pointer taken
// before this call may be gone.
bool Model::UseTree() {
  Use();
  return root_ != nullptr;
}

bool Model::Unload() {
  const bool hadSource = static_cast<bool>(source_);
  if (!IsLoaded()) return hadSource;
  ReplaceRoot();
  source_.Release();
  MarkUsed(false);
  return hadSource;
}

void Model::MakeEmpty() {
  if (IsLoaded()) Unload();
  MarkUsed(true);
}

// The request is acted on while a file is read, so on a loaded model it would do nothing for the
// tree already there.
void Model::SetLoadOption(bool collapse) {
  if (!IsLoaded()) SetFlag(kCollapseRequest, collapse);
}

// The new tree shares the source's mesh buffers, and source_ refers to the source until Unload or
// Unshare. Skinned parts are collected in rebind during the copy and bound last, when the clone's
// tree is complete and its own bones can be found by name. Cloning a model from itself would
// destroy the tree being read, hence the first test.
void Model::CloneFrom(Model& source) {
  if (&source == this) return;
  source.Use();
  ReplaceRoot();
  Part::RebindList rebind;
  if (const Part* sourceRoot = source.root_.get()) {
    root_->SetName(sourceRoot->Name());
    root_->CloneShared(*sourceRoot, &rebind, false);
  }
  source_ = &source;
  flags_ = source.flags_ | kTreeChanged;
  MarkUsed(true);
  // The clone's skinned parts follow the clone's own bones; the bindings
  // keep the source's order and ranks.
  for (Part::RebindEntry& entry : rebind) entry.part->BindBones(entry.names);
}

void Model::Unshare() {
  if (root_) root_->Unshare();
  source_.Release();
}

// Works in two passes. The first walks the tree breadth first, creates the parts and clones the
// meshes that own their buffers; the second adds the meshes that share buffers and redirects the
// bone bindings. The second needs the complete maps of the first, because a sharing mesh or a
// skinned part can come before the owner or the bone it refers to.
void Model::CopyLoadedFrom(const Model& loaded) {
  if (&loaded == this) return;
  ReplaceRoot();
  // The parts first, each with the part it copies; the meshes that own
  // their buffers with them.
  std::vector<std::pair<const Part*, Part*>> parts;
  std::unordered_map<const Part*, Part*> copyOf;
  std::unordered_map<const VertexBuffer*, Mesh*> ownerOf;
  std::vector<std::vector<Mesh*>> meshes;
  if (const Part* from = loaded.root_.get()) {
    parts.emplace_back(from, root_.get());
    for (size_t i = 0; i < parts.size(); ++i) {
      // A copy of the pair, not a reference: the emplace_back for the children below can move the
      // vector's storage.
      const auto [source, copy] = parts[i];
      copy->SetName(source->Name());
      copy->SetMatrix(source->GetMatrix());
      copy->SetFlags(source->Flags());
      copyOf[source] = copy;
      for (const Part* child : source->Children()) {
        auto* made = new Part(child->Name(), this);
        copy->AddChild(made);
        parts.emplace_back(child, made);
      }
      std::vector<Mesh*>& own = meshes.emplace_back();
      for (const Mesh* mesh : source->Meshes()) {
        // A null entry holds the place of a sharing mesh, so that the second pass can fill it in
        // and the meshes keep the source's order.
        Mesh* made = nullptr;
        if (mesh->OwnsBuffers()) {
          made = mesh->Clone().release();
          made->SetLightingMode(mesh->LightingMode());
          if (mesh->Vertices()) ownerOf.emplace(mesh->Vertices(), made);
        }
        own.push_back(made);
      }
    }
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const auto [source, copy] = parts[i];
    // A mesh that shared another's buffers (a part the file made an
    // instance of) shares the copy of that mesh; one whose owner is not in
    // the tree keeps sharing what it shared.
    for (size_t m = 0; m < meshes[i].size(); ++m) {
      if (meshes[i][m]) continue;
      const Mesh& mesh = *source->Meshes()[m];
      const auto owner = mesh.Vertices() ? ownerOf.find(mesh.Vertices()) : ownerOf.end();
      auto* made = new Mesh(owner != ownerOf.end() ? *owner->second : mesh, ShareBuffers::kShare);
      made->SetMaterial(mesh.Material());
      made->SetTransparencyMode(mesh.TransparencyMode());
      made->SetLightingMode(mesh.LightingMode());
      meshes[i][m] = made;
    }
    copy->AddMeshes(meshes[i]);
    // The bindings point at the copies of their bones; a bone no longer in
    // the tree is not followed, so none is kept.
    std::vector<Part::BoneBinding>& bindings = copy->EditBindings();
    bindings = source->Bindings();
    for (Part::BoneBinding& binding : bindings) {
      // LiveBone is asked on the source part, since the copied binding still points into the
      // source's tree; the map then gives the bone's copy.
      const auto bone = copyOf.find(source->LiveBone(binding));
      binding.bone = bone != copyOf.end() ? bone->second : nullptr;
    }
  }
  constexpr uint32_t kLoadFlags = kOwnFile | kCollapseRequest;
  // The two load flags are taken from the other model, while this model's own choices, such as
  // kSecondPass and kPickByRect, stay as they were.
  flags_ = (flags_ & ~kLoadFlags) | (loaded.flags_ & kLoadFlags) | kTreeChanged;
  MarkUsed(true);
}

QString Model::GetFileName() const {
  return CutEntryName(source_ ? source_->GetName() : GetName());
}

void Model::SetFlag(uint32_t flag, bool on) {
  if (on)
    flags_ |= flag;
  else
    flags_ &= ~flag;
}

// ---- Tree access

Part* Model::SetRootPart(Part* part) {
  // Calling reset with the root already held would delete it and keep a dangling pointer, so that
  // case skips the reset and just refreshes the model pointers.
  if (part != root_.get()) root_.reset(part);
  if (part) SetModelOfSubtree(part, this);
  flags_ |= kTreeChanged;
  return part;
}

Part* Model::DetachRootPart() { return root_.release(); }

Part* Model::RootPart() {
  UseTree();
  return root_.get();
}

void Model::SetRootMatrix(const Matrix4& matrix) {
  if (UseTree()) root_->SetMatrix(matrix);
}

Part* Model::FindPart(const QString& name) {
  return UseTree() ? root_->FindByName(name) : nullptr;
}

void Model::FindPartsByPrefix(const QString& prefix, std::vector<Part::FoundPart>& out) {
  const Matrix4 identity;
  if (UseTree()) root_->FindByPrefix(prefix, out, &identity);
}

Part* Model::FindParent(const Part* part) {
  return UseTree() ? root_->FindParent(part) : nullptr;
}

bool Model::GetPartWorldMatrix(const Part* part, Matrix4& out) {
  return UseTree() && root_->GetWorldMatrix(part, out, nullptr);
}

bool Model::RemovePart(Part* part) {
  if (!UseTree() || part == root_.get()) return false;
  return root_->RemoveChild(part);
}

void Model::CollectParts(std::vector<Part*>& out) {
  if (!UseTree()) return;
  out.push_back(root_.get());
  root_->CollectDescendants(out);
}

void Model::CollectMeshes(std::vector<Mesh*>& out) {
  if (UseTree()) root_->CollectMeshes(out, true);
}

int Model::TriangleCount() { return UseTree() ? root_->TriangleCount() : 0; }

int Model::VertexCount() { return UseTree() ? root_->VertexCount() : 0; }

void Model::SetLightmapped(bool on) {
  if (UseTree()) root_->SetLightmapped(on, true);
}

void Model::SetTransparencyMode(int mode) {
  if (UseTree()) root_->SetTransparencyMode(mode);
}

void Model::BakeTransforms(bool rootOnly) {
  if (!UseTree()) return;
  if (!rootOnly) {
    const Matrix4 identity;
    root_->BakeTransforms(&identity);
    return;
  }
  const Matrix4 rootMatrix = root_->GetMatrix();
  // The child's matrix stands on the left, so it applies first and the root's after it; the
  // children's placement in the world does not change.
  for (Part* child : root_->Children()) child->SetMatrix(child->GetMatrix() * rootMatrix);
  for (Mesh* mesh : root_->Meshes()) mesh->TransformVertices(rootMatrix);
  // The root's transform now lives in its children and meshes; leaving it here would apply it
  // twice.
  root_->SetMatrix(Matrix4());
}

bool Model::LightmapsReady() { return !UseTree() || root_->LightmapsReady(); }

void Model::AddToLightmap(LMapMgr& manager) {
  const Matrix4 identity;
  if (UseTree()) root_->AddToLightmap(manager, &identity);
}

void Model::ClearLightmaps() {
  if (UseTree()) root_->ClearLightmaps();
}

void Model::AddToMaterialsList(std::vector<MaterialsListEntry>& entries) {
  const Matrix4 identity;
  if (UseTree()) root_->AddToMaterialsList(entries, &identity);
}

// ---- Bounds and screen rectangle

BoundingBox Model::GetBounds(bool exact) {
  if (!UseTree()) return bounds_;
  // A cached box of the other exactness counts as stale, so callers that alternate between exact
  // and inexact make it recompute each time.
  if (!(flags_ & kBoundsDirty) && HasFlag(kExactBounds) != exact) flags_ |= kBoundsDirty;
  if (!(flags_ & kBoundsDirty)) return bounds_;
  bounds_.Clear();
  root_->AccumulateBounds(bounds_, exact, nullptr);
  flags_ &= ~kBoundsDirty;
  SetFlag(kExactBounds, exact);
  if (bounds_.min.x > bounds_.max.x || bounds_.min.y > bounds_.max.y ||
      bounds_.min.z > bounds_.max.z) {
    // An empty tree is a point at the root's position.
    const Point3 at = root_->GetMatrix().GetTranslation();
    bounds_ = BoundingBox(at, at);
  }
  return bounds_;
}

bool Model::GetScreenRect(ScreenRect* out, const ProjectionContext* view) {
  if (!UseTree()) return false;
  const uint32_t cameraChanges = gViewInfo ? gViewInfo->CameraChangeCount() : 0;
  if (!view && !(flags_ & kChanged) && cameraChangeCount_ == cameraChanges) {
    if (out) *out = screenRect_;
    return !IsEmptyRect(screenRect_);
  }

  MainViewSource* mainView = GetMainView();
  const ProjectionContext* projection = view ? view : (mainView ? &mainView->Projection() : nullptr);
  ScreenRect result = kEmptyGrowRect;
  bool found = false;
  if (projection) {
    Point3 corners[8];
    GetBounds(false).GetCorners(corners);
    ScreenRect box;
    if (ProjectPointsRect(Matrix4(), corners, 8, 0, box, projection) &&
        RectsMeet(box, projection->viewport)) {
      // With no view given, projection came from mainView, so mainView cannot be null here.
      // Main-view cameras other than the perspective one make do with the rectangle of the box;
      // the perspective camera and explicit views gather the rectangle from the parts.
      if (!view && mainView->ActiveCameraSlot() != kPerspectiveSlot) {
        result = ClipRect(box, projection->viewport);
        found = true;
      } else {
        found = root_->AddScreenRect(&result, projection, nullptr);
      }
    }
  }
  if (!found) result = kEmptyGrowRect;
  if (!view) {
    // A failed search is cached too, as the empty rectangle, so a model out of view is not
    // searched again until the tree or the camera changes.
    screenRect_ = result;
    flags_ &= ~kChanged;
    cameraChangeCount_ = cameraChanges;
  }
  if (out) {
    *out = projection && RectsMeet(result, projection->viewport)
               ? ClipRect(result, projection->viewport)
               : result;
  }
  return found;
}

// ---- Drawing and picking

void Model::Draw(RenderContext& context) {
  if (!UseTree()) return;
  DrawCulled(context, GetBounds(false));
}

// The box is a parameter so that DrawScaledXZ can pass the one it measured before stretching the
// root.
void Model::DrawCulled(RenderContext& context, const BoundingBox& box) {
  // The software device's still-frame capture draws the second-pass models
  // in its second pass only, the others in its first.
  const int pass = StillFramePass();
  if ((pass == 1 && HasFlag(kSecondPass)) || (pass == 2 && !HasFlag(kSecondPass))) return;
  if (!IsBoxInFrustum(box, context.ViewMatrix() * context.ProjectionMatrix())) return;
  const Matrix4 identity;
  root_->Draw(context, &identity);
  context.SetWorldMatrix(identity);
  if (context.diagnosticFlags & RenderContext::kShowBounds) context.DrawBoxEdges(box, 0xFFFFFFFF);
}

void Model::DrawScaledXZ(RenderContext& context, float factor) {
  if (!UseTree()) return;
  // Culling uses the unstretched box; the cached box and its flags come out
  // as they went in.
  const BoundingBox savedBounds = bounds_;
  const uint32_t savedFlags = flags_ & (kTreeChanged | kExactBounds);
  const BoundingBox box = GetBounds(false);
  const Matrix4 saved = root_->GetMatrix();
  // The scaling is on the left, so it acts in the root's own space before the root's placement:
  // with factor 2, a point at x 3 goes to x 6 and then through the saved matrix, while y keeps its
  // value.
  root_->SetMatrix(Matrix4::Scaling(factor, 1.0f, factor) * saved);
  DrawCulled(context, box);
  root_->SetMatrix(saved);
  bounds_ = savedBounds;
  // The root is back as it was, so marks set by the two matrix changes are dropped and the earlier
  // ones return. A box that was dirty on entry is dirty again, so the old bounds_ is recomputed
  // before its next use.
  flags_ = (flags_ & ~(kTreeChanged | kExactBounds)) | savedFlags;
}

void Model::DrawShadow(RenderContext& context) {
  if (!UseTree()) return;
  if (!IsBoxInFrustum(GetBounds(false), context.ViewMatrix() * context.ProjectionMatrix())) return;
  const Matrix4 identity;
  root_->DrawShadow(context, &identity);
  context.SetWorldMatrix(identity);
}

void Model::DrawIds(IdBuffer& buffer) {
  if (!UseTree()) return;
  const Matrix4 identity;
  root_->DrawIds(buffer, &identity);
}

// The tests run from cheap to costly: flags first, then the model's box against the box of the
// pick segment, then the ray against the box, and the parts last.
void Model::Pick(PickContext& context, const ProjectionContext* view, Object* object) {
  if (!UseTree()) return;
  if (context.hasHit && (context.flags & PickContext::kFirstHit)) return;
  const Part& root = *root_;
  if (!root.IsVisible() || root.HasFlag(Part::kUnpickable)) return;
  if (context.viewKind == Part::kPickGlowOcclusion && root.HasFlag(Part::kGlowTransparent)) return;
  if (context.IsPlanKind() && root.HasFlag(Part::kUnpickableInPlan)) return;
  if (IsPhotoEdition() && PickWhereSeen(context, view, object)) return;

  const BoundingBox box = GetBounds(false);
  if (!BoxesOverlap(box, context.segmentBox)) return;
  // This point goes to the rectangle pick below: the box's center for plan picks, which skip the
  // ray test, and otherwise the point where the ray meets the box.
  Point3 testPoint = box.Center();
  if (!context.IsPlanKind()) {
    Point3 hit;
    if (!IntersectRayBox(box, context.origin, context.direction, context.range, &hit)) return;
    testPoint = hit;
  }
  if (context.viewKind == kScreenPointPick && HasFlag(kPickByRect)) {
    ScreenRect rect = kEmptyGrowRect;
    if (root_->AddScreenRect(&rect, view, nullptr)) {
      PickViewport viewport;
      if (view) {
        viewport.client = view->viewport;
        viewport.view = view->view;
      }
      context.TestScreenPoint(testPoint, rect, object, view ? &viewport : nullptr);
    }
    return;
  }
  root_->Pick(context, object, nullptr);
}

// True means that the pick has been dealt with, even when nothing was hit, and Pick stops there.
// The kinds handled here return before Pick's box tests, so those cannot turn down a model that
// its own camera shows elsewhere on the screen.
bool Model::PickWhereSeen(PickContext& context, const ProjectionContext* view, Object* object) {
  if (context.viewKind == kScreenPointPick && HasFlag(kPickByRect)) {
    // Every model picked by its rectangle is hit at the pick's own point:
    // all at the same distance, so the first one found stays the nearest.
    ScreenRect rect = kEmptyGrowRect;
    if (root_->AddScreenRect(&rect, view, nullptr)) {
      PickViewport viewport;
      if (view) {
        viewport.client = view->viewport;
        viewport.view = view->view;
      }
      context.TestScreenPoint(context.origin, rect, object, view ? &viewport : nullptr);
    }
    return true;
  }
  if (context.viewKind == Part::kPickGlowOcclusion) {
    // A glow is hidden only by what covers it on screen. A model drawn
    // through the main view never does; one drawn through a camera of its
    // own is found where that camera shows it: its camera takes the model
    // to the screen, and the inverse of the main view's projection takes
    // that screen point on into the main view's world, where the pick ray
    // runs. The matrix is projective: the meshes divide by w.
    const MainViewSource* mainView = GetMainView();
    // Without a camera of its own the model hides no glow, and without a main view there is no
    // screen to compare on; both end the pick with no hit.
    if (view == nullptr || mainView == nullptr) return true;
    Matrix4 inverseMain;
    if (!InvertMatrix(mainView->Projection().viewProjection, &inverseMain)) return true;
    const Matrix4 seenToMain = view->viewProjection * inverseMain;
    root_->Pick(context, object, &seenToMain);
    return true;
  }
  return false;
}
