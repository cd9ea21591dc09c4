#pragma once
// The rendering layer's side of the ponds' and streams' water: a Water of
// the vertex-alpha kind filled from the grid its owner worked out.

#include "objects/water/naturalwater.h"

class RenderNaturalWaterMaker final : public NaturalWaterMaker {
 public:
  Water* CreateWater(const NaturalWaterGrid& grid) override;
  void DeleteWater(Water* water) override;
  BoundingBox Bounds(const Water& water) override;
  int Columns(const Water& water) override;
  int Rows(const Water& water) override;
  void Update(Water& water) override;
  void Draw(Water& water, RenderContext& context, float opacity) override;
  void ResetWaves(Water& water, bool clearSources) override;
  int CellAt(const Water& water, const BoundingBox& bounds, const Point3& point) override;
  float WaveHeight(const Water& water, int cell) override;
  float CellHeightAt(const Water& water, int cell) override;
  void Disturb(Water& water, int cell, float amount) override;
  void AddRippleSource(Water& water, Water* source, int key, float value) override;
};
