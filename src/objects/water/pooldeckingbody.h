#pragma once
// The pool decking's body as it is drawn: its model (deck surface, coping
// band and tile band, made by the coping builder, optionally cut by pools),
// its plan fill, and the highlight of its measured area.
//
// Models, meshes and fills belong to the rendering layer. The decking keeps
// them as opaque pointers and reaches them only through
// PoolDeckingBodyMaker, which the rendering layer registers at start-up
// (SetMaker<PoolDeckingBodyMaker>); tests register a fake. Without a registration
// a decking has no model and no fill: it keeps its outline, values and keys
// and draws nothing.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/point.h"
#include "objects/builders/slabbody.h"

class Model;
class PlanOutline;
class PoolDecking;
class RenderBatch;
class RenderContext;
class Resource;

// What one build of the decking is asked to make: the outline's curves
// flattened and oriented (outer boundary facing up, holes down), one coping
// byte per point (1 where the segment that starts there gets coping) and one
// corner byte per point (0 smooth, else 1 Miter, 2 Square Left, 3 Square
// Right).
struct PoolDeckingBuild {
  std::vector<std::vector<Point3>> paths;
  std::vector<std::vector<uint8_t>> copingFlags;
  std::vector<std::vector<uint8_t>> cornerMarks;
  float top = 0.0f;
  float height = 2.0f;
  uint32_t copingType = 2;
  // The coping width handed to the builder: 2 for seamless coping.
  float copingWidth = 9.0f;
  float copingHeight = 2.0f;
  float copingOverhang = 0.0f;
  bool seamless = false;
  bool addTile = true;
  float tileSize = 6.0f;
  bool singleTile = true;
  // Cut by these solids (pool trim) when given; measured when `measure`.
  const std::vector<const PlanOutline*>* solids = nullptr;
  // The pools' outlines, cut out of the measured area.
  std::vector<std::vector<Point3>> poolHoles;
  bool measure = false;
};

// What one build hands back.
struct PoolDeckingBuildResult {
  // Per curve, the coping's plan line.
  std::vector<std::vector<Point3>> copingLines;
  // Whether the model got a "top" part (deck surface meshes).
  bool hasTop = false;
  // The measurement, when asked: area, visible perimeter and its lines.
  float area = 0.0f;
  float perimeter = 0.0f;
  std::vector<std::vector<Point3>> perimeterLines;
};

using PoolDeckingSurfaceArea = SlabSurfaceArea;

class PoolDeckingBodyMaker : public SlabBodyMaker {
 public:
  // Builds the model anew: an unnamed root part holding "coping", "top",
  // "tile" and the further meshes (each only when made). Untrimmed copies
  // of the "top" meshes are kept for the accent trim; with measuring the
  // highlight meshes of the measured area are kept for the plan.
  virtual void Build(PoolDecking& decking, const PoolDeckingBuild& build, Model& model,
                     PoolDeckingBuildResult& out) = 0;
  virtual void AddToRenderBatch(Model& model, RenderBatch& batch) = 0;
  // The walkthrough's copy of the model (one per frame number), with the
  // decking's three materials.
  virtual void CollectResources(PoolDecking& decking, Model& model,
                                std::vector<Resource*>& list) = 0;
  // The areas of the model's surfaces that carry one of the part ids;
  // `upward` lists the ids measured only where the face turns up (normal y
  // at least 0.5).
  virtual void CollectSurfaceAreas(Model& model, const std::vector<int>& ids,
                                   const std::vector<int>& upward,
                                   std::vector<PoolDeckingSurfaceArea>& out) = 0;

  // ---- Drawing.

  // The model, with stencil 0 written where it draws when `stencilZero`
  // (hardware renderer only).
  virtual void DrawModel(RenderContext& context, Model& model, bool stencilZero);
  // The measured area's highlight meshes; nothing without any.
  virtual void DrawAreaHighlight(RenderContext& context, Model& model);
  // Forgets the measured area's highlight meshes.
  virtual void ClearAreaHighlight(Model& model);
  // Lines at one height in the line style type 1, width 3, in the colour.
  virtual void DrawLines(RenderContext& context, const std::vector<std::vector<Point3>>& lines,
                         uint32_t colour, float width);
};
