/*
 * Reads the sidewalk's library pieces into tiling records and turns finished sidewalk geometry
 * into a model. LoadPieces finds the pieces by part name, has ReadSidewalkPiece bring their
 * vertices to a common origin, and fills the piece library from them. Build works on geometry
 * already gathered in mesh builders: the walk and curb bands go into one part, the joint decals
 * into a second. ShowDecals later finds that second part by its name, so both methods rely on the
 * same constant.
 */
#include "render/bodies/sidewalk_maker.h"

#include <algorithm>
#include <vector>

#include "core/resource.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "objects/paving/sidewalk.h"
#include "objects/paving/sidewalkbody.h"
#include "objects/paving/sidewalkmesh.h"
#include "render/bodies/bodymakers.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelbody.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "util/appservices.h"

namespace {

// The shader kind that draws decals over what lies under them.
constexpr int kDecalShaderKind = 20;
constexpr int kErrorOpeningId = 6138;  // "Error opening %s"
// Holds the meshes of both bands. It is the model's root when there are no decals, otherwise a
// child of an unnamed root.
constexpr const char* kMeshPart = "mesh";
constexpr const char* kDecalPart = "Decals";

// Gives null for a null resource and for one that is not a texture.
Texture* AsTexture(Resource* resource) { return dynamic_cast<Texture*>(resource); }

// A joint texture takes the variation (kind and adjustments) of its
// material's texture.
QString JointTextureKey(const QString& joint, const QString& material) {
  // The material's key is kept and just its name is replaced by the joint's. A material whose key
  // is not of the picture kind leaves the joint name as it is, and an empty joint stays empty,
  // which Build takes as no decals.
  if (joint.isEmpty() || material.isEmpty()) return joint;
  TextureKey key = ParseTextureKey(material);
  if (key.kind != TextureKey::kPicture) return joint;
  key.name = joint;
  return FormatTextureKey(key);
}

// One builder may yield several meshes, so the lighting mode is set on each of them before they
// join the part. An empty builder adds nothing.
void AddBuilderMeshes(MeshBuilder& builder, const RenderMaterial& material, Part& part) {
  if (builder.TriangleCount() == 0) return;
  std::vector<Mesh*> meshes;
  builder.MakeMeshes(meshes, material, true);
  for (Mesh* mesh : meshes) mesh->SetLightingMode(Mesh::kNoLighting);
  part.AddMeshes(meshes);
}

class RenderSidewalkBody final : public RenderModelBody<SidewalkBodyMaker> {
 public:
  // Type 0 has a walk band alone; the types from 1 up pair their own curb piece with the walk
  // piece of the same kind. A missing or unusable piece stops the loading with an error, and
  // records filled before it stay filled.
  bool LoadPieces(SidewalkPieceLibrary& library) override {
    const QString path = QString::fromLatin1(Sidewalk::kPiecesPath);
    ModelSource* source = GetModelSource();
    Model* model = source ? source->GetModel(path, QStringLiteral("pieces"), false) : nullptr;
    if (!model) return Fail(path);
    // Kept for the whole load, because the walk vertices read in the first loop are used again for
    // each curb type below.
    std::vector<Vertex> walk[kSidewalkPieceKinds];
    for (int kind = 0; kind < kSidewalkPieceKinds; ++kind) {
      const QString name = QString::fromLatin1(SidewalkPieceKindName(kind));
      if (!ReadSidewalkPiece(*model, QStringLiteral("nocol_") + name, walk[kind])) return Fail(path);
      if (!MakeSidewalkTiling(walk[kind], library.EditRecord(0, kind, kSidewalkWalkBand)))
        return Fail(path);
    }
    for (int type = 1; type < kSidewalkCurbTypes; ++type) {
      for (int kind = 0; kind < kSidewalkPieceKinds; ++kind) {
        // Gives names such as "nocol_curb2_" followed by the kind's name.
        const QString name = QStringLiteral("nocol_curb%1_%2")
                                 .arg(type)
                                 .arg(QString::fromLatin1(SidewalkPieceKindName(kind)));
        std::vector<Vertex> curb;
        if (!ReadSidewalkPiece(*model, name, curb) ||
            !MakeSidewalkTiling(curb, library.EditRecord(type, kind, kSidewalkCurbBand)) ||
            !MakeSidewalkTiling(walk[kind], library.EditRecord(type, kind, kSidewalkWalkBand)))
          return Fail(path);
      }
    }
    return true;
  }

