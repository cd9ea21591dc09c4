#pragma once
// The state of one drawing pass: the camera and projection, the current
// world matrix and the matrix stack that composes it, the viewport, the
// light set-up, the size of one pixel in world units, the clip planes of the
// pass and the list of draws deferred to the end of the pass (drawn
// farthest first). Built on the stack by whoever renders, handed to
// everything that draws, flushed and destroyed. One frame builds several
// (the view, the water and shadow passes, off-screen and picture renders).
//
// All device work goes through the current Device; the context owns no
// device resource.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/plane.h"
#include "geometry/point.h"
#include "render/device.h"
#include "render/rendercamera.h"

class RenderContext;
class RenderMaterial;
class ShaderState;

// A draw queued in a render context until the context flushes. A larger
// depth key is drawn earlier (creators use a distance from the eye). The
// grey flag is the device's grey flag when the entry was made; the flush
// draws the entry with it. Entries that change the world matrix set it back
// to the identity before they return.
class DeferredRender {
 public:
  virtual ~DeferredRender();
  virtual void Draw(RenderContext& context) = 0;

  float depthKey = 0.0f;
  bool greyFlag = false;
};

// The sort order of deferred entries: -1 when the first entry's key is
// smaller than the second's, 1 when larger, 0 when equal. A key that is not
// a number counts as larger than every number (it is drawn first), so that
// the order stays a total one.
int CompareDeferredKeys(const DeferredRender* a, const DeferredRender* b);

// A marker line of the normals display: two points and an ARGB colour.
struct MarkerLine {
  Point3 from;
  Point3 to;
  uint32_t colour = 0;
};

// A line style as drawing reads it: type (0 no line, 1 solid, 2 dotted,
// 3 dashed, 4 dash-dot, 5 dash-dot-dot), width in world units, join
// (0 round, 1 mitre) and ARGB colour.
struct LineStyle {
  int32_t type = 1;
  float width = 0.0f;
  int32_t join = 0;
  uint32_t colour = 0xFF000000u;
};

// The plan grid over the lot: square cells of `size` inches from the lot's
// near x edge and its far z edge, every majorLines-th line in the major
// colour. On the screen it fades as the view zooms out; a picture or print
// shows it at a fixed strength.
struct PlanGrid {
  BoundingBox lot;
  float size = 24.0f;
  int majorLines = 5;
  uint32_t colour = 0x80B8DBFEu;
  uint32_t majorColour = 0xFFB8DBFEu;
  bool printing = false;
  // The ground's height under a plan point where the view shows the
  // ground's relief: the lines then follow the ground, sampled every
  // groundStep inches, so that raised ground does not hide them. Empty:
  // the lines lie flat.
  std::function<float(float x, float z)> groundHeight;
  float groundStep = 6.0f;
};

// A grid of more lines than this on either axis is not drawn: no screen or
// page could show the lines apart (a grid size read from a damaged design
// must not make the drawing allocate without bound).
inline constexpr int kMaxPlanGridLines = 20000;

// The grid's lines as vertex pairs at the height (above the ground when the
// grid follows it). cellsPer100Pixels (grid cells under 100 pixels of the
// screen) fades the screen grid: the minor lines fade from 5 to 25 cells
// and vanish beyond, the major lines do the same counted in major cells,
// and beyond 25 major cells nothing is drawn.
// A printed grid does not fade: its minor lines have alpha 0xC8, its major
// ones 0xFF. Minor lines whose alpha falls below 4 are left out.
std::vector<LineVertex> PlanGridLines(const PlanGrid& grid, float cellsPer100Pixels,
                                      float height);

// What a render context reads of the program options and the view when it
// sets up the lights. The application keeps it up to date; the defaults are
// those of a program without settings.
struct RenderContextSettings {
  // Settings::GetRunFlag.
  bool runFlag = false;
  // The current time-of-day preset: sun direction (already turned by the
  // compass angle), ambient and sun colours.
  Point3 sunDirection{0.0f, -1.0f, 0.0f};
  Point3 ambientColour{0.4f, 0.4f, 0.4f};
  Point3 sunColour{0.6f, 0.6f, 0.6f};
  // The fixed light of the options, used outside the walkthrough; the
  // colours only when fixedLightColour is set.
  Point3 fixedLightDirection{0.0f, 0.0f, 1.0f};
  Point3 fixedAmbientColour{0.4f, 0.4f, 0.4f};
  Point3 fixedDiffuseColour{0.6f, 0.6f, 0.6f};
  bool fixedLightColour = false;
  // "OverheadTerrainLighting".
  bool overheadTerrainLighting = false;
  // View::BindEnvironmentMap: binds the environment of the view being
  // drawn; nothing is bound when empty.
  std::function<void()> bindEnvironmentMap;
  // The plan grid as the settings show it, for the screen or (printing)
  // for a picture or print: false when no grid is shown. Empty: no grid.
  std::function<bool(bool printing, PlanGrid& grid)> planGrid;
};

