#pragma once
// The rendering layer's side of pictures (objects/general/picture.h): the
// picture's model taken by name from the model manager, its texture from
// the texture manager (with alpha, padded), the size value of its resource
// information, and the black plan bar drawn after the rest of the plan.
//
// Registered with the other scene renderers at start-up; until then
// pictures have no model and draw nothing.

void RegisterPictureBody();
// Takes the registration back while it is still ours.
void UnregisterPictureBody();
