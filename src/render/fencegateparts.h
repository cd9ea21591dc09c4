#pragma once
// The rendering layer's side of the fence gates' leaves
// (objects/buildings/fencegate.h): the "gate_l" and "gate_r" parts of a
// two-leaf gate model, the wrapping of a one-leaf model under a new root so
// that its leaf can swing, the leaves' matrices and the fence's texture on
// every mesh.
//
// The application registers it once at start-up with the other scene
// renderers and takes it back at shut-down.

// Registers the parts service; a second call changes nothing.
void RegisterFenceGateParts();
// Takes the registration back while it is still ours.
void UnregisterFenceGateParts();
