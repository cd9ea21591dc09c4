// The slope's plan overlay (see slopeoverlay.h).

#include "render/slopeoverlay.h"

#include "geometry/drawsink.h"
#include "geometry/shape.h"
#include "geometry/shapedraw.h"
#include "objects/plan/planrender.h"
#include "objects/terrain/slope.h"
#include "render/device.h"
#include "render/rendercontext.h"
#include "util/edition.h"

namespace {

// Plan outlines in their default colour (white).
constexpr int32_t kDefaultOutlineColour = -1;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Null while the overlay is not installed or was installed without a callback. The function is
// kept as a bare pointer, so it has to stay callable until UninstallSlopeOverlay clears it.
uint32_t (*gSelectedColour)() = nullptr;

// Asked again on each DrawSlopeOverlay, so a changed selection colour shows at the next draw
// without a new registration.
uint32_t SelectedColour() { return gSelectedColour ? gSelectedColour() : kWhite; }

class DeferredRenderSlope final : public DeferredRender {
 public:
  // Only a reference is kept, so the slope has to outlive the queued entry.
  explicit DeferredRenderSlope(Slope& slope) : slope_(slope) {}
  void Draw(RenderContext& context) override {
    // Over a photograph the slope's line is drawn in its own style
    // whenever its entry is drawn.
    if (IsPhotoEdition()) DrawSlopeLine(context, slope_);
    // Visibility and state are read when the entry is drawn, not when it is queued, so a selection
    // made in between already counts.
    if (!SlopeOverlayShown(context, slope_)) return;
    DrawSlopeOverlay(context, slope_, BuildSlopeOverlay(slope_, CurrentSlopeOverlayState(slope_)));
  }

 private:
  Slope& slope_;
};

class RenderSlopeOverlayDrawer final : public SlopeOverlayDrawer {
 public:
  void QueueOverlay(RenderContext& context, Slope& slope) override {
    auto* entry = new DeferredRenderSlope(slope);
    entry->depthKey = kSlopeOverlayDepthKey;
    // Unlike the overlay state, the grey flag is captured at queue time. Without a device it is
    // false.
    const Device* device = GetDevice();
    entry->greyFlag = device != nullptr && device->GetGreyFlag();
    context.AddDeferred(entry);
  }
};

// One drawer lives for the whole process, so its address is stable and UninstallSlopeOverlay can
// compare it with the current registration.
RenderSlopeOverlayDrawer& TheDrawer() {
  static RenderSlopeOverlayDrawer drawer;
  return drawer;
}

}  // namespace

SlopeOverlayItems BuildSlopeOverlay(const Slope& slope, const SlopeOverlayState& state) {
  SlopeOverlayItems items;
  items.faceLit = state.highlighted;
  // Neither selected nor highlighted gives empty items; highlighted alone gives just a lit face
  // outline, without arrows even if the slope has labels.
  if (!state.selected) {
    items.faceOutline = state.highlighted;
    return items;
  }
  items.faceOutline = true;
  items.areaOutline = state.editing;
  items.handles = state.pointEdit;
  // The markers need both switches: with AutoDim off, point editing still shows the handles.
  items.points = state.pointEdit && state.autoDim;
  for (const SlopeLabel& label : slope.Labels()) {
    items.arrows.push_back({label.toe, label.top, label.text});
  }
  return items;
}

SlopeOverlayState CurrentSlopeOverlayState(const Slope& slope) {
  SlopeOverlayState state;
  state.selected = slope.IsSelected();
  state.highlighted = slope.HasFlags(kObjectHighlighted);
  state.editing = slope.IsUpdating();
  state.pointEdit = GetShapeSceneFlags().IsPointEditMode();
  state.autoDim = GetDrawSettings().AutoDim();
  return state;
}

bool SlopeOverlayShown(RenderContext& /*context*/, const Slope& slope) {
  if (!slope.ShowsSelectionOutline()) return false;
  // Having no device counts as drawing on screen.
  const Device* device = GetDevice();
  return device == nullptr || !device->IsOffscreen();
}

void DrawSlopeLine(RenderContext& context, const Slope& slope) {
  const ViewMaterial::LineStyle& style = slope.GetLineStyle();
  const Shape* path = slope.GetShape();
  PlanRenderer* renderer = GetPlanRenderer();
  // These checks come before the world matrix is touched, so the early return leaves the context
  // as it was. A single point makes no line.
  if (style.type == 0 || !path || path->outline.points.size() < 2 || !renderer) return;
  PlanLineStyle line;
  line.type = style.type;
  line.width = style.width;
  line.corner = style.corner;
  line.colour = style.colour;
  // The path is drawn under an identity world matrix; the caller's matrix is put back afterwards
  // so that later drawing is not displaced.
  const Matrix4 saved = context.WorldMatrix();
  context.SetWorldMatrix(Matrix4());
  renderer->DrawPolyline(context, line, path->outline.points, path->outline.closed,
                         kPlanNoElevation);
  context.SetWorldMatrix(saved);
}

void DrawSlopeOverlay(RenderContext& context, Slope& slope, const SlopeOverlayItems& items) {
  // The outlines and arrows are world points.
  const Matrix4 saved = context.WorldMatrix();
  context.SetWorldMatrix(Matrix4());
  if (items.faceOutline) {
    slope.FaceOutline().DrawPlanOutline(context, items.faceLit ? 1 : 0, kDefaultOutlineColour);
  }
  if (items.areaOutline) slope.AreaOutline().DrawPlanOutline(context, 0, kDefaultOutlineColour);
  // A slope without a path still gets its outlines and arrows; handles and markers need the path.
  if (const Shape* path = slope.GetShape()) {
    if (items.handles) DrawShapeTangentHandles(context, *path);
    if (items.points) {
      const ViewMaterial::LineStyle& line = slope.GetLineStyle();
      DrawShapePoints(context, *path,
                      context.LineWidth(LineStyle{line.type, line.width, line.corner, line.colour}));
    }
  }
  const uint32_t colour = SelectedColour();
  for (const SlopeOverlayArrow& arrow : items.arrows) {
    context.DrawArrow3D(arrow.tail, arrow.tip, kSlopeArrowSize, colour, 0);
    context.DrawPointLabel(arrow.tip, arrow.text, colour);
  }
  context.SetWorldMatrix(saved);
}

void InstallSlopeOverlay(uint32_t (*selectedColour)()) {
  // Set before the drawer is registered, so the first overlay drawn already has its colour.
  gSelectedColour = selectedColour;
  SetSlopeOverlayDrawer(&TheDrawer());
}

void UninstallSlopeOverlay() {
  // A drawer that someone else registered in the meantime stays in place; the colour callback is
  // dropped in either case.
  if (GetSlopeOverlayDrawer() == &TheDrawer()) SetSlopeOverlayDrawer(nullptr);
  gSelectedColour = nullptr;
}
