#pragma once
// The water surfaces of an accessory: one PartWater for every "fx_pool"
// part of its model, made at walkthrough start by the accessory's effect
// service (AddWaterForPart) into the accessory's WaterList, through which
// the accessory updates, draws, picks and stirs them and places ripple
// emitters in them.
//
// A part water is a Water grid laid over the part's bounding box at the
// box's lowest height; the alpha of its colour stream marks where the
// part's own triangles lie under the grid (softened along the shore), so
// that the water shows only over the part.

#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "objects/general/accessory.h"
#include "render/water.h"

class Object;
class Part;
struct PickContext;

// The grid of a part water: at least 32 and at most 128 cells a side, one
// per 2 units of the box (rounded to the nearest).
int PartWaterCells(float extent);

class PartWater final : public Water {
 public:
  PartWater();
  ~PartWater() override;

  // Lays the surface over the part's first mesh under part matrix x
  // parentWorld: the grid at the box's lowest height, each vertex opaque
  // where a ray from 10 above it straight down over 20 units meets one of
  // the part's triangles (which face up), the alpha softened by 8 passes of
  // the 3 x 3 blur. A part without a mesh or without triangles gives a
  // surface that shows nowhere.
  void BuildFromPart(const Part* part, const Matrix4& parentWorld);

  // The part's box in the world.
  const BoundingBox& PartBounds() const { return partBounds_; }
  // Whether a ray from 10 above the point straight down over 20 units
  // meets the part's triangles.
  bool OverPart(const Point3& point) const;
  // The alpha of the colour stream at the cell (0 beyond the grid).
  int CellAlpha(int cell) const;

 private:
  BoundingBox partBounds_;
  // The part's vertices in the world and its triangles' indices (winding
  // reversed when the matrix mirrors).
  std::vector<Point3> partVertices_;
  std::vector<uint16_t> partIndices_;
};

// Makes the ripple emitter of a part water: at the cell of the water with
// the index in the owner's list, with the amount, rate and lifetime, and
// attaches it to the tool (or, with none, the owner) through the scene.
// Registered by the walkthrough's effects; without one nothing is placed.
using WaterRipplePlacer = void (*)(int cell, Accessory& owner, int waterIndex, float amount,
                                   float rate, float lifetime, Object* tool);
WaterRipplePlacer SetWaterRipplePlacer(WaterRipplePlacer placer);

class WaterList final : public AccessoryWater {
 public:
  // The lifetime of a placed ripple emitter: for as long as the
  // walkthrough runs.
  static constexpr float kRippleLifetime = 9999999.0f;

  // Empty; owns the surfaces added to it.
  WaterList();
  ~WaterList() override;
  WaterList(const WaterList&) = delete;
  WaterList& operator=(const WaterList&) = delete;

  // Takes the surface.
  void Add(std::unique_ptr<Water> water);
  // Deletes every surface and empties the list.
  void Clear();
  Water* WaterAt(int index) const;

  // ---- AccessoryWater.
  int Count() const override { return static_cast<int>(waters_.size()); }
  // The surface at the index as the effect that stands for it (its
  // GetWater is the surface; it is no running effect of the scene), or
  // null beyond the list.
  Effect* Get(int index) const override;
  void Update() override;
  // Every surface with the alpha 1 - transparency / 100.
  void Draw(RenderContext& context, int transparency) override;
  // Under the pick's water flag: the nearest point of the water over the
  // part (hit kind 5, normal up).
  void Pick(PickContext& context, Object& owner) override;
  // A copy of every surface into the walkthrough snapshot (watercopies.cpp).
  void AddToExport(LWScene& record) override;
  void PlaceAt(const Point3& point, float strength, float rate, Object* tool,
               Accessory& owner) override;
  void DisturbAt(const Point3& point, float amount) override;

  // The index of the first part water whose grid has a cell under the
  // point, and that cell; -1 when none.
  int FindCell(const Point3& point, int* cell) const;

 private:
  std::vector<std::unique_ptr<Water>> waters_;
  // One stand-in per surface, in the same order.
  std::vector<std::unique_ptr<Effect>> standIns_;
};

// Makes a part water of the part under parentWorld into the list.
PartWater* AddWaterForPart(WaterList& list, const Part* part, const Matrix4& parentWorld);
