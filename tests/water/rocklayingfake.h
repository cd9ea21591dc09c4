/*
 * Lets tests see what the code under test asked of a rock maker. The methods share one count,
 * rocks: BuildRockBorder raises it, ClearModel or the clear argument sets it to 0, and GetBounds
 * and GetScreenRect answer from it. Every model handed out is the same token, so the count holds
 * for the whole fake and not per model.
 */
#pragma once
// A small stand-in for the rendering layer's rock laying: it hands out an
// opaque model, records every laying it was asked for, and answers each
// with one rock of size³ per started 10 units of path. Registers itself
// for its lifetime.

#include <QString>
#include <cmath>
#include <vector>

#include "geometry/polyline.h"
#include "objects/water/rockborderbody.h"

class FakeRockLayingMaker : public RockLayingMaker {
 public:
  FakeRockLayingMaker() : previous_(SetMaker<RockLayingMaker>(this)) {}
  // Puts back the maker found at construction, so nested fakes have to end in reverse order.
  ~FakeRockLayingMaker() override { SetMaker<RockLayingMaker>(previous_); }
  FakeRockLayingMaker(const FakeRockLayingMaker&) = delete;
  FakeRockLayingMaker& operator=(const FakeRockLayingMaker&) = delete;

  struct Laying {
    Object* owner = nullptr;
    QString texture;
    std::vector<Point3> path;
    float size = 0.0f;
    bool smooth = false;
    bool clear = false;
  };

  Model* TakeRockModel() override {
    ++taken;
    // The address of an int, good for comparing and passing on but never for dereferencing.
    return reinterpret_cast<Model*>(&modelToken_);
  }
  void ReleaseModel(Model*) override { ++released; }
  void ClearModel(Model&) override {
    ++clears;
    rocks = 0;
  }

  float BuildRockBorder(Model&, Object* owner, const QString& rockTexture,
                        const std::vector<Point3>& path, float size, bool smooth,
                        bool clear) override {
    layings.push_back({owner, rockTexture, path, size, smooth, clear});
    if (clear) rocks = 0;
    // The laying is already recorded here, even if refused. Written as a negation, the test also
    // catches a size that is not a number.
    if (!(size > 0.0f) || path.size() < 2) return 0.0f;
    // A path of 95 gives 10 rocks, and a path of length 0 still gives one.
    const int laid = std::max(1, static_cast<int>(std::ceil(PolylineLengthOf(path, false) / 10.0f)));
    rocks += laid;
    return static_cast<float>(laid) * size * size * size;
  }

  bool GetBounds(Model&, BoundingBox& out) override {
    if (rocks == 0) return false;
    out = bounds;
    return true;
  }
  bool GetScreenRect(Model&, ScreenRect&) override { return rocks > 0; }
  void Draw(Model&, RenderContext&) override { ++draws; }
  void DrawIds(Model&, RenderContext&) override {}
  void DrawShadow(Model&, RenderContext&) override {}
  bool Pick(Model&, PickContext&, Object&) override { return pickHits; }
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void CollectResource(Model& model, std::vector<Resource*>& list) override {
    Resource* resource = reinterpret_cast<Resource*>(&model);
    // Lists a model once, however often it is collected.
    for (Resource* r : list)
      if (r == resource) return;
    list.push_back(resource);
  }

  std::vector<Laying> layings;
  int taken = 0;
  int released = 0;
  int clears = 0;
  int rocks = 0;
  int draws = 0;
  bool pickHits = false;
  BoundingBox bounds;

 private:
  RockLayingMaker* previous_;
  int modelToken_ = 0;
};
