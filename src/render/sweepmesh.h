#pragma once
// Meshes of the geometry library's sweep family: the profile sweeper's two
// builders with their materials, and tubes in pieces that 16-bit indices
// reach.

#include <cstdint>
#include <vector>

#include "geometry/point.h"
#include "geometry/profilesweeper.h"

class Mesh;
class RenderMaterial;

// The render class the nose of sweep kind 4 draws with.
inline constexpr int kSweepNoseRenderClass = 42;

// What the sweep reads of the material's texture: its real-world size and
// picture width (loading it when needed and marking it used). The texture
// scale is the caller's (the texture record keeps none); a material
// without a texture gives the defaults.
SweepTextureFit ReadSweepTextureFit(const RenderMaterial& material, float textureScale);

// Appends the meshes of a finished sweep: the main builder's with the
// material (split by the per-triangle material list when given), the nose
// builder's (sweep kind 4 only) with a copy of the second material, or of
// the main one, in render class 42. Empty builders add nothing; the
// builders are emptied.
void MakeSweepMeshes(ProfileSweeper& sweeper, std::vector<Mesh*>& meshes,
                     const RenderMaterial& material, const RenderMaterial* secondMaterial,
                     const std::vector<int32_t>* materialIndices);

// Appends the tube's meshes (several when it needs more vertices than
// 16-bit indices reach); false, adding nothing, when the tube cannot be
// built (see BuildTubeMesh).
bool MakeTubeMeshes(std::vector<Mesh*>& meshes, const std::vector<Point3>& path, int sides,
                    const std::vector<float>& radii, const RenderMaterial& material);
