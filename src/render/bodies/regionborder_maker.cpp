/*
 * Makes and draws the border band of a terrain region, and builds the meshes of its surface.
 * BuildBand sweeps each border path into flat meshes and also makes a merged copy cut to the
 * outline for measuring; DistributeToTiles drapes meshes on the terrain and cuts them into one
 * list per tile. Drawing in a tile runs in a fixed order: BindBorderMaterial sets the textures and
 * remembers the pass in `pass_`, DrawTileMeshes draws with it, and EndBorderInTile forgets it. The
 * free functions at the end choose the pass, normal map, highlight and shading, for the ground as
 * well as the band.
 */
#include "render/bodies/regionborder_maker.h"

#include <vector>

#include "core/objectmaterial.h"
#include "core/viewmaterial.h"
#include "geometry/drape.h"
#include "geometry/drawsink.h"
#include "geometry/planoutline.h"
#include "geometry/profilesweeper.h"
#include "objects/terrain/region.h"
#include "objects/terrain/regionborder.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/terrain/terraintexture.h"
#include "render/bodies/accent_maker.h"
#include "render/bodies/bodymakers.h"
#include "render/device.h"
#include "render/drapemesh.h"
#include "render/gldevice.h"
#include "render/loftmeshes.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/meshpick.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/sweepmesh.h"
#include "render/terrainground.h"
#include "render/texture.h"

namespace {

// The vertex layout of mesh vertices (position, normal, texture
// coordinates), which the band's passes read.
constexpr int kMeshVertexFormat = 0;
// The sweep's flat cross-section, laid across the segment's inner side.
constexpr uint32_t kFlatSweepKind = 1;
constexpr float kInnerSide = -1.0f;
// The plan's model icons: mesh vertices, textured, without depth.
constexpr int kPlanBandKind = 15;
// Materials-list area kind: upward faces by plan area.
constexpr int kPlanAreaKind = 0;

// Emptying the list along with the meshes leaves no stale pointers, so a second call on the same
// list does nothing.
void DeleteMeshList(std::vector<Mesh*>& meshes) {
  for (Mesh* mesh : meshes) delete mesh;
  meshes.clear();
}

// Draws the meshes in the pass in force; empty meshes are passed over.
void DrawMeshList(Device& device, const std::vector<Mesh*>& meshes) {
  for (const Mesh* mesh : meshes) {
    // Expects the caller to have set textures and effect and begun the pass; a mesh lacking
    // vertices, indices or triangles would give the device nothing to draw.
    if (!mesh || !mesh->Vertices() || !mesh->Indices() || mesh->TriangleCount() <= 0) continue;
    device.SetStream32(mesh->Vertices());
    device.SetIndices(mesh->Indices());
    device.DrawIndexedList(0, 0, mesh->VertexCount(), mesh->TriangleCount());
  }
}

// Chooses the terrain effect that draws the band's pass (the lightmapped
// one when the ground has its baked light) in the shading asked for.
void SelectBandEffect(Device& device, int pass, const RegionShading& shading) {
  // A scene without terrain counts as one without baked light.
  const Terrain* terrain = FindSceneTerrain();
  const bool lightmap = terrain != nullptr && terrain->GetLightmap() != nullptr;
  device.SetRenderKind(
      RegionEffectId(pass, shading.bump, shading.phong, lightmap, device.IsLowEnd()));
}

bool IsFlatNormalMap(const Texture* texture) {
  // No map at all counts as flat, and so does the stock map, known by its name whatever its case.
  return texture == nullptr ||
         texture->GetName().compare(QLatin1String(kNullBumpTexture), Qt::CaseInsensitive) == 0;
}

// The normal map the material's surface is drawn with: its own in the
// perspective view while "BumpMapping" and the material allow it, else the
// flat one; `own` tells which.
Texture* NormalMapOf(ObjectMaterial& material, bool perspective, bool* own) {
  MaterialServices* services = GetMaterialServices();
  Texture* map = nullptr;
  // In plan view the material is not asked, so the map stays null and `own` comes out false.
  if (perspective) map = dynamic_cast<Texture*>(material.GetBumpTexture());
  *own = !IsFlatNormalMap(map);
  // Replaces a missing or flat map with the stock one. Without the services the map stays as it
  // was, which can be null.
  if (!*own && services) map = dynamic_cast<Texture*>(services->GetStockBumpTexture());
  return map;
}

// The material's highlight strength for the lighting quality `level`.
float MaterialSpecular(const ObjectMaterial& material, int level) {
  MaterialServices* services = GetMaterialServices();
  // Without the services there is no quality table to read, so the surface gets no highlight.
  if (!services) return 0.0f;
  return material.GetSpecularPower(services->SpecularForQuality(level));
}

// The material's picture, when it is a picture file (which carries a
// lighting quality level of its own).
Texture* PictureOf(const ObjectMaterial& material) {
  auto* texture = dynamic_cast<Texture*>(material.GetTexture());
  return texture != nullptr && texture->VariantKind() == TextureKey::kPicture ? texture : nullptr;
}

class RenderRegionBorder final : public RegionBorderMaker {
 public:
  void BuildBand(Region& region, const std::vector<RegionBorderPath>& paths,
                 const PlanOutline& clip, std::vector<Mesh*>& band,
                 std::vector<Mesh*>& borderMeshes) override {
    // The same material goes on the swept and the clipped meshes, and its class is what
    // BindPlanPart and the area listing look for.
    const RenderMaterial material = MakeRegionBorderMaterial(region);
    ProfileSweepOptions options;
    options.width = region.GetBorderWidth();
    options.height = 0.0f;
    options.depth = 0.0f;
    options.kind = kFlatSweepKind;
    options.side = kInnerSide;
    options.exactHeight = true;
    options.squareRunEnds = true;
    options.texture = ReadSweepTextureFit(material, 1.0f);
    // Written as a negated test so that a width that is not a number is turned away along with
    // zero and negative ones. Both lists are then left untouched.
    if (!(options.width > 0.0f)) return;
    for (const RegionBorderPath& path : paths) {
      ProfileSweeper sweeper;
      // The options are shared by all paths, so this must be set anew for each one; otherwise an
      // open path would inherit the closing of the one before.
      options.closed = path.closed;
      sweeper.Sweep(path.points, path.on, path.corners, options);
      MakeSweepMeshes(sweeper, band, material, nullptr, nullptr);
    }
    if (band.empty()) return;
    // The band kept to the outline, merged: what the materials list
    // measures.
    MeshBuilder merged(true);
    // The unclipped sweep stays in `band` for the caller; the merged copy goes on to be cut, so
    // that parts of the band outside the outline are not measured.
    merged.AddMeshes(band, nullptr, 0.0f);
    if (merged.TriangleCount() == 0) return;
    const PlanPrismSolid solid(clip);
    merged.MakeMeshesClipped(borderMeshes, material, {&solid}, true, PlanOutline::kKeepInside);
  }