// The settings of the process (one instance; the application fills it).
RenderContextSettings& GetRenderContextSettings();

class RenderContext {
 public:
  // Diagnostic flags of the settings read by the mesh drawing.
  static constexpr uint32_t kShowBounds = 0x04;
  static constexpr uint32_t kUntextured = 0x10;
  static constexpr uint32_t kShowNormals = 0x20;

  // The pass kinds.
  static constexpr int kPassView = 0;
  static constexpr int kPassRefraction = 1;
  static constexpr int kPassReflection = 2;
  static constexpr int kPassShadow = 3;

  // A context for the camera and projection over the viewport rectangle
  // (window pixels). aspect 0 takes the device viewport's width / height.
  // The clip planes (may be null) are copied. Sets the viewport and the
  // camera and lights on the device.
  RenderContext(const Camera& camera, const Matrix4& projection, const ScreenRect& viewport,
                float aspect, int passKind, const std::vector<Plane>* clipPlanes);
  // Identity camera and projection over the device's current viewport.
  RenderContext();
  // The view and projection over the device's current viewport.
  RenderContext(const Matrix4& view, const Matrix4& projection, int passKind = kPassView);
  ~RenderContext();
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  // ---- Camera, lights and pixel size.

  // Hands the default states, the transforms, the eye and the lights to the
  // device, binds the view's environment and measures the pixel size. Runs
  // at construction and again after a drawer changed view or projection.
  void SetupCameraAndLights();
  // Hands the light to the device and keeps the colours.
  void SetLights(const Point3& direction, const Point3& ambient, const Point3& diffuse,
                 const Point3& terrainDirection);
  // Replaces view and projection (the camera keeps its own); the device
  // learns of them at the next SetupCameraAndLights.
  void SetViewAndProjection(const Matrix4& view, const Matrix4& projection);

  // ---- World matrix and matrix stack.

  // Makes the matrix the world matrix and hands the transforms to the
  // device, unless it is within 0.00001 of the current one in every
  // element. Always true.
  bool SetWorldMatrix(const Matrix4& matrix);
  // Pushes the stack: the new top is the matrix (replace) or matrix x the
  // old top; the world matrix follows the top.
  void PushMatrix(const Matrix4& matrix, bool replace);
  // Pops the stack; the world matrix follows the new top. The bottom
  // (identity) entry is never popped.
  void PopMatrix();
  // Entries on the matrix stack (1 after construction).
  size_t MatrixStackDepth() const { return matrixStack_.size(); }

  // ---- Matrices.

  const Camera& GetCamera() const { return camera_; }
  const Matrix4& WorldMatrix() const { return world_; }
  const Matrix4& ViewMatrix() const { return view_; }
  const Matrix4& ProjectionMatrix() const { return projection_; }
  const Matrix4& WorldViewMatrix() const { return worldView_; }
  const Matrix4& WorldViewProjectionMatrix() const { return worldViewProjection_; }
  // Computed when asked for after a change.
  const Matrix4& GetViewProjection();
  const Matrix4& GetInverseTransposeView();
  const Matrix4& GetInverseTransposeWorld();
  const Matrix4& GetInverseWorldViewProjection();
  const Matrix4& GetInverseWorldView();

  // ---- The pass.

  float Aspect() const { return aspect_; }
  const Point3& EyePosition() const { return eye_; }
  // The viewport rectangle, never empty (a zero width or height is widened
  // to one pixel).
  const ScreenRect& ViewportRect() const { return viewportRect_; }
  // The device's viewport after the context set it.
  const PixelViewport& DeviceViewport() const { return deviceViewport_; }
  // The world length one pixel covers.
  float PixelSize() const { return pixelSize_; }
  const Point3& AmbientColour() const { return ambient_; }
  const Point3& DiffuseColour() const { return diffuse_; }
  int PassKind() const { return passKind_; }
  const std::vector<Plane>& ClipPlanes() const { return clipPlanes_; }
  // The view being drawn: kViewModePlan (0), kViewModeTop (1) or
  // kViewModePerspective (2), as the device's settings record it.
  int ViewMode() const;

