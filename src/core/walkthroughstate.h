#pragma once
// Whether a walkthrough is under way, for drawing and rebuilding that stops
// while one runs (plan symbols, overlays, terrain layers).

// True when the registered scene says a walkthrough runs, or, whether or not
// there is a scene, the application does.
bool WalkthroughRunningInSceneOrApp();

// The registered scene's answer when there is a scene, else the
// application's: for objects that stop rebuilding and drawing their edit
// marks while their own scene walks through.
bool WalkthroughRunningInScene();
