/*
 * Keeps a triangle mesh's geometry and the data derived from it: it fills vertex and index
 * buffers, computes tangents and bounds, transforms vertices, and writes and reads the binary
 * model record. Buffers are held by shared pointers, and ownsBuffers_ decides whether this mesh
 * may rework their contents; Unshare turns a sharing mesh into an owner by copying them. Derived
 * data depends on order: vertices and indices come first, then tangents, then ComputeBounds, which
 * also clears an owned triangle tree. The mesh's counts are kept apart from the buffer sizes, so
 * loops use HeldVertices and HeldIndices, which take the smaller of the two.
 */
#include "render/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/datastream.h"
#include "geometry/clipflags.h"
#include "geometry/meshnormals.h"
#include "render/triangletree.h"

namespace {

// While this is null, SetBuffers makes no lightmap and passes over the lightmap coordinates it was
// given.
LightmapDataFactory g_lightmapFactory = nullptr;

// A tangent no longer than this is left unnormalised in ComputeTangents, which avoids dividing by
// a length near zero.
constexpr float kTolerance = 0.00001f;
// 16-bit indices reach at most this many vertices.
constexpr int64_t kMaxVertices = 65536;

// Without a device the answer is false, so tangents are still made for meshes built before one
// exists.
bool DeviceIsLowEnd() {
  const Device* device = GetDevice();
  return device && device->IsLowEnd();
}

// The matrix that carries normals: the inverse transpose of the matrix
// without its translation.
Matrix4 NormalMatrix(const Matrix4& matrix) {
  // A matrix that doubles x must halve the x of a normal for it to stay at right angles to its
  // surface, which the inverse transpose does. The result is not of unit length, so
  // TransformVertices normalises afterwards. The translation goes first because transposing would
  // move it into the w column.
  Matrix4 normal = matrix;
  normal.SetTranslationXYZ(0.0f, 0.0f, 0.0f);
  normal.Invert();
  normal.Transpose();
  return normal;
}

// One tangent component in -1..1 as a byte: (c x 0.5 + 0.5) x 255 rounded
// half away from zero, clamped to 0..255.
uint32_t PackComponent(double c) {
  // Worked values: -1 gives 0, 0 gives 127.5 and so 128, and 1 gives 255.
  const double value = (c * 0.5 + 0.5) * 255.0;
  // Below one half (and NaN) rounds to 0, from 255 on the byte is full.
  if (!(value >= 0.5)) return 0;
  if (!(value < 255.0)) return 255;
  // Rounding half away from zero of a positive value below 256: the whole
  // part, and one more from a fraction of one half on (the fraction of such
  // a double is exact).
  const auto whole = static_cast<uint32_t>(value);
  return value - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole;
}

}  // namespace

LightmapData::~LightmapData() = default;
IdBuffer::~IdBuffer() = default;

LightmapDataFactory GetLightmapDataFactory() { return g_lightmapFactory; }

// Returns the previous factory so that a caller can put it back later.
LightmapDataFactory SetLightmapDataFactory(LightmapDataFactory factory) {
  LightmapDataFactory previous = g_lightmapFactory;
  g_lightmapFactory = factory;
  return previous;
}

// ---- Tangents.

