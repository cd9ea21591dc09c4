#pragma once
// The rendering layer's side of the 3-D photo objects
// (objects/photo/photomodels.h): the cameras of the view and of a context,
// drawing, picking and screen rectangles through a camera of the object's
// own, the sweep of a photo strip into its model, and the lamp of a light
// fixture.
//
// Registered once at start-up with the other scene renderers
// (RegisterSceneRenderers) and taken back at shut-down.

struct Matrix4;

// Registers the services; a second call changes nothing.
void RegisterPhotoModelServices();
// Takes the registration back while it is still ours.
void UnregisterPhotoModelServices();

// The near and far distances of a left-handed perspective projection.
// False, leaving both alone, for an orthographic projection or one whose
// range is not 0 < near < far (a plan view's depth range straddles its
// eye, which a camera of perspective cannot use).
bool PerspectiveDepthRange(const Matrix4& projection, float& nearZ, float& farZ);
