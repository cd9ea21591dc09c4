/*
 * Converts between library models and the plain part and mesh data of custom models.
 * PrepareCustomModel is the way in for a selection: it counts triangles, refuses too many, then
 * gathers all parts in world space and moves them so that the pivot becomes the origin. The maker
 * class does the reverse, building a render model from finished meshes, and also writes models to
 * bytes and reads them back. ReadMesh is shared by both readers, which differ in that ReadParts
 * leaves vertices in their mesh's own space.
 */
#include "render/bodies/custommodel_maker.h"

#include <algorithm>
#include <cmath>

#include "core/datastream.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "objects/models/custommodel.h"
#include "platform/stringtable.h"
#include "render/bodies/bodymakers.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"

namespace {

// The material flags value of rough-cut surface detail.
constexpr int kRoughcutClass = kRenderClassRoughCut;

// The vertices and indices a mesh holds (its counts, limited to its
// buffers).
void ReadMesh(const Mesh& mesh, CustomModelSourceMesh& out) {
  const VertexBuffer* vertices = mesh.Vertices();
  const IndexBuffer* indices = mesh.Indices();
  // The output stays empty, but both callers still add it, so the mesh keeps its place in the
  // part's list.
  if (vertices == nullptr || indices == nullptr) return;
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge number.
  // Then the smaller value wins: a count of 100 over a buffer of 80 reads 80.
  const size_t vertexCount =
      std::min(vertices->Count(), static_cast<size_t>(std::max(mesh.VertexCount(), 0)));
  const size_t indexCount =
      std::min(indices->Count(), static_cast<size_t>(std::max(mesh.IndexCount(), 0)));
  out.vertices.assign(vertices->Data(), vertices->Data() + vertexCount);
  // Cuts a trailing incomplete triangle: 10 indices give 10 - 10 % 3 = 9.
  out.indices.assign(indices->Data(), indices->Data() + indexCount - indexCount % 3);
  const RenderMaterial& material = mesh.Material();
  out.texture = material.TextureName();
  out.materialKind = material.RenderKind();
  out.qualityLevel = material.QualityLevel();
  out.alpha = material.Colour().a;
  out.materialFlags = static_cast<uint32_t>(material.RenderClass());
}

class RenderCustomModelMaker final : public CustomModelMaker {
 public:
  Model* TakeModel(const QString& name) override { return models_.Take(name); }
  void ReleaseModel(Model* model) override { models_.Release(model); }

  // Replaces what the list held. Parts without meshes are listed too, and no matrix is applied to
  // the vertices.
  void ReadParts(Model& model, std::vector<CustomModelSourcePart>& out) override {
    out.clear();
    std::vector<Part*> parts;
    model.CollectParts(parts);
    for (const Part* part : parts) {
      CustomModelSourcePart source;
      source.name = part->Name();
      for (const Mesh* mesh : part->Meshes()) {
        if (mesh == nullptr) continue;
        CustomModelSourceMesh data;
        ReadMesh(*mesh, data);
        source.meshes.push_back(std::move(data));
      }
      out.push_back(std::move(source));
    }
  }

  // Puts all meshes into one "CustomModel" part beneath an unnamed root, so that the root matrix
  // set by PlaceModel moves them together.
  void BuildModel(Model& model, const std::vector<CustomModelMesh>& meshes) override {
    auto* root = new Part(QString(), &model);
    model.SetRootPart(root);
    auto* part = new Part(QStringLiteral("CustomModel"), &model);
    root->AddChild(part);
    for (const CustomModelMesh& mesh : meshes) {
      // A mesh that cannot form a single triangle is left out of the model.
      if (mesh.vertices.empty() || mesh.indices.size() < 3) continue;
      const CustomShaderInfo info = CustomModel::ShaderInfo(mesh.shader);
      Texture* texture =
          mesh.texture.isEmpty() ? nullptr : GetRenderServices()->GetTexture(mesh.texture);
      // The colour is white with the shader's own alpha. The rough-cut class needs both switches:
      // a rough-cut mesh with bump off gets 0.
      RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, info.alpha), texture, info.materialKind,
                              mesh.enableBump && mesh.roughcut ? kRoughcutClass : 0,
                              info.qualityLevel, true);
      material.SetTextureMode(mesh.enableBump);
      part->AddMesh(new Mesh(mesh.vertices.data(), mesh.indices.data(), 0,
                             static_cast<int>(mesh.vertices.size()),
                             static_cast<int>(mesh.indices.size()), material, nullptr));
    }
  }

  void PlaceModel(Model& model, const Matrix4& root) override { model.SetRootMatrix(root); }

  bool WriteModel(Model& model, std::vector<uint8_t>& out) override {
    DynMemStream memory;
    // The output is written only after the model has been written in full, so a failure leaves the
    // caller's bytes untouched.
    if (!model.WriteTo(memory, nullptr, 0)) return false;
    out = memory.TakeContent();
    return true;
  }

  bool ReadModel(Model& model, const std::vector<uint8_t>& bytes) override {
    MemStream memory;
    // Empty or unloadable bytes are turned away before the model is touched. Only a failure in
    // ReadFile below empties it, so a false result does not by itself mean that the model is
    // empty.
    if (bytes.empty() ||
        !memory.LoadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), kOpenRead,
                          kTextBinary)) {
      return false;
    }
    if (model.ReadFile(memory, nullptr)) return true;
    // Nothing of damaged bytes stays: the model is empty and loaded.
    model.MakeEmpty();
    return false;
  }

  bool GetScreenRect(Model& model, ScreenRect& out, const ProjectionContext* view) override {
    return model.GetScreenRect(&out, view);
  }

  void Pick(Model& model, PickContext& context, Object& owner) override {
    model.Pick(context, nullptr, &owner);
  }

  void AddToLightmap(Model& model, LMapMgr& builder) override { model.AddToLightmap(builder); }
  void ClearLightmaps(Model& model) override { model.ClearLightmaps(); }
  Resource* AsResource(Model& model) override { return &model; }

 private:
  NamedModels models_;
};

