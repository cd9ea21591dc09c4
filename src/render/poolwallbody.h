#pragma once
// The rendering layer's side of the pool wall's body
// (objects/water/poolwallbody.h): the wall's model taken by name from the
// model manager, its footprint, and the sweep of its path (WallSweepMesh)
// into the model's "coping", "tile" and "wall" parts.
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down. Until
// then walls have no model and no footprint.

// Registers the maker; a second call changes nothing.
void RegisterPoolWallBody();
// Takes the registration back while it is still ours.
void UnregisterPoolWallBody();
