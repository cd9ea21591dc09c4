#include "render/actorhooks.h"

#include "objects/general/actor.h"
#include "render/model.h"

namespace {

class RenderActorHooks final : public ActorModelHooks {
 public:
  void MarkSecondPass(Model& model) override { model.SetSecondPass(true); }
  std::unique_ptr<ActorAnimation> CreateAnimation(Model&) override { return nullptr; }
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
