/*
 * Supplies the actors with one shared hooks object and keeps the function that makes their
 * animations. CreateAnimation looks the maker up at each call, so it may be set before or after
 * the hooks are registered, and a change affects only later animations.
 */
#include "render/actorhooks.h"

#include <utility>

#include "objects/general/actor.h"
#include "render/model.h"

namespace {

ActorAnimationMaker gMaker = nullptr;

class RenderActorHooks final : public ActorModelHooks {
 public:
  void MarkSecondPass(Model& model) override { model.SetSecondPass(true); }
  std::unique_ptr<ActorAnimation> CreateAnimation(Model& model) override {
    return gMaker ? gMaker(model) : nullptr;
  }
};

RenderActorHooks& TheHooks() {
  static RenderActorHooks hooks;
  return hooks;
}

}  // namespace

void RegisterActorHooks() { SetActorModelHooks(&TheHooks()); }

void UnregisterActorHooks() {
  if (GetActorModelHooks() == &TheHooks()) SetActorModelHooks(nullptr);
}

ActorAnimationMaker SetActorAnimationMaker(ActorAnimationMaker maker) {
  return std::exchange(gMaker, maker);
}

ActorAnimationMaker GetActorAnimationMaker() { return gMaker; }
