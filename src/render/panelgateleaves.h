#pragma once
// The rendering layer's side of the panel-fence gates' leaves
// (objects/buildings/panelfencegate.h): reading the "gate" parts of a gate
// model and placing them. Registered once at start-up with the other scene
// renderers.

// Registers the leaf service; a second call changes nothing.
void RegisterPanelGateLeaves();
// Takes the registration back while it is still ours.
void UnregisterPanelGateLeaves();
