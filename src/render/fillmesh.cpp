// FillMesh: building the loops and the triangulated fill of flat outlines.

#include "render/fillmesh.h"

#include <algorithm>
#include <cmath>

#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "geometry/tessellator.h"
#include "render/rendercontext.h"

FillMesh::FillMesh() = default;

FillMesh::~FillMesh() { ReleaseBuffers(); }

void FillMesh::ReleaseDeviceBuffers() {
  vertices_.reset();
  indices_.reset();
  drawVertices_.reset();
  vertexCount_ = 0;
  indexCount_ = 0;
}

void FillMesh::ReleaseBuffers() {
  ReleaseDeviceBuffers();
  planMapping_ = true;
  loops_.DeleteAll();
}

void FillMesh::CreateBuffers(int vertexCount, int indexCount) {
  ReleaseDeviceBuffers();
  if (vertexCount <= 0 || indexCount <= 0) return;
  vertices_ = std::make_shared<FillVertexBuffer>(static_cast<size_t>(vertexCount));
  indices_ = std::make_shared<IndexBuffer>(static_cast<size_t>(indexCount));
  vertexCount_ = vertexCount;
  indexCount_ = indexCount;
}

// ---- Building.

void FillMesh::Build(const std::vector<Point3>* loops, int loopCount, bool filled, bool flatten,
                     bool outlineOnly) {
  ReleaseBuffers();
  filled_ = filled;
  if (!loops || loopCount <= 0) return;

  std::vector<std::vector<Point3>> kept;
  kept.reserve(static_cast<size_t>(loopCount));
  for (int k = 0; k < loopCount; ++k) {
    std::vector<Point3> copy = loops[k];
    if (flatten)
      for (Point3& p : copy) p.y = 0.0f;
    SimplifyPolyline(copy, true, nullptr, kSimplifyTolerance, kFarValue, nullptr);
    auto* loop = new DrawPolyline;
    loop->SetPoints(copy, true);
    loops_.Add(loop);
    kept.push_back(std::move(copy));
  }
  if (outlineOnly) return;

  Triangulator triangulator;
  if (!triangulator.Triangulate(kept.data(), static_cast<int>(kept.size()))) return;
  const std::vector<Point3>& points = triangulator.GetVertices();
  const std::vector<uint32_t>& indices = triangulator.GetIndices();
  if (points.size() >= static_cast<size_t>(kMaxVertices) || indices.empty()) return;

  CreateBuffers(static_cast<int>(points.size()), static_cast<int>(indices.size()));
  std::vector<FillVertex>& vertexData = vertices_->Edit();
  for (size_t i = 0; i < points.size(); ++i) {
    vertexData[i].x = points[i].x;
    vertexData[i].y = points[i].y;
    vertexData[i].z = points[i].z;
  }
  std::vector<uint16_t>& indexData = indices_->Edit();
  for (size_t i = 0; i < indices.size(); ++i) indexData[i] = static_cast<uint16_t>(indices[i]);
}

void FillMesh::BuildFromLoop(const std::vector<Point3>& points, bool filled, bool flatten,
                             bool outlineOnly) {
  Build(&points, 1, filled, flatten, outlineOnly);
}

void FillMesh::BuildFromLoops(const std::vector<std::vector<Point3>>& loops, bool filled,
                              bool flatten, bool outlineOnly) {
  if (loops.empty()) {
    ReleaseBuffers();
    return;
  }
  Build(loops.data(), static_cast<int>(loops.size()), filled, flatten, outlineOnly);
}

void FillMesh::BuildFromPoints(const std::vector<Point3>& points, const Matrix4& textureMatrix) {
  ReleaseBuffers();
  filled_ = true;
  auto* loop = new DrawPolyline;
  loop->SetPoints(points, true);
  loops_.Add(loop);

  const int n = static_cast<int>(points.size());
  // The fan's indices must fit in 16 bits: larger loops keep their outline
  // only, as a triangulation of that size would.
  if (n < 3 || n >= kMaxVertices) return;
  CreateBuffers(n, 3 * (n - 2));
  std::vector<FillVertex>& vertexData = vertices_->Edit();
  for (int i = 0; i < n; ++i) {
    const Point3& p = points[static_cast<size_t>(i)];
    const Point3 uv = Point3::Transform(p, textureMatrix);
    vertexData[static_cast<size_t>(i)] = FillVertex{p.x, p.y, p.z, 0xFFFFFFFFu, uv.x, uv.y};
  }
  std::vector<uint16_t>& indexData = indices_->Edit();
  size_t k = 0;
  for (int i = 2; i < n; ++i) {
    indexData[k++] = 0;
    indexData[k++] = static_cast<uint16_t>(i - 1);
    indexData[k++] = static_cast<uint16_t>(i);
  }
}

