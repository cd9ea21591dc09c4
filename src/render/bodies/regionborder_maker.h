#pragma once
// The rendering layer's side of the ground area's border band
// (objects/terrain/regionborder.h): the band swept along the outline in the
// border material, draped on the terrain and cut into the terrain's tiles,
// and the drawing of a tile's pieces inside the terrain's region pass.
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down.

#include "objects/terrain/terraintexture.h"
#include "render/rendermaterial.h"

class ObjectMaterial;
class Region;
class Texture;

// The pass of the terrain effect that draws a band in the perspective view
// (8 in the top view; the plan draws its band itself, DrawPlanBand), one
// more on a disabled layer.
inline constexpr int kRegionBandPass = 6;
inline constexpr int kRegionBandPlanPass = 8;
// The pass for a region on a layer or not, in a view.
int RegionBandPass(bool perspective, bool disabledLayer);

// The render kind of a region's part in the plan view, from the kind its
// view material bound: a texture fitted once over the bounds (81) takes
// the plan's gradient shape kind (35), every other kind the plan's shape
// kind (26).
int RegionPlanPartKind(int kind);

// The band's material: white, the texture of the region's border material,
// render class 40 (the materials list finds the border's area by it), owned
// by the region.
RenderMaterial MakeRegionBorderMaterial(Region& region);

// How a region's material draws on the terrain: the normal map bound as
// tex4 (the material's own in the perspective view while "BumpMapping"
// and the material allow it, else the flat one), the strength of the sun's
// highlight (the shininess the user chose, or for the Default shininess
// the strength of the picture's own lighting quality; 0 without advanced
// lighting) and the effect's shading that follows from them.
struct RegionMaterialLook {
  Texture* normalMap = nullptr;
  float specular = 0.0f;
  RegionShading shading;
};
// The region's ground: a picture without a lighting quality of its own
// takes the lowest unless it shows relief; the relief shows only with the
// highlight.
RegionMaterialLook RegionGroundLook(ObjectMaterial& material, bool perspective);
// A band: the picture's own quality, the default strength without one;
// relief and highlight each on their own.
RegionMaterialLook RegionBandLook(ObjectMaterial& material, bool perspective);
