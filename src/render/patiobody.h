#pragma once
// The rendering layer's side of the patio's body
// (objects/paving/patiobody.h): the patio's model taken by name from the
// model manager, its plan fill, and the coping builder's meshes put into
// the model's parts ("coping", "top" and the sides).
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down.

// Registers the maker; a second call changes nothing.
void RegisterPatioBody();
// Takes the registration back while it is still ours.
void UnregisterPatioBody();
