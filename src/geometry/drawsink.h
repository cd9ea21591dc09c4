#pragma once
// What the geometry library draws through.
//
// Outlines, point markers, tangent handles and labels are drawn through the
// render context of the view being drawn. That context belongs to the
// rendering layer above geometry, so geometry knows it only as the opaque
// RenderContext and draws through DrawTarget: the few operations of the
// context that shapes and outlines use, under the context's own names. The
// rendering layer registers at start-up how a context is reached as a draw
// target (SetDrawTargetResolver); tests register a recording fake. Without a
// registration nothing is drawn.
//
// The dimension settings that drawing reads (automatic dimensions, their
// colour and font, the design's north angle) come through DrawSettings,
// registered the same way by the application.
//
// Screen positions are window pixels (x right, y down); colours are ARGB.

#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/point.h"

class RenderContext;  // the render state of the view being drawn
struct Matrix4;
struct ScreenRect;

// The marker pictures among the interface textures that the application
// loads at start-up.
enum class UiMarker : int {
  kCtrlPoint = 0,           // a point, not selected
  kGrayCtrlPoint = 1,       // a point of a selected object outside point editing
  kSelCtrlPoint = 2,        // a selected point
  kLockedCtrlPoint = 3,     // a locked point, not selected
  kSelLockedCtrlPoint = 4,  // a locked point, selected
  kTanPoint = 5,            // a tangent handle
};

// The stored path of the marker's texture file, e.g. "data\\ui\\CtrlPoint.tga".
const char* UiMarkerTexturePath(UiMarker marker);

// Render kinds handed to the drawing operations.
// Coloured lines blended over the scene.
inline constexpr int kRenderKindBlendedLines = 64;
// Screen-aligned quads and text drawn with their texture's alpha.
inline constexpr int kRenderKindScreenQuad = 62;

// The view modes of a render context.
inline constexpr int kViewModePlan = 0;
inline constexpr int kViewModeTop = 1;
inline constexpr int kViewModePerspective = 2;

// The operations of a render context that geometry draws with.
class DrawTarget {
 public:
  virtual ~DrawTarget();

  // ---- State of the pass.

  // True while the device renders off-screen (a picture or a print).
  virtual bool IsOffscreen() const = 0;
  // The device's dots per inch while it renders for output (its output
  // flag set); 0 otherwise.
  virtual float OutputDotsPerInch() const { return 0.0f; }
  // The view being drawn (kViewModePlan, kViewModeTop, kViewModePerspective).
  virtual int ViewMode() const = 0;

  // ---- Projections.

  // RenderContext::Project: the world point through the context's world,
  // view and projection matrices into the device viewport.
  virtual Point2 Project(const Point3& world) const = 0;
  // ProjectPointToScreen with the context's world, view, projection and
  // world-view-projection matrices into its viewport rectangle: writes the
  // screen position and returns the clip flags (0: inside the view).
  virtual uint32_t ProjectPointToScreen(const Point3& world, Point2& screen) const = 0;
  // RenderContext::ProjectPointsRect: the screen rectangle of `count`
  // points `stride` bytes apart through the world matrix and the context's
  // view; true when it is not empty and meets the viewport.
  virtual bool ProjectPointsRect(const Matrix4& world, const Point3* points, int count, int stride,
                                 ScreenRect& out) const = 0;

  // ---- Lines and bands.

  // A coloured 3-D line strip through the points (nothing for fewer than 2).
  virtual void DrawLines(const Point3* points, int count, uint32_t colour, int kind) = 0;
  // RenderContext::DrawPlanCurve: a world outline drawn as a clipped
  // screen outline, lit (thin) or not, in the colour.
  virtual void DrawPlanCurve(const Point3* points, int count, bool closed, bool lit,
                             uint32_t colour) = 0;
  // RenderContext::DrawArrowHead: a filled triangle from the base (width =
  // length x widthRatio) to the tip, turned about its axis to face the eye
  // in the perspective view.
  virtual void DrawArrowHead(const Point3& base, const Point3& tip, float widthRatio,
                             uint32_t colour) {}
  // A line between two points drawn as a flat band of the given width.
  virtual void DrawBand(const Point3& from, const Point3& to, float width, uint32_t colour) = 0;
  // For each position a short segment centred on it along its direction
  // with its own length, labelled by the renderer; with texts, each text is
  // drawn beside its segment too. colour 0 is the settings' line colour.
  virtual void DrawTickMarks(const std::vector<Point3>& positions,
                             const std::vector<Point3>& directions,
                             const std::vector<float>& lengths, uint32_t colour, float scale,
                             const std::vector<QString>* texts) = 0;

  // ---- Markers and text.

  // A screen-aligned textured quad of half width and half height (pixels)
  // centred at a screen point.
  virtual void DrawSprite(float x, float y, UiMarker texture, float halfWidth, float halfHeight,
                          int kind, uint32_t colour, float rotation, bool crisp) = 0;
  // The same quad at the projection of a world point.
  virtual void DrawBillboard(const Point3& world, UiMarker texture, float halfWidth,
                             float halfHeight, int kind, uint32_t colour, float rotation,
                             bool crisp) = 0;
  // Text at a screen position (its top left for alignment 0) with the text
  // manager's font: face index, size in pixels, style (2 bold), alignment
  // (0 left, 1 centre, 2 right), colour and angle in radians.
  virtual void DrawText3D(float x, float y, const QString& text, int face, float size, int style,
                          int alignment, uint32_t colour, float angle) = 0;
  // TextMgr::TextWidth: the width of the text in pixels.
  virtual float TextWidth(const QString& text, int face, float size, int style) const = 0;
};

// How the rendering layer reaches a render context as a draw target.
using DrawTargetResolver = DrawTarget* (*)(RenderContext& context);

// Registers the resolver (null: none) and returns the previous one.
DrawTargetResolver SetDrawTargetResolver(DrawTargetResolver resolver);
// The context as a draw target; null without a resolver.
DrawTarget* GetDrawTarget(RenderContext& context);

// The settings that drawing reads. The base class answers with the
// program's defaults.
class DrawSettings {
 public:
  virtual ~DrawSettings();
  // "AutoDim": automatic dimensions are shown (default on).
  virtual bool AutoDim() const;
  // The colour of automatic dimensions in the active view; 0xFFFFFFFF
  // (white, stored as -1) by default.
  virtual uint32_t AutoDimColor() const;
  // The dimension font: face index (0), size in pixels (18), style (2 bold).
  virtual int DimensionFontFace() const;
  virtual float DimensionFontSize() const;
  virtual int DimensionFontStyle() const;
  // The design's north angle in degrees (0: north along +z).
  virtual float NorthAngle() const;
  // "PrintDimLineWidth": the width of dimension lines on paper, inches
  // (0.01).
  virtual float PrintDimLineWidth() const;
};

// The registered settings; never null.
const DrawSettings& GetDrawSettings();
// Registers the settings (null: the defaults); returns the previous.
const DrawSettings* SetDrawSettings(const DrawSettings* settings);
