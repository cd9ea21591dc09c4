#pragma once
// What the plan annotations need of the renderer.
//
// Plan annotations (shapes, symbols, texts, arrows, the compass) live in the
// model layer and draw only through the render context of the view being
// drawn. That context, its fills, text and pictures belong to the rendering
// layer above, so the annotations reach them through PlanRenderer: the few
// operations they draw and measure with. The rendering layer registers its
// implementation at start-up (SetPlanRenderer); tests register a recording
// fake. Without a registration nothing is drawn, texts measure as 0.6 of
// their height per character and fills keep their loop for picking.
//
// Screen positions are window pixels (x right, y down); colours are ARGB.
// An elevation of kPlanNoElevation draws at the geometry's own height.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class IdBuffer;
class Model;
class Object;
class ObjectMaterial;
class RenderContext;
struct PickContext;

inline constexpr float kPlanNoElevation = 9999999.0f;

// A stroke as the annotations keep it: type (0 no line, 1 solid, 2 dotted,
// 3 dashed, 4 dash-dot, 5 dash-dot-dot), width in scene units, corner kind
// and ARGB colour.
struct PlanLineStyle {
  int32_t type = 1;
  float width = 0.1f;
  int32_t corner = 1;
  uint32_t colour = 0xFF000000u;
};

// The text form of a new line style (PlanLineStyle()).
inline constexpr const char* kNewLineStyleText = "1,0.1000,1,4278190080";

// The style's text form ("type,width,corner,colour"), shared with the plan
// appearances, and its parsing: a text that does not parse leaves the style
// as it was, and a field out of its range keeps its value.
QString LineStyleText(const PlanLineStyle& style);
void ApplyLineStyleText(PlanLineStyle& style, const QString& text);

// The triangulated fill of one closed plan loop. The renderer makes them
// (CreateFill); the object owns its fill.
class PlanFill {
 public:
  virtual ~PlanFill();
  // Rebuilds from the loop: nothing is filled unless `filled`; with
  // `flatten` the points are taken at height 0.
  virtual void BuildFromLoop(const std::vector<Point3>& loop, bool filled, bool flatten);
  // Empties the fill (its buffers and loop).
  virtual void Release();
  virtual bool IsFilled() const { return filled_ && loop_.size() >= 3; }
  // The plan point (x, z) lies inside the loop.
  virtual bool ContainsPoint(const Point3& point) const;
  const std::vector<Point3>& Loop() const { return loop_; }

 protected:
  std::vector<Point3> loop_;
  bool filled_ = false;
};

// A counted picture (a texture of the texture manager) as the annotations
// see it: its texture's size and, for a texture padded to power-of-two
// sizes, the picture's own size.
class PlanPicture {
 public:
  virtual ~PlanPicture();
  virtual int TextureWidth() const = 0;
  virtual int TextureHeight() const = 0;
  virtual int PictureWidth() const = 0;
  virtual int PictureHeight() const = 0;
  virtual bool IsPadded() const = 0;
  // The picture carries an alpha channel (texture flag 2).
  virtual bool HasAlpha() const = 0;
};

// The four corners of a flat textured rectangle: positions and texture
// coordinates, drawn as the triangles 0-1-2 and 0-2-3.
struct PlanQuad {
  Point3 position[4];
  Point2 uv[4];
};

class PlanRenderer {
 public:
  virtual ~PlanRenderer();

  // ---- The view.

  // RenderContext::IsBoxVisible of a world box.
  virtual bool IsBoxVisible(RenderContext& context, const BoundingBox& box) = 0;
  // The kind of view being drawn: 0 plan, 1 top-down, 2 perspective.
  virtual int GetViewKind(RenderContext& context) const = 0;
  // RenderContext::Project and RenderContext::ToPixels (a world length at
  // the view's scale in pixels).
  virtual Point2 Project(RenderContext& context, const Point3& point) const = 0;
  virtual float ToPixels(RenderContext& context, float length) const = 0;

  // ---- Text.

