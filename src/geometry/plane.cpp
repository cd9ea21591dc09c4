/*
 * Evaluates the plane equation at a point by direct substitution.
 */
#include "geometry/plane.h"

float Plane::SignedDistance(const Point3& p) const { return a * p.x + b * p.y + c * p.z + d; }
