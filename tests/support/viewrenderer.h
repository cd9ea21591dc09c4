#pragma once
// An object renderer for headless tests: registered for its lifetime, it
// draws in the view kind the test sets, sees boxes as the test says, counts
// the model draws and calls the test's hook at each one; everything else
// draws nothing.

#include <functional>

#include "core/object.h"

class ViewRenderer : public ObjectRenderer {
 public:
  explicit ViewRenderer(int kind = kObjectViewPlan)
      : viewKind(kind), previous_(SetObjectRenderer(this)) {}
  ~ViewRenderer() override { SetObjectRenderer(previous_); }
  ViewRenderer(const ViewRenderer&) = delete;
  ViewRenderer& operator=(const ViewRenderer&) = delete;

  bool IsBoxVisible(RenderContext&, const BoundingBox&) override { return visible; }
  int GetViewKind(RenderContext&) const override { return viewKind; }
  int GetViewKind(IdBuffer&) const override { return viewKind; }
  float GetCameraHeight(RenderContext&) const override { return 1000.0f; }
  void QueueDeferred(RenderContext&, float, Object&, bool, bool) override {}
  PlanAppearance DescribeAppearance(const ViewMaterial&) const override { return {}; }
  void DrawRectOutline(RenderContext&, const ScreenRect&, bool) override {}
  void DrawModel(RenderContext&, Model& model) override {
    ++modelDraws;
    if (onModelDraw) onModelDraw(model);
  }
  void DrawModelIds(IdBuffer&, Model&) override {}
  void DrawModelShadow(RenderContext&, Model&) override {}
  void DrawFill(RenderContext&, FillMesh&, const ViewMaterial&, const BoundingBox&, float,
                bool) override {}
  void DrawFillOutlines(RenderContext&, FillMesh&, const ViewMaterial&, float) override {}
  void DrawFillIds(IdBuffer&, FillMesh&, const ViewMaterial&, float) override {}
  bool IdBufferAccepts(IdBuffer&, const BoundingBox&) override { return true; }
  void DrawShapeOutline(RenderContext&, const Shape&, const ViewMaterial&) override {}

  int viewKind;
  bool visible = true;
  int modelDraws = 0;
  std::function<void(Model&)> onModelDraw;

 private:
  ObjectRenderer* previous_;
};
