#include "render/rendercontext.h"

#include <algorithm>

#include "render/rendermaterial.h"
#include "render/renderservices.h"

namespace {

constexpr int kRenderKindLines = 64;
constexpr uint32_t kNormalColour = 0xFFFFFF00;

}  // namespace

DeferredRender::~DeferredRender() = default;

RenderContext::RenderContext() : RenderContext(Matrix4(), Matrix4(), 0) {}

RenderContext::RenderContext(const Matrix4& view, const Matrix4& projection, int passKind)
    : view_(view), projection_(projection), passKind_(passKind) {
  UpdateTransforms();
}

RenderContext::~RenderContext() {
  // Entries still queued are never drawn.
  for (DeferredRender* entry : deferred_) delete entry;
}

void RenderContext::UpdateTransforms() {
  worldView_ = world_ * view_;
  worldViewProjection_ = worldView_ * projection_;
  if (Device* device = GetDevice()) {
    device->SetTransforms(world_, view_, projection_, worldView_, worldViewProjection_);
  }
}

bool RenderContext::SetWorldMatrix(const Matrix4& matrix) {
  if (matrix.NearlyEquals(world_, 0.00001f)) return true;
  world_ = matrix;
  UpdateTransforms();
  return true;
}

void RenderContext::AddDeferred(DeferredRender* entry) {
  if (!entry) return;
  if (flushCounter_ != 0) {
    entry->Draw(*this);
    delete entry;
    return;
  }
  deferred_.push_back(entry);
}

void RenderContext::FlushDeferred() {
  if (flushCounter_ != 0) return;
  Device* device = GetDevice();
  const bool grey = device && device->GetGreyFlag();
  flushCounter_ = 1;
  while (!deferred_.empty()) {
    const size_t n = deferred_.size();
    std::stable_sort(
        deferred_.begin(), deferred_.begin() + static_cast<std::ptrdiff_t>(n),
        [](const DeferredRender* a, const DeferredRender* b) { return a->depthKey < b->depthKey; });
    for (size_t i = n; i-- > 0;) {
      DeferredRender* entry = deferred_[i];
      deferred_[i] = nullptr;
      if (device) device->SetGreyFlag(entry->greyFlag);
      entry->Draw(*this);
      delete entry;
    }
    deferred_.erase(deferred_.begin(), deferred_.begin() + static_cast<std::ptrdiff_t>(n));
  }
  --flushCounter_;
  if (device) device->SetGreyFlag(grey);
}

void RenderContext::DrawMeshBuffers(ShaderState& state, const RenderMaterial& material,
                                    const VertexBuffer* vertices, const IndexBuffer* indices,
                                    int vertexCount, int triangleCount, const StreamBuffer* colours,
                                    const StreamBuffer* tangents, const TexCoordBuffer* texCoords2,
                                    bool beginPass, int renderKind) {
  Device* device = GetDevice();
  if (!device) return;
  material.ResolveState(state);
  device->SetStream32(vertices);
  device->SetIndices(indices);
  if (texCoords2) device->SetTexCoordStream(texCoords2);
  const int extraStream = texCoords2 ? 2 : 1;
  if (colours) {
    device->SetColorStream(colours, extraStream);
  } else if (tangents && bumpMapping && perspectiveView && !device->IsOffscreen()) {
    // Bump mapping through the tangent stream, for the kinds that have a
    // bump-mapped form.
    int bumpKind = -1;
    switch (state.RenderKind()) {
      case 0:
      case 3:
        bumpKind = 5;
        break;
      case 2:
      case 4:
        bumpKind = 6;
        break;
      case 27:
      case 29:
        bumpKind = 30;
        break;
      case 31:
      case 33:
        bumpKind = 34;
        break;
      default:
        break;
    }
    if (bumpKind >= 0) {
      state.SetRenderKind(bumpKind);
      device->SetColorStream2(tangents, extraStream);
      if (worldView_.IsMirrored()) {
        Matrix4 flipped = state.TextureMatrix() * Matrix4::Scaling(1.0f, -1.0f, 1.0f);
        state.SetTextureMatrices(state.TextureMatrix(), flipped);
      }
    }
  }
  if (renderKind != -1) state.SetRenderKind(renderKind);
  state.Apply();
  if (beginPass && !device->InPass()) device->BeginPass(0);
  if (untextured) device->SetTexture0(
      GetRenderServices()->GetTexture(QLatin1String(kPlainWhiteTexture), false, true, false));
  device->DrawIndexedList(0, 0, vertexCount, triangleCount);
}

void RenderContext::ShowMeshNormals(const VertexBuffer* vertices, int count) {
  if (!vertices) return;
  const int n = std::min<int>(count, static_cast<int>(vertices->Count()));
  Matrix4 rotation = world_;
  rotation.SetTranslationXYZ(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < n; ++i) {
    const Vertex& v = vertices->Data()[i];
    const Point3 from = Point3::Transform(Point3(v.x, v.y, v.z), world_);
    const Point3 normal = Point3::Transform(Point3(v.nx, v.ny, v.nz), rotation);
    markerLines.push_back({from, from + normal, kNormalColour});
  }
}

void RenderContext::DrawBoxEdges(const BoundingBox& box, uint32_t colour) {
  Device* device = GetDevice();
  if (!device) return;
  Point3 c[8];
  box.GetCorners(c);
  // Lower face 0-3, upper face 4-7 in the same order.
  static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                        {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  LineVertex lines[24];
  for (int e = 0; e < 12; ++e) {
    for (int k = 0; k < 2; ++k) {
      const Point3& p = c[kEdges[e][k]];
      lines[e * 2 + k] = LineVertex{p.x, p.y, p.z, colour};
    }
  }
  device->SetRenderKind(kRenderKindLines);
  device->DrawLineList(lines, 24);
}
