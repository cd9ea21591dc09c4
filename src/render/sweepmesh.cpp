/*
 * Turns swept and tube geometry into Mesh objects appended to the caller's list, leaving meshes
 * already there in place. For a profile sweep, the texture fit gives the material's picture
 * measurements, and the sweeper's finished builders then go through the shared mesh maker, main
 * before nose. Tubes bypass the maker: each piece becomes one Mesh directly.
 */
#include "render/sweepmesh.h"

#include <algorithm>

#include "geometry/tubemesh.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/rendermaterial.h"
#include "render/texture.h"

SweepTextureFit ReadSweepTextureFit(const RenderMaterial& material, float textureScale) {
  SweepTextureFit fit;
  fit.scale = textureScale;
  Texture* texture = material.GetTexture();
  if (!texture) return fit;
  texture->GetD3DTexture();  // loads the picture when needed and marks it used
  // Sizes below 1, zero included, are raised to 1: a width of 0.25 gives 1.
  fit.realWidth = std::max(texture->WorldWidth(), 1.0f);
  fit.realHeight = std::max(texture->WorldHeight(), 1.0f);
  if (texture->ImageWidth() > 0) fit.imageWidth = texture->ImageWidth();
  return fit;
}

void MakeSweepMeshes(ProfileSweeper& sweeper, std::vector<Mesh*>& meshes,
                     const RenderMaterial& material, const RenderMaterial* secondMaterial,
                     const std::vector<int32_t>* materialIndices) {
  MeshMaker& maker = GetRenderMeshMaker();
  auto make = [&](MeshBuilder& builder, const RenderMaterial& with) {
    if (builder.TriangleCount() == 0) return;
    // An empty list counts as none, so the whole builder then takes the single material.
    if (materialIndices && !materialIndices->empty()) {
      maker.MakeMeshesByMaterial(builder, meshes, with, *materialIndices, 1, -1);
    } else {
      maker.MakeMeshes(builder, meshes, with, true);
    }
  };
  make(sweeper.MainBuilder(), material);
  // Works on a copy, so changing the render class leaves the caller's material as it was.
  RenderMaterial nose(secondMaterial ? *secondMaterial : material);
  if (sweeper.Kind() == 4) nose.SetRenderClass(kSweepNoseRenderClass);
  make(sweeper.NoseBuilder(), nose);
}

bool MakeTubeMeshes(std::vector<Mesh*>& meshes, const std::vector<Point3>& path, int sides,
                    const std::vector<float>& radii, const RenderMaterial& material) {
  std::vector<TubeMeshPiece> pieces;
  if (!BuildTubeMesh(path, sides, radii, pieces)) return false;
  for (const TubeMeshPiece& piece : pieces) {
    // Allocated with new and not freed here; the list receives the raw pointers.
    meshes.push_back(new Mesh(piece.vertices.data(), piece.indices.data(), 0,
                              static_cast<int>(piece.vertices.size()),
                              static_cast<int>(piece.indices.size()), material, nullptr));
  }
  return true;
}
