#pragma once
// A jumping jet's water as it is built, coloured, animated and drawn: a
// thin tube along the jet's arc inside the jet's model, with a colour
// stream whose alpha shows which stretches of the arc hold water, and a
// droplet stream that makes the tube ripple.
//
// The tube, its meshes and the bump texture belong to the rendering layer.
// The jet keeps them in an opaque JumpingJetBody and reaches them only
// through JumpingJetBodyMaker, which the rendering layer registers at
// start-up (SetMaker<JumpingJetBodyMaker>); tests register a fake. The arc itself
// and the water's history along it are worked out in this layer. Without a
// registration a jet keeps its values and keys and shows only its model.

#include <array>
#include <cstdint>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class JumpingJet;
class JumpingJetBody;  // the render side's tube of one jet
class Model;
class RenderContext;

// Where the jet leaves its nozzle.
struct JetNozzle {
  Point3 point;      // the centroid of the nozzle part's first mesh, world space
  Point3 direction;  // the unit normal of its first triangle
  Matrix4 parentWorld;
};

class JumpingJetBodyMaker {
 public:
  using Params = std::array<float, 4>;

  virtual ~JumpingJetBodyMaker();

  // An empty body holding the bump texture; DeleteBody gives it back.
  virtual JumpingJetBody* CreateBody() = 0;
  virtual void DeleteBody(JumpingJetBody* body) = 0;
  // Deletes the tube; the droplet stream lets go of it.
  virtual void ClearJet(JumpingJetBody& body) = 0;
  virtual bool HasJet(const JumpingJetBody& body) const = 0;

  // Walks the model's "fx_" parts in model order, passing over parts
  // without meshes, to the first whose name begins "fx_jet": its children
  // are deleted, its meshes too, it becomes visible, not light-mapped and
  // casts no shadow. False when the model has no such part.
  virtual bool TakeNozzle(Model& model, JetNozzle& out) = 0;
  // The tube along the points (world space, a radius each) into the
  // nozzle part, made visible in world space, with the jet's colour; the
  // droplet stream takes it.
  virtual void BuildJet(JumpingJetBody& body, Model& model, const JetNozzle& nozzle,
                        const std::vector<Point3>& points, const std::vector<float>& radii,
                        uint32_t colour) = 0;
  // Readies the model after a rebuild: drawn in the software device's
  // second pass, opaque mesh setting, picked by its screen rectangle.
  virtual void FinishModel(Model& model) = 0;
  // The five vertices of arc point k get the colour's red, green and blue
  // and alphas[k] (255 for every point without alphas). False when the
  // model has no "fx_jet" part whose first mesh has a colour stream.
  virtual bool ColourArc(Model& model, uint32_t colour, const std::vector<uint8_t>* alphas) = 0;
  // The droplet stream moves the tube's vertices.
  virtual void Displace(JumpingJetBody& body, const Params& a, const Params& b, float x) = 0;
  // Queues the jet's model to be drawn after the opaque objects (nothing
  // in the software device's first pass or a reflection pass).
  virtual void QueueJet(JumpingJet& jet, Model& model, RenderContext& context) = 0;
};
