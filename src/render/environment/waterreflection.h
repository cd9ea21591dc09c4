#pragma once
// The geometry of the walkthrough's water passes: the mirror about the
// water plane, the view of the reflection pass, the clip planes that keep
// only what can show in one water surface, and the projections the passes
// draw with.
//
// A clip-plane list holds planes (a, b, c, d) that keep the points where
// a x + b y + c z + d >= 0. Plane 0 is the water plane (0, -1, 0, level):
// it keeps what lies at or below the water. The side planes run through
// the eye and the corners of the screen rectangle that the water covers,
// carried down onto the water plane. All of them are in the water's
// coordinates: those of the world matrix current when the water is drawn.
//
// The passes hand the planes to the device as user clip planes (in clip
// space, WaterClipSpacePlanes), which keep their side of the water plane
// and the water's rectangle exactly; the pass's render context also culls
// whole objects with them (WaterCullPlanes).

#include <vector>

#include "geometry/matrix4.h"
#include "geometry/plane.h"
#include "geometry/point.h"

class RenderContext;

// The pass kinds as the render context numbers them.
inline constexpr int kWaterRefractionPass = 1;
inline constexpr int kWaterReflectionPass = 2;

// The design's vertical field of view ("PerspFov") the side planes are
// built with unless told otherwise, in degrees.
inline constexpr float kDefaultWaterFovDegrees = 60.0f;

// translate (0, -level, 0), scale (1, -1, 1), translate (0, level, 0):
// y' = 2 level - y.
Matrix4 WaterMirrorMatrix(float level);

// The plane that holds, for the points moved by the matrix, what the plane
// held for them before: result(p x m) = plane(p). The plane itself when the
// matrix cannot be inverted.
Plane TransformPlane(const Plane& plane, const Matrix4& pointTransform);
// The plane scaled so that its normal has unit length (unchanged when the
// normal is shorter than 0.00001).
Plane NormalizePlane(const Plane& plane);

// The view matrix of a pass: the context's view, or, mirrored, view x
// inverse(world-view) x mirror x world-view, which mirrors the scene about
// the plane y = level of the water's coordinates before viewing it.
Matrix4 WaterPassView(const Matrix4& view, const Matrix4& worldView, bool mirrored, float level);

// The depth of the rectangle (+-100, +-halfHeight) in view space that the
// view's side planes run through from the eye: that of the camera,
// halfHeight / tan(fov / 2); in the photo edition min(halfHeight, 100) / 4,
// a fixed frustum at least four times as wide.
float WaterClipFrustumDepth(float halfHeight, float fovDegrees);

// Fills `planes` with the clip planes of one water surface at the level,
// whose outline (points at the level, water coordinates) is given: plane 0,
// then the side planes of the outline's screen rectangle that could be
// built (top, right, bottom, left). The outline's part inside the view
// frustum (see WaterClipFrustumDepth) decides the rectangle; none (or no outline) leaves plane 0 alone.
// fovDegrees: the design's vertical field of view. `waterRect`, when given,
// receives that rectangle (device viewport pixels, within the viewport)
// whenever there is one, and is left alone otherwise.
void BuildWaterClipPlanes(RenderContext& context, float level, const std::vector<Point3>& outline,
                          float fovDegrees, std::vector<Plane>& planes,
                          ScreenRect* waterRect = nullptr);

// The planes of a pass in the space the device clips in: each plane
// (mirrored first for the reflection pass, and normalised) through the
// pass's world-view and the projection, so that it applies to clip
// coordinates. At most `maxPlanes` are kept.
void WaterClipSpacePlanes(const RenderContext& context, const std::vector<Plane>& planes,
                          bool mirrored, float level, int maxPlanes, std::vector<Plane>& out);

// The planes in world space as the pass's render context culls with them
// (the objects it tests are not mirrored): each plane, mirrored for the
// reflection pass, carried from the water's coordinates into the world by
// the water's world matrix.
std::vector<Plane> WaterCullPlanes(const std::vector<Plane>& planes, const Matrix4& world,
                                   bool mirrored, float level);

// The projection whose near plane is the given plane (in the view space of
// the projection; keeps the side where the plane is positive) and whose far
// plane is moved no further in than needed to keep the whole view volume on
// the kept side. Unchanged when the eye lies on the kept side (the plane
// cannot be a near plane then) or the plane is degenerate. A way to clip
// at a plane where no user clip planes are to be had.
Matrix4 ObliqueNearProjection(const Matrix4& projection, const Plane& viewPlane);

// The projection mirrored left to right. The reflection pass draws with it,
// so that the mirrored scene keeps the windings its culling relies on; the
// water reads the reflection picture mirrored back.
Matrix4 MirroredXProjection(const Matrix4& projection);