void ComputeTangents(uint32_t* out, const Vertex* vertices, const uint16_t* indices,
                     int vertexCount, int indexCount) {
  // Adds up the texture's u and v directions over the triangles around each vertex, then makes the
  // u sum perpendicular to the normal and packs it. Without indices the sums stay zero, and a
  // vertex then gets 0xFF808080: handedness +1 as 255 and three zero components as 128.
  if (!out || !vertices || vertexCount <= 0) return;
  struct Accumulator {
    double x = 0.0, y = 0.0, z = 0.0;
  };
  // The sums of one vertex side by side; the store is kept from call to
  // call (meshes are made by the thousand).
  struct Sums {
    Accumulator u, v;
  };
  // One store per thread, so meshes can be built on several threads at once. The assign below
  // zeroes the sums of the last call but keeps the memory.
  thread_local std::vector<Sums> store;
  store.assign(static_cast<size_t>(vertexCount), Sums{});
  if (indices) {
    for (int t = 0; t + 2 < indexCount; t += 3) {
      const int i0 = indices[t];
      const int i1 = indices[t + 1];
      const int i2 = indices[t + 2];
      // A triangle with an index past the vertices is skipped whole, as its sums would land
      // outside the store.
      if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
      const Vertex& a = vertices[i0];
      const Vertex& b = vertices[i1];
      const Vertex& c = vertices[i2];
      const double e1x = double(b.x) - a.x, e1y = double(b.y) - a.y, e1z = double(b.z) - a.z;
      const double e2x = double(c.x) - a.x, e2y = double(c.y) - a.y, e2z = double(c.z) - a.z;
      const double s1 = double(b.u) - a.u, s2 = double(c.u) - a.u;
      const double t1 = double(b.v) - a.v, t2 = double(c.v) - a.v;
      // Twice the signed area of the triangle in texture space. For texture corners (0,0), (1,0)
      // and (0,1) it is 1 x 1 - 0 x 0 = 1, and the u and v directions are then simply the two
      // edges.
      const double d = s1 * t2 - t1 * s2;
      // Texture corners on one line or on one point give no direction and would divide by zero.
      if (d == 0.0) continue;
      const double r = 1.0 / d;
      const Accumulator u{r * (t2 * e1x - t1 * e2x), r * (t2 * e1y - t1 * e2y),
                          r * (t2 * e1z - t1 * e2z)};
      const Accumulator v{r * (s1 * e2x - s2 * e1x), r * (s1 * e2y - s2 * e1y),
                          r * (s1 * e2z - s2 * e1z)};
      // A shared vertex gathers the directions of all its triangles, which smooths the tangent
      // across them.
      for (int i : {i0, i1, i2}) {
        store[i].u.x += u.x;
        store[i].u.y += u.y;
        store[i].u.z += u.z;
        store[i].v.x += v.x;
        store[i].v.y += v.y;
        store[i].v.z += v.z;
      }
    }
  }
  for (int i = 0; i < vertexCount; ++i) {
    const Vertex& vertex = vertices[i];
    const double nx = vertex.nx, ny = vertex.ny, nz = vertex.nz;
    const Accumulator& a = store[i].u;
    const Accumulator& b = store[i].v;
    // Takes away the part of the u direction that runs along the normal; this is exact for a
    // normal of unit length.
    const double dot = nx * a.x + ny * a.y + nz * a.z;
    double tx = a.x - nx * dot, ty = a.y - ny * dot, tz = a.z - nz * dot;
    const double length = std::sqrt(tx * tx + ty * ty + tz * tz);
    if (length > kTolerance) {
      tx /= length;
      ty /= length;
      tz /= length;
    }
    // (n x a) . b
    const double cx = ny * a.z - nz * a.y, cy = nz * a.x - nx * a.z, cz = nx * a.y - ny * a.x;
    // Tells whether the texture is mirrored on the surface. It is -1 or +1, packed as 0 or 255,
    // and a result of exactly zero counts as +1.
    const double handedness = (cx * b.x + cy * b.y + cz * b.z < 0.0) ? -1.0 : 1.0;
    // From the top byte down: handedness, x, y, z.
    out[i] = PackComponent(handedness) << 24 | PackComponent(tx) << 16 | PackComponent(ty) << 8 |
             PackComponent(tz);
  }
}

// ---- Construction and life cycle.

Mesh::Mesh() : tree_(std::make_shared<TriangleTree>()) {}

Mesh::Mesh(const Vertex* vertices, const uint16_t* indices, int indexBase, int vertexCount,
           int indexCount, const RenderMaterial& material, const uint32_t* colours)
    : Mesh() {
  material_ = material;
  // The copy comes before the tangents and bounds because both are computed from the mesh's own
  // buffers, not from the arrays passed in.
  CopyIn(vertices, vertexCount, indices, indexCount, indexBase, 1);
  if (colours && vertexCount_ > 0) {
    colourStream_ = std::make_shared<StreamBuffer>(colours, static_cast<size_t>(vertexCount_));
  }
  UpdateTangents(false);
  ComputeBounds();
}

