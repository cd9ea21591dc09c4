#pragma once
// The rendering layer's side of the photo objects (objects/photo/): their
// textures from the render services, the flat textured geometry drawn
// through the device with the depth comparison each draw asks for, the
// screen polygons of regions, the cast shadows of 3-D models and the
// screen rectangles and depth clears of the models drawn over a photograph.
//
// Rectangles (ProjectBoxRect, GetViewport, ClearDepthRect) are viewport
// pixels: x to the right and y down from the viewport's top-left corner.
//
// Registered with the other scene renderers at start-up; until then photo
// objects keep their geometry and draw nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "objects/photo/photorenderer.h"

class Texture;
template <typename T>
class DeviceArray;

class RenderPhotoRenderer final : public PhotoRenderer {
 public:
  RenderPhotoRenderer();
  ~RenderPhotoRenderer() override;

  // The texture of the path (flags: kPhotoTextureAlpha, kPhotoTexturePadded)
  // loaded and described; false without render services or when the
  // texture has no size.
  bool DescribeTexture(const QString& path, uint32_t flags, PhotoTextureInfo& out) override;

  int GetPassKind(RenderContext& context) override;
  Point3 GetAmbientColour(RenderContext& context) override;
  Point3 GetSunColour(RenderContext& context) override;
  Point2 GetViewportSize(RenderContext& context) override;
  Point2 Project(RenderContext& context, const Point3& point) override;

  // The strip under matrix x the context's world matrix. Nothing for fewer
  // than three vertices or indices, or an index past the vertices.
  void DrawStrip(RenderContext& context, const PhotoMaterial& material, const Matrix4& matrix,
                 const std::vector<PhotoVertex>& vertices, const std::vector<uint16_t>& indices,
                 PhotoDepthTest depth) override;
  void DrawPolygon(RenderContext& context, const PhotoMaterial& material,
                   const std::vector<Point3>& points, const Matrix4& textureMatrix,
                   PhotoDepthTest depth) override;
  // Drawn over what is there, without depth (the region effects test none).
  void DrawScreenPolygon(RenderContext& context, const PhotoMaterial& material,
                         const std::vector<PhotoScreenVertex>& vertices) override;

  BoundingBox GetModelBounds(Model& model) override;
  void DrawModelShadow(RenderContext& context, Model& model, const Matrix4& shadow,
                       float opacity) override;
  // The rectangle of the box's eight corners under the context's world
  // matrix; the whole viewport while a corner lies behind the eye. Empty
  // for an empty box and for a box the view does not reach.
  ScreenRect ProjectBoxRect(RenderContext& context, const BoundingBox& box) override;
  void DrawModel(RenderContext& context, Model& model) override;
  void FlushDeferred(RenderContext& context) override;
  // (0, 0, viewport width, viewport height).
  ScreenRect GetViewport(RenderContext& context) override;
  // The rectangle clipped to the viewport; the device clears depth and
  // stencil there. Nothing when nothing of it lies in the viewport.
  void ClearDepthRect(RenderContext& context, const ScreenRect& rect) override;
  int GetTriangleCount(Model& model) override;
  int GetVertexCount(Model& model) override;

 private:
  // The material's texture (none: the plain white texture).
  static Texture* TextureOf(const PhotoMaterial& material);

  // Reused for every strip: the device uploads them again when they change.
  std::unique_ptr<DeviceArray<uint8_t>> stripVertices_;
  std::unique_ptr<DeviceArray<uint16_t>> stripIndices_;
};

// Registers the renderer of the rendering layer (SetPhotoRenderer); a second
// call changes nothing.
void RegisterPhotoRender();
// Takes the registration back while it is still ours.
void UnregisterPhotoRender();
