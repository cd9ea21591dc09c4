#pragma once
// The deck stairs' model as the rendering layer makes it: treads, risers,
// stringers, skirting and the sloped railings, built from the stairs'
// covered edge and values and from their deck.
//
// Models belong to the rendering layer. The stairs keep theirs as an
// opaque pointer and reach it only through DeckStairsBodyMaker, which the
// rendering layer registers at start-up (SetMaker<DeckStairsBodyMaker>); tests
// register a fake. Without a registration stairs have no model: they keep
// their attachment, covered edge, values and keys and draw only their plan
// lines.

#include <QString>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"

class Deck;
class DeckStairs;
class LMapMgr;
class Mesh;
class Model;
class Object;
class RenderMaterial;
class Resource;
struct PickContext;
struct ScreenRect;

class DeckStairsBodyMaker {
 public:
  virtual ~DeckStairsBodyMaker();

  // An empty model registered under the name, held for the stairs until
  // ReleaseModel; null when none can be had.
  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;

  // Builds the model from the stairs' covered edge and values and the
  // deck; hands the tread count, the height used, the step lines and the
  // railing and skirting totals back to the stairs
  // (DeckStairs::SetBuildResults).
  virtual void Build(DeckStairs& stairs, Deck& deck, Model& model) = 0;

  // The model's root matrix (the model follows a drag without a rebuild).
  virtual void SetRootMatrix(Model& model, const Matrix4& matrix) = 0;
  // Shows or hides the part "Frame" (risers, stringers, skirting,
  // railings).
  virtual void SetFrameVisible(Model& model, bool visible) = 0;

  // The box of the model's meshes; false when the model holds none.
  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  // The model's rectangle in the main view; false when it shows nowhere.
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  // The model's nearest hit goes into the pick context.
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  // The walkthrough's own copy of the model (one per listing pass) goes
  // into the resource list, with the stairs' materials bound into it.
  virtual void CollectResources(DeckStairs& stairs, Model& model, std::vector<Resource*>& list) = 0;

  // The part id of one of the model's materials, or of a mesh's material.
  virtual int PartIdOf(const RenderMaterial& material) const = 0;
  virtual int PartIdOfMesh(const Mesh& mesh) const = 0;
};
