#pragma once
// The rendering layer's half of the walkthrough's creatures (ActorModelHooks):
// their models are drawn in the software device's second pass. Models carry
// no animation controller yet, so a creature's model stands still.

// Registers the hooks with the actors (once); Unregister takes them back
// while they are still the registered ones.
void RegisterActorHooks();
void UnregisterActorHooks();
