#pragma once
// The rendering layer's side of fountains (objects/water/fountainbody.h):
// the water textures of each fountain, the effect parts of its model, the
// bell, trumpet and curtain water meshes (FountainCurtainBuilder) in
// generated "$$$FountainWaterMesh" parts, the droplet streams that ripple
// them in the walkthrough, and the water material's inputs. Registered with
// the other scene renderers.

#include <array>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "objects/water/fountainbody.h"
#include "render/dropletstream.h"

class Texture;

// One water stream of a fountain while the walkthrough runs: its kind and
// the droplet stream whose nozzle is the stream's water mesh.
struct FountainStream {
  int kind = 0;
  DropletStream stream;
};

// Per kind (bell, trumpet, curtain) the displacement parameters A at flow
// fraction 0 and 1, then B at 0 and 1; each (horizontal texture scale,
// vertical texture scale, vertical scroll speed, amplitude).
using FountainStreamPreset = std::array<float, 16>;
extern const std::array<FountainStreamPreset, 3> kFountainStreamPresets;

// A and B of the kind at the flow fraction (0..1), each set interpolated
// linearly between its two rows.
void FountainStreamParams(int kind, float fraction, DropletStream::Params& a,
                          DropletStream::Params& b);

class FountainBody {
 public:
  ResRef<Texture> bump;
  ResRef<Texture> breakUpMask;
  ResRef<Texture> breakUpScroll;
  std::vector<std::unique_ptr<FountainStream>> streams;
};

inline constexpr const char* kFountainBumpTexture = "data\\effect\\waterfallbump.jpg";
inline constexpr const char* kFountainBreakUpMask =
    "data\\fountain\\texture\\waterbreakup_mask.tga";
inline constexpr const char* kFountainBreakUpScroll =
    "data\\fountain\\texture\\waterbreakup_scroll.tga";
inline constexpr const char* kFountainWaterPart = "$$$FountainWaterMesh";
// The render kind of fountain water, and the kind it draws with in the plan
// camera.
inline constexpr int kFountainWaterKind = 58;
inline constexpr int kFountainPlanWaterKind = 16;

class RenderFountainBodies final : public FountainBodyMaker {
 public:
  FountainBody* CreateBody(Fountain& fountain) override;
  void DestroyBody(FountainBody* body) override;
  BoundingBox PrepareModel(Model& model) override;
  void CollectEffectParts(Model& model, std::vector<FountainEffectPart>& out) override;
  void DeletePart(Model& model, Part* part) override;
  void BuildWaterStream(Fountain& fountain, FountainBody& body, Model& model, int kind, Part* part,
                        const Point3& centre, bool walkthrough) override;
  int StreamCount(const FountainBody& body) const override;
  void ClearStreams(FountainBody& body) override;
  void AnimateStreams(Fountain& fountain, FountainBody& body, float time) override;
  void BindWaterMaterial(Fountain& fountain, FountainBody& body, ShaderState& state,
                         const RenderMaterial& material) override;
  void SetWaterGlow(float glow) override;
  // Kind 1 copies with the stream kind's waves at the fountain's flow
  // fraction (which is also their speed) and its transparency.
  void CollectAllResources(Fountain& fountain, FountainBody& body, LWScene& record) override;
};
