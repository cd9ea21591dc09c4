#pragma once
// The rendering layer's side of sprinkler heads and sprinkler lines
// (objects/water/sprinklerbody.h): the marker parts taken out of a head's
// model, the invisible bounds part that stretches the model over the
// coverage square, the model drawn without it, and the coverage and pipe
// drawn as deferred entries after the scene. Registered with the other
// scene renderers.

#include <vector>

#include "geometry/matrix4.h"
#include "geometry/point.h"

class Part;

// The direction an effect marker part faces: the normal of the first
// triangle of its first mesh (its own, else the first below it in
// pre-order) in world space, turned round when its world matrix mirrors.
// False when the part holds no mesh with a triangle.
bool SprinklerMarkerDirection(const Part& part, const Matrix4& parentWorld, Point3& direction);
