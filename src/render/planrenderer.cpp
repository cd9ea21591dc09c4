// The plan annotations' renderer: PlanRenderer on the render context, fill
// meshes, the text manager, the texture manager and code-built models.

#include "render/planrenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/objectmaterial.h"
#include "core/resource.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "objects/plan/planrender.h"
#include "render/device.h"
#include "render/fillmesh.h"
#include "render/font.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/textmanager.h"
#include "render/texture.h"

namespace {

// The texture options of the texture manager.
constexpr int kOptionAlpha = 1;
constexpr int kOptionNoMipmaps = 4;
constexpr int kOptionPadded = 8;

// Render kinds: a picture where it lies (over what is drawn) and lifted
// (depth tested); a plan-mapped fill; the id pass. Fills in a material
// take their kinds from FillMesh::DrawTextured.
constexpr int kKindPicture = 85;
constexpr int kKindPictureLifted = 86;
constexpr int kKindPlanFill = 88;
constexpr int kKindIds = 0;
// What IdBuffer::DrawMesh is handed as its argument for plan fills and
// pictures.
constexpr int kIdArgument = 1;

bool HasElevation(float elevation) { return elevation != kPlanNoElevation; }

// Opaque white with the opacity as alpha (truncated to 0 ... 255): the
// plan effects take their colour from the vertices.
uint32_t WhiteAt(float opacity) {
  const float alpha = std::clamp(std::trunc(opacity * 255.0f), 0.0f, 255.0f);
  return (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
}

Texture* TextureOf(const ObjectMaterial& material) {
  return dynamic_cast<Texture*>(material.GetTexture());
}

// World positions to texture coordinates of a fill's ids in the material:
// the texture repeats in plan by the material's size, angle and offset.
Matrix4 IdTextureMatrix(const ObjectMaterial& material) {
  Matrix4 mapping;
  MakePlanTextureMatrix(mapping, Point3(0.0f, 0.0f, 0.0f),
                        Point2(FillMesh::kPlanTile, FillMesh::kPlanTile), 0.0f);
  return mapping * material.GetTextureMatrix();
}

// ---- Fills.

class RenderPlanFill final : public PlanFill {
 public:
  void BuildFromLoop(const std::vector<Point3>& loop, bool filled, bool flatten) override {
    PlanFill::BuildFromLoop(loop, filled, flatten);
    // The kept loop is already flattened when asked.
    mesh_.BuildFromLoop(loop_, filled, false, false);
    ids_.reset();
  }
  void Release() override {
    PlanFill::Release();
    mesh_.ReleaseBuffers();
    ids_.reset();
  }
  bool ContainsPoint(const Point3& point) const override {
    return IsFilled() && mesh_.ContainsPoint(point);
  }

  const FillMesh& Triangulation() const { return mesh_; }
  FillMesh& Mesh() { return mesh_; }

  // The triangulation as mesh vertices (normal up) with texture
  // coordinates through the mapping, remade when the mapping changes.
  const VertexBuffer* IdVertices(const Matrix4& mapping) {
    if (!mesh_.HasBuffers()) return nullptr;
    if (!ids_ || !idMapping_.NearlyEquals(mapping, 0.00001f)) {
      const std::vector<FillVertex>& in = mesh_.Vertices()->Items();
      ids_ = std::make_shared<VertexBuffer>(in.size());
      std::vector<Vertex>& out = ids_->Edit();
      for (size_t i = 0; i < in.size(); ++i) {
        const Point3 uv = Point3::Transform(Point3(in[i].x, in[i].y, in[i].z), mapping);
        out[i] = Vertex{in[i].x, in[i].y, in[i].z, 0.0f, 1.0f, 0.0f, uv.x, uv.y};
      }
      idMapping_ = mapping;
    }
    return ids_.get();
  }

 private:
  FillMesh mesh_;
  std::shared_ptr<VertexBuffer> ids_;
  Matrix4 idMapping_;
};

// ---- Pictures.

class RenderPlanPicture final : public PlanPicture {
 public:
  explicit RenderPlanPicture(Texture* texture) : texture_(texture) {}

  Texture* GetTexture() const { return texture_.Get(); }

  int TextureWidth() const override { return texture_ ? texture_->TextureWidth() : 0; }
  int TextureHeight() const override { return texture_ ? texture_->TextureHeight() : 0; }
  int PictureWidth() const override { return texture_ ? texture_->ImageWidth() : 0; }
  int PictureHeight() const override { return texture_ ? texture_->ImageHeight() : 0; }
  bool IsPadded() const override {
    return texture_ && (texture_->Flags() & Texture::kPadded) != 0;
  }
  bool HasAlpha() const override {
    return texture_ && (texture_->Flags() & Texture::kHasAlpha) != 0;
  }

  // The quad as mesh buffers for the id pass, rewritten only when the quad
  // changes.
  void IdBuffers(const PlanQuad& quad, const VertexBuffer*& vertices,
                 const IndexBuffer*& indices) const {
    if (!idVertices_) {
      idVertices_ = std::make_shared<VertexBuffer>(4);
      idIndices_ = std::make_shared<IndexBuffer>(6);
      idIndices_->Edit() = {0, 1, 2, 0, 2, 3};
      Fill(quad);
    } else {
      const std::vector<Vertex>& held = idVertices_->Items();
      for (int i = 0; i < 4; ++i) {
        const Vertex& v = held[static_cast<size_t>(i)];
        if (v.x != quad.position[i].x || v.y != quad.position[i].y ||
            v.z != quad.position[i].z || v.u != quad.uv[i].x || v.v != quad.uv[i].y) {
          Fill(quad);
          break;
        }
      }
    }
    vertices = idVertices_.get();
    indices = idIndices_.get();
  }

 private:
  void Fill(const PlanQuad& quad) const {
    std::vector<Vertex>& out = idVertices_->Edit();
    for (int i = 0; i < 4; ++i) {
      const Point3& p = quad.position[i];
      out[static_cast<size_t>(i)] = Vertex{p.x, p.y, p.z, 0.0f, 1.0f, 0.0f, quad.uv[i].x,
                                           quad.uv[i].y};
    }
  }

  ResRef<Texture> texture_;
  mutable std::shared_ptr<VertexBuffer> idVertices_;
  mutable std::shared_ptr<IndexBuffer> idIndices_;
};

// ---- Models.

// Draws a model from the deferred list; holds the model until then.
class DeferredModelDraw final : public DeferredRender {
 public:
  explicit DeferredModelDraw(Model& model) : model_(&model) {}
  void Draw(RenderContext& context) override {
    if (model_) model_->Draw(context);
  }

 private:
  ResRef<Model> model_;
};

// Runs a plan drawing handed in by an annotation from the deferred list.
class DeferredPlanDraw final : public DeferredRender {
 public:
  explicit DeferredPlanDraw(std::function<void(RenderContext&)> draw) : draw_(std::move(draw)) {}
  void Draw(RenderContext& context) override {
    if (draw_) draw_(context);
  }

 private:
  std::function<void(RenderContext&)> draw_;
};

// ---- The renderer.

class RenderPlanRenderer final : public PlanRenderer {
 public:
  void SetLoader(PlanTextureLoader loader) { loader_ = loader; }

  // ---- The view.

  // Annotation bounds are world boxes, whatever the world matrix.
  bool IsBoxVisible(RenderContext& context, const BoundingBox& box) override {
    return context.IsBoxVisible(box, false);
  }
  int GetViewKind(RenderContext& context) const override { return context.ViewMode(); }
  Point2 Project(RenderContext& context, const Point3& point) const override {
    return context.Project(point);
  }
  float ToPixels(RenderContext& context, float length) const override {
    return context.ToPixels(length);
  }

  // ---- Text.

  Point2 MeasureText(const QString& text, int font, float height, int style) const override {
    if (!std::isfinite(height) || height <= 0.0f) return Point2(0.0f, 0.0f);
    // Text metrics scale with the size; a font of more than the largest
    // pixel size has that size's metrics. Heights above it are measured at
    // it and scaled, so that tall texts neither make a font for every
    // height nor turn a huge height into an integer size.
    const float measured = std::min(height, static_cast<float>(Font::kMaxPixelSize));
    const TextExtent extent = GetTextMgr()->MeasureText(text, font, measured, style);
    const float scale = height / measured;
    return Point2(extent.width * scale, extent.height * scale);
  }
  void DrawText(RenderContext& context, const Point2& screen, const QString& text, int font,
                float pixelHeight, int style, int alignment, uint32_t colour,
                float angle) override {
    context.DrawText3D(screen.x, screen.y, text, font, pixelHeight, style, alignment, colour,
                       angle);
  }

  // ---- Lines and flat shapes.

  // Without an elevation the line lies 2 units above its points; with one
  // it lies at that height.
  void DrawPolyline(RenderContext& context, const PlanLineStyle& style,
                    const std::vector<Point3>& points, bool closed, float elevation) override {
    LineStyle line;
    line.type = style.type;
    line.width = style.width;
    line.join = style.corner;
    line.colour = style.colour;
    const bool fixed = HasElevation(elevation);
    context.DrawPolyline(line, points, closed, fixed,
                         fixed ? elevation : RenderContext::kNoHeight);
  }

  // The points are world positions: drawn with the identity world matrix.
  void DrawFlatColourFan(RenderContext& context, const std::vector<Point3>& points,
                         uint32_t colour) override {
    if (points.size() < 3) return;
    std::vector<RenderContext::ColouredVertex> vertices;
    vertices.reserve(points.size());
    for (const Point3& p : points) vertices.push_back({p.x, p.y, p.z, colour, 0.0f, 0.0f});
    context.PushMatrix(Matrix4(), true);
    context.DrawPlainFan24(vertices, kKindPlanFill);
    context.PopMatrix();
  }

  // ---- Fills.

  std::unique_ptr<PlanFill> CreateFill() override { return std::make_unique<RenderPlanFill>(); }

  void DrawFillTextured(RenderContext& context, PlanFill& fill, const ObjectMaterial& material,
                        const BoundingBox& bounds, float opacity, float elevation) override {
    auto* own = dynamic_cast<RenderPlanFill*>(&fill);
    if (!own || !own->IsFilled()) return;
    own->Mesh().DrawTextured(context, material, bounds, opacity,
                             HasElevation(elevation) ? elevation : kFarValue, false);
  }

  // The id buffer knows no reference height yet: without an elevation the
  // fill goes in where it was built.
  void DrawFillIds(IdBuffer& buffer, PlanFill& fill, const ObjectMaterial& material,
                   float elevation) override {
    auto* own = dynamic_cast<RenderPlanFill*>(&fill);
    if (!own || !own->IsFilled()) return;
    Texture* texture = TextureOf(material);
    if (!texture) return;
    const VertexBuffer* vertices = own->IdVertices(IdTextureMatrix(material));
    if (!vertices) return;
    const RenderMaterial white(Color4(1.0f, 1.0f, 1.0f, 1.0f), texture, kKindIds, 0, 0, false);
    const Matrix4 world =
        HasElevation(elevation) ? Matrix4::Translation(0.0f, elevation, 0.0f) : Matrix4();
    buffer.DrawMesh(vertices, own->Triangulation().Indices(), own->Triangulation().VertexCount(),
                    own->Triangulation().TriangleCount(), white, world, kIdArgument);
  }

  // ---- Pictures.

  std::shared_ptr<PlanPicture> LoadPicture(const QString& path, int options) override {
    Texture* texture = LoadTexture(path, options);
    if (!texture) return nullptr;
    return std::make_shared<RenderPlanPicture>(texture);
  }

  void DrawPicture(RenderContext& context, const PlanPicture& picture, const PlanQuad& quad,
                   float opacity, float elevation, float lift) override {
    const auto* own = dynamic_cast<const RenderPlanPicture*>(&picture);
    if (!own || !own->GetTexture() || !(opacity > 0.0f)) return;
    Device* device = GetDevice();
    if (!device) return;
    const uint32_t colour = WhiteAt(opacity);
    RenderContext::ColouredVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
      const Point3& p = quad.position[i];
      vertices[i] = {p.x, p.y, p.z, colour, quad.uv[i].x, quad.uv[i].y};
    }
    const bool lifted = HasElevation(elevation);
    if (lifted) context.PushMatrix(Matrix4::Translation(0.0f, lift, 0.0f), false);
    device->SetModelUV(Matrix4(), Matrix4());
    device->SetTexture0(own->GetTexture());
    // As for fills, the opacity is the vertices' alone.
    device->SetDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f);
    device->SetRenderKind(lifted ? kKindPictureLifted : kKindPicture);
    // A fan of the four corners is the triangles 0-1-2 and 0-2-3.
    device->DrawFan24(vertices, 4);
    if (lifted) context.PopMatrix();
  }

