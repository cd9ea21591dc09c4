#pragma once
// The rendering layer's side of the pool seat's and pool stairs' body
// (objects/water/poolseatbody.h): the model taken by name from the model
// manager, built by the seat and stairs builders (poolseatstairs.h) against
// the scene's pools, and the solid kept for the pool's shell build.
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down.

struct PoolShellAttachment;
class Object;

// The solid and model meshes of a pool seat or pool stairs (as its last
// build left them) for the shell build of the pool it stands in. False for
// other objects, and for a seat or stairs with neither solid nor meshes;
// `out` is then left empty. The meshes stay the seat's.
bool GetPoolSeatAttachment(Object& seatOrStairs, PoolShellAttachment& out);