// Takes references to the source's buffers, arrays and tree without copying them. Changes the
// source makes inside a buffer show here too, but a buffer the source replaces does not, and the
// counts, material and bounds are separate copies from the start.
Mesh::Mesh(const Mesh& source, ShareBuffers)
    : vertexBuffer_(source.vertexBuffer_),
      indexBuffer_(source.indexBuffer_),
      tree_(source.tree_),
      skinWeights_(source.skinWeights_),
      bindPose_(source.bindPose_),
      tangentStream_(source.tangentStream_),
      vertexCount_(source.vertexCount_),
      indexCount_(source.indexCount_),
      material_(source.material_),
      bounds_(source.bounds_),
      transparencyMode_(source.transparencyMode_),
      ownsBuffers_(false),
      lightingMode_(source.lightingMode_) {
  if (!tree_) tree_ = std::make_shared<TriangleTree>();
}

Mesh::~Mesh() { Release(); }

// Null vertices still give a buffer of the asked size, for the caller to fill.
void Mesh::CopyIn(const Vertex* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                  int indexBase, size_t minimumIndices) {
  vertexCount_ = std::max(vertexCount, 0);
  indexCount_ = std::max(indexCount, 0);
  vertexBuffer_ = vertices ? std::make_shared<VertexBuffer>(vertices, size_t(vertexCount_))
                           : std::make_shared<VertexBuffer>(size_t(vertexCount_));
  // The buffer can be longer than indexCount_: with no indices and a minimum of 1 it has one slot
  // while the count stays 0.
  indexBuffer_ =
      std::make_shared<IndexBuffer>(std::max(static_cast<size_t>(indexCount_), minimumIndices));
  if (indices && indexCount_ > 0) {
    uint16_t* out = indexBuffer_->EditData();
    // Makes indices relative to this mesh's first vertex: with a base of 100, index 103 is stored
    // as 3. The result must fit 16 bits.
    for (int i = 0; i < indexCount_; ++i) out[i] = static_cast<uint16_t>(indices[i] - indexBase);
  }
}

// Replaces the material, counts, buffers and tree. Bounds and streams keep their state, so a
// caller that fills in the vertices has to bring them up to date afterwards.
void Mesh::CreateBuffers(int vertexCount, int triangleCount, const RenderMaterial& material) {
  material_ = material;
  ownsBuffers_ = true;
  tree_ = std::make_shared<TriangleTree>();
  vertexCount_ = std::max(vertexCount, 0);
  indexCount_ = 3 * std::max(triangleCount, 0);
  vertexBuffer_ = std::make_shared<VertexBuffer>(static_cast<size_t>(vertexCount_));
  indexBuffer_ = std::make_shared<IndexBuffer>(static_cast<size_t>(indexCount_));
}

void Mesh::CreateGridBuffers(int columns, int rows, const RenderMaterial& material) {
  columns = std::max(columns, 0);
  rows = std::max(rows, 0);
  // A grid of 4 columns and 3 rows has 12 vertices and 3 x 2 = 6 cells, so 12 triangles and 36
  // indices. A single row or column encloses no cell and gets vertices without triangles.
  const int cells = (columns > 1 && rows > 1) ? (columns - 1) * (rows - 1) : 0;
  CreateBuffers(columns * rows, 2 * cells, material);
  if (cells > 0) BuildGridIndices16(indexBuffer_->EditData(), columns, rows);
}

void Mesh::SetBuffers(const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices,
                      const std::vector<uint32_t>& colours,
                      const std::vector<TexCoord2>& lightmapCoordinates,
                      const std::vector<uint32_t>& tangents) {
  // Lets go of the old data first, so streams, skin arrays or a lightmap made for the old vertices
  // cannot survive next to the new ones.
  Release();
  // Must be set before UpdateTangents below, which does nothing for a sharing mesh.
  ownsBuffers_ = true;
  CopyIn(vertices.data(), static_cast<int>(vertices.size()), indices.data(),
         static_cast<int>(indices.size()), 0, 1);
  const size_t count = static_cast<size_t>(vertexCount_);
  if (!colours.empty() && count > 0) {
    colourStream_ = std::make_shared<StreamBuffer>(count);
    // A longer list is cut at the vertex count; a shorter one leaves the rest of the stream as it
    // was created.
    std::copy_n(colours.begin(), std::min(count, colours.size()), colourStream_->EditData());
  }
  if (!DeviceIsLowEnd() && count > 0) {
    // Tangents passed in are taken as they are; otherwise they are computed from the buffers just
    // filled.
    if (!tangents.empty()) {
      tangentStream_ = std::make_shared<StreamBuffer>(count);
      std::copy_n(tangents.begin(), std::min(count, tangents.size()), tangentStream_->EditData());
    } else {
      UpdateTangents(false);
    }
  }
  if (!lightmapCoordinates.empty() && count > 0 && g_lightmapFactory) {
    // Called once the buffers are in place, so the factory sees the new geometry. It may return
    // null, and the mesh then has no lightmap.
    lightmap_ = g_lightmapFactory(*this);
    if (lightmap_) lightmap_->SetCoordinates(lightmapCoordinates);
  }
  ComputeBounds();
}

