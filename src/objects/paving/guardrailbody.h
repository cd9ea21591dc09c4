#pragma once
// The guardrail's model as it is drawn. The geometry is made in this layer
// (guardrailgeometry.h); the model that holds it belongs to the rendering
// layer, which the guardrail reaches only through GuardrailBodyMaker,
// registered at start-up (SetMaker<GuardrailBodyMaker>); tests register a fake.
// Without a registration a guardrail has no model: it keeps its line,
// values and keys and draws nothing.

#include <QString>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"

class FillMesh;
class Guardrail;
class LMapMgr;
class Model;
class Object;
class RenderMaterial;
class Resource;
struct GuardrailGeometry;
struct PickContext;
struct ScreenRect;

class GuardrailBodyMaker {
 public:
  // The part kinds of the model's meshes: posts and blocks, and the rail
  // (the bolts keep a plain grey material of their own).
  static constexpr int kPostPart = 6;
  static constexpr int kRailPart = 20;

  virtual ~GuardrailBodyMaker();

  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  // Guardrails have no plan fill; these exist for the shared body link.
  virtual FillMesh* CreateFill() = 0;
  virtual void DeleteFill(FillMesh* fill) = 0;
  // The model gets a new root part holding meshes of the builders' contents
  // (the builders are emptied).
  virtual void Build(Guardrail& guardrail, GuardrailGeometry& geometry, Model& model) = 0;
  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  virtual int PartIdOf(const RenderMaterial& material) const = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  virtual void CollectResources(Guardrail& guardrail, Model& model,
                                std::vector<Resource*>& list) = 0;
};