  void Build(Sidewalk& sidewalk, SidewalkGeometry& geometry, Model& model) override {
    const Color4 white(1.0f, 1.0f, 1.0f, 1.0f);
    const ControlRef owner(&sidewalk);
    auto* mesh = new Part(QString::fromLatin1(kMeshPart), &model);
    // The sidewalk binds its two materials to these meshes when they are
    // drawn (Sidewalk::BindPartMaterial), so a material edit needs no new
    // meshes; the textures given here are what the meshes carry alone.
    for (int band = 0; band < 2; ++band) {
      SidewalkBandMeshes& meshes = geometry.bands[band];
      // A band that was not built gets no material and no meshes.
      if (!meshes.built) continue;
      const bool curb = band == kSidewalkCurbBand;
      ViewMaterial& appearance = curb ? sidewalk.GetCurbMaterial() : sidewalk.GetWalkMaterial();
      // The part id tells the two bands' meshes apart, and the owner set below leads back to the
      // sidewalk.
      RenderMaterial material(white, AsTexture(appearance.GetMainMaterial().GetTexture()), 0,
                              curb ? kCurbPart : kWalkPart, 0, false);
      material.SetPhongQuality(1, false);
      material.SetOwner(owner);
      for (auto& builder : meshes.groups) AddBuilderMeshes(*builder, material, *mesh);
      for (auto& builder : meshes.caps) AddBuilderMeshes(*builder, material, *mesh);
    }

    // For a curb, the walk's joints take the curb's joint texture and follow the curb's material.
    // False joints get an empty texture name and so are dropped in the loop below.
    const bool isCurb = sidewalk.IsCurb();
    const QString walkTexture = sidewalk.GetWalkMaterial().GetMainMaterial().GetTextureName();
    const QString curbTexture = sidewalk.GetCurbMaterial().GetMainMaterial().GetTextureName();
    struct Decals {
      MeshBuilder* builder;
      QString texture;
    };
    const Decals decals[] = {
        {&geometry.walkJointDecals,
         isCurb ? JointTextureKey(sidewalk.GetCurbJointTexture(), curbTexture)
                : JointTextureKey(sidewalk.GetWalkJointTexture(), walkTexture)},
        {&geometry.walkFalseJointDecals,
         isCurb ? QString() : JointTextureKey(sidewalk.GetWalkFalseJointTexture(), walkTexture)},
        {&geometry.curbJointDecals, JointTextureKey(sidewalk.GetCurbJointTexture(), curbTexture)},
    };
    // Made when the first decal with triangles and a texture turns up, so a sidewalk without
    // joints keeps the simpler model with the band part as root.
    Part* decalPart = nullptr;
    for (const Decals& decal : decals) {
      if (decal.builder->TriangleCount() == 0 || decal.texture.isEmpty()) continue;
      if (!decalPart) {
        decalPart = new Part(QString::fromLatin1(kDecalPart), &model);
        // The joints lie flat on the paving, so they are set to cast no shadow.
        decalPart->SetCastsShadows(false, true);
      }
      RenderMaterial material(white, decal.texture, 0, 0, false);
      material.SetShaderKind(kDecalShaderKind, false);
      decalPart->AddBuiltMesh(*decal.builder, material, true);
    }
    if (!decalPart) {
      model.SetRootPart(mesh);
    } else {
      // These meshes did not pass through AddBuilderMeshes, so their lighting mode is set here to
      // match the bands.
      for (Mesh* m : decalPart->Meshes()) m->SetLightingMode(Mesh::kNoLighting);
      auto* root = new Part(QString(), &model);
      root->AddChild(mesh);
      root->AddChild(decalPart);
      model.SetRootPart(root);
    }
  }