void Mesh::SetGeometry(const RenderMaterial& material, const std::vector<Vertex>& vertices,
                       const std::vector<uint16_t>& indices, const std::vector<uint32_t>& colours,
                       const std::vector<TexCoord2>& lightmapCoordinates,
                       const std::vector<uint32_t>& tangents) {
  // Release, called inside SetBuffers, does not touch the material, so it can be set first.
  material_ = material;
  SetBuffers(vertices, indices, colours, lightmapCoordinates, tangents);
}

// A deep copy that owns its buffers and starts with a tree of its own, so either mesh can be
// changed or destroyed without affecting the other.
std::unique_ptr<Mesh> Mesh::Clone() const {
  auto copy = std::make_unique<Mesh>();
  copy->CreateBuffers(vertexCount_, indexCount_ / 3, material_);
  // CreateBuffers counts in whole triangles: 7 indices would become 2 triangles and 6 indices, so
  // the true count is put back.
  copy->indexCount_ = indexCount_;
  if (vertexBuffer_)
    copy->vertexBuffer_ =
        std::make_shared<VertexBuffer>(vertexBuffer_->Data(), vertexBuffer_->Count());
  if (indexBuffer_)
    copy->indexBuffer_ = std::make_shared<IndexBuffer>(indexBuffer_->Data(), indexBuffer_->Count());
  copy->bounds_ = bounds_;
  copy->transparencyMode_ = transparencyMode_;
  if (skinWeights_) copy->skinWeights_ = std::make_shared<std::vector<SkinWeight>>(*skinWeights_);
  if (bindPose_) copy->bindPose_ = std::make_shared<std::vector<Vertex>>(*bindPose_);
  if (colourStream_) {
    copy->colourStream_ =
        std::make_shared<StreamBuffer>(colourStream_->Data(), colourStream_->Count());
  }
  if (tangentStream_ && !DeviceIsLowEnd()) {
    copy->tangentStream_ =
        std::make_shared<StreamBuffer>(tangentStream_->Data(), tangentStream_->Count());
  }
  return copy;
}

// Gives this mesh private copies so that the editing methods take effect on it. The meshes that
// shared the old buffers keep them unchanged; a mesh that owns its buffers returns at once.
void Mesh::Unshare() {
  if (ownsBuffers_) return;
  if (vertexBuffer_)
    vertexBuffer_ = std::make_shared<VertexBuffer>(vertexBuffer_->Data(), vertexBuffer_->Count());
  if (indexBuffer_) {
    indexBuffer_ = std::make_shared<IndexBuffer>(indexBuffer_->Data(),
                                                 std::max<size_t>(indexBuffer_->Count(), 1));
  }
  if (tangentStream_)
    tangentStream_ =
        std::make_shared<StreamBuffer>(tangentStream_->Data(), tangentStream_->Count());
  if (skinWeights_) skinWeights_ = std::make_shared<std::vector<SkinWeight>>(*skinWeights_);
  if (bindPose_) bindPose_ = std::make_shared<std::vector<Vertex>>(*bindPose_);
  // The old tree still serves the owner. Keeping it would let this mesh, now an owner itself,
  // clear it through ClearTree.
  tree_ = std::make_shared<TriangleTree>();
  ownsBuffers_ = true;
}

void Mesh::SetIndexBuffer(std::shared_ptr<IndexBuffer> buffer) {
  indexBuffer_ = std::move(buffer);
  // The whole buffer counts as used, and a null buffer gives a mesh without triangles.
  indexCount_ = indexBuffer_ ? static_cast<int>(indexBuffer_->Count()) : 0;
  // Tangents depend on the triangles, so the old ones go. They are not rebuilt here;
  // UpdateTangents makes new ones.
  tangentStream_.reset();
  ComputeBounds();
}

