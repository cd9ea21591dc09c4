#pragma once
// The sidewalk's model as it is drawn. The geometry is made in this layer
// (sidewalkmesh.h); the model that holds it, and the piece library the
// geometry is cut from, belong to the rendering layer, which the sidewalk
// reaches only through SidewalkBodyMaker, registered at start-up
// (SetMaker<SidewalkBodyMaker>); tests register a fake. Without a registration a
// sidewalk has no model and no pieces: it keeps its path, values and keys,
// its outline and joint lines, and draws no band.

#include <QString>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"

class FillMesh;
class LMapMgr;
class Model;
class Object;
class RenderMaterial;
class Resource;
class Sidewalk;
class SidewalkPieceLibrary;
struct PickContext;
struct ScreenRect;
struct SidewalkGeometry;

class SidewalkBodyMaker {
 public:
  // The part ids of the band meshes' materials: the curb band and the walk
  // band (Sidewalk::BindPartMaterial binds the matching material).
  static constexpr int kCurbPart = 16;
  static constexpr int kWalkPart = 17;

  virtual ~SidewalkBodyMaker();

  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  // Sidewalks have no plan fill; these exist for the shared body link.
  virtual FillMesh* CreateFill() = 0;
  virtual void DeleteFill(FillMesh* fill) = 0;
  // Fills the library from the piece model file. A piece that is missing or
  // malformed is fatal ("Error opening %s"); false when the library could
  // not be filled.
  virtual bool LoadPieces(SidewalkPieceLibrary& library) = 0;
  // The model gets a new root part: a "mesh" part with the bands and their
  // caps and, when there are joint decals, a "Decals" part beside it.
  virtual void Build(Sidewalk& sidewalk, SidewalkGeometry& geometry, Model& model) = 0;
  // Shows or hides the "Decals" part; false when the model has none.
  virtual bool ShowDecals(Model& model, bool show) = 0;
  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  virtual int PartIdOf(const RenderMaterial& material) const = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  virtual void CollectResources(Sidewalk& sidewalk, Model& model,
                                std::vector<Resource*>& list) = 0;
};
