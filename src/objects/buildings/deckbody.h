#pragma once
// The deck's model as the rendering layer makes it: the decking surface,
// the framing, fascia, skirting and railings (deck model build), the
// baluster model a deck uses, and the program-wide lists the railing
// options choose from (post caps, post base trims, rail profiles).
//
// Models belong to the rendering layer. The deck keeps them as opaque
// pointers and reaches them only through DeckBodyMaker, which the rendering
// layer registers at start-up (SetMaker<DeckBodyMaker>); tests register a fake.
// Without a registration a deck has no model, no fill and no baluster
// model: it keeps its outline, values and keys and draws nothing, and its
// cap and trim names read back as index 0.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/point.h"

class AccessoryMaterials;
class Deck;
class FillMesh;
class LMapMgr;
class Model;
class Object;
class RenderBatch;
class RenderMaterial;
class Resource;
struct PickContext;
struct ScreenRect;

// What a full build (or a surface-only build) hands back to the deck.
struct DeckBuildResult {
  // The top of the decking above the deck's elevation.
  float surfaceAbove = 0.0f;
  // Totals read by the materials list.
  float railingLength = 0.0f;
  float skirtingArea = 0.0f;
};

// One texture's share of the deck's surfaces of one part id; `owner` marks
// a surface owned by a scene object (an accent merged into the decking).
struct DeckSurfaceArea {
  int id = 0;
  float area = 0.0f;
  bool owner = false;
  QString texture;
};

// The model's parts the deck keeps after each build (null when absent).
struct DeckModelParts {
  void* top = nullptr;    // "top": the decking boards
  void* body = nullptr;   // "body"
  void* frame = nullptr;  // "Frame": framing, railings, trims
};

class DeckBodyMaker {
 public:
  virtual ~DeckBodyMaker();

  // ---- The deck's model.

  // An empty model registered under the name, held for the deck until
  // ReleaseModel; null when none can be had.
  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  // A new empty fill, owned by the deck until DeleteFill.
  virtual FillMesh* CreateFill() = 0;
  virtual void DeleteFill(FillMesh* fill) = 0;

  // Builds the deck's model from its outline, surface outline, values and
  // attached stairs: everything (full) or only the decking surface.
  virtual DeckBuildResult Build(Deck& deck, Model& model, bool full) = 0;
  // The parts "top", "body" and "Frame" of the model.
  virtual DeckModelParts FindParts(Model& model) = 0;
  virtual void SetPartVisible(void* part, bool visible) = 0;
  // The fill rebuilt from the loop (FillMesh::BuildFromLoop).
  virtual void BuildFill(FillMesh& fill, const std::vector<Point3>& loop, bool closed) = 0;

  // The box of the model's meshes; false when the model holds none.
  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  // The model's rectangle in the main view; false when it shows nowhere.
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  // The model's nearest hit goes into the pick context.
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  virtual void AddToRenderBatch(Model& model, RenderBatch& batch) = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  virtual void CollectResources(Deck& deck, Model& model, std::vector<Resource*>& list) = 0;
  // The part id of one of the model's materials (Deck::kPartDecking, ...).
  virtual int PartIdOf(const RenderMaterial& material) const = 0;

  // ---- The baluster model.

  // An independent copy of the model of the file (stored path form) with
  // its part matrices baked, held for the deck until ReleaseModel; null
  // when the file gives no model.
  virtual Model* TakeBalusterModel(const QString& path) = 0;
  // A new empty material-override list, owned by the caller.
  virtual std::unique_ptr<AccessoryMaterials> CreateMaterials() = 0;

  // ---- The railing's lists (made on first use).

  // The post-cap list: 0 "Flush with railing", 1 "None", then the cap
  // models of data\deck_fence\postcap\ by name. Name of an index ("" past
  // the end) and index of a name (0 when absent).
  virtual QString CapName(int index) = 0;
  virtual int FindCap(const QString& name) = 0;
  // The list box items, comma-separated.
  virtual QString CapNamesText() = 0;
  // The post base-trim list: 0 "None", then the trim models by name.
  virtual QString TrimName(int index) = 0;
  virtual int FindTrim(const QString& name) = 0;
  virtual QString TrimNamesText() = 0;
  // The names of the top and bottom rail profile sets, comma-separated.
  virtual QString TopRailNamesText() = 0;
  virtual QString BottomRailNamesText() = 0;

  // ---- The materials list.

  // The areas of the model's visible surfaces that carry one of the part
  // ids, by texture (Model::AddToMaterialsList, area kind 0); nothing by
  // default.
  virtual void CollectSurfaceAreas(Model& model, const std::vector<int>& ids,
                                   std::vector<DeckSurfaceArea>& out);
  // The display names of the top and bottom rail profiles at the indexes;
  // false when either is missing (the default).
  virtual bool GetRailProfileNames(int topIndex, int bottomIndex, QString& topName,
                                   QString& bottomName);
};