  // TextMgr::MeasureText: the widest line and the total height of all
  // lines, in the units of `height`. The base measures 0.6 × height per
  // character of the longest line and height per line.
  virtual Point2 MeasureText(const QString& text, int font, float height, int style) const;
  // RenderContext::DrawText3D at a screen point.
  virtual void DrawText(RenderContext& context, const Point2& screen, const QString& text,
                        int font, float pixelHeight, int style, int alignment, uint32_t colour,
                        float angle) = 0;

  // ---- Lines and flat shapes.

  // RenderContext::DrawPolyline with the style at the elevation.
  virtual void DrawPolyline(RenderContext& context, const PlanLineStyle& style,
                            const std::vector<Point3>& points, bool closed, float elevation) = 0;
  // A triangle fan from the first point in one colour (drawing mode 88).
  virtual void DrawFlatColourFan(RenderContext& context, const std::vector<Point3>& points,
                                 uint32_t colour) = 0;

  // ---- Fills.

  // A new, empty fill. The base makes a PlanFill that keeps its loop.
  virtual std::unique_ptr<PlanFill> CreateFill();
  // FillMesh::DrawTextured: the fill in the material's texture mapped over
  // the bounds at the opacity (nothing without a texture or at opacity 0).
  virtual void DrawFillTextured(RenderContext& context, PlanFill& fill,
                                const ObjectMaterial& material, const BoundingBox& bounds,
                                float opacity, float elevation) = 0;
  // FillMesh::DrawIds into the object-id buffer.
  virtual void DrawFillIds(IdBuffer& buffer, PlanFill& fill, const ObjectMaterial& material,
                           float elevation) = 0;

  // ---- Pictures.

  // The texture manager's picture of the stored path with the texture
  // options (9: with alpha, padded; 10: uncompressed, padded); a missing
  // file gives the default texture. Null only without a renderer.
  virtual std::shared_ptr<PlanPicture> LoadPicture(const QString& path, int options);
  // The quad with the picture in white at the opacity. At kPlanNoElevation
  // with shader kind 85 where it lies; otherwise with kind 86 moved up by
  // `lift`.
  virtual void DrawPicture(RenderContext& context, const PlanPicture& picture,
                           const PlanQuad& quad, float opacity, float elevation, float lift) = 0;
  // The quad into the object-id buffer (white, opaque, shader kind 0),
  // moved up by `lift` (at kPlanNoElevation: the buffer's reference height
  // less the plan view's near plane, less 1).
  virtual void DrawPictureIds(IdBuffer& buffer, const PlanPicture& picture, const PlanQuad& quad,
                              float elevation, float lift) = 0;

  // ---- Models of the annotations' own (the compass).

  // A new model registered under the name holding one quad mesh in the
  // x-z plane (corners ±0.5) with normals up, the texture coordinates of
  // the quad, a white material with the picture and the shader kind. The
  // caller holds one reference (ReleaseModel).
  virtual Model* CreateQuadModel(const QString& name, const PlanQuad& quad,
                                 const QString& picturePath, int textureOptions,
                                 int shaderKind);
  virtual void ReleaseModel(Model* model);
  virtual void SetModelRootMatrix(Model& model, const Matrix4& matrix);
  virtual BoundingBox GetModelBounds(Model& model);
  // Queues a deferred entry at the depth key that draws the model
  // (Model::Draw) near the end of the frame.
  virtual void QueueModelDraw(RenderContext& context, Model& model, float depthKey);
  // Queues a deferred entry at the depth key, with the device's grey flag
  // of the moment, that runs `draw` when the context flushes its deferred
  // list (after the direct drawing, larger keys first). What `draw` touches
  // must outlive that flush. Nothing is queued in the base.
  virtual void QueueDeferredDraw(RenderContext& context, float depthKey,
                                 std::function<void(RenderContext&)> draw);
  // Model::Pick: the model's nearest hit goes into the pick context.
  virtual void PickModel(Model& model, PickContext& context);

  // ---- Frame state.

  // The device renders off-screen (pictures, prints, previews).
  virtual bool IsRenderingOffscreen(RenderContext& context) const;
};

// The registered renderer, or null. SetPlanRenderer returns the previous
// registration.
PlanRenderer* GetPlanRenderer();
PlanRenderer* SetPlanRenderer(PlanRenderer* renderer);

// The text measure of the registered renderer, or the base measure.
Point2 MeasurePlanText(const QString& text, int font, float height, int style);