void FillMesh::BuildRectangle(const std::vector<Point3>& outline, float width, float depth,
                              const Matrix4& matrix, bool outlineOnly, bool flipV) {
  ReleaseBuffers();
  filled_ = true;
  planMapping_ = false;
  auto* loop = new DrawPolyline;
  loop->SetPoints(outline, true);
  loops_.Add(loop);
  if (outlineOnly) return;

  const float w = width * 0.5f;
  const float d = depth * 0.5f;
  const Point3 corners[4] = {{-w, 0.0f, -d}, {-w, 0.0f, d}, {w, 0.0f, d}, {w, 0.0f, -d}};
  const Point2 uvs[4] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
  CreateBuffers(4, 6);
  std::vector<FillVertex>& vertexData = vertices_->Edit();
  for (size_t i = 0; i < 4; ++i) {
    const Point3 p = Point3::Transform(corners[i], matrix);
    const float v = flipV ? 1.0f - uvs[i].y : uvs[i].y;
    vertexData[i] = FillVertex{p.x, p.y, p.z, 0xFFFFFFFFu, uvs[i].x, v};
  }
  indices_->Edit() = {0, 1, 2, 0, 2, 3};
}

// ---- Drawing.

void FillMesh::DrawWithMaterial(RenderContext& context, const RenderMaterial& material,
                                int baseKind, float height, bool flag) {
  if (!HasBuffers() || !filled_) return;
  if (!drawVertices_) {
    drawVertices_ = std::make_shared<VertexBuffer>(vertices_->Count());
    std::vector<Vertex>& out = drawVertices_->Edit();
    const std::vector<FillVertex>& in = vertices_->Items();
    for (size_t i = 0; i < in.size(); ++i)
      out[i] = Vertex{in[i].x, in[i].y, in[i].z, 0.0f, 1.0f, 0.0f, in[i].u, in[i].v};
  }
  const bool lifted = height != kFarValue;
  const int kind = baseKind + (lifted ? (flag ? 2 : 1) : 0);
  const Matrix4 saved = context.WorldMatrix();
  if (lifted) context.SetWorldMatrix(Matrix4::Translation(0.0f, height, 0.0f) * saved);
  ShaderState state;
  context.DrawMeshBuffers(state, material, drawVertices_.get(), indices_.get(), vertexCount_,
                          TriangleCount(), nullptr, nullptr, nullptr, true, kind);
  if (lifted) context.SetWorldMatrix(saved);
}

void FillMesh::DrawWithTexture(RenderContext& context, const QString& textureKey, float opacity,
                               float height, bool flag) {
  if (!(opacity > 0.0f)) return;
  const RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, opacity), textureKey, kKindTexture, 0,
                                false);
  DrawWithMaterial(context, material, kKindTexture, height, flag);
}

void FillMesh::DrawFill(RenderContext& context, uint32_t rgb, float opacity, float height,
                        bool flag) {
  if (!(opacity > 0.0f)) return;
  const float alpha = std::clamp(std::trunc(opacity * 255.0f), 0.0f, 255.0f);
  const Color4 colour(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(rgb & 0xFF) / 255.0f, alpha / 255.0f);
  const RenderMaterial material(colour, QLatin1String(kPlainWhiteTexture), kKindColour, 0, false);
  DrawWithMaterial(context, material, kKindColour, height, flag);
}

// ---- Queries.

bool FillMesh::ContainsPoint(const Point3& point) const {
  if (!filled_) return false;
  for (const DrawPolyline* loop : loops_)
    if (loop && loop->ContainsPoint(point)) return true;
  return false;
}