  // As for fills, the id buffer has no reference height yet: without an
  // elevation the quad goes in where it lies.
  void DrawPictureIds(IdBuffer& buffer, const PlanPicture& picture, const PlanQuad& quad,
                      float elevation, float lift) override {
    const auto* own = dynamic_cast<const RenderPlanPicture*>(&picture);
    if (!own || !own->GetTexture()) return;
    const VertexBuffer* vertices = nullptr;
    const IndexBuffer* indices = nullptr;
    own->IdBuffers(quad, vertices, indices);
    const RenderMaterial white(Color4(1.0f, 1.0f, 1.0f, 1.0f), own->GetTexture(), kKindIds, 0, 0,
                               false);
    const Matrix4 world =
        HasElevation(elevation) ? Matrix4::Translation(0.0f, lift, 0.0f) : Matrix4();
    buffer.DrawMesh(vertices, indices, 4, 2, white, world, kIdArgument);
  }

  // ---- Models.

  Model* CreateQuadModel(const QString& name, const PlanQuad& quad, const QString& picturePath,
                         int textureOptions, int shaderKind) override {
    Model* model = models_.Take(name);
    Part* root = model->RootPart();
    root->DeleteMeshes();
    MeshBuilder builder(false);
    Vertex corners[4];
    for (int i = 0; i < 4; ++i) {
      const Point3& p = quad.position[i];
      corners[i] = Vertex{p.x, p.y, p.z, 0.0f, 1.0f, 0.0f, quad.uv[i].x, quad.uv[i].y};
    }
    builder.AddQuadVertices(corners[0], corners[1], corners[2], corners[3]);
    root->AddBuiltMesh(builder,
                       RenderMaterial(Color4(1.0f, 1.0f, 1.0f, 1.0f),
                                      LoadTexture(picturePath, textureOptions), shaderKind, 0, 0,
                                      false),
                       true);
    return model;
  }

