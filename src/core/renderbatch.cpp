// The render batch object: its build over the scene's objects, its drawing
// while the walkthrough runs and its release at the walkthrough's end.

#include "core/renderbatch.h"

#include "core/objectiterator.h"

namespace {

// The lot of the scene's terrain at height 0; the empty box without one.
BoundingBox LotBounds() {
  SceneObjectIterator objects;
  while (Object* object = objects.Next()) {
    if (!object->IsKindOf(kClassTerrain)) continue;
    const BoundingBox lot = object->GetBounds();
    if (lot.min.x > lot.max.x || lot.min.z > lot.max.z) break;
    return BoundingBox(Point3(0.0f, 0.0f, 0.0f), Point3(lot.max.x, 0.0f, lot.max.z));
  }
  return BoundingBox();
}

}  // namespace

RenderBatchGroups::~RenderBatchGroups() = default;
RenderBatchMaker::~RenderBatchMaker() = default;

RenderBatch::RenderBatch(int id, uint32_t serial) : Object(id, serial), bounds_(LotBounds()) {
  SetFlags(kClearedFlags, false);
  SetFlags(kObjectUnique, true);
  SetAdvFlags(GetAdvFlags() & ~kClearedAdvFlags);
}

// Only the batch's own groups go; the objects are not touched (the scene
// is going away with them, or already has).
RenderBatch::~RenderBatch() = default;

void RenderBatch::Draw(RenderContext* context) {
  if (!context || !groups_) return;
  const ObjectScene* scene = GetObjectScene();
  if (!scene || !scene->IsWalkthroughRunning()) return;
  groups_->Draw(*context);
}

void RenderBatch::Release() {
  groups_.reset();
  added_ = false;
  SceneObjectIterator objects;
  while (Object* object = objects.Next()) object->SetFlags(kObjectNoWalkthroughDraw, false);
}

void RenderBatch::OnLivewalkReady() {
  // A build replaces the previous one whole: an object that was batched
  // then but is hidden now, or whose light maps are not ready, draws
  // itself.
  Release();
  RenderBatchMaker* maker = GetMaker<RenderBatchMaker>();
  if (!maker) return;
  groups_ = maker->MakeGroups();
  if (!groups_) return;

  SceneObjectIterator objects;
  while (Object* object = objects.Next()) {
    if (object->IsHidden()) continue;
    added_ = false;
    object->AddToRenderBatch(*this);
    if (added_) object->SetFlags(kObjectNoWalkthroughDraw, true);
    added_ = false;
  }
  groups_->Finish();
}

void RenderBatch::OnLivewalkEnd() { Release(); }

void RenderBatch::AddModel(Model& model) {
  if (groups_ && groups_->AddModel(model)) added_ = true;
}

void RenderBatch::AddMesh(Mesh& mesh, const Matrix4& world) {
  if (groups_ && groups_->AddMesh(mesh, world)) added_ = true;
}

void RenderBatch::AddBillboard(Model& model) {
  if (groups_ && groups_->AddBillboard(model)) added_ = true;
}

void RenderBatch::AddModelWithCard(Model& model, const QString& card) {
  if (groups_ && groups_->AddModelWithCard(model, card)) added_ = true;
}

ControlCreator* GetCreatorRenderBatch() {
  static CreatorRenderBatch creator;
  return &creator;
}
