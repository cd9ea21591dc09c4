#pragma once
// Shape drawing and picking: how a shape shows its outline, point markers,
// tangent handles, automatic dimensions and height labels, and how picks hit
// its outline, segments, points and handles. The operations themselves are
// members of Shape and Polyline (shape.h); they draw through the draw target
// of the render context (drawsink.h).
//
// Markers are 8 x 8 pixels. A selected Bezier or Bezier Corner point shows
// its tangent handles (while the scene shows handles and is not inserting
// points); a handle lying on its point is drawn 8 pixels beside it on screen
// and picked 0.2 beside it in x, the in-handle to the left, the out-handle
// to the right, so that it can be told apart from the point.

#include <cstdint>

class Polyline;
class RenderContext;
class Shape;
class SnapQuery;

// Half the size of a point marker and of a handle sprite, in pixels.
inline constexpr float kShapeMarkerHalfSize = 4.0f;
// The line strip in-handle -> point -> out-handle.
inline constexpr uint32_t kTangentLineColor = 0xFFA7FBFF;
// How far a handle lying on its point is moved on screen (pixels) and for
// the point pick (scene units).
inline constexpr float kHandleScreenShift = 8.0f;
inline constexpr float kHandlePickShift = 0.2f;
// Outline picks accept points within 8 pixels: a squared pixel count.
inline constexpr float kOutlinePickTolerance = 64.0f;
// Point picks accept points closer than 20 pixels: a squared pixel count.
inline constexpr int kPointPickTolerance = 400;
// Height labels: the height line in the perspective view and the shadow
// copy of a white label.
inline constexpr uint32_t kHeightLineColor = 0xFFFFFF00;
inline constexpr uint32_t kLabelShadowColor = 0xFF202020;

// The outline style and flags of DrawSelected: not lit, white.
inline constexpr int32_t kDefaultOutlineStyle = 0;
inline constexpr int32_t kDefaultOutlineFlags = -1;

// The two halves of Shape::DrawPointMarkers, for owners that show them
// apart: the tangent handles of the selected points alone, and the markers
// of every curve point alone, each at least 8 x 8 pixels and at least
// `width` scene units across (the width of the plan line through the
// points; 0 for plain markers).
void DrawShapeTangentHandles(RenderContext& context, const Shape& shape);
void DrawShapePoints(RenderContext& context, const Shape& shape, float width);

// Offers a polyline's points and segments to a snap query. The snapping
// layer registers one at start-up; without one an outline offers nothing.
class OutlineSnapper {
 public:
  virtual ~OutlineSnapper() = default;
  virtual void OfferPolyline(SnapQuery& query, const Polyline& polyline) = 0;
};

// Registers the snapper (null: none) and returns the previous one.
OutlineSnapper* SetOutlineSnapper(OutlineSnapper* snapper);
OutlineSnapper* GetOutlineSnapper();
