#pragma once
// The drawable unit of geometry: a vertex buffer of 32-byte vertices, a
// 16-bit index buffer of triangles, a render material, its bounding box and
// optional per-vertex extras (a colour stream, a tangent stream, skin
// weights with the bind pose, light-map data).
//
// Buffers are kept in memory (DeviceArray) and uploaded by the device on
// demand. A mesh either owns its buffers or shares them with another mesh
// (instances of a model part); the buffers are reference counted, so a
// sharing mesh keeps them alive, but only an owning mesh changes what they
// hold (normals, tangents, transforms, bounds of the shared picking tree).
// One mesh holds at most 65,536 vertices (16-bit indices).

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/vertex.h"
#include "core/lmapmgr.h"
#include "render/device.h"
#include "render/rendercontext.h"
#include "render/meshpick.h"
#include "render/rendermaterial.h"

class DataStream;
class Object;
class Part;
struct PickContext;
struct Plane;
class PersistStream;
class ShaderState;
class TriangleTree;
class Mesh;
struct ProjectionContext;

// The skin weights of one vertex: bone b_k carries weight w_k, the fourth
// weight is 1 - w0 - w1 - w2. 16 bytes, as in the model file.
struct SkinWeight {
  float w0 = 0.0f;
  float w1 = 0.0f;
  float w2 = 0.0f;
  uint8_t bone[4] = {0, 0, 0, 0};
};
static_assert(sizeof(SkinWeight) == 16, "a skin weight is 16 bytes");

// ---- Light maps (built by the walkthrough lighting).

class LMapMgr;

// The light-map data of one mesh: its light-map coordinates (8 bytes per
// vertex) and lighting results. Made by the registered factory.
class LightmapData {
 public:
  virtual ~LightmapData();
  // Draws the mesh with its light map.
  virtual void Draw(RenderContext& context, ShaderState& state, bool beginPass) = 0;
  // Builds the light map for the mesh under the world matrix; false on
  // failure.
  virtual bool Build(LMapMgr& manager, const Matrix4& world) = 0;
  // True when the light map is complete.
  virtual bool IsReady() const = 0;
  // True when meshes with these two light maps may be drawn in one batch.
  virtual bool IsCompatible(const LightmapData& other) const = 0;
  virtual void SetCoordinates(const std::vector<TexCoord2>& coordinates) = 0;
  // One entry per vertex; empty when there are none.
  virtual const std::vector<TexCoord2>& Coordinates() const = 0;
};

// Makes the (empty) light-map data of a mesh.
using LightmapDataFactory = std::unique_ptr<LightmapData> (*)(Mesh& mesh);
// Registers the factory (null: none; meshes then keep no light-map data)
// and returns the previous one.
LightmapDataFactory SetLightmapDataFactory(LightmapDataFactory factory);
LightmapDataFactory GetLightmapDataFactory();

// The pick-id pass as meshes draw into it.
class IdBuffer {
 public:
  virtual ~IdBuffer();
  // The next object id; the device draws with it from now on.
  virtual uint32_t NextId() = 0;
  // Draws the triangles in the current id under the world matrix.
  virtual void DrawMesh(const VertexBuffer* vertices, const IndexBuffer* indices, int vertexCount,
                        int triangleCount, const RenderMaterial& material, const Matrix4& world,
                        int argument) = 0;
};

// ---- Meshes.

// Tag of the constructor that shares another mesh's buffers.
enum class ShareBuffers { kShare };

class Mesh {
 public:
  static constexpr uint32_t kRecordMarker = 0x44444444;
  // Transparency modes.
  static constexpr int kAlwaysTransparent = 1;
  static constexpr int kTransparentByMaterial = 2;
  // Lighting modes.
  static constexpr int kNoLighting = 0;
  static constexpr int kVertexLighting = 1;
  static constexpr int kLightmapLighting = 2;

  // No buffers, counts 0, default material, empty bounds, transparency by
  // material, owning, light-mapped.
  Mesh();
  // A copy of the vertices and of the indices less indexBase (an index
  // buffer of at least one index), and of `vertexCount` colours when given.
  Mesh(const Vertex* vertices, const uint16_t* indices, int indexBase, int vertexCount,
       int indexCount, const RenderMaterial& material, const uint32_t* colours);
  // Uses the other mesh's buffers, skin weights, bind pose, tangent stream,
  // picking tree and bounds; copies its material, transparency and lighting
  // modes; owns nothing; no colour stream or light-map data of its own.
  Mesh(const Mesh& source, ShareBuffers);
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  virtual ~Mesh();

