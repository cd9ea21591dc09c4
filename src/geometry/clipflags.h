#pragma once
// Small shared builders and tests: clip flags of homogeneous points and the
// visibility of boxes, screen rectangles of point sets, the snap of a drawn
// direction to the eight compass directions, index lists of regular vertex
// grids, and the band of textured quads between two matching polylines.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class MeshBuilder;
class Mesh;
class RenderMaterial;

// ---- Views (the main view is provided by the application frame).

// What the screen tests read of a view: its viewport rectangle and its
// view and projection matrices with their product view x projection.
struct ProjectionContext {
  ScreenRect viewport;
  Matrix4 view;
  Matrix4 projection;
  Matrix4 viewProjection;
};

// The main view as the tests here see it. The application frame registers
// the real one at start-up; tests register a fake.
class MainViewSource {
 public:
  virtual ~MainViewSource() = default;
  // 0 and 1 are the orthographic plan and top cameras, 2 the perspective
  // camera.
  virtual int ActiveCameraSlot() const = 0;
  virtual const ProjectionContext& Projection() const = 0;
};

// The registered main view, or null when there is none.
MainViewSource* GetMainView();
// Registers the main view (null for none) and returns the previous one.
MainViewSource* SetMainView(MainViewSource* view);
// View::ProjectToScreen: the point through the main view in integer client
// coordinates (kept within +-1e9). False without a main view or for a point
// that cannot be projected.
bool ProjectToMainView(const Point3& p, ScreenPoint& out);

// ---- Clip flags and screen rectangles.

// The empty-to-grow integer rectangle.
inline constexpr ScreenRect kEmptyGrowRect{2147483647, 2147483647, -2147483647, -2147483647};

// Grows the rectangle to include the point.
void ExtendRect(ScreenRect& rectangle, const ScreenPoint& point);

// The planes the homogeneous point lies outside of (kClipLeft ... kClipFar
// of matrix4.h; z < 0 for the near plane, strict comparisons, so a point on
// a plane is inside). ORs them into orFlags and ANDs them into andFlags.
uint32_t ComputeClipFlags(const Point4& point, uint32_t& orFlags, uint32_t& andFlags);

// True when the box may be visible through the matrix (world x view x
// projection): not all of its corners lie outside one plane. The box is
// first widened in x and z by 72 when the main view shows its plan camera
// (slot 0), else by 0.5. The widened corners go to `corners` when given,
// in BoundingBox::GetCorners order.
bool IsBoxInFrustum(const BoundingBox& box, const Matrix4& matrix, Point3* corners = nullptr);

// The screen rectangle of `count` points, the first at `first` and each
// `stride` bytes after the one before (0: sizeof(Point3)), through the world
// matrix and the view (the main view when null). Points behind the near
// plane are left out; others outside the view have their screen position
// clamped to [-8000, 8000]. Each point covers its pixel (one more in x and
// y). True when the rectangle is not empty and meets the viewport; the
// rectangle itself is not clipped. False without a view.
bool ProjectPointsRect(const Matrix4& world, const Point3* first, int count, int stride,
                       ScreenRect& rectangle, const ProjectionContext* view = nullptr);

// Snaps the plan direction from origin to point to the nearest axis or
// diagonal, keeping the longer component; the point's y is unchanged.
void SnapToEightDirections(const Point3& origin, Point3& point);

// ---- Grid index lists.

// A 16-bit index buffer of the rendering device, as far as the strip
// builder needs it. Implemented by the device layer.
class IndexBuffer16 {
 public:
  virtual ~IndexBuffer16() = default;
  // Gives write access to `size` bytes from `offset` through *data. Result:
  // 0, or a negative device code on failure.
  virtual long Lock(size_t offset, size_t size, void** data, uint32_t flags) = 0;
  virtual long Unlock() = 0;
};

// Fills the buffer with a triangle strip over the block of a vertex grid:
// the grid rectangle gives the row stride (right - left), the block
// rectangle the vertices to cover (right - left columns from `left`,
// bottom - top rows from `top`). Each pair of rows is one strip; strips
// are joined by two repeated indices. The count must be
// 2 * (rows * (columns + 1) - columns) - 4; any other count, or a failed
// lock, ends the program.
void BuildTriStrip(IndexBuffer16& buffer, uint32_t count, const ScreenRect& grid,
                   const ScreenRect& block);

// Two triangles per cell of a grid of `rows` rows of `perRow` vertices
// stored row by row: (k, k + perRow, k + 1) and
// (k + 1, k + perRow, k + perRow + 1). The output must hold
// 6 * (perRow - 1) * (rows - 1) indices. Returns the end of the written
// indices.
uint16_t* BuildGridIndices16(uint16_t* out, int perRow, int rows);
uint32_t* BuildGridIndices32(uint32_t* out, int perRow, int rows);

// ---- Bands.

// Adds the quads between two polylines of the same length (others add
// nothing): quad j joins A[j-1], A[j], B[j], B[j-1] (and the closing one
// on a closed line). Near-duplicate points (closer than 0.1) removed from
// both lines are dropped first. A segment whose skip flag (at its first
// point) is set adds nothing. With wall mapping the vertices take the
// ground-plane normals of A (per point, or the segment's first point's)
// where they agree with the face, and texture coordinates (running length,
// height above baseHeight) x textureScale; otherwise the face normal and
// (x, z) x textureScale. swapUV exchanges u and v.
void BuildBandBetweenPolylines(MeshBuilder& builder, const std::vector<Point3>& lineA,
                               const std::vector<Point3>& lineB, float textureScale, bool closed,
                               bool wallMapping, const std::vector<uint8_t>* skipFlags,
                               bool perPointNormals, float baseHeight, bool swapUV);

// What the band meshes need of the mesh layer: turning a builder's
// triangles into meshes. The mesh layer registers it at start-up.
class MeshMaker {
 public:
  virtual ~MeshMaker() = default;
  // MeshBuilder::MakeMeshes: appends the builder's triangles as meshes with
  // the material; `clear` empties the builder afterwards.
  virtual void MakeMeshes(MeshBuilder& builder, std::vector<Mesh*>& meshes,
                          const RenderMaterial& material, bool clear) = 0;
  // MeshBuilder::MakeMeshesByMaterial: the same, split by a per-triangle
  // material index list.
  virtual void MakeMeshesByMaterial(MeshBuilder& builder, std::vector<Mesh*>& meshes,
                                    const RenderMaterial& material,
                                    const std::vector<int32_t>& triangleMaterials, int flags,
                                    int last) = 0;
};

// The registered mesh maker, or null.
MeshMaker* GetMeshMaker();
// Registers the mesh maker (null for none) and returns the previous one.
MeshMaker* SetMeshMaker(MeshMaker* maker);

// Builds the band of BuildBandBetweenPolylines in a welding builder of its
// own and appends its meshes to `meshes` (split by the per-triangle
// materials when given). Nothing is appended without a mesh maker.
void BuildBandMeshes(std::vector<Mesh*>& meshes, const std::vector<Point3>& lineA,
                     const std::vector<Point3>& lineB, float textureScale,
                     const RenderMaterial& material, bool closed, bool wallMapping,
                     const std::vector<uint8_t>* skipFlags, bool perPointNormals,
                     const std::vector<int32_t>* triangleMaterials, float baseHeight,
                     bool swapUV);
