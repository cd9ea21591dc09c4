#pragma once
// CadObject: the base of every plan annotation (shapes, symbols, texts,
// labels, dimensions, legends).
//
// An annotation lives in the scene like any object but is drawn only as flat
// plan graphics through the plan renderer (objects/plan/planrender.h): it
// shows in the cameras that look straight down on the plan (the plan and
// top-down views), never in the perspective view. Where it is drawn it has
// a screen rectangle, and so can be picked, outlined and given handles: the
// design program draws in the top-down view (it never shows the plan
// camera), so an annotation editable in the plan camera alone could never
// be edited at all. It keeps its bounds and its render priority, whose top
// byte is the annotation group 0x14.

#include "core/creator.h"
#include "core/object.h"

class CadObject : public Object {
 public:
  static constexpr int kClassId = kClassCadObject;

  // The annotation group of render priorities and the default priority.
  static constexpr uint32_t kRenderGroup = 0x14000000u;
  static constexpr uint32_t kDefaultRenderPriority = 0x147FFFFFu;
  static constexpr uint32_t kUpdatePriority = 0x17000000u;

  // Empty bounds, the default render priority; clears the object flags
  // 0x2, 0x4, 0x10000 and 0x20000 and the advanced flag 0x10, so that an
  // annotation never shows in the perspective view.
  CadObject(int id, uint32_t serial);
  ~CadObject() override;

  int GetClassId() const override { return kClassId; }
  // The object's keys, then "RenderPriority" (top byte forced to 0x14 on
  // reading).
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;

  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  uint32_t GetRenderPriority() const override { return renderPriority_; }
  void SetRenderPriority(uint32_t value) override { renderPriority_ = value; }
  BoundingBox GetBounds() const override { return bounds_; }
  // AddFillToBatch at kPlanNoElevation.
  void DrawIds(IdBuffer& buffer) override;
  // Ends the update, then rebuilds, every time.
  int EndUpdate() override;
  // Not for a member of a group or symbol, not in the perspective view;
  // while updating only in point-edit mode.
  bool ShowsSelectionOutline() const override;

  // ---- Added operations, in slot order.

  // The group's highest render priority plus one (NextRenderPriority of
  // the annotation group).
  virtual void AssignTopRenderPriority();
  // Draws the annotation: fills at the elevation (kPlanNoElevation: where
  // they were built), every colour's alpha multiplied by the opacity.
  virtual void DrawPlan(RenderContext& context, float elevation, float opacity) {}
  // Hands the filled outline to the object-id buffer.
  virtual void AddFillToBatch(IdBuffer& buffer, float elevation) {}
  // Recomputes everything derived (outline, text box, fill, bounds), then
  // re-files the object.
  virtual void Rebuild() {}

  // ---- Shared helpers of the annotation classes.

  // The kind of the view being drawn (0 plan, 1 top-down, 2 perspective);
  // the main view's kind without a renderer.
  static int ViewKindOf(RenderContext& context);
  // The kind of the main view's active camera: the registered main view,
  // else what the scene knows of it, else the plan.
  static int MainViewKind();
  // The main view looks straight down on the plan (the plan or the
  // top-down camera): where annotations are drawn, and so where they are
  // picked, framed and outlined.
  static bool InPlanCamera();
  // The bounds projected through the main view's plan camera; false in the
  // perspective view or when empty.
  bool PlanScreenRect(ScreenRect& out) const;

 protected:
  void SetBounds(const BoundingBox& bounds) { bounds_ = bounds; }
  BoundingBox& Bounds() { return bounds_; }

 private:
  BoundingBox bounds_;
  uint32_t renderPriority_ = kDefaultRenderPriority;
};

// The largest render priority among the scene's objects of the group (top
// byte of base) plus one; base + 1 when there is none; the largest itself
// when it reaches base + 0x1000000.
uint32_t NextRenderPriority(uint32_t base);

// The scene's deferred rebuild, asked for when an annotation's outline opens
// or closes: the scene runs it 2 seconds after the last request. The model
// keeps no timer; the application registers the scheduler at start-up.
// Without a registration a request does nothing. SetPlanRebuildScheduler
// returns the previous registration.
using PlanRebuildScheduler = void (*)();
PlanRebuildScheduler SetPlanRebuildScheduler(PlanRebuildScheduler scheduler);
void ScheduleDeferredRebuild();

// The class family's creators (CadObject, the plan shapes and their kinds,
// symbols, texts, the compass), handed to the class registration.
std::vector<ControlCreator*> PlanObjectCreators();
