#pragma once
// The rendering layer's side of the edging's strip
// (objects/paving/edgingbody.h): the model taken by name from the model
// manager, its plan fill, and the strip swept along the path
// (WallSweepMesh) into the model.
//
// Registered once at start-up with the other scene renderers
// (RegisterSceneRenderers) and taken back at shut-down.

// Registers the maker; a second call changes nothing.
void RegisterEdgingBody();
// Takes the registration back while it is still ours.
void UnregisterEdgingBody();
