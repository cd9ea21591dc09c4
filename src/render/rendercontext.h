#pragma once
// The state of one drawing pass: the view and projection, the current world
// matrix, the bone palette of skinned parts, and the list of draws deferred
// to the end of the pass (drawn farthest first). Built on the stack by
// whoever renders, handed to everything that draws, flushed and destroyed.
//
// All device work goes through the current Device.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "render/device.h"

class RenderContext;
class RenderMaterial;
class ShaderState;

// A draw queued in a render context until the context flushes. A larger
// depth key is drawn earlier. Entries that change the world matrix set it
// back to the identity before they return.
class DeferredRender {
 public:
  virtual ~DeferredRender();
  virtual void Draw(RenderContext& context) = 0;

  float depthKey = 0.0f;
  bool greyFlag = false;
};

// A marker line of the normals display: two points and an ARGB colour.
struct MarkerLine {
  Point3 from;
  Point3 to;
  uint32_t colour = 0;
};

class RenderContext {
 public:
  // Diagnostic flags of the settings read by the mesh drawing.
  static constexpr uint32_t kShowBounds = 0x04;
  static constexpr uint32_t kShowNormals = 0x20;

  // Identity camera and projection.
  RenderContext();
  RenderContext(const Matrix4& view, const Matrix4& projection, int passKind = 0);
  ~RenderContext();
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  // Makes the matrix the world matrix and hands the transforms to the
  // device, unless it is within 0.00001 of the current one in every element.
  bool SetWorldMatrix(const Matrix4& matrix);
  const Matrix4& WorldMatrix() const { return world_; }
  const Matrix4& ViewMatrix() const { return view_; }
  const Matrix4& ProjectionMatrix() const { return projection_; }
  const Matrix4& WorldViewMatrix() const { return worldView_; }
  int PassKind() const { return passKind_; }

  // The bones of the skinned part being drawn (filled by the part tree).
  std::vector<Matrix4>& BonePalette() { return bonePalette_; }
  const std::vector<Matrix4>& BonePalette() const { return bonePalette_; }

  // ---- Deferred draws.

  // Takes the entry over: drawn at once and deleted while a flush runs,
  // otherwise queued.
  void AddDeferred(DeferredRender* entry);
  // Draws and deletes every queued entry, largest depth key first. A nested
  // call does nothing.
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

  // Each vertex normal as a yellow marker line of length 1 from its
  // position, in world space.
  void ShowMeshNormals(const VertexBuffer* vertices, int count);
  // The 12 edges of the box (under the world matrix) as a line list, kind 64.
  void DrawBoxEdges(const BoundingBox& box, uint32_t colour);

  // ---- Text: fonts and view text.
  // (end of text)

  // ---- Immediate drawing primitives.
  // (end of immediate drawing)

  // ---- Plan lines, outlines and measurement labels.
  // (end of plan lines)

  // ---- Settings read by the drawing (set by whoever renders).

  uint32_t diagnosticFlags = 0;
  // Bump mapping: the "BumpMapping" option, and whether the pass draws the
  // perspective view.
  bool bumpMapping = false;
  bool perspectiveView = false;
  // Draws without textures (plain white texture 0).
  bool untextured = false;
  // The normals display's marker lines of this pass.
  std::vector<MarkerLine> markerLines;

 private:
  void UpdateTransforms();

  Matrix4 world_;
  Matrix4 view_;
  Matrix4 projection_;
  Matrix4 worldView_;
  Matrix4 worldViewProjection_;
  std::vector<Matrix4> bonePalette_;
  std::vector<DeferredRender*> deferred_;
  int flushCounter_ = 0;
  int passKind_ = 0;

  // State of the text drawing.
  // (end of text state)

  // State of the immediate drawing.
  // (end of immediate drawing state)

  // State of the plan lines.
  // (end of plan line state)
};