void Mesh::Release() {
  colourStream_.reset();
  // A sharing mesh only lets go of its references: the owner's buffers,
  // arrays and tree stay as they are.
  vertexBuffer_.reset();
  indexBuffer_.reset();
  tangentStream_.reset();
  skinWeights_.reset();
  bindPose_.reset();
  tree_ = std::make_shared<TriangleTree>();
  // The counts go to 0 along with the buffers, so no later loop runs over data that is gone. The
  // material and the ownership flag stay.
  vertexCount_ = 0;
  indexCount_ = 0;
  bounds_.Clear();
  lightmap_.reset();
}

void Mesh::ClearTree() {
  // A sharing mesh holds the owner's tree and must not empty it for the others.
  if (ownsBuffers_ && tree_) tree_->Clear();
}

// The next UpdateTangents builds them again, even without force.
void Mesh::ReleaseTangents() { tangentStream_.reset(); }

// Needs the vertices in place first, because both arrays are sized to the vertex count. An empty
// list switches skinning off.
void Mesh::SetSkinWeights(const std::vector<SkinWeight>& weights) {
  if (weights.empty()) {
    skinWeights_.reset();
    bindPose_.reset();
    return;
  }
  const size_t count = static_cast<size_t>(vertexCount_);
  skinWeights_ = std::make_shared<std::vector<SkinWeight>>(weights);
  // One weight per vertex: surplus entries are dropped and missing ones are added as default
  // entries.
  skinWeights_->resize(count);
  // A copy of the vertices as they are now, so later changes to the vertex buffer leave the bind
  // pose alone.
  bindPose_ = std::make_shared<std::vector<Vertex>>(vertexBuffer_ ? vertexBuffer_->Items()
                                                                  : std::vector<Vertex>());
  bindPose_->resize(count);
}

// ---- Bounds.