  // The bones of the skinned part being drawn (filled by the part tree).
  std::vector<Matrix4>& BonePalette() { return bonePalette_; }
  const std::vector<Matrix4>& BonePalette() const { return bonePalette_; }

  // ---- Measures, projections and picking.

  // World length to pixels and back through the pixel size.
  float ToPixels(float length) const;
  float FromPixels(float pixels) const;
  // The point through world, view and projection into the device viewport.
  Point2 Project(const Point3& point) const;
  // The screen rectangle of the box under the world matrix; the whole
  // viewport rectangle when a corner lies behind the near plane.
  ScreenRect ProjectBoxRect(const BoundingBox& box) const;
  // The screen rectangle of the points through the given world matrix and
  // this context's view; true when it is not empty and meets the viewport.
  bool ProjectPointsRect(const Matrix4& world, const Point3* points, int count, int stride,
                         ScreenRect& out) const;
  // Where the view ray through the screen point (viewport rectangle
  // pixels) meets the plane. False, with out (0, 0, 0), when it does not.
  bool PickOnPlane(const Point2& screen, const Plane& plane, Point3& out);
  // False when the box certainly lies outside the view (and the clip
  // planes). localSpace: the box is in the space of the world matrix, else
  // in world space.
  bool IsBoxVisible(const BoundingBox& box, bool localSpace);
  // The world width of a line of the style: 0 when the style draws no
  // line; outside the perspective view at least one pixel.
  float LineWidth(const LineStyle& style) const;

  // ---- Deferred draws.

  // Takes the entry over: drawn at once and deleted while a flush runs,
  // otherwise queued.
  void AddDeferred(DeferredRender* entry);
  // Draws and deletes every queued entry, largest depth key first (entries
  // with equal keys in the order they were queued). A nested call does
  // nothing. The device's grey flag is each entry's while it draws and is
  // restored at the end.
  void FlushDeferred();
  // Non-zero while a flush runs.
  int FlushCounter() const { return flushCounter_; }
  bool IsFlushing() const { return flushCounter_ != 0; }
  size_t DeferredCount() const { return deferred_.size(); }

  // ---- Mesh drawing.

  // The last step of every mesh draw: resolves the material into the state,
  // binds the streams and indices, applies the state and draws the indexed
  // triangle list. renderKind -1 keeps the material's kind.
  void DrawMeshBuffers(ShaderState& state, const RenderMaterial& material,
                       const VertexBuffer* vertices, const IndexBuffer* indices, int vertexCount,
                       int triangleCount, const StreamBuffer* colours, const StreamBuffer* tangents,
                       const TexCoordBuffer* texCoords2, bool beginPass, int renderKind);
  // An indexed triangle strip of 32-byte vertices, with a colour stream on
  // stream 1 when given.
  void DrawIndexedStrip(const VertexBuffer* vertices, const IndexBuffer* indices, int vertexCount,
                        int triangleCount, const StreamBuffer* colours);
  // The same with the material resolved and applied first.
  void DrawMaterialStrip(const RenderMaterial& material, const VertexBuffer* vertices,
                         const IndexBuffer* indices, int vertexCount, int triangleCount,
                         const StreamBuffer* colours);
  // Strips and lists of 24-byte vertices, with or without a material.
  void DrawMaterialStrip24(const RenderMaterial& material, const DeviceBuffer* vertices,
                           const IndexBuffer* indices, int vertexCount, int triangleCount);
  void DrawMaterialList24(const RenderMaterial& material, const DeviceBuffer* vertices,
                          const IndexBuffer* indices, int vertexCount, int triangleCount);
  void DrawList24(const DeviceBuffer* vertices, const IndexBuffer* indices, int vertexCount,
                  int triangleCount);

  // Each vertex normal as a yellow marker line of length 1 from its
  // position, in world space.
  void ShowMeshNormals(const VertexBuffer* vertices, int count);
  // The 12 edges of the box (under the world matrix) as a line list, kind 64.
  void DrawBoxEdges(const BoundingBox& box, uint32_t colour);

  // ---- Text: fonts and view text.

  // Text at a screen position with the application's text manager's font
  // (face index, size in pixels, style): lines split at line feeds, each
  // laid out at its measured width and aligned (0 left, 1 centre, 2 right)
  // within the widest, turned by the angle (radians) about the position,
  // in the colour (ARGB; grey with the caller's alpha while the device's
  // grey flag is set).
  void DrawText3D(float x, float y, const QString& text, int face, float size, int style,
                  int alignment, uint32_t colour, float angle);
  // One line from `start` along u (lines run along v), spread to exactly
  // `width` pixels.
  void DrawTextLine(const Point2& start, const QString& line, float width, float size,
                    const Point2& u, const Point2& v, class Font* font, uint32_t colour);
  // (end of text)

