/*
 * Builds picture cards into accessory models and turns the specially named parts of a model into
 * walkthrough effects. The card path asks the texture cache for the picture, sizes the quad from
 * it and bakes the tilt into the vertices; the texture can be swapped later on the mesh already
 * there. The effect path hides the placement parts, sorts the "fx_" parts by name and passes them
 * to the registered AccessoryPartEffects, collecting ripple points until the water exists. The
 * placement parts are shown again by a separate reset call. The maker object has no fields, so the
 * registered effects pointer is the state its calls share.
 */
#include "render/bodies/accessoryeffects_maker.h"

#include <utility>
#include <vector>

#include "geometry/color.h"
#include "geometry/queries.h"
#include "objects/general/picturecard.h"
#include "render/bodies/bodymakers.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"

namespace {

// Not owned: the setter only swaps the pointer, so whoever registers an object must keep it alive
// until it is replaced. Null means that no effects are made.
AccessoryPartEffects* gPartEffects = nullptr;

// The effects of a ripple point on the accessory's own water.
constexpr float kRippleStrength = 0.05f;
constexpr float kRippleRate = 3.0f;
// Shader kind and quality of a picture card's material.
constexpr int kCardShaderKind = 23;
constexpr int kCardQuality = 2;

bool StartsWith(const QString& name, const char* prefix) {
  return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// The first mesh's vertices and indices (the CPU copies), or false.
bool FirstMeshData(const Part& part, std::vector<Vertex>& vertices,
                   std::vector<uint16_t>& indices) {
  if (part.Meshes().empty()) return false;
  const Mesh* mesh = part.Meshes().front();
  if (!mesh || !mesh->Vertices() || !mesh->Indices()) return false;
  vertices = mesh->Vertices()->Items();
  indices = mesh->Indices()->Items();
  // Empty indices still count as success. A caller that needs a triangle checks for three indices
  // itself, while the ripple case needs vertices alone.
  return !vertices.empty();
}

Point3 PositionOf(const Vertex& v) { return Point3(v.x, v.y, v.z); }

// The placement parts shown or hidden; hidden ones cannot be picked.
void ShowPlacementParts(Model& model, bool show) {
  std::vector<Part::FoundPart> found;
  model.FindPartsByPrefix(QStringLiteral("placement"), found);
  for (const Part::FoundPart& entry : found) {
    entry.part->SetVisible(show);
    entry.part->SetFlag(Part::kUnpickable, !show);
  }
}

// Made on the first call and kept until the program ends, so a registered pointer to it stays the
// same throughout.
AccessoryFxMaker& TheAccessoryEffectsMaker() {
  static AccessoryFxMaker maker;
  return maker;
}

}  // namespace

AccessoryPartEffects::~AccessoryPartEffects() = default;

AccessoryPartEffects* GetAccessoryPartEffects() { return gPartEffects; }

// Hands back the previous pointer without deleting it, so a caller can put it back afterwards.
AccessoryPartEffects* SetAccessoryPartEffects(AccessoryPartEffects* effects) {
  AccessoryPartEffects* previous = gPartEffects;
  gPartEffects = effects;
  return previous;
}

// The general "fx_" test comes first and the catch-all last, so a specific prefix wins over a
// definition name. "FX_Pool2" gives kPool, "fx_smoke" gives kNamed and "pool" gives kNone.
EffectPartKind ClassifyEffectPart(const QString& name) {
  if (!StartsWith(name, "fx_")) return EffectPartKind::kNone;
  if (StartsWith(name, "fx_pool")) return EffectPartKind::kPool;
  if (StartsWith(name, "fx_bird")) return EffectPartKind::kBird;
  if (StartsWith(name, "fx_rip")) return EffectPartKind::kRipple;
  if (StartsWith(name, "fx_atst") || StartsWith(name, "fx_wfall"))
    return EffectPartKind::kLeftToOthers;
  return EffectPartKind::kNamed;
}

bool EffectPartPlacement(const Part& part, const Matrix4& world, Point3& position,
                         Point3& direction) {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  if (!FirstMeshData(part, vertices, indices) || indices.size() < 3) return false;
  Point3 sum(0, 0, 0);
  for (const Vertex& v : vertices) sum = sum + TransformCoord(PositionOf(v), world);
  // Each stored vertex weighs the same, so corners stored twice pull the mean towards them. Four
  // corners at x 0, 2, 0 and 2 give x = 4 * 1/4 = 1.
  position = sum * (1.0f / static_cast<float>(vertices.size()));
  // An index past the vertices would read outside the array below. By now the position is already
  // written, so both outputs count only when the result is true.
  for (int i = 0; i < 3; ++i)
    if (indices[static_cast<size_t>(i)] >= vertices.size()) return false;
  Point3 a = TransformCoord(PositionOf(vertices[indices[0]]), world);
  const Point3 b = TransformCoord(PositionOf(vertices[indices[1]]), world);
  Point3 c = TransformCoord(PositionOf(vertices[indices[2]]), world);
  // A mirroring matrix turns the winding round: swap to keep the face's side.
  if (world.IsMirrored()) std::swap(a, c);
  TriangleNormal(direction, a, b, c);
  return true;
}

bool AccessoryFxMaker::BuildPictureCard(Model& model, const QString& path, float tilt, bool flipH,
                                        bool flipV, bool oneSided, QString& textureName,
                                        float& aspect) {
  // Without a root part this returns before textureName and aspect are written, so the caller's
  // values stay as they were.
  Part* root = model.RootPart();
  if (!root) return false;
  Texture* texture = nullptr;
  if (RenderServices* services = GetRenderServices())
    texture = services->GetTexture(path, false, true, true);
  PictureCardCoords coords;
  aspect = 1.0f;
  if (texture) {
    // The sizes are known once the picture is read.
    if (!texture->IsLoaded()) texture->Load();
    textureName = texture->GetName();
    // The aspect stays 1, a square card, when there is no texture or its aspect is not positive.
    if (texture->Aspect() > 0.0f) aspect = texture->Aspect();
    coords = MakePictureCardCoords(texture->ImageWidth(), texture->ImageHeight(),
                                   texture->TextureWidth(), texture->TextureHeight(), flipH, flipV);
  } else {
    // Without a texture the requested path is still reported as the name, and the card is built
    // with zero picture sizes and a null texture.
    textureName = path;
    coords = MakePictureCardCoords(0, 0, 0, 0, flipH, flipV);
  }
  PictureCardFaces faces = BuildPictureCardFaces(aspect, coords, oneSided);
  // The tilt goes into the vertices themselves and the root part's matrix is left alone. Since it
  // is a pure rotation, the same matrix serves for positions and normals.
  const Matrix4 turn = Matrix4::RotationX(tilt);
  for (Vertex& v : faces.vertices) {
    const Point3 p = TransformCoord(PositionOf(v), turn);
    const Point3 n = TransformNormal(Point3(v.nx, v.ny, v.nz), turn);
    v.x = p.x, v.y = p.y, v.z = p.z;
    v.nx = n.x, v.ny = n.y, v.nz = n.z;
  }
  const RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, 1.0f), texture, kCardShaderKind, 0,
                                kCardQuality, false);
  root->AddMesh(new Mesh(faces.vertices.data(), faces.indices.data(), 0,
                         static_cast<int>(faces.vertices.size()),
                         static_cast<int>(faces.indices.size()), material, nullptr));
  return true;
}

