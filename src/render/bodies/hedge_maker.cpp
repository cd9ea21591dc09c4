// The rendering layer's side of the hedge (objects/plants/hedgebody.h): the
// model taken by name from the model manager, its plan footprint, the leaf
// picture, and the parts made of the hedge's geometry: the body, the blend
// layer over its rounded edges and the leaf cards.
//
// Registered once at start-up with the other scene renderers
// (RegisterSceneRenderers) and taken back at shut-down.

#include "render/bodies/bodymakers.h"

#include <QFileInfo>
#include <vector>

#include "core/filemgr.h"
#include "core/resource.h"
#include "objects/plants/hedge.h"
#include "objects/plants/hedgebody.h"
#include "objects/plants/hedgegeometry.h"
#include "render/fillmesh.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelbody.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"

namespace {

// The blend layer's shader kind: the top picture faded by vertex alpha.
constexpr int kBlendKind = 18;
constexpr int kPlainKind = 0;
constexpr int kQuality = 1;

Texture* AsTexture(Resource* resource) { return dynamic_cast<Texture*>(resource); }

// Whether a stored path names a file in the data folders.
bool DataFileExists(const QString& path) {
  if (SuperFileMgr* files = GetSuperFileMgr()) return files->Exists(path);
  const QString real = NormalizeConfinedPath(path);
  return !real.isEmpty() && QFileInfo(real).isFile();
}

// A part under the root that neither casts shadows nor takes picks.
Part* AddOverlayPart(Part& root, Model& model) {
  auto* part = new Part(QString(), &model);
  part->SetCastsShadows(false, false);
  part->SetFlag(Part::kUnpickable, true);
  root.AddChild(part);
  return part;
}

class RenderHedgeBody final : public RenderModelBody<HedgeBodyMaker> {
 public:
  Resource* LoadLeafTexture(const QString& path) override {
    // A missing picture would load the default picture in its place, and
    // the hedge would carry leaves of it: only the picture's own file counts.
    if (path.isEmpty() || !DataFileExists(path)) return nullptr;
    RenderServices* services = GetRenderServices();
    Texture* texture = services ? services->GetTexture(path, true) : nullptr;
    if (!texture) return nullptr;
    texture->GetD3DTexture();
    return (texture->Flags() & Texture::kCreated) && texture->ImageWidth() > 0 ? texture : nullptr;
  }

  void Build(Hedge& hedge, HedgeGeometry& geometry, const std::vector<std::vector<Point3>>& loops,
             Model& model, FillMesh& fill) override {
    const Color4 white(1.0f, 1.0f, 1.0f, 1.0f);
    const ControlRef owner(&hedge);
    Texture* picture = AsTexture(hedge.GetMaterial().GetMainMaterial().GetTexture());
    auto* root = new Part(QString(), &model);

    // The hedge binds its material to the body and the blend layer when
    // they are drawn (Hedge::BindPartMaterial); the picture given here is
    // what the meshes carry alone.
    auto* body = new Part(QString(), &model);
    root->AddChild(body);
    RenderMaterial bodyMaterial(white, picture, kPlainKind, kBodyPart, kQuality, false);
    bodyMaterial.SetOwner(owner);
    body->AddBuiltMesh(geometry.body, bodyMaterial, true);

    Part* blend = AddOverlayPart(*root, model);
    RenderMaterial blendMaterial(white, picture, kBlendKind, kBodyPart, kQuality, false);
    blendMaterial.SetOwner(owner);
    blend->AddBuiltMesh(geometry.blend, blendMaterial, true);

    Texture* leafPicture = AsTexture(hedge.GetLeafTexture());
    if (leafPicture && !geometry.leafVertices.empty()) {
      Part* leaves = AddOverlayPart(*root, model);
      RenderMaterial leafMaterial(white, leafPicture, kPlainKind, kLeafPart, kQuality, false);
      auto* mesh = new Mesh();
      mesh->SetGeometry(leafMaterial, geometry.leafVertices, geometry.leafIndices, {}, {}, {});
      mesh->SetLightingMode(Mesh::kVertexLighting);
      leaves->AddMesh(mesh);
    }
    model.SetRootPart(root);
    fill.BuildFromLoops(loops, true, true, false);
  }

  void CollectResources(Hedge& hedge, Model& model, std::vector<Resource*>& list) override {
    Model* copy = CollectWalkthroughCopy(model, list);
    if (!copy) return;
    ObjectMaterial& material = hedge.GetMaterial().GetMainMaterial();
    for (int part : {kBodyPart, kOtherBodyPart}) material.ApplyToMesh(*copy, part);
  }
};

RenderHedgeBody& TheHedgeBodyMaker() {
  static RenderHedgeBody maker;
  return maker;
}

}  // namespace

template <>
HedgeBodyMaker& RenderBodyMaker<HedgeBodyMaker>() {
  return TheHedgeBodyMaker();
}
