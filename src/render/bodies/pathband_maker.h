#pragma once
// The rendering layer's side of the garden path's direction band
// (objects/paving/gardenpath.h): the flat cross-section lofted between the
// band's rails in the path's ground material and kept to the path's
// outline, and the texture matrices the band is drawn with inside the
// terrain's region pass.
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down.

#include <vector>

#include "geometry/vertex.h"

// The band's cross-section, `width` wide: from the outer rail (x = -width)
// to the inner one (x = 0), facing up, v running 0 to width / 36 across.
std::vector<Vertex> PathBandProfile(float width);