std::unique_ptr<AccessoryWater> AccessoryFxMaker::CreatePartEffects(Accessory& accessory,
                                                                    Model& model) {
  // Comes before any look at the effects object, so the guide parts are hidden even when none is
  // registered.
  ShowPlacementParts(model, false);
  std::unique_ptr<AccessoryWater> water;
  AccessoryPartEffects* effects = gPartEffects;
  // Ripple points wait here until the loop ends, because a ripple part may be found before the
  // pool part whose water it needs.
  std::vector<Point3> ripples;
  std::vector<Part::FoundPart> found;
  model.FindPartsByPrefix(QStringLiteral("fx_"), found);
  for (const Part::FoundPart& entry : found) {
    Part& part = *entry.part;
    if (part.MeshCount() == 0) continue;
    // Used for ripples and named effects. Pools and bird places get the part and its parent's
    // matrix instead of this product.
    const Matrix4 world = part.GetMatrix() * entry.parentWorld;
    switch (ClassifyEffectPart(part.Name())) {
      case EffectPartKind::kPool:
        if (effects) effects->AddWater(accessory, part, entry.parentWorld, water);
        break;
      case EffectPartKind::kBird:
        if (effects) effects->AddBirdPlaces(accessory, part, entry.parentWorld);
        break;
      case EffectPartKind::kRipple: {
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        if (!FirstMeshData(part, vertices, indices)) break;
        // The box is taken in the part's own space and only its centre is transformed. Unlike the
        // vertex mean used for named effects, it ignores how densely vertices lie: x values 0, 0,
        // 0 and 4 give 2 here, where the mean would be 1.
        BoundingBox box;
        for (const Vertex& v : vertices) box.Extend(PositionOf(v));
        ripples.push_back(TransformCoord(box.Center(), world));
        break;
      }
      case EffectPartKind::kNamed: {
        if (!effects) break;
        // Drops the three characters of "fx_", so "fx_smoke" looks up "smoke". The rest keeps its
        // case.
        const QString name = part.Name().mid(3);
        // Only a light is passed over here; any other answer goes on to the placement and
        // AddEffect.
        if (effects->FindEffect(name) == AccessoryPartEffects::Definition::kLight) break;
        Point3 position, direction;
        if (EffectPartPlacement(part, world, position, direction))
          effects->AddEffect(name, position, direction, accessory);
        break;
      }
      case EffectPartKind::kLeftToOthers:
      case EffectPartKind::kNone:
        break;
    }
  }
  // Ripples start on the water just made.
  if (water && water->Count() > 0) {
    // Without any water the collected points are dropped, and the returned pointer may then be
    // null.
    for (const Point3& point : ripples)
      water->PlaceAt(point, kRippleStrength, kRippleRate, &accessory, accessory);
  }
  return water;
}

void AccessoryFxMaker::ResetPlacementParts(Accessory& accessory, Model& model) {
  (void)accessory;
  // Shows each placement part and makes it pickable, whatever its state was before the
  // walkthrough.
  ShowPlacementParts(model, true);
}

bool AccessoryFxMaker::BindCardTexture(Model& model, const QString& key) {
  Part* root = model.RootPart();
  if (!root) return false;
  std::vector<Mesh*> meshes;
  root->CollectMeshes(meshes, false);
  if (meshes.empty() || !meshes.front()) return false;
  Mesh& card = *meshes.front();
  // The material's present detail flag is passed back in, so that changing the picture does not
  // change that setting. Only the first mesh is touched.
  card.Material().SetTexture(key, card.Material().DetailFlag());
  return true;
}

// Registration and removal compare the installed maker with this address, so it must return the
// same object on each call.
template <>
AccessoryEffectsMaker& RenderBodyMaker<AccessoryEffectsMaker>() {
  return TheAccessoryEffectsMaker();
}