RenderCustomModelMaker& TheCustomModelMaker() {
  static RenderCustomModelMaker maker;
  return maker;
}

}  // namespace

template <>
CustomModelMaker& RenderBodyMaker<CustomModelMaker>() {
  return TheCustomModelMaker();
}

int CountModelTriangles(const std::vector<Model*>& models) {
  // Summed in 64 bits and capped on return, so that a huge selection cannot wrap to a small or
  // negative count and slip under the limit. A sum of 3000000000 comes back as 2147483647. A model
  // listed twice counts twice.
  int64_t count = 0;
  for (Model* model : models) {
    if (model != nullptr) count += model->TriangleCount();
  }
  return static_cast<int>(std::min<int64_t>(count, 0x7FFFFFFF));
}

// Works in two passes, because the pivot depends on the bounds of all models together: the first
// brings vertices into world space and grows the box, the second subtracts the pivot.
bool GatherCustomModelParts(const std::vector<Model*>& models,
                            std::vector<CustomModelSourcePart>& out, Point3& pivot) {
  out.clear();
  pivot = Point3();
  BoundingBox box;
  for (Model* model : models) {
    if (model == nullptr) continue;
    std::vector<Part*> parts;
    model->CollectParts(parts);
    for (const Part* part : parts) {
      Matrix4 world;
      // A part for which the model gives no world matrix is left out altogether.
      if (!model->GetPartWorldMatrix(part, world)) continue;
      // Normals turn with the inverse transpose, so that a scaled part
      // keeps them square to its faces.
      Matrix4 normalMatrix = world;
      normalMatrix.Invert();
      normalMatrix.Transpose();
      const bool mirrored = world.IsMirrored();
      CustomModelSourcePart source;
      source.name = part->Name();
      for (const Mesh* mesh : part->Meshes()) {
        if (mesh == nullptr) continue;
        CustomModelSourceMesh data;
        ReadMesh(*mesh, data);
        for (Vertex& v : data.vertices) {
          const Point3 p = TransformCoord(Point3(v.x, v.y, v.z), world);
          const Point3 n = TransformNormal(Point3(v.nx, v.ny, v.nz), normalMatrix);
          v.x = p.x;
          v.y = p.y;
          v.z = p.z;
          v.nx = n.x;
          v.ny = n.y;
          v.nz = n.z;
          box.Extend(p);
        }
        // A mirroring matrix turns the faces inside out unless the
        // corners change their order.
        if (mirrored) {
          // Swapping the outer two corners reverses the winding: 0, 1, 2 becomes 2, 1, 0.
          for (size_t i = 0; i + 2 < data.indices.size(); i += 3) {
            std::swap(data.indices[i], data.indices[i + 2]);
          }
        }
        source.meshes.push_back(std::move(data));
      }
      out.push_back(std::move(source));
    }
  }
  // The box is still invalid when no vertex was found, and then there is no pivot to derive.
  if (!box.IsValid()) return false;
  const Point3 centre = box.Center();
  // Centre of the footprint at the lowest height, so that the gathered model stands on y = 0. A
  // box from (2, 1, 4) to (6, 5, 8) gives the pivot (4, 1, 6).
  pivot = Point3(centre.x, box.min.y, centre.z);
  bool any = false;
  for (CustomModelSourcePart& part : out) {
    for (CustomModelSourceMesh& mesh : part.meshes) {
      for (Vertex& v : mesh.vertices) {
        v.x -= pivot.x;
        v.y -= pivot.y;
        v.z -= pivot.z;
      }
      // Vertices alone are not enough: at least one mesh must hold a triangle. If none does, the
      // result is false although the parts and pivot are already filled in.
      any = any || mesh.indices.size() >= 3;
    }
  }
  return any;
}

CustomModelPrepare PrepareCustomModel(const std::vector<Model*>& models,
                                      std::vector<CustomModelSourcePart>& parts, Point3& pivot,
                                      int* triangles) {
  parts.clear();
  pivot = Point3();
  const int count = CountModelTriangles(models);
  // Written before the checks below, so that the caller has the number for
  // CustomModelTooComplexText when the selection is refused.
  if (triangles != nullptr) *triangles = count;
  bool any = false;
  for (Model* model : models) any = any || model != nullptr;
  if (!any) return CustomModelPrepare::kNoModels;
  // A count exactly at the limit passes. The test comes before the gathering, so an oversized
  // selection is refused without copying its vertices.
  if (count > kCustomModelTriangleLimit) return CustomModelPrepare::kTooComplex;
  // Models without usable triangles get the same answer as a selection with no models.
  if (!GatherCustomModelParts(models, parts, pivot)) return CustomModelPrepare::kNoModels;
  return CustomModelPrepare::kReady;
}

QString CustomModelTooComplexText(int triangles) {
  constexpr int kTooComplexId = 8329;
  // The two numbers fill the text's two "%d" in turn; the text itself is
  // never used as a format.
  QString text = platform::LoadString(kTooComplexId);
  // Each round replaces the first "%d" still there. Digits cannot form a new one, so with 70000
  // triangles "%d of %d" becomes "70000 of %d" and the limit then fills the second. A text with
  // fewer places ends the loop early.
  for (int value : {triangles, kCustomModelTriangleLimit}) {
    const qsizetype at = text.indexOf(QStringLiteral("%d"));
    if (at < 0) break;
    text.replace(at, 2, QString::number(value));
  }
  return text;
}
