#pragma once
// The rendering layer's side of the supports' accent gathering
// (geometry/attachedmeshes.h): a model part's meshes read as polygons,
// the scene's accents cut in (GatherAttachedObjectMeshes of
// objects/paving/supportaccents.h), and the part's meshes remade.
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down.

// Registers the gatherer; a second call changes nothing.
void RegisterAttachedMeshes();
// Takes the registration back while it is still ours.
void UnregisterAttachedMeshes();
