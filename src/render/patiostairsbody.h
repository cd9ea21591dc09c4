#pragma once
// The rendering layer's side of the patio stairs' flight
// (objects/paving/patiostairsbody.h): the model taken by name from the
// model manager and the flight built into it (BuildPatioStairsMesh), with
// the ground below the stairs found along the scene's terrain heights.
//
// Registered once at start-up with the other scene renderers
// (RegisterSceneRenderers) and taken back at shut-down.

// Registers the maker; a second call changes nothing.
void RegisterPatioStairsBody();
// Takes the registration back while it is still ours.
void UnregisterPatioStairsBody();
