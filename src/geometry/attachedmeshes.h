#pragma once
// Supports (patios, decks, pools, pool decking) take the accents that lie
// on them into the surface of one of their model's parts: each accent's
// pieces are cut into that surface and the accent is recorded as carried.
//
// The supports belong to the model layer and hold their models as opaque
// pointers; they reach the gathering through AttachedMeshGatherer, which
// the rendering layer registers at start-up (tests may register a fake).
// Without a registration nothing is gathered and supports draw their plain
// surface.

#include <QString>
#include <vector>

class ControlRef;
class Model;
class Object;
class PlanOutline;
struct BoundingBox;

class AttachedMeshGatherer {
 public:
  virtual ~AttachedMeshGatherer();

  // Cuts the pieces of every shown accent that may rest on the support's
  // box into the meshes of the model's part of that name (see
  // GatherAttachedObjectMeshes): only what lies inside one of the solids
  // (the support's plan outlines) is taken, at the given height. An accent
  // whose pieces were taken is appended to `accents` unless it is listed
  // already, and records the support as carrying it. The part's meshes are
  // remade only when an accent was newly listed. False when the model has
  // no such part or nothing was newly listed.
  virtual bool GatherIntoPart(Object& support, Model& model, const QString& partName,
                              const std::vector<const PlanOutline*>& solids,
                              const BoundingBox& box, float height,
                              std::vector<ControlRef>& accents) = 0;
};

// The registered gatherer, or null. SetAttachedMeshGatherer returns the
// previous registration.
AttachedMeshGatherer* GetAttachedMeshGatherer();
AttachedMeshGatherer* SetAttachedMeshGatherer(AttachedMeshGatherer* gatherer);
