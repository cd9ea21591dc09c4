#pragma once
// FillMesh: the flat, filled area of a planar outline (building footprints
// in plan, label backgrounds, the ground areas of regions, edgings, decks,
// patios and walls). It keeps the outline loops for outline drawing and hit
// tests, and a small vertex and index buffer of their triangulation for
// drawing. An object owns one as a member and rebuilds it whenever its
// outline changes.
//
// Vertices are 24 bytes (position, colour 0xFFFFFFFF, texture coordinates);
// indices are 16-bit, three per triangle. A triangulation of 65,000
// vertices or more is not drawn (the mesh keeps its loops but no buffers).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/ptrvector.h"
#include "geometry/point.h"
#include "render/device.h"
#include "render/drawpolyline.h"
#include "render/rendermaterial.h"

class ObjectMaterial;
class RenderContext;
class Texture;
class ViewMaterial;
struct BoundingBox;
struct Matrix4;

// One vertex of a fill: position, ARGB colour and texture coordinates.
struct FillVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  uint32_t colour = 0xFFFFFFFFu;
  float u = 0.0f;
  float v = 0.0f;
};
static_assert(sizeof(FillVertex) == 24, "fill vertices are 24 bytes");

using FillVertexBuffer = DeviceArray<FillVertex>;

class FillMesh {
 public:
  // Triangulations with this many vertices or more get no buffers (their
  // indices would not fit in 16 bits with room to spare).
  static constexpr int kMaxVertices = 65000;
  // Points within this distance of the line joining their neighbours are
  // dropped from the loops.
  static constexpr float kSimplifyTolerance = 0.05f;

  // No loops, no buffers, not filled, plan mapping on.
  FillMesh();
  ~FillMesh();
  FillMesh(const FillMesh&) = delete;
  FillMesh& operator=(const FillMesh&) = delete;

  // Releases both buffers (counts 0), turns plan mapping on and deletes the
  // loops.
  void ReleaseBuffers();

  // ---- Building.

  // Rebuilds from point loops: each loop copied (with flatten, at y = 0),
  // simplified as a closed line and kept; unless outlineOnly, the kept
  // loops are triangulated together (holes allowed) into the buffers.
  void Build(const std::vector<Point3>* loops, int loopCount, bool filled, bool flatten,
             bool outlineOnly);
  void BuildFromLoop(const std::vector<Point3>& points, bool filled, bool flatten,
                     bool outlineOnly);
  // An empty list only releases the buffers and loops.
  void BuildFromLoops(const std::vector<std::vector<Point3>>& loops, bool filled, bool flatten,
                      bool outlineOnly);
  // A convex fan over one loop (plan labels): filled, one closed loop; with
  // three points or more a vertex per point whose texture coordinates are
  // the x and y of the point through the texture matrix.
  void BuildFromPoints(const std::vector<Point3>& points, const Matrix4& textureMatrix);
  // A textured rectangle of width x depth about the origin in the ground
  // plane, placed by the matrix (overlays); the outline is kept as the loop.
  // Plan mapping off. flipV turns every v into 1 - v.
  void BuildRectangle(const std::vector<Point3>& outline, float width, float depth,
                      const Matrix4& matrix, bool outlineOnly, bool flipV);

  // ---- Drawing.
  //
  // Each draw does nothing without buffers, for a mesh that is not filled
  // or for an opacity of 0 or less. A height other than 9999999 lifts the
  // fill by that much (pushed on the context's matrix stack for the draw).
  // The render kind is the draw's base kind without a height, one more with
  // a height and two more with a height and the flag. The colour and the
  // opacity go into the vertices; the diffuse colour is opaque white.

  // The texture (by key) in white at the opacity; base kind 85.
  void DrawWithTexture(RenderContext& context, const QString& textureKey, float opacity,
                       float height, bool flag);
  // The plain white texture in the RGB colour (0xRRGGBB) with alpha
  // opacity x 255 truncated; base kind 88.
  void DrawFill(RenderContext& context, uint32_t rgb, float opacity, float height, bool flag);
  // The material's texture (needed) in white at the opacity: a gradient
  // laid once over the box's plan extent, turned by the material's angle
  // (base kind 82); with plan mapping the texture repeating every 36 inches
  // in plan, then the material's own transform (base kind 88); otherwise
  // the vertices' own coordinates (base kind 85).
  void DrawTextured(RenderContext& context, const ObjectMaterial& material,
                    const BoundingBox& box, float opacity, float height, bool flag);
  // An object's plan appearance: its plan material at the plan opacity
  // while it shows a view of its own, else its main material, opaque.
  void DrawObjectMaterial(RenderContext& context, const ViewMaterial& appearance,
                          const BoundingBox& box, float height, bool flag);

  static constexpr int kKindGradient = 82;
  static constexpr int kKindTexture = 85;
  static constexpr int kKindColour = 88;
  // Plan-mapped textures repeat every this many inches before the
  // material's own size, angle and offset apply.
  static constexpr float kPlanTile = 36.0f;

  // ---- Queries.

  // False unless filled; true when any loop contains the point in plan.
  bool ContainsPoint(const Point3& point) const;

  bool IsFilled() const { return filled_; }
  bool HasPlanMapping() const { return planMapping_; }
  bool HasBuffers() const { return vertices_ != nullptr && indices_ != nullptr; }
  int VertexCount() const { return vertexCount_; }
  int IndexCount() const { return indexCount_; }
  int TriangleCount() const { return indexCount_ / 3; }
  const PtrVector<DrawPolyline>& Loops() const { return loops_; }
  const FillVertexBuffer* Vertices() const { return vertices_.get(); }
  const IndexBuffer* Indices() const { return indices_.get(); }

 private:
  void ReleaseDeviceBuffers();
  // Makes both buffers for the counts (nothing when either is 0).
  void CreateBuffers(int vertexCount, int indexCount);
  // The triangulation's vertices in one colour, remade only when the
  // colour changes; null without buffers.
  const FillVertexBuffer* ColouredVertices(uint32_t colour);
  // The triangles in the colour with the texture, mapped by the
  // world-to-texture matrix when one is given, in the kind for the height
  // and flag.
  void DrawColoured(RenderContext& context, Texture* texture, uint32_t colour,
                    const Matrix4* worldToUV, int baseKind, float height, bool flag);

  PtrVector<DrawPolyline> loops_{true};
  std::shared_ptr<FillVertexBuffer> vertices_;
  std::shared_ptr<IndexBuffer> indices_;
  // The vertices in the colour of the last draw.
  std::shared_ptr<FillVertexBuffer> coloured_;
  uint32_t colouredWith_ = 0;
  int vertexCount_ = 0;
  int indexCount_ = 0;
  bool filled_ = false;
  bool planMapping_ = true;
};
