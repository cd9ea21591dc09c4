/*
 * Ties a scene object to one borrowed model and its animation. SetModel takes the model and
 * remembers its maker; drawing, bounds, matrix and release then go through that maker only while
 * it is still the registered one, and otherwise do nothing or give default values.
 */
#include "objects/general/actor.h"

#include "objects/general/accessory.h"

namespace {

ActorModelHooks* gHooks = nullptr;

// Shadows both ways, user object, materials list and the type capability
// are cleared: the creature is walkthrough decoration only.
constexpr uint32_t kActorClearedFlags = kObjectCanReceiveShadows | kObjectCanCastShadows |
                                        kObjectUser | kObjectCanListMaterials |
                                        kObjectTypeCapability;

}  // namespace

ActorAnimation::~ActorAnimation() = default;
ActorModelHooks::~ActorModelHooks() = default;

ActorModelHooks* GetActorModelHooks() { return gHooks; }

// Ownership stays with the caller, who can put the returned hooks back later. Actors that already
// have a model keep their animation.
ActorModelHooks* SetActorModelHooks(ActorModelHooks* hooks) {
  ActorModelHooks* previous = gHooks;
  gHooks = hooks;
  return previous;
}

Actor::Actor(int id, uint32_t serial) : Object(id, serial) {
  SetFlags(kActorClearedFlags, false);
}

Actor::~Actor() { DropModel(); }

void Actor::DropModel() {
  // The controller was created from this model, so it goes before the model is released.
  animation_.reset();
  // Comparing pointers first avoids calling through a maker that is no longer registered; the
  // model is then merely forgotten.
  if (model_ && maker_ && maker_ == GetMaker<AccessoryModelMaker>()) maker_->ReleaseModel(model_);
  model_ = nullptr;
  maker_ = nullptr;
}

void Actor::Update() {
  if (animation_) animation_->Update();
}

void Actor::DrawModel(RenderContext& context) {
  if (model_ && maker_ && maker_ == GetMaker<AccessoryModelMaker>()) maker_->Draw(*model_, context);
}

BoundingBox Actor::GetBounds() const {
  if (model_ && maker_ && maker_ == GetMaker<AccessoryModelMaker>())
    return maker_->GetBounds(*model_, false);
  return BoundingBox();
}

Matrix4 Actor::GetMatrix() const {
  if (model_ && maker_ && maker_ == GetMaker<AccessoryModelMaker>())
    return maker_->GetRootMatrix(*model_);
  return Matrix4();
}

void Actor::SetModel(const QString& path) {
  // Runs before the checks, so a failed call leaves no model.
  DropModel();
  AccessoryModelMaker* maker = GetMaker<AccessoryModelMaker>();
  if (!maker) return;
  model_ = maker->TakeModel(path, false);
  if (!model_) return;
  maker_ = maker;
  if (ActorModelHooks* hooks = gHooks) {
    hooks->MarkSecondPass(*model_);
    animation_ = hooks->CreateAnimation(*model_);
  }
}

ControlCreator* GetCreatorActor() {
  static CreatorActor creator;
  return &creator;
}
