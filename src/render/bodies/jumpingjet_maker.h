#pragma once
// The rendering layer's half of jumping jets (JumpingJetBodyMaker): the
// nozzle read off the jet model's "fx_jet" part, the tube along the arc
// with its colour stream, the droplet stream that ripples it and the jet's
// drawing after the opaque objects.

#include <memory>

#include "core/resource.h"
#include "objects/water/jumpingjetbody.h"
#include "render/dropletstream.h"
#include "render/rendercontext.h"

class Mesh;
class Texture;

class JumpingJetBody {
 public:
  JumpingJetBody();
  ~JumpingJetBody();

  // The tube (owning its buffers); the nozzle part holds a mesh sharing
  // them with the colour stream.
  std::unique_ptr<Mesh> jet;
  DropletStream stream;
  ResRef<Texture> bump;
};

// The jet's model drawn after the opaque objects.
class DeferredRenderJumpingJet final : public DeferredRender {
 public:
  DeferredRenderJumpingJet(Model& model, float key);
  void Draw(RenderContext& context) override;

 private:
  Model& model_;
};

class JumpingJetBodyBuilder final : public JumpingJetBodyMaker {
 public:
  JumpingJetBody* CreateBody() override;
  void DeleteBody(JumpingJetBody* body) override;
  void ClearJet(JumpingJetBody& body) override;
  bool HasJet(const JumpingJetBody& body) const override;
  bool TakeNozzle(Model& model, JetNozzle& out) override;
  void BuildJet(JumpingJetBody& body, Model& model, const JetNozzle& nozzle,
                const std::vector<Point3>& points, const std::vector<float>& radii,
                uint32_t colour) override;
  void FinishModel(Model& model) override;
  bool ColourArc(Model& model, uint32_t colour, const std::vector<uint8_t>* alphas) override;
  void Displace(JumpingJetBody& body, const Params& a, const Params& b, float x) override;
  void QueueJet(JumpingJet& jet, Model& model, RenderContext& context) override;
};
