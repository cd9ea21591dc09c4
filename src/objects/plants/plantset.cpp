#include "objects/plants/plantset.h"

#include "core/scene.h"
#include "core/scenequeries.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/plan/planrender.h"
#include "objects/plants/plant.h"

PlantSet::PlantSet(int id, uint32_t serial, const QString& templateModel)
    : Object(id, serial), outline_(std::make_unique<Shape>(0)), kinds_(templateModel) {
  lineStyle_.Init(1, 0.1f, 1, kLineColour);
}

PlantSet::~PlantSet() = default;

void PlantSet::EvaluateOutline() {
  outline_->UpdateOutline(kSurfaceTerrain, 0.0f, kFarValue, false, kFarValue);
}

// ---- The placed plants.

void PlantSet::ClearPlants() { kinds_.Clear(); }

void PlantSet::RegisterPlants() { kinds_.Register(*this); }

void PlantSet::UnregisterPlants() { kinds_.Unregister(); }

void PlantSet::RecomputeBounds() {
  const Polyline& line = outline_->outline;
  bounds_ = kinds_.GrowBounds(line.Count() > 0 ? line.bounds : BoundingBox());
}

// ---- Frame work.

void PlantSet::Update() {
  if (!HasFlags(kObjectSurfaceChanged)) return;
  // Something under the set changed: the plants stand on the ground again.
  EvaluateOutline();
  const bool wasRegistered = IsRegistered();
  UnregisterPlants();
  kinds_.RebuildAll();
  RecomputeBounds();
  if (wasRegistered) RegisterPlants();
}

void PlantSet::Draw(RenderContext* context) {
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!context || !renderer || !renderer->IsBoxVisible(*context, bounds_)) return;
  kinds_.Draw(context);
  const ObjectScene* scene = GetObjectScene();
  if (scene && scene->IsWalkthroughRunning()) return;
  renderer->QueueDeferred(*context, 1.0f, *this, false, true);
}

void PlantSet::DrawFootprint(RenderContext& context) { DrawOutline(context); }

void PlantSet::DrawOutline(RenderContext& context) {
  PlanRenderer* renderer = GetPlanRenderer();
  const Polyline& line = outline_->outline;
  if (!renderer || line.Count() < 2) return;
  const PlanLineStyle style{lineStyle_.type, lineStyle_.width, lineStyle_.corner,
                            lineStyle_.colour};
  renderer->DrawPolyline(context, style, line.points, line.closed, kPlanNoElevation);
}

void PlantSet::AddToRenderBatch(RenderBatch& batch) { kinds_.AddToRenderBatch(batch); }
void PlantSet::OnLivewalkStart() { kinds_.OnLivewalkStart(); }
void PlantSet::CreateEffects() { kinds_.CreateEffects(); }
void PlantSet::CollectResources(std::vector<Resource*>& list) { kinds_.CollectResources(list); }
void PlantSet::AddToLightmap(LMapMgr& builder) { kinds_.AddToLightmap(builder); }
void PlantSet::ClearLightmaps() { kinds_.ClearLightmaps(); }
void PlantSet::AddToMaterialsList() { kinds_.AddToMaterialsList(); }
int PlantSet::CountConvertible() const { return kinds_.CountConvertible(); }

bool PlantSet::GetScreenRect(ScreenRect& out, int) {
  return outline_->GetScreenRect(out, nullptr);
}

// ---- Index, layers, visibility, updates.

void PlantSet::AddToIndex() {
  Object::AddToIndex();
  RegisterPlants();
}

void PlantSet::RemoveFromIndex() {
  UnregisterPlants();
  Object::RemoveFromIndex();
}

void PlantSet::UpdateIndex() {
  Object::UpdateIndex();
  if (HasFlags(kObjectIndexed) && IsRegistered()) kinds_.NotifyChanged();
}

PanelRequest PlantSet::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(GetClassId(), selection);
}

void PlantSet::SetLayer(int layer) {
  Object::SetLayer(layer);
  kinds_.SetLayer(layer, true);
}

void PlantSet::OnVisibilityChanged(bool) {
  if (IsHidden()) {
    UnregisterPlants();
  } else {
    RegisterPlants();
  }
}

int PlantSet::EndUpdate() {
  const int count = Object::EndUpdate();
  PlaceAgain();
  return count;
}

bool PlantSet::ShowsSelectionOutline() const {
  if (GetLinkedObject() != nullptr) return false;
  const ObjectScene* scene = GetObjectScene();
  return !IsUpdating() || (scene && scene->IsSubObjectMode());
}

void PlantSet::GetAssetName(QString& out) const { out = kinds_.AssetNames(); }

Matrix4 PlantSet::GetMatrix() const { return outline_->xform; }

void PlantSet::SetMatrix(const Matrix4& matrix) {
  outline_->xform = matrix;
  PlaceAgain();
}