  // Returns whether the model has a decal part at all, not whether its visibility changed.
  bool ShowDecals(Model& model, bool show) override {
    std::vector<Part::FoundPart> found;
    model.FindPartsByPrefix(QString::fromLatin1(kDecalPart), found);
    bool any = false;
    for (const Part::FoundPart& part : found) {
      // The search is by prefix and could also find a part named "Decals2"; comparing the whole
      // name, without regard to case, leaves such parts alone.
      if (part.part->Name().compare(QLatin1String(kDecalPart), Qt::CaseInsensitive) != 0) continue;
      part.part->SetVisible(show);
      any = true;
    }
    return any;
  }

  void CollectResources(Sidewalk&, Model& model, std::vector<Resource*>& list) override {
    // The list may already hold the model from an earlier call, and it is entered once.
    for (Resource* known : list)
      if (known == &model) return;
    list.push_back(&model);
  }

 private:
  // Reports the path that could not be used and returns false, so that a failing step can report
  // and leave in one statement.
  static bool Fail(const QString& path) {
    GetAppServices()->FatalErrorId(kErrorOpeningId, path);
    return false;
  }
};

RenderSidewalkBody& TheSidewalkBodyMaker() {
  static RenderSidewalkBody maker;
  return maker;
}

}  // namespace

// Takes the vertices of the one mesh whose part name starts with the prefix, in model space, moved
// so that their lowest x, y and z are 0. Triangle indices are not read. When it fails, `out` is
// empty.
bool ReadSidewalkPiece(Model& model, const QString& prefix, std::vector<Vertex>& out) {
  out.clear();
  std::vector<Part::FoundPart> found;
  model.FindPartsByPrefix(prefix, found);
  // The prefix must match exactly one part: with two matches there is no telling which piece is
  // meant.
  if (found.size() != 1 || !found.front().part) return false;
  const Part& part = *found.front().part;
  if (part.Meshes().size() != 1 || !part.Meshes().front()) return false;
  const Mesh& mesh = *part.Meshes().front();
  const VertexBuffer* vertices = mesh.Vertices();
  if (!vertices || vertices->Count() == 0) return false;
  const Matrix4 world = part.GetMatrix() * found.front().parentWorld;
  // Normals are directions, so they get the matrix without its translation; otherwise the part's
  // offset would be added to them.
  Matrix4 turn = world;
  turn.SetTranslationXYZ(0.0f, 0.0f, 0.0f);
  out = vertices->Items();
  // The buffer can hold more vertices than the mesh counts as its own; the surplus is cut off so
  // that it cannot affect the lowest corner.
  out.resize(std::min<size_t>(out.size(), static_cast<size_t>(mesh.VertexCount())));
  if (out.empty()) return false;
  Point3 low(9999999.0f, 9999999.0f, 9999999.0f);
  for (Vertex& v : out) {
    const Point3 p = TransformCoord(Point3(v.x, v.y, v.z), world);
    Point3 n = TransformCoord(Point3(v.nx, v.ny, v.nz), turn);
    // A scale in the matrix changes a normal's length, so it is brought back to 1. One of almost
    // no length is left alone, since it has no direction to keep.
    if (n.Length() > 0.00001f) n.Normalize();
    v = {p.x, p.y, p.z, n.x, n.y, n.z, v.u, v.v};
    low = Point3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
  }
  // The lowest corner is known only after the first pass, hence a second one. A piece reaching
  // from x = 3 to x = 8 ends up from 0 to 5, wherever it stood in the library model.
  for (Vertex& v : out) {
    v.x -= low.x;
    v.y -= low.y;
    v.z -= low.z;
  }
  return true;
}

template <>
SidewalkBodyMaker& RenderBodyMaker<SidewalkBodyMaker>() {
  return TheSidewalkBodyMaker();
}
