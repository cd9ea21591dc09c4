#pragma once
// The rendering layer's side of the road stripe
// (objects/paving/roadstripebody.h): the model taken by name from the model
// manager and the stripe's triangles made into its mesh, in a decal
// material of the paint colour.
//
// Registered once at start-up with the other scene renderers
// (RegisterSceneRenderers) and taken back at shut-down.

// Registers the maker; a second call changes nothing.
void RegisterRoadStripeBody();
// Takes the registration back while it is still ours.
void UnregisterRoadStripeBody();
