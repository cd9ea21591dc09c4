#pragma once
// The rendering layer's side of the two drawing interfaces of the model:
// ObjectRenderer (core/object.h), through which an object's base drawing
// reaches the render context, its model and the id buffer, and
// SceneRenderer (core/scenehooks.h), through which the scene asks about the
// pass being drawn and draws its deferred list and overlays.
//
// The application registers both once at start-up (RegisterSceneRenderers)
// and takes them back at shut-down (UnregisterSceneRenderers). Until then
// objects and the scene draw nothing.

#include "render/rendercontext.h"

class Object;

// The deferred plan drawing of a scene object: queued by the object's draw
// in the plan, drawn when the context flushes its deferred list. It draws
// the object's fill (Object::DrawOnTerrain, deferred) and then its outline
// (Object::DrawFootprint), as its two flags say. The object must outlive
// the flush of the context it was queued on (the scene flushes before the
// frame ends; objects are deleted between frames).
class DeferredRenderObject final : public DeferredRender {
 public:
  DeferredRenderObject(Object& object, bool fill, bool outline)
      : object_(object), fill_(fill), outline_(outline) {}
  void Draw(RenderContext& context) override;

  Object& GetObject() const { return object_; }
  bool DrawsFill() const { return fill_; }
  bool DrawsOutline() const { return outline_; }

 private:
  Object& object_;
  bool fill_;
  bool outline_;
};

// Registers the rendering layer's ObjectRenderer and SceneRenderer, the
// makers of every body kind (render/bodies/bodymakers.h, among them the
// GeomModelMaker of the primitives' drawable models) and the other
// services of this layer. A second call changes nothing.
void RegisterSceneRenderers();
// Takes the registrations back, each only while it is still ours.
void UnregisterSceneRenderers();

// What draws the walkthrough's running effects when the scene asks for
// them (the walkthrough environment registers it; none: nothing is drawn).
// Returns the previous one.
using WalkthroughEffectDrawer = void (*)(RenderContext& context);
WalkthroughEffectDrawer SetWalkthroughEffectDrawer(WalkthroughEffectDrawer drawer);
