// The rendering layer's side of the patio stairs' flight
// (objects/paving/patiostairsbody.h): the model taken by name from the
// model manager and the flight built into it (BuildPatioStairsMesh), with
// the ground below the stairs found along the scene's terrain heights.
//
// Registered once at start-up with the other scene renderers
// (RegisterSceneRenderers) and taken back at shut-down.

#include "render/bodies/bodymakers.h"

#include <vector>

#include "core/resource.h"
#include "geometry/curve.h"
#include "objects/paving/patiostairs.h"
#include "objects/paving/patiostairsbody.h"
#include "render/model.h"
#include "render/modelbody.h"
#include "render/patiostairsmesh.h"
#include "render/texture.h"

namespace {

// The first place where the segment goes below the terrain: sampled along
// the segment, then narrowed down between the last sample above and the
// first below.
class TerrainProbe final : public StairsGroundProbe {
 public:
  bool Pick(const Point3& from, const Point3& to, Point3& hit) const override {
    constexpr int kSamples = 64;
    auto below = [&](float t) {
      const Point3 p = from + (to - from) * t;
      return p.y <= CurveSurfaceHeight(p, 1);
    };
    if (below(0.0f)) {
      hit = from;
      return true;
    }
    float above = 0.0f;
    for (int i = 1; i <= kSamples; ++i) {
      const float t = static_cast<float>(i) / kSamples;
      if (!below(t)) {
        above = t;
        continue;
      }
      float low = above, high = t;
      for (int k = 0; k < 20; ++k) {
        const float mid = 0.5f * (low + high);
        (below(mid) ? high : low) = mid;
      }
      hit = from + (to - from) * high;
      return true;
    }
    return false;
  }
};

class RenderPatioStairsBody final : public RenderModelBody<PatioStairsBodyMaker> {
 public:
  int Build(PatioStairs& stairs, const PatioStairsBuild& build, Model& model,
            std::vector<Polyline>& planLines) override {
    static const TerrainProbe probe;
    PatioStairsRequest request;
    request.shape = stairs.GetShape();
    request.texture =
        dynamic_cast<Texture*>(stairs.GetMaterial().GetMainMaterial().GetTexture());
    request.rise = build.rise;
    request.run = build.run;
    request.baseHeight = build.top;
    request.autoTotalRise = build.autoTotalRise;
    request.totalRise = build.totalRise;
    request.sideSwitch = build.switchSides;
    request.probe = &probe;
    return BuildPatioStairsMesh(model, &stairs, request, planLines);
  }

  void CollectResources(PatioStairs& stairs, Model& model, std::vector<Resource*>& list) override {
    Model* copy = CollectWalkthroughCopy(model, list);
    if (copy) stairs.GetMaterial().GetMainMaterial().ApplyToMesh(*copy, 0);
  }
};

RenderPatioStairsBody& ThePatioStairsBodyMaker() {
  static RenderPatioStairsBody maker;
  return maker;
}

}  // namespace

template <>
PatioStairsBodyMaker& RenderBodyMaker<PatioStairsBodyMaker>() {
  return ThePatioStairsBodyMaker();
}
