#pragma once
// The rendering layer's side of 3-D text (objects/general/text3d.h): the
// text's model taken by name from the model manager and its lettering built
// by the text meshes (BuildTextMesh).
//
// Registered with the other scene renderers at start-up; until then texts
// have no model and draw nothing.

void RegisterText3DBody();
// Takes the registration back while it is still ours.
void UnregisterText3DBody();
