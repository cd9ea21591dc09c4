#pragma once
// The rendering layer's side of the retaining wall's body
// (objects/terrain/retwallbody.h): the wall's model taken by name from the
// model manager, its plan fill, and the sweep of its runs (WallSweepMesh)
// into the model's parts.
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down. Until
// then walls have no model and no fill.

// Registers the maker; a second call changes nothing.
void RegisterRetWallBody();
// Takes the registration back while it is still ours.
void UnregisterRetWallBody();
