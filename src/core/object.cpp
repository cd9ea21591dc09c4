// The scene object base: fields, flags, stored keys, life cycle, visibility,
// selection, filing in the grid index and the base drawing. The outline and
// transform operations are in object_ops.cpp.

#include "core/object.h"

#include "core/persist.h"
#include "core/sceneobjectlist.h"
#include "util/appservices.h"
#include "util/edition.h"

namespace {

ObjectScene* gScene = nullptr;
ObjectRenderer* gRenderer = nullptr;

bool WalkthroughRunning() {
  if (ObjectScene* scene = GetObjectScene()) return scene->IsWalkthroughRunning();
  return GetAppServices()->IsWalkthroughRunning();
}

}  // namespace

ObjectScene::~ObjectScene() = default;
ObjectRenderer::~ObjectRenderer() = default;

ObjectScene* GetObjectScene() { return gScene; }

ObjectScene* SetObjectScene(ObjectScene* scene) {
  ObjectScene* previous = gScene;
  gScene = scene;
  return previous;
}

ObjectRenderer* GetObjectRenderer() { return gRenderer; }

ObjectRenderer* SetObjectRenderer(ObjectRenderer* renderer) {
  ObjectRenderer* previous = gRenderer;
  gRenderer = renderer;
  return previous;
}

uint32_t MakeAdvFlagsConsistent(uint32_t flags, uint32_t advFlags) {
  if ((flags & kObjectCanDrawPerspective) == 0) return advFlags | kAdvTopDown;
  if ((advFlags & (kAdvTopDown | kAdvPerspective)) == 0) return advFlags | kAdvPerspective;
  return advFlags;
}

// ---- Life cycle.

Object::Object(int id, uint32_t serial) : Control(id, serial) {
  if (ObjectScene* scene = GetObjectScene()) layer_ = scene->GetCurrentLayer();
}

Object::~Object() {
  // The grid keeps the object in the cells of its stored range; taking it
  // out uses that range only (the object is half destroyed here).
  ObjectScene* scene = GetObjectScene();
  if (scene && !GetAppServices()->IsShuttingDown() && HasFlags(kObjectIndexed)) {
    scene->RemoveFromGrid(*this);
  }
}

// ---- Stored keys.

void Object::Save(PersistStream& stream) {
  link_.Write(stream);
  stream.WriteInt("Layer", layer_);
  stream.WriteUInt("AdvFlags", advFlags_);
}

void Object::Load(PersistStream& stream) {
  link_.Read(stream);
  stream.ReadInt("Layer", layer_, 0);
  stream.ReadUInt("AdvFlags", advFlags_, kAdvInitialFlags);
  // The photo edition keeps no plan shadow offset per object: an object
  // with its own offset draws at the one it was made with.
  if (!IsPhotoEdition()) {
    stream.ReadFloat("PlanShadowOffset", planShadowOffset_, planShadowOffset_);
  }
  // A layer the design does not have (a damaged or foreign file; negative
  // numbers too) falls back to the current layer.
  if (ObjectScene* scene = GetObjectScene()) {
    if (layer_ < 0 || layer_ >= scene->GetLayerCount()) layer_ = scene->GetCurrentLayer();
  }
}

void Object::RemapRefs(PersistStream& stream) {
  if (link_.GetIndex() == -1) return;
  Control* owner = stream.LookupLoadedControl(link_);
  link_ = owner ? ControlRef(owner) : ControlRef();
}

void Object::ClearTransientFlags() { flags_ &= ~kObjectTransientMarks; }

void Object::CollectAllResources(LWScene&) {}

void Object::PostLoad() {}

bool Object::LeaveBuildToOpen() {
  buildLeftToOpen_ = IsReadingOpenedObject(*this);
  return buildLeftToOpen_;
}

// ---- Drawing.

