/*
 * Draws the photo objects' strips, polygons, screen polygons, models and shadows on the current
 * device. Flat draws and shadows turn their material into a texture and shader, then hold a
 * PhotoDrawStates while the device works, so that depth comparison and culling return to normal
 * afterwards. Drawing methods that need the device do nothing without one. Screen rectangles are
 * given relative to the viewport's corner and moved to the target's pixels just before the device
 * clears them. The one shared renderer keeps a vertex and an index buffer that successive strips
 * refill.
 */
#include "render/photorender.h"

#include <algorithm>
#include <cstring>

#include "geometry/tessellator.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/renderstates.h"
#include "render/texture.h"

// DrawScreenPolygon copies one type over the other byte by byte. Just the size is checked here, so
// a change to the order of the fields in one type has to be made in the other by hand.
static_assert(sizeof(PhotoScreenVertex) == sizeof(ScreenVertex),
              "photo screen vertices are the device's screen vertices");

namespace {

uint32_t PhotoCompareOf(PhotoDepthTest depth) {
  switch (depth) {
    case PhotoDepthTest::kLess:
      return kCmpLess;
    case PhotoDepthTest::kAlways:
      return kCmpAlways;
    // Leaves the switch to share the final return, which also covers a value outside the
    // enumeration.
    case PhotoDepthTest::kLessEqual:
      break;
  }
  return kCmpLessEqual;
}

// The depth comparison and the cull mode of one photo draw, put back to the
// normal comparison and the device's cull mode when it ends. Photo geometry
// is seen from either side (a mirrored picture, a shadow turned over by its
// projection), so nothing is culled while it draws.
class PhotoDrawStates {
 public:
  // The cull mode is read in the initialiser list, before the body changes it.
  PhotoDrawStates(Device& device, PhotoDepthTest depth)
      : device_(device), cullMode_(device.GetCullMode()) {
    device_.SetRenderState(kRsZFunc, PhotoCompareOf(depth));
    device_.SetCullMode(kCullNone);
  }
  ~PhotoDrawStates() {
    // The cull mode returns to the saved value but the comparison to a fixed one, so these objects
    // must not be nested: the inner one would end the outer one's comparison early.
    device_.SetCullMode(cullMode_);
    device_.SetRenderState(kRsZFunc, kCmpLessEqual);
  }
  PhotoDrawStates(const PhotoDrawStates&) = delete;
  PhotoDrawStates& operator=(const PhotoDrawStates&) = delete;

 private:
  Device& device_;
  uint32_t cullMode_;
};

// The registered renderer lives as long as the process: a test's renderer
// may hand it back after it was taken away.
RenderPhotoRenderer& ThePhotoRenderer() {
  static RenderPhotoRenderer renderer;
  return renderer;
}

}  // namespace

// Created once and refilled by each strip, so a strip's contents last only until the next one is
// drawn.
RenderPhotoRenderer::RenderPhotoRenderer()
    : stripVertices_(std::make_unique<DeviceArray<uint8_t>>()),
      stripIndices_(std::make_unique<IndexBuffer>()) {}

RenderPhotoRenderer::~RenderPhotoRenderer() = default;

// An empty name gives the plain white texture, so that the material's colour shows unchanged. The
// result is null when no render services are registered.
Texture* RenderPhotoRenderer::TextureOf(const PhotoMaterial& material) {
  RenderServices* services = GetRenderServices();
  if (services == nullptr) return nullptr;
  if (material.texture.isEmpty()) {
    return services->GetTexture(QString::fromLatin1(kPlainWhiteTexture), false);
  }
  return services->GetTexture(material.texture, (material.textureFlags & kPhotoTextureAlpha) != 0,
                              true, (material.textureFlags & kPhotoTexturePadded) != 0);
}

bool RenderPhotoRenderer::DescribeTexture(const QString& path, uint32_t flags,
                                          PhotoTextureInfo& out) {
  PhotoMaterial material;
  material.texture = path;
  material.textureFlags = flags;
  // An empty path is refused here, since TextureOf would answer it with the white texture and its
  // sizes would pass for those of a picture.
  Texture* texture = path.isEmpty() ? nullptr : TextureOf(material);
  if (texture == nullptr) return false;
  // The sizes are known once the texture is loaded.
  if (texture->TextureWidth() <= 0) texture->GetD3DTexture();
  // Success promises four sizes above 0, so a caller can divide by them; on failure `out` is not
  // touched.
  if (texture->ImageWidth() <= 0 || texture->ImageHeight() <= 0 ||
      texture->TextureWidth() <= 0 || texture->TextureHeight() <= 0) {
    return false;
  }
  out.imageWidth = texture->ImageWidth();
  out.imageHeight = texture->ImageHeight();
  out.textureWidth = texture->TextureWidth();
  out.textureHeight = texture->TextureHeight();
  return true;
}