  void ReleaseModel(Model* model) override { models_.Release(model); }

  void SetModelRootMatrix(Model& model, const Matrix4& matrix) override {
    model.SetRootMatrix(matrix);
  }
  BoundingBox GetModelBounds(Model& model) override { return model.GetBounds(false); }

  void QueueModelDraw(RenderContext& context, Model& model, float depthKey) override {
    auto* entry = new DeferredModelDraw(model);
    entry->depthKey = depthKey;
    const Device* device = GetDevice();
    entry->greyFlag = device != nullptr && device->GetGreyFlag();
    context.AddDeferred(entry);
  }

  void QueueDeferredDraw(RenderContext& context, float depthKey,
                         std::function<void(RenderContext&)> draw) override {
    auto* entry = new DeferredPlanDraw(std::move(draw));
    entry->depthKey = depthKey;
    const Device* device = GetDevice();
    entry->greyFlag = device != nullptr && device->GetGreyFlag();
    context.AddDeferred(entry);
  }

  void PickModel(Model& model, PickContext& context) override {
    model.Pick(context, nullptr, nullptr);
  }

  // ---- Frame state.

  bool IsRenderingOffscreen(RenderContext&) const override {
    const Device* device = GetDevice();
    return device != nullptr && device->IsOffscreen();
  }

 private:
  Texture* LoadTexture(const QString& path, int options) const {
    if (loader_) return loader_(path, options);
    RenderServices* services = GetRenderServices();
    if (!services) return nullptr;
    return services->GetTexture(path, (options & kOptionAlpha) != 0,
                                (options & kOptionNoMipmaps) == 0,
                                (options & kOptionPadded) != 0);
  }

  PlanTextureLoader loader_ = nullptr;
  // The annotations' own models, made by name.
  NamedModels models_;
};

RenderPlanRenderer& TheRenderer() {
  static RenderPlanRenderer renderer;
  return renderer;
}

}  // namespace

void InstallPlanRenderer(PlanTextureLoader loader) {
  TheRenderer().SetLoader(loader);
  if (GetPlanRenderer() != &TheRenderer()) SetPlanRenderer(&TheRenderer());
}

void UninstallPlanRenderer() {
  if (GetPlanRenderer() == &TheRenderer()) SetPlanRenderer(nullptr);
}

Texture* PlanPictureTexture(const PlanPicture& picture) {
  const auto* own = dynamic_cast<const RenderPlanPicture*>(&picture);
  return own ? own->GetTexture() : nullptr;
}