  // ---- Immediate drawing primitives.
  // Small things built in memory and drawn from user memory: lines, arrows,
  // fans, sprites, screen quads. Screen positions are window pixels (x right,
  // y down); the screen effects map them to the target themselves, so they
  // are handed over in pixels on every device. Colours are ARGB.

  // A 24-byte vertex: position, ARGB colour, texture coordinates.
  struct ColouredVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
  };

  // A line strip through the points, in batches of at most kLineBatch
  // points that share their joint points; nothing for fewer than 2 points.
  static constexpr int kLineBatch = 100;
  void DrawLines(const Point3* points, int count, uint32_t colour, int kind);
  // DrawLines over all points; closed adds the segment last -> first.
  void DrawPolyline3D(const std::vector<Point3>& points, uint32_t colour, int kind, bool closed);
  // Line vertices as a list (pairs) or a strip with white material; while
  // the device draws grey the colours become mid grey.
  void DrawLineList(const LineVertex* vertices, int count, int kind);
  void DrawLineStrip(const LineVertex* vertices, int count, int kind);
  // A flat arrow outline from tail to tip (size scales the outline whose
  // shaft is 4 wide and head 10 wide and 11 long); the shaft is at least
  // 20 x size long. curveOption is kept for callers; the outline is drawn
  // with straight segments.
  void DrawArrow3D(const Point3& tail, const Point3& tip, float size, uint32_t colour,
                   int curveOption);
  // A filled triangle from the base (width = length x widthRatio) to the
  // tip, turned to face the eye in the perspective view.
  void DrawArrowHead(const Point3& base, const Point3& tip, float widthRatio, uint32_t colour);
  // A fan of coloured vertices with the plain white texture, white material.
  void DrawPlainFan24(const std::vector<ColouredVertex>& vertices, int kind);
  // A fan of mesh vertices with the texture on slot 0, white material.
  void DrawTexturedFan32(const std::vector<Vertex>& vertices, Texture* texture, int kind);
  // The polygon triangulated and filled with the material (its texture,
  // colour, specular and kind); texture coordinates are x and y of each
  // point through the texture matrix.
  void DrawFilledPolygon(const RenderMaterial& material, const std::vector<Point3>& points,
                         const Matrix4& textureMatrix, uint32_t colour);
  // A screen outline triangulated and drawn textured.
  void DrawScreenPolygon(Texture* texture, int kind,
                         const std::vector<struct ScreenVertex>& vertices);
  // A screen quad centred at (x, y); a negative half width or height mirrors
  // the picture; rotation in radians about the centre; crisp: point
  // filtering.
  void DrawSprite(float x, float y, Texture* texture, float halfWidth, float halfHeight, int kind,
                  uint32_t colour, float rotation, bool crisp);
  // The sprite at the projection of a world point: nothing behind the
  // camera or beyond the far plane, nothing when it lies wholly outside.
  void DrawBillboard(const Point3& world, Texture* texture, float halfWidth, float halfHeight,
                     int kind, uint32_t colour, float rotation, bool crisp);
  // A view-facing quad of half extents (sx, sy) at the point.
  void DrawParticleSprite(const Point3& point, Texture* texture, float sx, float sy,
                          float rotation, uint32_t colour);
  // The source rectangle (texels) of the texture over the destination
  // rectangle (pixels).
  void DrawImage(Texture* texture, const ScreenRect& source, const ScreenRect& destination,
                 int kind, uint32_t colour, bool crisp);
  // An untextured screen quad between two corners (rounded half away from
  // zero), kind 62.
  void FillScreenRect(float x0, float y0, float x1, float y1, uint32_t colour);
  // Diagnostic text at a screen point (not while drawing off-screen).
  void DrawScreenTextAt(int x, int y, const QString& text, uint32_t colour);
  // (end of immediate drawing)

  // ---- Plan lines, outlines and measurement labels.

  // The "no height" value of DrawPolyline.
  static constexpr float kNoHeight = 9999999.0f;
  // A styled line on the ground drawn as a textured ribbon of the style's
  // width, lifted 2 units above its points (or at the fixed height);
  // renderKind -1 picks the wide-line kind from the colour and height.
  void DrawPolyline(const LineStyle& style, const std::vector<Point3>& points, bool closed,
                    bool fixedHeight, float height = kNoHeight, int renderKind = -1);
  // A screen outline of constant pixel width with the moving selection
  // pattern (lit: the thin highlight one). patternPosition carries the
  // pattern from one outline to the next.
  void DrawScreenOutline(const std::vector<Point2>& points, bool closed, bool lit,
                         float& patternPosition, uint32_t colour);
  void DrawScreenRibbon(const std::vector<Point2>& points, float pixelWidth, Texture* texture,
                        bool closed, uint32_t colour, float& patternPosition);
  // World points projected and drawn as a screen outline, clipped to the
  // view.
  void DrawPlanCurve(const Point3* points, int count, bool closed, bool lit, uint32_t colour);
  // The rectangle grown by 2 pixels as a closed white outline.
  void DrawRectOutline(const ScreenRect& rectangle, bool lit);
  // The plan grid in world space, 0.5 above the ground (2 over a lot of
  // 6000 or more, 2 higher again on the software device), faded by how
  // many cells 100 pixels above the bottom middle of the viewport cover;
  // hidden by the depth in the perspective view, over everything drawn
  // before it in the plan.
  void DrawPlanGrid(const PlanGrid& grid);
  // A text centred along the screen segment a-b, readable (never upside
  // down), offset pixels to one side (the sign picks the side).
  void DrawSegmentLabel(const QString& text, const Point2& a, const Point2& b, uint32_t colour,
                        float offset);
  // Length labels of the segments of a polyline (points through the
  // matrix; flatten drops the heights); colour 0 is the dimension colour;
  // offset in world units. Segments 50 pixels long or shorter get none.
  void LabelPolylineSegments(const std::vector<Point3>& points, const Matrix4& matrix, bool closed,
                             bool flatten, uint32_t colour, float offset);
  // The same for segments given as centre +- direction x length / 2, with
  // an optional second text on the other side.
  void LabelSegments(const std::vector<Point3>& centres, const std::vector<Point3>& directions,
                     const std::vector<float>& lengths, uint32_t colour, float offset,
                     const std::vector<QString>* secondTexts);
  // A text centred above the projection of the point.
  void DrawPointLabel(const Point3& point, const QString& text, uint32_t colour);
  // A circle, its radius line, the centre and end markers and an "R ..."
  // label.
  void DrawRadiusGizmo(const Point3& centre, float radius);
  // The "author=" command-line switch: shorter segments get labels.
  bool labelAuthorMode = false;
  // When set, told of every measurement label text drawn (text, origin,
  // colour, angle), shadow copies included: for diagnostics and tests.
  std::function<void(const QString&, const Point2&, uint32_t, float)> labelObserver;
  // (end of plan lines)

  // ---- Settings read by the drawing (set by whoever renders).

  // The settings' flag word (kShowBounds, kUntextured, kShowNormals).
  uint32_t diagnosticFlags = 0;
  // The normals display's marker lines of this pass.
  std::vector<MarkerLine> markerLines;

 private:
  enum Stale { kStaleViewProjection, kStaleInvTransView, kStaleInvTransWorld, kStaleInvWvp,
               kStaleInvWorldView, kStaleCount };

  void UpdateTransforms();
  void MarkStale();
  // Device::SetTexture0 with the plain white texture when drawing untextured.
  void BindUntextured(Device& device) const;

  Camera camera_;
  Matrix4 world_;
  Matrix4 view_;
  Matrix4 worldView_;
  Matrix4 worldViewProjection_;
  Matrix4 projection_;
  Matrix4 viewProjection_;
  Matrix4 inverseTransposeView_;
  Matrix4 inverseTransposeWorld_;
  Matrix4 inverseWorldViewProjection_;
  Matrix4 inverseWorldView_;
  bool stale_[kStaleCount] = {true, true, true, true, true};
  float aspect_ = 0.0f;
  std::vector<Matrix4> matrixStack_;
  std::vector<Matrix4> bonePalette_;
  Point3 eye_;
  ScreenRect viewportRect_;
  PixelViewport deviceViewport_;
  float pixelSize_ = 0.0f;
  Point3 ambient_{0.0f, 0.0f, 0.0f};
  Point3 diffuse_{1.0f, 1.0f, 1.0f};
  std::vector<DeferredRender*> deferred_;
  int flushCounter_ = 0;
  int passKind_ = 0;
  std::vector<Plane> clipPlanes_;

  // State of the text drawing.
  // The glyph atlas bound last while text is drawn.
  Texture* lastTextTexture_ = nullptr;
  // (end of text state)

  // State of the immediate drawing.
  // (end of immediate drawing state)

  // State of the plan lines.
  // (end of plan line state)
};
