// FillMesh: building the loops and the triangulated fill of flat outlines.

#include "render/fillmesh.h"

#include <algorithm>
#include <cmath>

#include "core/objectmaterial.h"
#include "core/viewmaterial.h"
#include "geometry/angles.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "geometry/tessellator.h"
#include "render/rendercontext.h"
#include "render/texture.h"

FillMesh::FillMesh() = default;

FillMesh::~FillMesh() { ReleaseBuffers(); }

// Drops the fill only. The loops stay, which lets CreateBuffers call this after a build has
// already stored its outline.
void FillMesh::ReleaseDeviceBuffers() {
  vertices_.reset();
  indices_.reset();
  coloured_.reset();
  vertexCount_ = 0;
  indexCount_ = 0;
}

// The full reset each build starts with. It also turns plan mapping back on, so a build that wants
// its own texture coordinates has to switch it off afterwards.
void FillMesh::ReleaseBuffers() {
  ReleaseDeviceBuffers();
  planMapping_ = true;
  loops_.DeleteAll();
}

// With a count of zero or less the mesh is left without buffers, and the drawing methods then do
// nothing.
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
  // Released before the input is tested, so a null or empty input leaves an empty mesh and not the
  // previous shape.
  ReleaseBuffers();
  filled_ = filled;
  if (!loops || loopCount <= 0) return;

  std::vector<std::vector<Point3>> kept;
  kept.reserve(static_cast<size_t>(loopCount));
  for (int k = 0; k < loopCount; ++k) {
    // Worked on as a copy: flattening and simplifying must not change the caller's points.
    std::vector<Point3> copy = loops[k];
    if (flatten)
      for (Point3& p : copy) p.y = 0.0f;
    // The outline and the triangulation both use the simplified points, so the fill's edge matches
    // the drawn loop.
    SimplifyPolyline(copy, true, nullptr, kSimplifyTolerance, kFarValue, nullptr);
    auto* loop = new DrawPolyline;
    loop->SetPoints(copy, true);
    loops_.Add(loop);
    kept.push_back(std::move(copy));
  }
  if (outlineOnly) return;
  // The triangulation keeps every point of the loops (and may add some), so
  // loops of too many points keep their outline only without being
  // triangulated first.
  size_t total = 0;
  for (const std::vector<Point3>& loop : kept) total += loop.size();
  if (total >= static_cast<size_t>(kMaxVertices)) return;

  Triangulator triangulator;
  if (!triangulator.Triangulate(kept.data(), static_cast<int>(kept.size()))) return;
  const std::vector<Point3>& points = triangulator.GetVertices();
  const std::vector<uint32_t>& indices = triangulator.GetIndices();
  // Tested again because the triangulation may have added points beyond the total counted above.
  if (points.size() >= static_cast<size_t>(kMaxVertices) || indices.empty()) return;

  CreateBuffers(static_cast<int>(points.size()), static_cast<int>(indices.size()));
  std::vector<FillVertex>& vertexData = vertices_->Edit();
  // Only positions are filled in; the colour is put in at draw time by ColouredVertices.
  for (size_t i = 0; i < points.size(); ++i) {
    vertexData[i].x = points[i].x;
    vertexData[i].y = points[i].y;
    vertexData[i].z = points[i].z;
  }
  std::vector<uint16_t>& indexData = indices_->Edit();
  // Narrowing to 16 bits relies on the vertex limit tested above.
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