  // Owning, with empty buffers of exactly vertexCount vertices and
  // 3 x triangleCount indices for the caller to fill.
  void CreateBuffers(int vertexCount, int triangleCount, const RenderMaterial& material);
  // A columns x rows grid of vertices (left to the caller) with its
  // triangles filled in row by row.
  void CreateGridBuffers(int columns, int rows, const RenderMaterial& material);
  // Replaces everything by the lists; colours, light-map coordinates and
  // tangents are optional (empty lists).
  void SetBuffers(const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices,
                  const std::vector<uint32_t>& colours,
                  const std::vector<TexCoord2>& lightmapCoordinates,
                  const std::vector<uint32_t>& tangents);
  void SetGeometry(const RenderMaterial& material, const std::vector<Vertex>& vertices,
                   const std::vector<uint16_t>& indices, const std::vector<uint32_t>& colours,
                   const std::vector<TexCoord2>& lightmapCoordinates,
                   const std::vector<uint32_t>& tangents);
  // An owning copy (without lighting state).
  std::unique_ptr<Mesh> Clone() const;
  // A sharing mesh takes copies of what it shares; nothing for an owner.
  void Unshare();
  // Takes the index buffer over (null: none); the tangent stream goes.
  void SetIndexBuffer(std::shared_ptr<IndexBuffer> buffer);
  // Gives up buffers, streams, skin data, tree and light-map data; counts 0
  // and empty bounds. The material stays.
  void Release();

  // ---- Picking, clipping and surface areas (mesh_pick.cpp).

  // Tests the mesh against the context's pick ray and records a nearer hit:
  // the distance, the world hit point, the part and the material's render
  // class, with PickContext::kWantNormal also the world hit normal. Nothing
  // for a mesh without indices, once a first-hit pick has its hit, or for a
  // mesh of render class 5 (water) unless the pick includes water. The
  // mesh's picking tree is built on the first pick that reaches its bounds.
  void Pick(const Matrix4& world, PickContext& context, Part* part, Object* object);
  // For a mesh that owns its buffers and has indices: cuts every triangle by
  // the planes and rebuilds the mesh from the kept pieces (fans, equal
  // vertices welded). The colour stream and light-map data go, a tangent
  // stream is computed again. A result of fewer than two triangles leaves the
  // mesh empty. A result that would need more vertices than 16-bit indices
  // reach leaves the mesh as it was.
  void ClipToPlanes(const std::vector<Plane>& planes);
  // Adds the mesh's surface under the matrix to the first entry whose id is
  // the render class of the mesh's material (nothing when there is none), in
  // the area of the material's texture name (matched without regard to case)
  // and owner flag, appended when missing.
  void AddToMaterialsList(std::vector<MaterialsListEntry>& entries, const Matrix4& matrix) const;

  // ---- Bounds.

  void ComputeBounds();
  // Grows the box by the mesh under the matrix: by its transformed bounds,
  // or with exact (and not skinned) by its transformed vertices unless the
  // transformed bounds already lie inside the box.
  void AddTransformedBounds(const Matrix4& matrix, BoundingBox& box, bool exact) const;
  // Grows the rectangle (when given) by the mesh's screen rectangle through
  // the matrix and the view (null: the main view). False when the mesh is
  // not in view.
  bool AddScreenRect(const Matrix4& matrix, ScreenRect* rectangle,
                     const ProjectionContext* view) const;

  // ---- Normals, tangents and streams.

  void RecomputeNormals(bool normalise);
  void UpdateTangents(bool force);
  // The colour stream, made when missing; with fillWhite every colour white.
  void CreateVertexLightBuffer(bool fillWhite);
  void FillColourStream(uint32_t colour);
  // Positions and normals through the matrix; a mirroring matrix reverses
  // every triangle's winding.
  void TransformVertices(const Matrix4& matrix);

  // ---- The model-file record.

  // With flip every triangle's first and third index are swapped in the
  // file (the mesh is unchanged). False on the first short write.
  bool Write(DataStream& stream, PersistStream* persist, bool flip) const;
  // Reads one record; false for a short or damaged record (counts or
  // indices that the record cannot hold). With flip each triangle's first
  // and third index are swapped.
  bool Read(DataStream& stream, PersistStream* persist, bool flip);

  // ---- Drawing and lighting.

  void Draw(RenderContext& context, const Matrix4& world);
  void DrawBuffers(RenderContext& context, ShaderState& state, bool beginPass);
  void QueueDeferred(RenderContext& context, const Matrix4& world);
  // The view-space depth of the first vertex (1 without indices).
  float DepthKey(const RenderContext& context, const Matrix4& world) const;
  void DrawShadow(RenderContext& context, const Matrix4& world);
  void DrawIds(IdBuffer& buffer, const Matrix4& world, int argument);
  // Skins the vertices from the bind pose with the context's bone palette.
  void Skin(RenderContext& context);
  bool CanBatchWith(const Mesh& other) const;
  // Appends the mesh under the matrix to the lists of a batch being built.
  void AppendToBatch(const Matrix4& world, std::vector<Vertex>& vertices,
                     std::vector<uint16_t>& indices, std::vector<uint32_t>& colours,
                     std::vector<TexCoord2>& lightmapCoordinates,
                     std::vector<uint32_t>& tangents) const;
  void PrepareLighting(const Matrix4& world, LMapMgr& manager);
  void BuildLightmap(const Matrix4& world, LMapMgr& manager);
  void ComputeVertexLighting(const Matrix4& world, LMapMgr& manager);
  void DiscardLightmap();
  bool LightmapReady() const;

