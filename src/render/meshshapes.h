#pragma once
// Parametric shapes added to a mesh builder: a box, a cylinder or cone, an
// extrusion of an outline with optional taper and caps, and a surface of
// revolution (lathe). Each adds vertices (with normals and texture
// coordinates) and triangles to the builder; the builder's weld setting
// applies. Angles are in radians, lengths in scene units; the texture
// scale multiplies lengths into texture coordinates.

#include <cstdint>
#include <vector>

#include "geometry/point.h"

class MeshBuilder;
struct BoundingBox;
struct Matrix4;

// The six faces of the box (top and bottom only when asked) as quads, the
// corners through the matrix, with the texture scale and offset.
void AddBoxToBuilder(MeshBuilder& builder, const BoundingBox& box, const Matrix4& matrix,
                     float textureScale, bool top, bool bottom, float textureOffset);

// A cylinder, or a cone or frustum, standing on the origin along +y with
// `sides` sides (at least 3), radii at the bottom and top; caps where asked
// and the radius is not 0. smooth: the side normals follow the round;
// otherwise each side is flat. matrix (may be null) places the shape.
void AddCylinderToBuilder(MeshBuilder& builder, float height, float bottomRadius, float topRadius,
                          bool topCap, bool bottomCap, float textureScale, int sides, bool smooth,
                          const Matrix4* matrix);

// Walls raised by `height` along the outline (closed or open), the top
// drawn in towards the centre of the outline's bounds by the taper (0 none,
// 1 to a point). Neighbouring walls meeting within the smoothing angle
// share their normals. skip (one byte per segment, may be null or short)
// leaves out the walls whose byte is set. Caps (closed outlines only): the
// bottom, and the top unless the taper is 1 or more. doubleSided without
// caps gives every wall a back face.
void AddExtrusionToBuilder(MeshBuilder& builder, const std::vector<Point3>& outline, bool closed,
                           float height, float taper, bool caps, float textureScale,
                           float smoothingAngle, const std::vector<uint8_t>* skip,
                           bool doubleSided);

// Profiles turned about an axis parallel to z beside the axis points (in
// the profile's plane after the profile rotation about y) by the sweep
// angle (negative: the other way, about the other side of the bounds) in
// `steps` steps (at least 3), the axis `axisOffset` away from the points'
// bounds. Caps close a full turn of an open profile, and the ends of a
// partial turn of closed profiles. axisOut (may be null) receives the two
// end points of the axis.
void AddLatheToBuilder(MeshBuilder& builder, const std::vector<Point3>& axisPoints,
                       const std::vector<std::vector<Point3>>& profiles, bool closed, int steps,
                       float sweep, float axisOffset, float profileRotation, bool caps,
                       float textureScale, bool smooth, std::vector<Point3>* axisOut);