  void DistributeToTiles(std::vector<Mesh*>& meshes, const ScreenRect& tileRect,
                         RegionTilePieces& lists) override {
    // Takes over the meshes: on either way out they are deleted and `meshes` is empty. The old
    // tile lists are dropped first, so after an early return there are no tiles at all.
    lists.Clear();
    const Terrain* terrain = FindSceneTerrain();
    if (meshes.empty() || !terrain || IsEmptyGridRect(tileRect)) {
      DeleteMeshList(meshes);
      return;
    }
    // Draped while still whole, before the split, so the pieces of every tile already carry the
    // ground's height.
    DrapeMeshesOnTerrain(meshes);
    const TerrainGridLayout layout = GetTerrainLayout(*terrain);
    const Rect2 world = TileRectToWorldRect(layout, tileRect);
    TileLayout tiles;
    tiles.columns = tileRect.Width();
    tiles.rows = tileRect.Height();
    // The world rectangle is a plan rectangle: its y is the scene's z.
    tiles.x0 = world.min.x;
    tiles.z0 = world.min.y;
    tiles.x1 = world.max.x;
    tiles.z1 = world.max.y;
    // These divide by the column and row counts, so they must stay behind the check for an empty
    // rectangle. A span of 40 units over 4 columns gives tiles 10 wide.
    tiles.tileWidth = (world.max.x - world.min.x) / static_cast<float>(tiles.columns);
    tiles.tileDepth = (world.max.y - world.min.y) / static_cast<float>(tiles.rows);
    // Both counts are widened before the multiplication so that it cannot overflow an int; 4
    // columns and 3 rows make 12 lists.
    lists.Reset(static_cast<size_t>(tiles.columns) * static_cast<size_t>(tiles.rows));
    std::vector<std::vector<Mesh*>> table;
    for (const Mesh* mesh : meshes) {
      if (!mesh || !SplitMeshIntoTiles(*mesh, table, tiles)) continue;
      for (size_t i = 0; i < table.size() && i < lists.TileCount(); ++i) {
        lists[i].insert(lists[i].end(), table[i].begin(), table[i].end());
        // The tile's list owns the pieces now. Clearing keeps the clean-up below from deleting
        // them and the next mesh from adding them again.
        table[i].clear();
      }
      // Frees the pieces whose index lies beyond the tile lists, which would otherwise have no
      // owner.
      for (std::vector<Mesh*>& rest : table) DeleteMeshList(rest);
    }
    DeleteMeshList(meshes);
  }