// Unlike Build, this neither simplifies nor flattens: the points become the vertices one for one,
// with texture coordinates from the matrix.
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
  // A fan over n points has n - 2 triangles: 5 points give 3 triangles and 9 indices.
  CreateBuffers(n, 3 * (n - 2));
  std::vector<FillVertex>& vertexData = vertices_->Edit();
  for (int i = 0; i < n; ++i) {
    const Point3& p = points[static_cast<size_t>(i)];
    const Point3 uv = Point3::Transform(p, textureMatrix);
    vertexData[static_cast<size_t>(i)] = FillVertex{p.x, p.y, p.z, 0xFFFFFFFFu, uv.x, uv.y};
  }
  std::vector<uint16_t>& indexData = indices_->Edit();
  size_t k = 0;
  // Each triangle joins the first point to two neighbouring ones, for 5 points 0-1-2, 0-2-3 and
  // 0-3-4. This fits outlines whose points can all be seen from the first, such as convex ones.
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
  // Must follow ReleaseBuffers, which sets it to true. With it off, DrawTextured uses the corner
  // coordinates stored below unless the texture is a gradient.
  planMapping_ = false;
  auto* loop = new DrawPolyline;
  loop->SetPoints(outline, true);
  loops_.Add(loop);
  if (outlineOnly) return;

  const float w = width * 0.5f;
  const float d = depth * 0.5f;
  // The rectangle is centred on the origin before the matrix places it: width 4 and depth 2 give x
  // of -2 and 2, z of -1 and 1. The outline is passed in separately and is not derived from these
  // corners.
  const Point3 corners[4] = {{-w, 0.0f, -d}, {-w, 0.0f, d}, {w, 0.0f, d}, {w, 0.0f, -d}};
  const Point2 uvs[4] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
  CreateBuffers(4, 6);
  std::vector<FillVertex>& vertexData = vertices_->Edit();
  for (size_t i = 0; i < 4; ++i) {
    const Point3 p = Point3::Transform(corners[i], matrix);
    const float v = flipV ? 1.0f - uvs[i].y : uvs[i].y;
    vertexData[i] = FillVertex{p.x, p.y, p.z, 0xFFFFFFFFu, uvs[i].x, v};
  }
  // Two triangles sharing the diagonal from corner 0 to corner 2.
  indices_->Edit() = {0, 1, 2, 0, 2, 3};
}

// ---- Drawing.

const FillVertexBuffer* FillMesh::ColouredVertices(uint32_t colour) {
  if (!HasBuffers()) return nullptr;
  // The tinted copy is kept between draws and refilled when another colour is asked for. A rebuild
  // discards it in ReleaseDeviceBuffers, so it cannot show old positions.
  if (!coloured_ || colouredWith_ != colour || coloured_->Count() != vertices_->Count()) {
    if (!coloured_) coloured_ = std::make_shared<FillVertexBuffer>();
    std::vector<FillVertex>& out = coloured_->Edit();
    out = vertices_->Items();
    for (FillVertex& vertex : out) vertex.colour = colour;
    colouredWith_ = colour;
  }
  return coloured_.get();
}

// The common end of the drawing methods. The colour carries the opacity in its top byte, and a
// null worldToUV means that no mapping is set.
void FillMesh::DrawColoured(RenderContext& context, Texture* texture, uint32_t colour,
                            const Matrix4* worldToUV, int baseKind, float height, bool flag) {
  Device* device = GetDevice();
  if (!device || !HasBuffers() || !filled_) return;
  const FillVertexBuffer* vertices = ColouredVertices(colour);
  // A height of kFarValue stands for "not lifted". Any other height, 0 included, moves the fill
  // and selects a different render kind.
  const bool lifted = height != kFarValue;
  // The lifted variants follow their base kind: plus 1 without the flag, plus 2 with it.
  const int kind = baseKind + (lifted ? (flag ? 2 : 1) : 0);
  if (lifted) context.PushMatrix(Matrix4::Translation(0.0f, height, 0.0f), false);
  device->SetModelUV(Matrix4(), Matrix4());
  if (worldToUV) device->SetWorldToUV(*worldToUV);
  device->SetTexture0(texture);
  // The plan effects multiply the vertex colour by the diffuse colour: the
  // colour and the opacity are the vertices', the diffuse colour stays
  // opaque white so that the opacity counts once.
  device->SetDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f);
  device->SetRenderKind(kind);
  device->SetStream24(vertices);
  device->SetIndices(indices_.get());
  device->DrawIndexedList(0, 0, vertexCount_, TriangleCount());
  // Has to mirror the push above, or the lift would carry over into later drawing.
  if (lifted) context.PopMatrix();
}

