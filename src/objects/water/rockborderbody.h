#pragma once
// Rocks laid side by side along a line: the edge of a pond, the banks of a
// stream, or a free rock border. One routine lays them for all three: it
// repeats a library strip of rocks along the path, each rock turned to the
// path's direction and scaled by the rock size.
//
// The rocks are meshes in a model of the owner's own ("RockBorder%d"),
// which belongs to the rendering layer. Ponds, streams and rock borders
// hold it as an opaque pointer and reach it only through RockLayingMaker,
// which the rendering layer registers at start-up (SetMaker<RockLayingMaker>);
// tests register a fake. Without a registration nothing is laid: the
// owners keep their paths, flags and keys, and draw no rocks.

#include <QString>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/point.h"

class LMapMgr;
class Model;
class Object;
class RenderContext;
class Resource;
struct PickContext;
struct ScreenRect;

class RockLayingMaker {
 public:
  // The material id the laid rocks' meshes carry, so that the owner's
  // part-material binding puts its rock material on them.
  static constexpr int kRockMaterialId = 41;
  // The two library strips: normal and smoother rocks.
  static constexpr const char* kNormalStrip = "data\\rock\\rockborder\\rock border1.qvm";
  static constexpr const char* kSmoothStrip = "data\\rock\\rockborder\\rock border2.qvm";

  virtual ~RockLayingMaker();

  // A new empty model "RockBorder%d" (the application's model counter
  // raised by one), held for the owner until ReleaseModel; null when none
  // can be had.
  virtual Model* TakeRockModel() = 0;
  virtual void ReleaseModel(Model* model) = 0;
  // Deletes the root part's children and meshes.
  virtual void ClearModel(Model& model) = 0;

  // Lays rocks along the open path into the model's root part (cleared
  // first when asked), the strip chosen by `smooth`, the rock texture (the
  // stored path form) on the rocks' material, the owner (or null) as the
  // material's owner. Returns the volume: size³ per rock laid. The size
  // must be above 0; a size that is not lays nothing.
  virtual float BuildRockBorder(Model& target, Object* owner, const QString& rockTexture,
                                const std::vector<Point3>& path, float size, bool smooth,
                                bool clear) = 0;

  // The model's box without hidden parts; false when it holds no mesh.
  virtual bool GetBounds(Model& model, BoundingBox& out) = 0;
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  virtual void Draw(Model& model, RenderContext& context) = 0;
  // The id drawing and the shadow pass of the model.
  virtual void DrawIds(Model& model, RenderContext& context) = 0;
  virtual void DrawShadow(Model& model, RenderContext& context) = 0;
  // The model's nearest hit goes into the pick context; true when that made
  // the nearest distance smaller.
  virtual bool Pick(Model& model, PickContext& context, Object& owner) = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  // Appends the model to the list unless it is there already.
  virtual void CollectResource(Model& model, std::vector<Resource*>& list) = 0;
};

// What laying the rocks along a closed outline's flagged edges gave.
struct RockRunTotals {
  float length = 0.0f;  // the runs' open lengths added up
  float volume = 0.0f;  // the rocks' volumes added up
};

// The runs of flagged outline edges: for every stretch of points whose
// flag is on, the points of the stretch and the point after its last one
// (point 0 when the stretch takes in the last point), so that each run
// covers the edges from its first flagged point on. Pure; used by ponds and
// streams.
std::vector<std::vector<Point3>> FlaggedEdgeRuns(const std::vector<Point3>& outline,
                                                 const std::vector<bool>& flags);

// Clears the model and lays rocks along every run of FlaggedEdgeRuns
// (without clearing between runs). Nothing is laid without a maker, a
// model, or a size above 0.
RockRunTotals LayRocksAlongFlaggedEdges(Model* model, Object* owner, const QString& rockTexture,
                                        const std::vector<Point3>& outline,
                                        const std::vector<bool>& flags, float size, bool smooth);
