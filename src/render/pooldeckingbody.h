#pragma once
// The rendering layer's side of the pool decking's body
// (objects/water/pooldeckingbody.h): the decking's model taken by name from
// the model manager, its plan fill, the coping builder's meshes put into
// the model's parts ("coping", "top", "tile" and the further faces), the
// untrimmed deck surface kept for the accent trim, the measured area's
// highlight, and the model drawn with stencil 0 where it lies among pools.
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down.

// Registers the maker; a second call changes nothing.
void RegisterPoolDeckingBody();
// Takes the registration back while it is still ours.
void UnregisterPoolDeckingBody();
