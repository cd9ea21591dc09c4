#pragma once
// The rendering layer's side of the accessories (objects/general/
// accessory.h): each accessory's own instance of a library model from the
// application's model cache, its placement, bounds, drawing and picking,
// and its per-part material overrides (MaterialOverrides).
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down. Until
// then accessories have no model.

// Whether the distance level of detail applies to the frame being drawn:
// the application answers from its settings ("AccessoryLOD", a
// high-resolution picture being rendered). Without an answer it applies
// whenever no movie is being recorded.
using AccessoryDetailQuery = bool (*)();
AccessoryDetailQuery SetAccessoryDetailQuery(AccessoryDetailQuery query);
// The answer for the frame being drawn.
bool UsesAccessoryDistanceDetail();