void Object::Draw(RenderContext* context) {
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!context || !renderer) return;
  if (!renderer->IsBoxVisible(*context, GetBounds())) return;
  if (WalkthroughRunning()) {
    DrawModel(*context);
    return;
  }
  const ViewMaterial* appearance = GetViewMaterial();
  if (!appearance || renderer->GetViewKind(*context) != kObjectViewPlan) {
    DrawModel(*context);
    return;
  }
  const PlanAppearance plan = renderer->DescribeAppearance(*appearance);
  if (!plan.fillOn) {
    DrawModel(*context);
    return;
  }
  // A fill that cannot be seen is not drawn at all; its outline may be. An
  // opaque fill is drawn at once, a see-through one after the opaque
  // drawing, lower objects first.
  const bool visibleFill = plan.transparency < 100.0f;
  const bool canDefer = CanDeferDraw();
  const bool deferFill = visibleFill && canDefer && plan.transparency > 0.0f;
  const bool deferOutline = plan.hasOutline && canDefer;
  if (visibleFill && !deferFill) DrawOnTerrain(*context, false);
  if (plan.hasOutline && !deferOutline) DrawFootprint(*context);
  if (deferFill || deferOutline) {
    // Drawn from the largest key down: lower objects first.
    const float depthKey = renderer->GetCameraHeight(*context) - GetDrapeOffset();
    renderer->QueueDeferred(*context, depthKey, *this, deferFill, deferOutline);
  }
}

void Object::DrawModel(RenderContext& context) {
  ObjectRenderer* renderer = GetObjectRenderer();
  Model* model = GetModel();
  if (renderer && model) renderer->DrawModel(context, *model);
}

void Object::DrawOnTerrain(RenderContext& context, bool deferred) {
  ObjectRenderer* renderer = GetObjectRenderer();
  const ViewMaterial* appearance = GetViewMaterial();
  FillMesh* fill = GetDraper();
  if (renderer && appearance && fill) {
    renderer->DrawFill(context, *fill, *appearance, GetBounds(), GetDrapeOffset(), !deferred);
  } else {
    DrawModel(context);
  }
}

void Object::DrawFootprint(RenderContext& context) {
  ObjectRenderer* renderer = GetObjectRenderer();
  const ViewMaterial* appearance = GetViewMaterial();
  if (!renderer || !appearance) return;
  if (FillMesh* fill = GetDraper()) {
    renderer->DrawFillOutlines(context, *fill, *appearance, GetDrapeOffset() + 1.0f);
  } else if (const Shape* shape = GetShape()) {
    renderer->DrawShapeOutline(context, *shape, *appearance);
  }
}

void Object::DrawIds(IdBuffer& buffer) {
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!renderer) return;
  const ViewMaterial* appearance = GetViewMaterial();
  FillMesh* fill = GetDraper();
  const bool plan = renderer->GetViewKind(buffer) == kObjectViewPlan;
  if (!plan || !appearance || !fill || !renderer->DescribeAppearance(*appearance).fillOn) {
    if (Model* model = GetModel()) renderer->DrawModelIds(buffer, *model);
    return;
  }
  // Only a mostly opaque fill is picked as the object.
  if (renderer->DescribeAppearance(*appearance).transparency < 30.0f &&
      renderer->IdBufferAccepts(buffer, GetBounds())) {
    renderer->DrawFillIds(buffer, *fill, *appearance, GetDrapeOffset());
  }
}

void Object::DrawShadow(RenderContext& context) {
  ObjectRenderer* renderer = GetObjectRenderer();
  Model* model = GetModel();
  if (renderer && model) renderer->DrawModelShadow(context, *model);
}

bool Object::GetScreenRect(ScreenRect&, int) { return false; }

// ---- Filing in the grid index.

void Object::AddToIndex() {
  if (HasFlags(kObjectIndexed)) return;
  ObjectScene* scene = GetObjectScene();
  if (!scene) return;  // nothing to be filed in
  SetFlags(kObjectIndexed, true);
  filing_.cells = kEmptyCellRange;
  filing_.outside = false;
  filing_.previous = kNoPreviousCellRange;
  filing_.previousOutside = false;
  scene->AddToGrid(*this);
}

