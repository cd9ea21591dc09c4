#pragma once
// The rendering layer's side of the wall objects' trim
// (objects/general/walltrim.h): the trim parts' colour and the copies of
// coded-alpha textures re-coloured in the building's trim colour.
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down. Until
// then wall objects keep their models' own colours.

// Registers the painter; a second call changes nothing.
void RegisterWallTrim();
// Takes the registration back while it is still ours.
void UnregisterWallTrim();
