#pragma once
// The ground's textures on the device and the state of the plain ground
// pass.
//
// The terrain keeps only the path of its ground picture; the drawer keeps,
// per terrain, the textures made from it: the ground itself, its detail
// picture (the file "detail\<name>~d<ext>" beside the ground when there is
// one, else a copy of the ground whose mip levels fade in, so that the
// coarse copy shows only in the distance where the ground's repeat would
// show) and the far detail (a low-contrast picture laid at the coarse scale
// that breaks the repeat up). Generated grounds (a colour or a gradient)
// take the default texture in both detail slots.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/resource.h"
#include "geometry/matrix4.h"
#include "objects/terrain/terraintexture.h"

class Device;
class Texture;

// The far detail of every picture ground.
inline constexpr const char* kTerrainFarDetailTexture = "data\\terrain\\detail\\far_detail.jpg";

// ---- What the program's settings say about drawing the ground.

struct TerrainDrawSettings {
  float materialSize = kDefaultTerrainMaterialSize;  // "TerrainMaterialSize"
  float materialAngle = 0.0f;                        // "TerrainMaterialAngle", degrees
  bool renderDetail = true;                          // "RenderTerrainDetail"
  bool printTerrain = true;                          // "PrintTerrain"
  uint32_t planBackColor = 0xFFFFFFFFu;              // "PlanBackColor", 0xAARRGGBB
  // "RegionEdgeEffects": the sunken and raised bands along regions whose
  // edge effect asks for them (and the device can run the pass).
  bool regionEdgeEffects = false;
  // The picture renderer's masking pass: the ground writes depth only.
  bool maskingPass = false;
};

// Where the drawer reads the settings at every draw (the program installs
// one that reads its settings); without one the defaults above hold.
using TerrainDrawSettingsSource = std::function<void(TerrainDrawSettings&)>;
void SetTerrainDrawSettingsSource(TerrainDrawSettingsSource source);
TerrainDrawSettings CurrentTerrainDrawSettings();

// ---- The ground's textures.

class TerrainGroundTextures {
 public:
  TerrainGroundTextures();
  ~TerrainGroundTextures();
  TerrainGroundTextures(const TerrainGroundTextures&) = delete;
  TerrainGroundTextures& operator=(const TerrainGroundTextures&) = delete;

  // Makes the textures of the ground picture (the default ground for an
  // empty path); nothing when they were made for that path already.
  void Refresh(const QString& groundPath);
  // Lets go of everything; the next Refresh makes the set again.
  void Release();

  Texture* Ground() const { return ground_.Get(); }
  Texture* Detail() const { return detail_.Get(); }
  Texture* FarDetail() const { return farDetail_.Get(); }
  // True while the detail is the fading copy of the ground (no detail
  // picture beside it); the copy belongs to this set.
  bool DetailIsCopy() const { return copy_ != nullptr; }
  const QString& Path() const { return path_; }

 private:
  QString path_;
  bool made_ = false;
  // Before the references: the copy outlives the reference to it.
  std::unique_ptr<Texture> copy_;
  ResRef<Texture> ground_;
  ResRef<Texture> detail_;
  ResRef<Texture> farDetail_;
};

// The application's default texture (the neutral grey picture) that stands
// in for detail where there is none, and its plain white texture.
Texture* TerrainDefaultTexture();
Texture* TerrainPlainTexture();

// Binds the ground pass's textures, its texture transforms (0 the coarse
// mapping, 3 the fine one, 2 the lightmap's), its colour and effect on the
// device. `lightmap` may be null (then the state holds no lightmap slot).
void ApplyGroundPassState(Device& device, const GroundPassState& state,
                          const TerrainGroundTextures& textures,
                          const GroundTextureTransforms& transforms, Texture* lightmap,
                          const Matrix4& lightmapTransform);