namespace {

// Opaque white with the opacity as alpha (truncated to 0 ... 255).
uint32_t WhiteAt(float opacity) {
  // An opacity of 0.5 gives 127.5, cut to 127, and so the colour 0x7FFFFFFF.
  const float alpha = std::clamp(std::trunc(opacity * 255.0f), 0.0f, 255.0f);
  return (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
}

}  // namespace

void FillMesh::DrawWithTexture(RenderContext& context, const QString& textureKey, float opacity,
                               float height, bool flag) {
  // Written as a negated comparison so that a NaN opacity is turned away too.
  if (!(opacity > 0.0f)) return;
  const RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, opacity), textureKey, kKindTexture, 0,
                                false);
  DrawColoured(context, material.GetTexture(), WhiteAt(opacity), nullptr, kKindTexture, height,
               flag);
}

void FillMesh::DrawFill(RenderContext& context, uint32_t rgb, float opacity, float height,
                        bool flag) {
  if (!(opacity > 0.0f)) return;
  const RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, 1.0f),
                                QLatin1String(kPlainWhiteTexture), kKindColour, 0, false);
  // The top byte of rgb is ignored and replaced by the opacity: 0x123456 at 0.5 becomes
  // 0x7F123456.
  const uint32_t colour = (WhiteAt(opacity) & 0xFF000000u) | (rgb & 0x00FFFFFFu);
  DrawColoured(context, material.GetTexture(), colour, nullptr, kKindColour, height, flag);
}

// Picks the mapping by texture and by how the mesh was built: gradients over an extent,
// plan-mapped fills by tiling from the world origin, others by their vertex coordinates.
void FillMesh::DrawTextured(RenderContext& context, const ObjectMaterial& material,
                            const BoundingBox& box, float opacity, float height, bool flag) {
  auto* texture = dynamic_cast<Texture*>(material.GetTexture());
  if (!texture || !(opacity > 0.0f) || !HasBuffers() || !filled_) return;
  Matrix4 mapping;
  int kind = kKindTexture;
  if (texture->VariantKind() == TextureKey::kGradient) {
    // A gradient is laid once over the box's plan extent, turned by the
    // material's angle; without a box, over the fill's own extent.
    BoundingBox extent = box;
    if (!extent.IsValid()) {
      for (const FillVertex& v : vertices_->Items()) extent.Extend(Point3(v.x, v.y, v.z));
    }
    MakeBoxTextureMatrix(mapping, extent, material.GetAngle() * kDegreesToRadians);
    kind = kKindGradient;
  } else if (planMapping_) {
    // Anchored at the origin and not at the shape, so the pattern keeps its place when an outline
    // changes.
    MakePlanTextureMatrix(mapping, Point3(0.0f, 0.0f, 0.0f), Point2(kPlanTile, kPlanTile), 0.0f);
    mapping = mapping * material.GetTextureMatrix();
    kind = kKindColour;
  }
  DrawColoured(context, texture, WhiteAt(opacity), kind == kKindTexture ? nullptr : &mapping,
               kind, height, flag);
}

void FillMesh::DrawObjectMaterial(RenderContext& context, const ViewMaterial& appearance,
                                  const BoundingBox& box, float height, bool flag) {
  if (appearance.IsCustomView()) {
    // Transparency is a percentage, limited to 0 ... 100 first: 25 gives an opacity of 0.75.
    const float opacity = 1.0f - std::clamp(appearance.GetPlanTransparency(), 0.0f, 100.0f) / 100.0f;
    DrawTextured(context, appearance.GetPlanMaterial(), box, opacity, height, flag);
  } else {
    DrawTextured(context, appearance.GetMainMaterial(), box, 1.0f, height, flag);
  }
}

// ---- Queries.

bool FillMesh::ContainsPoint(const Point3& point) const {
  // Answers from the loops and not the triangles, so a filled mesh built as outline only can still
  // be hit. One loop containing the point is enough.
  if (!filled_) return false;
  for (const DrawPolyline* loop : loops_)
    if (loop && loop->ContainsPoint(point)) return true;
  return false;
}