void Object::RemoveFromIndex() {
  if (!HasFlags(kObjectIndexed)) return;
  SetFlags(kObjectIndexed, false);
  if (ObjectScene* scene = GetObjectScene()) scene->RemoveFromGrid(*this);
  filing_.cells = kEmptyCellRange;
  filing_.outside = false;
  filing_.previous = kNoPreviousCellRange;
  filing_.previousOutside = false;
}

void Object::UpdateIndex() {
  if (!HasFlags(kObjectIndexed) || IsUpdating()) return;
  if (ObjectScene* scene = GetObjectScene()) scene->UpdateInGrid(*this, true);
}

void Object::SetAdvFlags(uint32_t value) {
  advFlags_ = value;
  UpdateIndex();
}

// ---- Selection and updating.

PanelRequest Object::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassObject, selection);
}

Object* Object::GetLinkedObject() const { return link_.GetObject<Object>(); }

void Object::Select(bool on) {
  if (on == IsSelected()) return;
  SetFlags(kObjectSelected, on);
  // Selecting a member of a group selects the group. A link that does not
  // resolve is no owner. Cycles end at an owner already in the state.
  Object* owner = GetLinkedObject();
  if (owner && owner->IsKindOf(kClassGroup)) owner->Select(on);
  if (ObjectScene* scene = GetObjectScene()) scene->MarkChanged();
}

void Object::SelectInOrder(bool on) {
  static uint32_t counter = 0;
  Select(on);
  selectionOrder_ = on ? ++counter : 0;
}

int Object::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
  return updateCount_;
}

bool Object::ShowsSelectionOutline() const {
  return GetLinkedObject() == nullptr || (IsUpdating() && GetShape() != nullptr);
}

float Object::GetPlanShadowOffset() const {
  if ((advFlags_ & kAdvOwnPlanShadowOffset) != 0) return planShadowOffset_;
  if (ObjectScene* scene = GetObjectScene()) return scene->GetPlanShadowOffset();
  return planShadowOffset_;
}

// ---- Visibility.

bool Object::IsShownInView(int viewKind) const {
  if (viewKind == kObjectViewPerspective) {
    return HasFlags(kObjectCanDrawPerspective) && (advFlags_ & kAdvPerspective) != 0;
  }
  return (advFlags_ & kAdvTopDown) != 0;
}

bool Object::IsShownInView() const {
  ObjectScene* scene = GetObjectScene();
  return IsShownInView(scene ? scene->GetActiveViewKind() : kObjectViewPlan);
}

bool Object::UpdateVisibility() {
  ObjectScene* scene = GetObjectScene();
  // Only layered objects follow their layer.
  const bool layered = scene && TakesPartInLayers();
  const bool hidden = (scene && scene->IsClassHidden(GetClassId())) ||
                      (layered && scene->IsLayerHidden(layer_)) || !IsShownInView();
  const bool wasHidden = IsHidden();
  const bool changed = hidden != wasHidden;
  if (changed) {
    SetFlags(kObjectHidden, hidden);
    OnVisibilityChanged(wasHidden);
  }
  const bool frozen = scene && (scene->IsClassFrozen(GetClassId()) ||
                                (layered && scene->IsLayerDisabled(layer_)));
  SetFlags(kObjectFrozen, frozen);
  return changed;
}

bool Object::IsOnDisabledLayer() const {
  ObjectScene* scene = GetObjectScene();
  return scene && scene->DisableInactiveLayers() && !scene->IsWalkthroughRunning() &&
         TakesPartInLayers() && layer_ != scene->GetCurrentLayer();
}

bool Object::IsTopLevel() const { return GetLinkedObject() == nullptr && HasFlags(kObjectUser); }