  void DeleteMeshes(std::vector<Mesh*>& meshes) override { DeleteMeshList(meshes); }

  void CollectBorderAreas(const std::vector<Mesh*>& meshes,
                          std::vector<RegionBorderArea>& out) override {
    // One entry is passed through all meshes, so the areas of the whole band gather in it. The
    // identity matrix takes the vertices as they stand.
    std::vector<MaterialsListEntry> entries(1);
    entries[0].materialId = kRegionBorderMaterialKind;
    entries[0].areaKind = kPlanAreaKind;
    Matrix4 identity;
    for (const Mesh* mesh : meshes) {
      if (mesh) mesh->AddToMaterialsList(entries, identity);
    }
    for (const MaterialsListArea& area : entries[0].areas) {
      out.push_back(RegionBorderArea{area.textureName, area.area});
    }
  }

  void BindBorderMaterial(Region& region, RenderContext& context) override {
    Device* device = GetDevice();
    if (!device) return;
    ObjectMaterial& material = region.GetBorderMaterial().GetMainMaterial();
    Texture* texture = dynamic_cast<Texture*>(material.GetTexture());
    // The default texture stands in for a missing one, so the band never draws with whatever the
    // previous surface left bound.
    device->SetTexture0(texture != nullptr ? texture : TerrainDefaultTexture());
    // The band carries its own texture coordinates (36-inch tiles along
    // the outline); the material's matrices give them its size and angle,
    // and the second lays its detail picture in the same tiles.
    device->SetModelUV(material.GetTextureMatrix(), material.GetSecondMatrix());
    Texture* detail = dynamic_cast<Texture*>(material.GetDetailTexture());
    device->SetTexture3(detail != nullptr ? detail : TerrainDefaultTexture());
    const bool perspective = context.ViewMode() == kViewModePerspective;
    const RegionMaterialLook look = RegionBandLook(material, perspective);
    device->SetTexture4(look.normalMap);
    device->SetPhongSpecular(look.specular);
    // Kept for the DrawTileMeshes calls that follow, so that the effect chosen below and the pass
    // they begin agree.
    pass_ = RegionBandPass(perspective, region.IsOnDisabledLayer());
    SelectBandEffect(*device, pass_, look.shading);
  }

  bool DrawTileMeshes(Region& region, RenderContext& context,
                      const std::vector<Mesh*>& list) override {
    Device* device = GetDevice();
    // False tells the caller that nothing was drawn.
    if (!device || list.empty()) return false;
    // The pass the band was bound for, else the one its region asks for (a
    // path's direction band draws with the ground's own texture).
    const int pass = pass_ != 0 ? pass_
                                : RegionBandPass(context.ViewMode() == kViewModePerspective,
                                                 region.IsOnDisabledLayer());
    // An unbound band has no effect chosen for it yet, so it gets one with the default shading; a
    // bound one keeps the effect from BindBorderMaterial.
    if (pass_ == 0) SelectBandEffect(*device, pass, RegionShading());
    auto* hardware = dynamic_cast<HwDevice*>(device);
    // The vertex declaration belongs to what was being drawn before, so it is saved and put back
    // after the pass. Devices of another kind skip both steps.
    const int declaration = hardware ? hardware->GetVertexDeclaration() : 0;
    if (hardware) hardware->SetVertexDeclaration(kMeshVertexFormat);
    device->BeginPass(pass);
    DrawMeshList(*device, list);
    device->EndPass();
    if (hardware) hardware->SetVertexDeclaration(declaration);
    return true;
  }

