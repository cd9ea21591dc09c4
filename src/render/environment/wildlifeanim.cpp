/*
 * Forwards play, stop and query calls to the animation controller an actor may have, fetching it
 * anew on each call and turning a missing one into a harmless default.
 */
#include "render/environment/wildlifeanim.h"

#include "objects/general/actor.h"

void PlayCreatureAnim(Actor& actor, const QString& path, bool loop, float blend) {
  if (ActorAnimation* animation = actor.GetAnimation()) animation->Play(path, loop, blend);
}

void StopCreatureAnim(Actor& actor) {
  if (ActorAnimation* animation = actor.GetAnimation()) animation->Stop();
}

float CreatureAnimRemaining(const Actor& actor) {
  const ActorAnimation* animation = actor.GetAnimation();
  // Zero reads as ended, so a wait for the end finishes at once.
  return animation ? animation->GetRemainingTime() : 0.0f;
}

bool IsCreatureAnimPlaying(const Actor& actor, const QString& path) {
  const ActorAnimation* animation = actor.GetAnimation();
  return animation && animation->IsPlaying(path);
}