int RenderPhotoRenderer::GetPassKind(RenderContext& context) { return context.PassKind(); }

Point3 RenderPhotoRenderer::GetAmbientColour(RenderContext& context) {
  return context.AmbientColour();
}

// The sun's colour is the context's diffuse light.
Point3 RenderPhotoRenderer::GetSunColour(RenderContext& context) {
  return context.DiffuseColour();
}

Point2 RenderPhotoRenderer::GetViewportSize(RenderContext& context) {
  const ScreenRect& viewport = context.ViewportRect();
  return Point2(static_cast<float>(viewport.Width()), static_cast<float>(viewport.Height()));
}

Point2 RenderPhotoRenderer::Project(RenderContext& context, const Point3& point) {
  return context.Project(point);
}

// ---- Flat geometry.

void RenderPhotoRenderer::DrawStrip(RenderContext& context, const PhotoMaterial& material,
                                    const Matrix4& matrix,
                                    const std::vector<PhotoVertex>& vertices,
                                    const std::vector<uint16_t>& indices, PhotoDepthTest depth) {
  Device* device = GetDevice();
  if (device == nullptr || vertices.size() < 3 || indices.size() < 3) return;
  // An index past the vertices would make the device read beyond them.
  const uint16_t largest = *std::max_element(indices.begin(), indices.end());
  if (largest >= vertices.size()) return;

  std::vector<uint8_t>& bytes = stripVertices_->Edit();
  // The vertices go in as raw bytes, so the layout of PhotoVertex must be the one the device reads
  // from this stream.
  bytes.resize(vertices.size() * sizeof(PhotoVertex));
  std::memcpy(bytes.data(), vertices.data(), bytes.size());
  stripIndices_->Edit() = indices;

  // Pushed before the draw states are set and popped after they are restored, so the two undo each
  // other in reverse order.
  context.PushMatrix(matrix, false);
  {
    PhotoDrawStates states(*device, depth);
    // Identity matrices let the vertices' own texture coordinates through and replace what an
    // earlier draw may have set.
    device->SetModelUV(Matrix4(), Matrix4());
    device->SetTexture0(TextureOf(material));
    device->SetDiffuseColor(material.colour.r, material.colour.g, material.colour.b,
                            material.colour.a);
    device->SetRenderKind(material.shaderKind);
    device->SetStream24(stripVertices_.get());
    device->SetIndices(stripIndices_.get());
    // A strip of n indices holds n - 2 triangles: 4 indices make 2. The check at the top ensures
    // at least one.
    device->DrawIndexedStrip(0, static_cast<int>(vertices.size()),
                             static_cast<int>(indices.size()) - 2);
  }
  context.PopMatrix();
}

void RenderPhotoRenderer::DrawPolygon(RenderContext& context, const PhotoMaterial& material,
                                      const std::vector<Point3>& points,
                                      const Matrix4& textureMatrix, PhotoDepthTest depth) {
  Device* device = GetDevice();
  if (device == nullptr || points.size() < 3) return;
  const RenderMaterial drawn(material.colour, TextureOf(material), material.shaderKind, 0, 0,
                             false);
  // Declared after the early return and kept to the end of the method, so the states cover the
  // whole polygon draw.
  PhotoDrawStates states(*device, depth);
  context.DrawFilledPolygon(drawn, points, textureMatrix, 0xFFFFFFFFu);
}

void RenderPhotoRenderer::DrawScreenPolygon(RenderContext& context,
                                            const PhotoMaterial& material,
                                            const std::vector<PhotoScreenVertex>& vertices) {
  Device* device = GetDevice();
  if (device == nullptr || vertices.size() < 3) return;
  // Copied into the device's own vertex type, which the context's call expects; the sizes were
  // compared at compile time.
  std::vector<ScreenVertex> screen(vertices.size());
  std::memcpy(screen.data(), vertices.data(), vertices.size() * sizeof(ScreenVertex));
  PhotoDrawStates states(*device, PhotoDepthTest::kLessEqual);
  context.DrawScreenPolygon(TextureOf(material), material.shaderKind, screen);
}

// ---- Models.

BoundingBox RenderPhotoRenderer::GetModelBounds(Model& model) { return model.GetBounds(false); }