  // False for a skinned mesh; mode 1 always, mode 2 when the material is.
  bool IsTransparent() const;

  // ---- State.

  int VertexCount() const { return vertexCount_; }
  int IndexCount() const { return indexCount_; }
  int TriangleCount() const { return indexCount_ / 3; }
  const BoundingBox& Bounds() const { return bounds_; }
  const RenderMaterial& Material() const { return material_; }
  RenderMaterial& Material() { return material_; }
  void SetMaterial(const RenderMaterial& material) { material_ = material; }
  int TransparencyMode() const { return transparencyMode_; }
  void SetTransparencyMode(int mode) { transparencyMode_ = mode; }
  int LightingMode() const { return lightingMode_; }
  void SetLightingMode(int mode) { lightingMode_ = mode; }
  bool OwnsBuffers() const { return ownsBuffers_; }
  bool IsSkinned() const { return skinWeights_ != nullptr; }
  bool HasBindPose() const { return bindPose_ != nullptr; }

  const VertexBuffer* Vertices() const { return vertexBuffer_.get(); }
  const IndexBuffer* Indices() const { return indexBuffer_.get(); }
  const StreamBuffer* ColourStream() const { return colourStream_.get(); }
  const StreamBuffer* TangentStream() const { return tangentStream_.get(); }
  // Null when not skinned / without a bind pose.
  const std::vector<SkinWeight>* SkinWeights() const { return skinWeights_.get(); }
  const std::vector<Vertex>* BindPose() const { return bindPose_.get(); }
  // Write access to the buffers (null when there are none); the device
  // uploads the new contents on the next draw. Call ComputeBounds after
  // moving vertices.
  VertexBuffer* EditVertices() { return vertexBuffer_.get(); }
  IndexBuffer* EditIndices() { return indexBuffer_.get(); }
  StreamBuffer* EditColourStream() { return colourStream_.get(); }
  // Makes the mesh skinned: one weight per vertex; the current vertices
  // become the bind pose. An empty list makes it unskinned.
  void SetSkinWeights(const std::vector<SkinWeight>& weights);

  // The picking tree (built on the first pick).
  TriangleTree* Tree() const { return tree_.get(); }
  LightmapData* Lightmap() const { return lightmap_.get(); }

 private:
  void ResetToEmpty();
  void CopyIn(const Vertex* vertices, int vertexCount, const uint16_t* indices, int indexCount,
              int indexBase, size_t minimumIndices);
  void ClearTree();
  void ReleaseTangents();

  std::shared_ptr<VertexBuffer> vertexBuffer_;
  std::shared_ptr<IndexBuffer> indexBuffer_;
  std::shared_ptr<TriangleTree> tree_;
  std::shared_ptr<std::vector<SkinWeight>> skinWeights_;
  std::shared_ptr<std::vector<Vertex>> bindPose_;
  std::shared_ptr<StreamBuffer> tangentStream_;
  int vertexCount_ = 0;
  int indexCount_ = 0;
  RenderMaterial material_;
  std::shared_ptr<StreamBuffer> colourStream_;
  BoundingBox bounds_;
  int transparencyMode_ = kTransparentByMaterial;
  bool ownsBuffers_ = true;
  int lightingMode_ = kLightmapLighting;
  std::unique_ptr<LightmapData> lightmap_;
};

// The tangent stream of a mesh: for each of vertexCount vertices (normals
// read from the vertices) the packed tangent and handedness (A handedness,
// R, G, B tangent x, y, z, each (c x 0.5 + 0.5) x 255 rounded).
void ComputeTangents(uint32_t* out, const Vertex* vertices, const uint16_t* indices,
                     int vertexCount, int indexCount);

// A transparent mesh queued for the end of the pass.
class DeferredRenderMesh : public DeferredRender {
 public:
  DeferredRenderMesh(Mesh& mesh, const Matrix4& world, float depthKey, bool grey);
  // Draws the mesh with the queued matrix under the queued grey flag, then
  // sets the world matrix back to the identity.
  void Draw(RenderContext& context) override;

  Matrix4 world;
  Mesh* mesh;  // not owned
  bool meshGreyFlag;
};