  // Must follow the band of each bound tile: a pass left over would make the next unbound band use
  // it and skip choosing its own effect.
  void EndBorderInTile(RenderContext&) override { pass_ = 0; }

  void DrawPlanBand(Region& region, RenderContext& context,
                    const std::vector<Mesh*>& meshes) override {
    Device* device = GetDevice();
    if (!device || meshes.empty()) return;
    ObjectMaterial& material = region.GetBorderMaterial().GetMainMaterial();
    Texture* texture = dynamic_cast<Texture*>(material.GetTexture());
    // The plan band's vertices are drawn as they stand, so a matrix left by an earlier object
    // would displace them.
    context.SetWorldMatrix(Matrix4());
    device->SetTexture0(texture != nullptr ? texture : TerrainDefaultTexture());
    device->SetModelUV(material.GetTextureMatrix(), material.GetSecondMatrix());
    device->SetDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Drawn over the fill as the plan's model icons are: without depth.
    device->SetRenderKind(kPlanBandKind);
    device->BeginPass(0);
    DrawMeshList(*device, meshes);
    device->EndPass();
  }

  void DrawPlanBorder(Region&, RenderContext& context,
                      const std::vector<Mesh*>& meshes) override {
    for (Mesh* mesh : meshes) {
      if (mesh) mesh->Draw(context, Matrix4());
    }
    // Whatever matrix the meshes' drawing left, what is drawn next starts from the identity.
    context.SetWorldMatrix(Matrix4());
  }

  void BindPlanPart(Region& region, ShaderState& state, const RenderMaterial& material) override {
    // The render class tells the parts apart: MakeRegionBorderMaterial marks the border's meshes,
    // and all other parts take the ground's material.
    ViewMaterial& view = material.RenderClass() == kRegionBorderMaterialKind
                             ? region.GetBorderMaterial()
                             : region.GetMaterial();
    const BoundingBox bounds = region.GetBounds();
    view.Apply(state, material, &bounds);
    // Done after Apply, because the kind to translate is the one in force once the material has
    // been applied.
    state.SetRenderKind(RegionPlanPartKind(state.RenderKind()));
  }

  void BuildSurfaceMeshes(Region& region, const PlanOutline& clip, const Matrix4& textureMatrix,
                          std::vector<Mesh*>& meshes) override {
    const TerrainGrid* grid = GetTerrainGrid();
    GridRect cells;
    // Without a grid, an outline or any overlap of the two, `meshes` stays as it was.
    if (!grid || clip.IsEmpty() || !grid->BoxToGridRect(clip.Bounds(), 1, cells)) return;
    // The rectangle's last column and row are cells of their own.
    const int64_t cellCount =
        int64_t{cells.right - cells.left + 1} * int64_t{cells.bottom - cells.top + 1};
    if (cellCount <= 0 || cellCount > kMaxGridCells) return;
    // A grid corner at the terrain's height, with its normal.
    auto corner = [grid](int column, int row) {
      // Straight up is the starting value for the normal. The texture coordinates stay zero, since
      // they are projected through `textureMatrix` when the pieces are added.
      Point3 normal(0.0f, 1.0f, 0.0f);
      Point3 position = GridToWorld(column, row);
      position.y = grid->InterpolatedHeight(position, &normal);
      return Vertex{position.x, position.y, position.z, normal.x, normal.y, normal.z, 0.0f, 0.0f};
    };
    MeshBuilder builder(true);
    std::vector<Vertex> triangle(3);
    std::vector<std::vector<Vertex>> kept;
    for (int row = cells.top; row <= cells.bottom; ++row) {
      for (int column = cells.left; column <= cells.right; ++column) {
        // For column 3 and row 7 the corners are a (3,7), b (3,8), c (4,8) and d (4,7). The
        // triangles a-b-c and a-c-d share the diagonal a-c, so they cover the cell without gap or
        // overlap.
        const Vertex a = corner(column, row);
        const Vertex b = corner(column, row + 1);
        const Vertex c = corner(column + 1, row + 1);
        const Vertex d = corner(column + 1, row);
        // Two upward-facing triangles per cell, each cut to the outline.
        for (const auto& [second, third] : {std::pair{b, c}, std::pair{c, d}}) {
          triangle[0] = a;
          triangle[1] = second;
          triangle[2] = third;
          // The list is reused, so pieces of the last triangle must go first. A cut can leave
          // none, one or several pieces, each added as a fan of its own.
          kept.clear();
          clip.ClipPolygon(triangle, kept, nullptr, PlanOutline::kKeepInside);
          for (const std::vector<Vertex>& piece : kept)
            builder.AddTriangleFanProjected(piece, textureMatrix);
        }
      }
    }
    // An outline that keeps no triangle makes no mesh.
    if (builder.TriangleCount() == 0) return;
    ObjectMaterial& ground = region.GetMaterial().GetMainMaterial();
    const RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, 1.0f),
                                  dynamic_cast<Texture*>(ground.GetTexture()), 0, 0,
                                  ground.GetShininess(), true);
    builder.MakeMeshes(meshes, material, true);
  }

  Model* TakeSurfaceModel(const QString& name, std::vector<Mesh*>& meshes) override {
    // The meshes are taken over in either case: they end in the model's root part or are deleted,
    // and the caller's list comes back empty. A model without a root part is given back, since it
    // has nowhere to hold them.
    Model* model = surfaceModels_.Take(name);
    Part* root = model != nullptr ? model->RootPart() : nullptr;
    if (!root) {
      surfaceModels_.Release(model);
      DeleteMeshList(meshes);
      return nullptr;
    }
    root->AddMeshes(meshes);
    meshes.clear();
    return model;
  }

  void ReleaseSurfaceModel(Model* model) override { surfaceModels_.Release(model); }

 private:
  NamedModels surfaceModels_;
  // The pass BindBorderMaterial chose for the tile's band (0: none yet).
  int pass_ = 0;
};

