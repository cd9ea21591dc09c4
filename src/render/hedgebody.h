#pragma once
// The rendering layer's side of the hedge (objects/plants/hedgebody.h): the
// model taken by name from the model manager, its plan footprint, the leaf
// picture, and the parts made of the hedge's geometry: the body, the blend
// layer over its rounded edges and the leaf cards.
//
// Registered once at start-up with the other scene renderers
// (RegisterSceneRenderers) and taken back at shut-down.

// Registers the maker; a second call changes nothing.
void RegisterHedgeBody();
// Takes the registration back while it is still ours.
void UnregisterHedgeBody();