void RenderPhotoRenderer::DrawModelShadow(RenderContext& context, Model& model,
                                          const Matrix4& shadow, float opacity) {
  Device* device = GetDevice();
  if (device == nullptr) return;
  std::vector<Part::FoundPart> parts;
  // An empty prefix matches any name, so this lists the model's parts together with their parents'
  // matrices and no recursion is needed.
  model.FindPartsByPrefix(QString(), parts);
  // Strictly less refuses a pixel at the depth already stored. Where triangles flattened onto one
  // plane overlap and depth is written, the shadow is therefore not darkened twice.
  PhotoDrawStates states(*device, PhotoDepthTest::kLess);
  // The opacity becomes the alpha of black and is held to 0..1, so 1.5 draws as 1.
  const Color4 black(0.0f, 0.0f, 0.0f, std::clamp(opacity, 0.0f, 1.0f));
  for (const Part::FoundPart& found : parts) {
    if (found.part == nullptr || !found.part->IsVisible()) continue;
    // The shadow matrix comes last because it works on scene coordinates, which the part's and its
    // parents' matrices produce first.
    context.PushMatrix(found.part->GetMatrix() * found.parentWorld * shadow, true);
    for (const Mesh* mesh : found.part->Meshes()) {
      if (mesh == nullptr || mesh->TriangleCount() <= 0 || mesh->Vertices() == nullptr ||
          mesh->Indices() == nullptr) {
        continue;
      }
      // The mesh's own texture: its alpha cuts the shadow.
      const RenderMaterial material(black, mesh->Material().GetTexture(),
                                    kPhotoModelShadowShader, 0, 0, false);
      // A new state for each mesh, so no shader setting carries over from the one before.
      ShaderState state;
      context.DrawMeshBuffers(state, material, mesh->Vertices(), mesh->Indices(),
                              mesh->VertexCount(), mesh->TriangleCount(), nullptr, nullptr,
                              nullptr, false, kPhotoModelShadowShader);
    }
    context.PopMatrix();
  }
}

// Returns an empty rectangle for an invalid box, one out of sight or one wholly beside the
// viewport. A rectangle that is partly outside is returned uncut: in a viewport 800 wide, -50 to
// 100 stays as it is, while 800 to 900 becomes empty.
ScreenRect RenderPhotoRenderer::ProjectBoxRect(RenderContext& context, const BoundingBox& box) {
  if (!box.IsValid() || !context.IsBoxVisible(box, true)) return ScreenRect();
  const ScreenRect rect = context.ProjectBoxRect(box);
  const ScreenRect viewport = GetViewport(context);
  if (rect.right <= rect.left || rect.bottom <= rect.top || rect.right <= viewport.left ||
      rect.bottom <= viewport.top || rect.left >= viewport.right || rect.top >= viewport.bottom) {
    return ScreenRect();
  }
  return rect;
}

void RenderPhotoRenderer::DrawModel(RenderContext& context, Model& model) { model.Draw(context); }

void RenderPhotoRenderer::FlushDeferred(RenderContext& context) { context.FlushDeferred(); }

// The corner is moved to 0, 0, so the result describes the viewport's size and not its place on
// the target.
ScreenRect RenderPhotoRenderer::GetViewport(RenderContext& context) {
  const ScreenRect& viewport = context.ViewportRect();
  return ScreenRect(0, 0, viewport.Width(), viewport.Height());
}

void RenderPhotoRenderer::ClearDepthRect(RenderContext& context, const ScreenRect& rect) {
  Device* device = GetDevice();
  if (device == nullptr) return;
  const ScreenRect& viewport = context.ViewportRect();
  // Cut in viewport coordinates first, then shifted. With a viewport 800 wide starting at 200, a
  // rectangle from -50 to 100 is cut to 0 to 100 and cleared at 200 to 300. Without the cut, the
  // clear would reach into whatever lies beside the viewport.
  const ScreenRect clipped(std::max(rect.left, 0), std::max(rect.top, 0),
                           std::min(rect.right, viewport.Width()),
                           std::min(rect.bottom, viewport.Height()));
  if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) return;
  // The device speaks the pixels of its target.
  device->ClearRect(ScreenRect(clipped.left + viewport.left, clipped.top + viewport.top,
                               clipped.right + viewport.left, clipped.bottom + viewport.top),
                    true);
}

int RenderPhotoRenderer::GetTriangleCount(Model& model) { return model.TriangleCount(); }

int RenderPhotoRenderer::GetVertexCount(Model& model) { return model.VertexCount(); }

// ---- Registration.

void RegisterPhotoRender() { SetPhotoRenderer(&ThePhotoRenderer()); }

void UnregisterPhotoRender() {
  // The address tells whether the renderer is still this one; another that was set later is left
  // registered.
  if (GetPhotoRenderer() == &ThePhotoRenderer()) SetPhotoRenderer(nullptr);
}
