#pragma once
// The rendering layer's side of the guardrail's model
// (objects/paving/guardrailbody.h): the model taken by name from the model
// manager, and meshes made of the geometry the guardrail built.
//
// Registered once at start-up with the other scene renderers
// (RegisterSceneRenderers) and taken back at shut-down.

// Registers the maker; a second call changes nothing.
void RegisterGuardrailBody();
// Takes the registration back while it is still ours.
void UnregisterGuardrailBody();
