#pragma once
// The rendering layer's half of waterfalls (WaterfallBodyMaker): the sheets
// built from a waterfall model's corner parts, their droplet streams and
// bump texture, their rippling in the walkthrough and their drawing from
// both sides after the opaque objects.

#include <memory>
#include <vector>

#include "core/resource.h"
#include "objects/water/waterfallbody.h"
#include "render/dropletstream.h"
#include "render/rendercontext.h"

class Mesh;
class Texture;

class WaterfallSheets {
 public:
  WaterfallSheets();
  ~WaterfallSheets();

  std::vector<std::unique_ptr<Mesh>> sheets;
  std::vector<std::unique_ptr<DropletStream>> streams;
  ResRef<Texture> bump;
  BoundingBox bounds;  // of the sheets
};

// The sheets of one waterfall drawn after the opaque objects.
class DeferredRenderWaterfall final : public DeferredRender {
 public:
  DeferredRenderWaterfall(const Waterfall& waterfall, WaterfallSheets& sheets, float key);
  void Draw(RenderContext& context) override;

 private:
  float flow_;
  WaterfallSheets& sheets_;
};

class WaterfallBodyBuilder final : public WaterfallBodyMaker {
 public:
  WaterfallSheets* CreateSheets() override;
  void DeleteSheets(WaterfallSheets* sheets) override;
  void ClearSheets(WaterfallSheets& sheets) override;
  int SheetCount(const WaterfallSheets& sheets) const override;
  BoundingBox BuildSheets(Waterfall& waterfall, Model& model, WaterfallSheets& sheets,
                          bool effectsOn) override;
  void RemovePreviewParts(Model& model) override;
  void Animate(const Waterfall& waterfall, WaterfallSheets& sheets, float seconds) override;
  void QueueSheets(Waterfall& waterfall, WaterfallSheets& sheets,
                   RenderContext& context) override;
  // Kind 0 copies with the sheets' waves, speed flow / 100 and the
  // waterfall's transparency.
  void CollectAllResources(Waterfall& waterfall, WaterfallSheets& sheets,
                           LWScene& record) override;
};

// The two waves the sheets ripple with: the waterfall's displacement sets
// with their amplitudes times (flow / 100 + 0.1).
void WaterfallSheetWaves(const Waterfall& waterfall, DropletStream::Params& a,
                         DropletStream::Params& b);

// Draws every sheet with the identity matrix: twice (back faces, then
// front faces) on a low-end device, once without culling otherwise.
void DrawWaterfallSheets(WaterfallSheets& sheets, float flow, RenderContext& context);
