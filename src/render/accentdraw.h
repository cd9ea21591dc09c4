#pragma once
// The rendering layer's side of accents (objects/paving/accentbody.h): the
// meshes made from an accent's surface polygons, kept per accent until its
// surface changes, their materials, their drawing, and a support's top
// surface read from its meshes.
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down.

// Registers the maker; a second call changes nothing.
void RegisterAccentDraw();
// Takes the registration back while it is still ours.
void UnregisterAccentDraw();