// One maker serves every region, so the bound pass is shared state: one region's band must be
// ended before another is drawn.
RenderRegionBorder& TheRegionBorderMaker() {
  static RenderRegionBorder maker;
  return maker;
}

}  // namespace

// Only the gradient source keeps a gradient in plan; every other kind falls to the plain plan
// kind.
int RegionPlanPartKind(int kind) {
  if (kind == kAccentGradientSourceKind) return kAccentPlanGradientKind;
  return kAccentPlanKind;
}

int RegionBandPass(bool perspective, bool disabledLayer) {
  // The pass for a disabled layer is the number right after the normal one, in both views, so the
  // pass constants must keep that slot free.
  return (perspective ? kRegionBandPass : kRegionBandPlanPass) + (disabledLayer ? 1 : 0);
}

RegionMaterialLook RegionGroundLook(ObjectMaterial& material, bool perspective) {
  RegionMaterialLook look;
  bool own = false;
  // Comes first because it fills `own`, on which the highlight level and the shading below depend.
  look.normalMap = NormalMapOf(material, perspective, &own);
  Texture* picture = PictureOf(material);
  // For the ground the level is worked out from whether there is a picture, the picture's own
  // level and whether the normal map is the material's own.
  look.specular = MaterialSpecular(
      material, RegionGroundSpecularLevel(picture != nullptr,
                                          picture != nullptr ? picture->SpecularLevel() : 0, own));
  look.shading = ChooseRegionShading(own, look.specular, true);
  return look;
}

RegionMaterialLook RegionBandLook(ObjectMaterial& material, bool perspective) {
  RegionMaterialLook look;
  bool own = false;
  look.normalMap = NormalMapOf(material, perspective, &own);
  Texture* picture = PictureOf(material);
  // Unlike the ground, the band takes the picture's level directly, or level 0 without a picture;
  // its normal map has no say in the highlight.
  look.specular = MaterialSpecular(material, picture != nullptr ? picture->SpecularLevel() : 0);
  look.shading = ChooseRegionShading(own, look.specular, false);
  return look;
}

RenderMaterial MakeRegionBorderMaterial(Region& region) {
  ObjectMaterial& main = region.GetBorderMaterial().GetMainMaterial();
  RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, 1.0f), dynamic_cast<Texture*>(main.GetTexture()),
                          0, kRegionBorderMaterialKind, 0, true);
  // Ties the material to its region, so that meshes made with it can be traced back to the region
  // that binds their textures.
  material.SetOwner(region.GetRef());
  return material;
}

template <>
RegionBorderMaker& RenderBodyMaker<RegionBorderMaker>() {
  return TheRegionBorderMaker();
}
