// The rendering layer's side of the panel fence (objects/buildings/
// panelfencebody.h): the working copy of the panel model taken from the
// application's model cache, its measuring and fitting, and the fence and
// pick models built from copies of its meshes.
//
// Registered once at start-up with the other scene renderers
// (RegisterSceneRenderers) and taken back at shut-down.

#include "render/bodies/bodymakers.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "geometry/meshstorage.h"
#include "geometry/plane.h"
#include "objects/buildings/panelfencebody.h"
#include "objects/general/accessory.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelbody.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace {

Plane PlaneOf(const float values[4]) { return Plane(values[0], values[1], values[2], values[3]); }

// The box of a mesh's vertices; the empty box for a mesh without any.
BoundingBox VertexBounds(const Mesh& mesh) {
  BoundingBox box;
  box.Clear();
  if (const VertexBuffer* vertices = mesh.Vertices())
    for (const Vertex& v : vertices->Items()) box.Extend(Point3(v.x, v.y, v.z));
  return box;
}

class RenderPanelFenceBody final : public RenderModelBody<PanelFenceBodyMaker> {
 public:
  // Gives back a model holding one added reference, which ReleaseWorkingModel drops, or null when
  // there is no model source or no model for the path. The order matters: the meshes are unshared
  // first, then take the material overrides, and the part transforms are baked last.
  Model* TakeWorkingModel(const QString& path, const AccessoryMaterials* overrides) override {
    ModelSource* source = GetModelSource();
    if (!source) return nullptr;
    Model* model = source->GetModel(path, QString(), false);
    if (!model) return nullptr;
    model->AddRef();
    // Independent of the cached meshes before anything changes them.
    model->Unshare();
    if (overrides && !overrides->IsEmpty()) overrides->ApplyTo(*model);
    // BuildFence clones the meshes without looking at their parts' matrices, so those matrices
    // have to be baked in beforehand.
    model->BakeTransforms(false);
    return model;
  }

  void ReleaseWorkingModel(Model* model) override {
    if (model) model->ReleaseRef();
  }

  // Measures in up to three stages, and each early return leaves the later results unfilled.
  // Without a "post_a" part only the overall bounds are set. With a post whose box is not valid,
  // hasStartPost is true but postSlice stays cleared, so check the box as well as the flag.
  PanelMeasure MeasurePanel(Model& working) override {
    PanelMeasure measure;
    measure.bounds = working.GetBounds(true);
    Part* post = working.FindPart(QStringLiteral("post_a"));
    if (!post) return measure;
    measure.hasStartPost = true;
    measure.startPost.Clear();
    const Matrix4 identity;
    post->AccumulateBounds(measure.startPost, true, &identity);
    measure.postSlice.Clear();
    if (!measure.startPost.IsValid()) return measure;
    float planes[2][4];
    PostSlicePlanes(measure.startPost, planes);
    const std::vector<Plane> slice = {PlaneOf(planes[0]), PlaneOf(planes[1])};
    std::vector<Mesh*> meshes;
    post->CollectMeshes(meshes, true);
    for (const Mesh* mesh : meshes) {
      // The clipping is done on a clone, so measuring leaves the working model whole for
      // BuildFence.
      std::unique_ptr<Mesh> copy = mesh->Clone();
      copy->ClipToPlanes(slice);
      // Vertices left without a triangle do not count; they would widen the slice's box with
      // points that belong to no surface.
      if (copy->VertexCount() > 0 && copy->TriangleCount() >= 1) {
        const BoundingBox box = VertexBounds(*copy);
        if (box.IsValid()) {
          measure.postSlice.Extend(box.min);
          measure.postSlice.Extend(box.max);
        }
      }
    }
    return measure;
  }

  // Baking straight after setting the root matrix carries the fit into what BuildFence later
  // clones, so call this before building.
  void FitPanel(Model& working, const Matrix4& root) override {
    working.SetRootMatrix(root);
    working.BakeTransforms(false);
  }

  // Builds a tree of root, one part raised by the elevation, and below it one part for each panel
  // of the layout. Every panel gets its own mesh copies, so the working model can serve all panels
  // and be released afterwards.
  void BuildFence(Model& fence, Model& working, const PanelFenceLayout& layout, float width,
                  float height, float elevation) override {
    auto* root = new Part(QString(), &fence);
    auto* raised = new Part(QString(), &fence);
    raised->SetMatrix(Matrix4::Translation(0.0f, elevation, 0.0f));
    root->AddChild(raised);
    std::vector<Part*> parts;
    working.CollectParts(parts);
    for (const PanelPlacement& panel : layout.panels) {
      auto* placed = new Part(QString(), &fence);
      raised->AddChild(placed);
      for (const Part* part : parts) {
        const PanelPieceRole role = PanelPieceRoleOf(part->Name());
        PanelPiecePlacement placement;
        // The piece's role, taken from its part name, decides whether and how it appears in this
        // panel; a false result leaves the piece out of this panel only.
        if (!PlanPanelPiece(role, panel, width, height, placement)) continue;
        for (const Mesh* mesh : part->Meshes()) {
          std::unique_ptr<Mesh> copy = mesh->Clone();
          // The clip comes before the placement matrix, so clipX is measured in the working
          // panel's own coordinates. The plane is zero where x equals clipX: with clipX 40 the cut
          // runs at x = 40.
          if (placement.clip)
            copy->ClipToPlanes({Plane(-1.0f, 0.0f, 0.0f, placement.clipX)});
          if (copy->VertexCount() == 0 || copy->TriangleCount() == 0) continue;
          copy->TransformVertices(placement.matrix);
          // Heights are adjusted after the matrix has been applied, so they work on vertices
          // already in their place in the fence. Pieces with neither a raise nor a stretch skip
          // the vertex edit.
          if (placement.raise != 0.0f || placement.stretch) {
            if (VertexBuffer* vertices = copy->EditVertices())
              ApplyPieceHeights(placement, vertices->Edit());
          }
          // Clipping, moving and height changes have all altered the vertices, so the bounds are
          // worked out last, just before the part receives the mesh.
          copy->ComputeBounds();
          placed->AddMesh(copy.release());
        }
      }
    }
    fence.SetRootPart(root);
  }

  // The elevation sits on the root itself here. A layout that yields no triangles still gives the
  // model a root part, only without a mesh.
  void BuildPick(Model& pick, const PanelFenceLayout& layout, float elevation) override {
    auto* root = new Part(QString(), &pick);
    root->SetMatrix(Matrix4::Translation(0.0f, elevation, 0.0f));
    MeshBuilder builder(false);
    BuildPanelFencePickMesh(builder, layout.pickPoints, layout.pickHeights);
    if (builder.TriangleCount() > 0) {
      RenderMaterial plain;
      plain.SetColour(Color4(1.0f, 1.0f, 1.0f, 1.0f));
      root->AddBuiltMesh(builder, plain, true);
    }
    pick.SetRootPart(root);
  }

  // Adds the model by address and at most once, so several calls with the same list leave no
  // duplicate.
  void CollectResource(Model& model, std::vector<Resource*>& list) override {
    if (std::find(list.begin(), list.end(), &model) == list.end()) list.push_back(&model);
  }
};

RenderPanelFenceBody& ThePanelFenceBodyMaker() {
  static RenderPanelFenceBody maker;
  return maker;
}

}  // namespace

template <>
PanelFenceBodyMaker& RenderBodyMaker<PanelFenceBodyMaker>() {
  return ThePanelFenceBodyMaker();
}