namespace {

// The vertices and indices a mesh can read: its counts, never more than
// its buffers hold.
int HeldVertices(const VertexBuffer* buffer, int count) {
  // A count of 10 over a buffer of 8 gives 8; a negative count or a null buffer gives 0.
  return buffer ? static_cast<int>(std::min<size_t>(buffer->Count(), size_t(std::max(count, 0))))
                : 0;
}

int HeldIndices(const IndexBuffer* buffer, int count) {
  return buffer ? static_cast<int>(std::min<size_t>(buffer->Count(), size_t(std::max(count, 0))))
                : 0;
}

bool IsEmptyBox(const BoundingBox& box) {
  // Written as a negated test so that a box with a NaN bound counts as empty too.
  return !(box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z);
}

bool InsideBox(const BoundingBox& box, const Point3& p) {
  return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y &&
         p.z >= box.min.z && p.z <= box.max.z;
}

// The right and bottom edges are outside: a rectangle from 0 to 10 holds x = 9 but not x = 10.
bool PointInRect(const ScreenRect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

// Measures the box in the mesh's own space from the positions in the buffer; without vertices it
// stays cleared. Call it after any change of positions.
void Mesh::ComputeBounds() {
  bounds_.Clear();
  const int count = HeldVertices(vertexBuffer_.get(), vertexCount_);
  for (int i = 0; i < count; ++i) {
    const Vertex& v = vertexBuffer_->Data()[i];
    bounds_.Extend(Point3(v.x, v.y, v.z));
  }
  ClearTree();
}

void Mesh::AddTransformedBounds(const Matrix4& matrix, BoundingBox& box, bool exact) const {
  // A mesh without vertices adds nothing (its empty bounds have no corners).
  if (IsEmptyBox(bounds_)) return;
  Point3 corners[8];
  bounds_.GetCorners(corners);
  for (Point3& corner : corners) corner = Point3::Transform(corner, matrix);
  // The turned box can be larger than the turned mesh: around a tube of radius 1, a square box
  // turned by 45 degrees reaches 1.414 while the tube still reaches 1. Exact therefore goes
  // through the vertices, except for a skinned mesh, which uses the corners.
  if (exact && !IsSkinned()) {
    bool inside = true;
    for (const Point3& corner : corners) inside = inside && InsideBox(box, corner);
    // When all eight corners lie inside the target box, no vertex between them can widen it, so
    // the loop over the vertices is spared.
    if (inside) return;
    const int count = HeldVertices(vertexBuffer_.get(), vertexCount_);
    for (int i = 0; i < count; ++i) {
      const Vertex& v = vertexBuffer_->Data()[i];
      box.Extend(Point3::Transform(Point3(v.x, v.y, v.z), matrix));
    }
    return;
  }
  box.ExtendByPoints(corners, 8);
}

bool Mesh::AddScreenRect(const Matrix4& matrix, ScreenRect* rectangle,
                         const ProjectionContext* view) const {
  Point3 corners[8];
  bounds_.GetCorners(corners);
  ScreenRect result;
  bool ok = ProjectPointsRect(matrix, corners, 8, sizeof(Point3), result, view);
  // Without a rectangle the call just tells whether the corners of the bounds could be projected.
  if (!ok || !rectangle) return ok;
  // Two opposite corners inside mean the whole projected box is inside, so the rectangle cannot
  // grow and the vertices need no projecting.
  if (PointInRect(*rectangle, result.left, result.top) &&
      PointInRect(*rectangle, result.right, result.bottom)) {
    return ok;
  }
  const int count = HeldVertices(vertexBuffer_.get(), vertexCount_);
  if (count <= 0) return false;
  ScreenRect exact;
  // Reads the positions straight out of the vertex array: x, y and z lie together, and the stride
  // of sizeof(Vertex) steps over the other fields.
  ok = ProjectPointsRect(matrix, reinterpret_cast<const Point3*>(&vertexBuffer_->Data()[0].x),
                         count, sizeof(Vertex), exact, view);
  if (!ok) return false;
  // A rectangle without area counts as not started and is replaced. Merging 100..200 into an
  // all-zero rectangle would give 0..200 and pull in the screen's corner.
  if (rectangle->Width() <= 0 || rectangle->Height() <= 0) {
    *rectangle = exact;
  } else {
    rectangle->left = std::min(rectangle->left, exact.left);
    rectangle->top = std::min(rectangle->top, exact.top);
    rectangle->right = std::max(rectangle->right, exact.right);
    rectangle->bottom = std::max(rectangle->bottom, exact.bottom);
  }
  return true;
}

// ---- Normals, tangents and streams.

void Mesh::RecomputeNormals(bool normalise) {
  // A sharing mesh is left alone, since new normals would show in every mesh that uses the buffer.
  if (!ownsBuffers_ || indexCount_ == 0 || !vertexBuffer_ || !indexBuffer_) return;
  const int count = HeldVertices(vertexBuffer_.get(), vertexCount_);
  const int indices = HeldIndices(indexBuffer_.get(), indexCount_);
  FaceNormalOptions options;
  options.normalise = normalise;
  RecomputeFaceNormals(vertexBuffer_->EditData(), static_cast<size_t>(count),
                       indexBuffer_->Data(), static_cast<size_t>(indices), options);
  // The tangents were made perpendicular to the old normals. They are rebuilt only where the mesh
  // had them.
  if (tangentStream_) {
    tangentStream_.reset();
    UpdateTangents(false);
  }
}

void Mesh::UpdateTangents(bool force) {
  if (!ownsBuffers_) return;
  // A low-end device gets no tangents, and a stream that is already there is dropped even without
  // force.
  if (DeviceIsLowEnd()) {
    tangentStream_.reset();
    return;
  }
  if (force) tangentStream_.reset();
  // Without force an existing stream is kept, so callers that changed the geometry either reset it
  // first or pass true.
  if (tangentStream_ || vertexCount_ <= 0 || !vertexBuffer_) return;
  const int count = HeldVertices(vertexBuffer_.get(), vertexCount_);
  tangentStream_ = std::make_shared<StreamBuffer>(static_cast<size_t>(vertexCount_));
  ComputeTangents(tangentStream_->EditData(), vertexBuffer_->Data(),
                  indexBuffer_ ? indexBuffer_->Data() : nullptr, count,
                  HeldIndices(indexBuffer_.get(), indexCount_));
}

void Mesh::CreateVertexLightBuffer(bool fillWhite) {
  // An existing stream keeps its colours unless fillWhite is set.
  if (!colourStream_ && vertexCount_ > 0) {
    colourStream_ = std::make_shared<StreamBuffer>(static_cast<size_t>(vertexCount_));
  }
  if (fillWhite) FillColourStream(0xFFFFFFFFu);
}

void Mesh::FillColourStream(uint32_t colour) {
  // Needs a stream made beforehand and does nothing for a mesh without indices; otherwise the
  // whole stream is filled.
  if (indexCount_ == 0 || !colourStream_) return;
  std::vector<uint32_t>& colours = colourStream_->Edit();
  std::fill(colours.begin(), colours.end(), colour);
}

void Mesh::TransformVertices(const Matrix4& matrix) {
  // Works in place on an owned buffer. A sharing mesh has to be unshared first, or nothing
  // happens.
  if (!ownsBuffers_ || !vertexBuffer_) return;
  const Matrix4 normalMatrix = NormalMatrix(matrix);
  const int count = HeldVertices(vertexBuffer_.get(), vertexCount_);
  Vertex* vertices = vertexBuffer_->EditData();
  for (int i = 0; i < count; ++i) {
    Vertex& v = vertices[i];
    const Point3 p = Point3::Transform(Point3(v.x, v.y, v.z), matrix);
    Point3 n = Point3::Transform(Point3(v.nx, v.ny, v.nz), normalMatrix);
    n.Normalize();
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.nx = n.x;
    v.ny = n.y;
    v.nz = n.z;
  }
  // Mirroring reverses the winding, which would turn the faces inside out. Swapping the outer
  // indices turns it back: (0, 1, 2) becomes (2, 1, 0).
  if (matrix.IsMirrored() && indexBuffer_) {
    const int indices = HeldIndices(indexBuffer_.get(), indexCount_);
    uint16_t* index = indexBuffer_->EditData();
    for (int t = 0; t + 2 < indices; t += 3) std::swap(index[t], index[t + 2]);
  }
  if (tangentStream_) {
    tangentStream_.reset();
    UpdateTangents(false);
  }
  ComputeBounds();
}

// ---- The model-file record.

namespace {

// Goes to the stream as raw bytes, so the order and size of the fields are the file format. The
// skin weight count is either 0 or equal to the vertex count.
struct RecordHeader {
  uint32_t marker;
  int32_t vertexCount;
  int32_t triangleCount;
  int32_t skinWeightCount;
};
static_assert(sizeof(RecordHeader) == 16);

}  // namespace

// The record is the header, the material, the vertices, the indices and then the skin weights;
// Read expects the same order. The first short write returns false and leaves the part already
// written in the stream.
bool Mesh::Write(DataStream& stream, PersistStream* persist, bool flip) const {
  const int vertices = HeldVertices(vertexBuffer_.get(), vertexCount_);
  // Counts whole triangles, so 7 indices are written as 2 triangles and the last index is left
  // out.
  const int triangles = HeldIndices(indexBuffer_.get(), indexCount_) / 3;
  // Weights are written only when there is one for every vertex written; otherwise the header says
  // 0 and the record has no skin part.
  const bool skinned = skinWeights_ && skinWeights_->size() >= static_cast<size_t>(vertices);
  const RecordHeader header{kRecordMarker, vertices, triangles, skinned ? vertices : 0};
  if (stream.Write(&header, sizeof(header)) != sizeof(header)) return false;
  if (!material_.Write(stream, persist)) return false;
  const uint32_t vertexBytes = static_cast<uint32_t>(vertices) * sizeof(Vertex);
  if (vertexBytes > 0 && stream.Write(vertexBuffer_->Data(), vertexBytes) != vertexBytes) {
    return false;
  }
  std::vector<uint16_t> indices;
  // A copy, so that flipping the winding for the file leaves the mesh itself as it is.
  if (triangles > 0) indices.assign(indexBuffer_->Data(), indexBuffer_->Data() + triangles * 3);
  if (flip) {
    for (size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t], indices[t + 2]);
  }
  const uint32_t indexBytes = static_cast<uint32_t>(indices.size() * sizeof(uint16_t));
  if (indexBytes > 0 && stream.Write(indices.data(), indexBytes) != indexBytes) return false;
  if (skinned && vertices > 0) {
    const uint32_t skinBytes = static_cast<uint32_t>(vertices) * sizeof(SkinWeight);
    if (stream.Write(skinWeights_->data(), skinBytes) != skinBytes) return false;
  }
  return true;
}

bool Mesh::Read(DataStream& stream, PersistStream* persist, bool flip) {
  RecordHeader header{};
  if (stream.Read(&header, sizeof(header)) != sizeof(header)) return false;
  if (header.marker != kRecordMarker) return false;
  // The counts come from outside: check them against what a mesh can hold
  // and against what the stream still holds before anything is made.
  const int64_t vertices = header.vertexCount;
  const int64_t triangles = header.triangleCount;
  if (vertices < 0 || vertices > kMaxVertices || triangles < 0) return false;
  // Weights come for every vertex or not at all.
  if (header.skinWeightCount != 0 && header.skinWeightCount != header.vertexCount) return false;
  const bool skinned = header.skinWeightCount != 0;
  // Summed in 64 bits so that large counts cannot wrap around to a small size. Two triangles, for
  // instance, ask for 2 x 3 x 2 = 12 bytes of indices.
  const uint64_t needed = RenderMaterial::kRecordSize + uint64_t(vertices) * sizeof(Vertex) +
                          uint64_t(triangles) * 3 * sizeof(uint16_t) +
                          (skinned ? uint64_t(vertices) * sizeof(SkinWeight) : 0);
  const uint64_t size = stream.GetSize();
  const uint64_t position = stream.Tell();
  // The position is tested first because size - position would wrap around if it lay past the end.
  if (position > size || needed > size - position) return false;
  // The index count is kept in an int, so at most 715,827,882 triangles pass.
  if (triangles * 3 > INT32_MAX) return false;

  // Until this call the mesh is unchanged. From here on a false result can leave it partly
  // replaced, so the caller should not use it.
  if (!material_.Read(stream, persist)) return false;

  // These belong to the old vertices. The record holds no colours or lightmap, so the mesh has
  // neither after reading.
  lightmap_.reset();
  colourStream_.reset();
  tangentStream_.reset();
  skinWeights_.reset();
  bindPose_.reset();
  // The mesh is about to get buffers of its own, so one that was sharing becomes an owner and the
  // meshes it shared with are not affected.
  ownsBuffers_ = true;
  tree_ = std::make_shared<TriangleTree>();
  vertexCount_ = static_cast<int>(vertices);
  indexCount_ = static_cast<int>(triangles * 3);
  vertexBuffer_ = std::make_shared<VertexBuffer>(static_cast<size_t>(vertexCount_));
  indexBuffer_ = std::make_shared<IndexBuffer>(static_cast<size_t>(indexCount_));

  const uint32_t vertexBytes = static_cast<uint32_t>(vertices * sizeof(Vertex));
  if (vertexBytes > 0 && stream.Read(vertexBuffer_->EditData(), vertexBytes) != vertexBytes) {
    return false;
  }
  const uint32_t indexBytes = static_cast<uint32_t>(indexCount_) * sizeof(uint16_t);
  if (indexBytes > 0 && stream.Read(indexBuffer_->EditData(), indexBytes) != indexBytes) {
    return false;
  }
  uint16_t* index = indexBuffer_->EditData();
  for (int i = 0; i < indexCount_; ++i) {
    // An index past the vertices would send drawing and picking out of the
    // vertex buffer.
    if (index[i] >= vertices) return false;
  }
  if (flip) {
    for (int t = 0; t + 2 < indexCount_; t += 3) std::swap(index[t], index[t + 2]);
  }
  if (skinned) {
    // Read into a local array first, so the mesh becomes skinned only when all weights have
    // arrived.
    auto weights = std::make_shared<std::vector<SkinWeight>>(static_cast<size_t>(vertices));
    const uint32_t skinBytes = static_cast<uint32_t>(vertices * sizeof(SkinWeight));
    if (skinBytes > 0 && stream.Read(weights->data(), skinBytes) != skinBytes) return false;
    skinWeights_ = std::move(weights);
    bindPose_ = std::make_shared<std::vector<Vertex>>(vertexBuffer_->Items());
  }
  // Comes after the index check and the flip, since the tangents are computed from the final
  // triangles.
  UpdateTangents(false);
  ComputeBounds();
  return true;
}
