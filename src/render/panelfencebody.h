#pragma once
// The rendering layer's side of the panel fence (objects/buildings/
// panelfencebody.h): the working copy of the panel model taken from the
// application's model cache, its measuring and fitting, and the fence and
// pick models built from copies of its meshes.
//
// Registered once at start-up with the other scene renderers
// (RegisterSceneRenderers) and taken back at shut-down.

// Registers the maker; a second call changes nothing.
void RegisterPanelFenceBody();
// Takes the registration back while it is still ours.
void UnregisterPanelFenceBody();
