#pragma once
// What the photo objects need of the rendering layer: their textures, the
// drawing of flat textured geometry with a chosen depth comparison, screen
// projection, and the drawing of 3-D models with their cast shadows.
//
// The rendering layer registers one PhotoRenderer at start-up; tests
// register a recording fake. Without one, photo objects keep their
// geometry, picks and files and draw nothing; a texture then describes as
// a plain square picture.

#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class Model;
class RenderContext;

// Texture load options.
inline constexpr uint32_t kPhotoTextureAlpha = 1;   // the texture gets an alpha channel
inline constexpr uint32_t kPhotoTexturePadded = 8;  // the image sits centred in a power-of-two texture

// The sizes of a texture: its image and the texture holding it (larger
// when padded).
struct PhotoTextureInfo {
  int imageWidth = 1;
  int imageHeight = 1;
  int textureWidth = 1;
  int textureHeight = 1;

  // Width / height of the image; 1 for anything not positive.
  float Aspect() const;
  // The share of the texture the image fills (ru, rv), each within 0..1.
  Point2 UsedShare() const;
};

// A vertex of the flat photo geometry: position, ARGB colour and texture
// coordinates (24 bytes).
struct PhotoVertex {
  Point3 position;
  uint32_t colour = 0xFFFFFFFFu;
  float u = 0.0f;
  float v = 0.0f;
};
static_assert(sizeof(PhotoVertex) == 24);

// A vertex in screen space for perspective-correct drawing: pixel x and y
// of the viewport, z, the reciprocal of w, colour and texture coordinates.
struct PhotoScreenVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float rhw = 1.0f;
  uint32_t colour = 0xFFFFFFFFu;
  float u = 0.0f;
  float v = 0.0f;
};

// The device's depth comparison while a draw runs.
enum class PhotoDepthTest {
  kLessEqual,  // the normal comparison
  kLess,       // shadows: never over their own caster
  kAlways,     // flat photo shapes: over whatever was drawn before
};

// How a draw looks: colour (multiplied with the texture), the texture by
// its path and load options (none: the plain white texture), and the
// shader kind (an effect technique).
struct PhotoMaterial {
  Color4 colour{1.0f, 1.0f, 1.0f, 1.0f};
  QString texture;
  uint32_t textureFlags = 0;
  int shaderKind = 0;
};

// Shader kinds of the photo drawing.
inline constexpr int kPhotoRegionShader = 76;
inline constexpr int kPhotoShapeShader = 77;
inline constexpr int kPhotoShapeShadowShader = 79;
inline constexpr int kPhotoModelShadowShader = 80;

class PhotoRenderer {
 public:
  virtual ~PhotoRenderer();

  // Looks the texture up (loading it with the options) and describes it;
  // false when nothing can be had of it.
  virtual bool DescribeTexture(const QString& path, uint32_t flags, PhotoTextureInfo& out) = 0;

  // The context's pass kind (0 the view, 1 refraction, 2 reflection, 3
  // shadow map), its current ambient and sun colours, its viewport size in
  // pixels, and a world point projected to viewport pixels.
  virtual int GetPassKind(RenderContext& context) = 0;
  virtual Point3 GetAmbientColour(RenderContext& context) = 0;
  virtual Point3 GetSunColour(RenderContext& context) = 0;
  virtual Point2 GetViewportSize(RenderContext& context) = 0;
  virtual Point2 Project(RenderContext& context, const Point3& point) = 0;

  // An indexed triangle strip of the vertices under matrix x the context's
  // current matrix, with the material and depth comparison (the normal
  // comparison is back afterwards).
  virtual void DrawStrip(RenderContext& context, const PhotoMaterial& material,
                         const Matrix4& matrix, const std::vector<PhotoVertex>& vertices,
                         const std::vector<uint16_t>& indices, PhotoDepthTest depth) = 0;
  // A closed polygon of the photo plane, triangulated, white vertices,
  // texture coordinates the first two components of each point through the
  // texture matrix.
  virtual void DrawPolygon(RenderContext& context, const PhotoMaterial& material,
                           const std::vector<Point3>& points, const Matrix4& textureMatrix,
                           PhotoDepthTest depth) = 0;
  // A screen polygon, triangulated, drawn with the material's texture and
  // kind; texture coordinates are interpolated in perspective (by rhw).
  virtual void DrawScreenPolygon(RenderContext& context, const PhotoMaterial& material,
                                 const std::vector<PhotoScreenVertex>& vertices) = 0;

  // ---- Models.

  virtual BoundingBox GetModelBounds(Model& model) = 0;
  // The model's visible parts, each under part x parent x shadow matrix,
  // every mesh drawn black at the opacity with its own texture (its alpha
  // cuts the shadow), kind 80, depth comparison "less".
  virtual void DrawModelShadow(RenderContext& context, Model& model, const Matrix4& shadow,
                               float opacity) = 0;
  // The screen rectangle of the box; empty when it shows nowhere.
  virtual ScreenRect ProjectBoxRect(RenderContext& context, const BoundingBox& box) = 0;
  virtual void DrawModel(RenderContext& context, Model& model) = 0;
  virtual void FlushDeferred(RenderContext& context) = 0;
  // The viewport rectangle of the context.
  virtual ScreenRect GetViewport(RenderContext& context) = 0;
  // Clears depth and stencil inside the rectangle.
  virtual void ClearDepthRect(RenderContext& context, const ScreenRect& rect) = 0;
  virtual int GetTriangleCount(Model& model) = 0;
  virtual int GetVertexCount(Model& model) = 0;
};

// The registered renderer, or null.
PhotoRenderer* GetPhotoRenderer();
// Returns the previous registration.
PhotoRenderer* SetPhotoRenderer(PhotoRenderer* renderer);

// Clips a screen polygon to the planes (a, b, c, d) evaluated on the vertex
// position: a vertex stays where a x + b y + c z + d >= 0. Crossing vertices
// interpolate position, rhw and texture coordinates and take the colour of
// the first end. False, with the list emptied, when fewer than three
// vertices are given or remain.
bool ClipScreenPolygonByPlanes(std::vector<PhotoScreenVertex>& vertices, const float (*planes)[4],
                               int planeCount);
