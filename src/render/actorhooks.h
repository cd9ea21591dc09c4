#pragma once
// The rendering layer's half of the walkthrough's creatures (ActorModelHooks):
// their models are drawn in the software device's second pass, and each
// actor's animation controller comes from the maker that the walkthrough
// environment registers (RegisterActorAnimations, render/environment/anim.h).
// Without a maker a creature's model stands still.

#include <memory>

class ActorAnimation;
class Model;

// Registers the hooks with the actors (once); Unregister takes them back
// while they are still the registered ones.
void RegisterActorHooks();
void UnregisterActorHooks();

// Makes the animation controller of an actor's model instance.
using ActorAnimationMaker = std::unique_ptr<ActorAnimation> (*)(Model& model);
// Registers the maker (null: none); returns the previous one.
ActorAnimationMaker SetActorAnimationMaker(ActorAnimationMaker maker);
ActorAnimationMaker GetActorAnimationMaker();
