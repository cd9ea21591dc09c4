#pragma once
// The rendering layer's side of the terrain shapers' outlines
// (objects/terrain/terrainoutline.h): one deferred entry class per object
// type, each drawing its owner's flattened outline in the owner's line
// style when the render context flushes its list.
//
// The application registers the queue once at start-up with the other
// scene renderers (RegisterSceneRenderers) and takes it back at shut-down.

#include "objects/terrain/terrainoutline.h"
#include "render/rendercontext.h"

// What the entries share: the request they were queued with.
class DeferredRenderTerrainOutline : public DeferredRender {
 public:
  explicit DeferredRenderTerrainOutline(const TerrainOutlineRequest& request)
      : request_(request) {}
  // Draws the owner's outline in the owner's line style, loop by loop.
  void Draw(RenderContext& context) override;

  const TerrainOutlineRequest& Request() const { return request_; }

 private:
  TerrainOutlineRequest request_;
};

class DeferredRenderAreaGrader final : public DeferredRenderTerrainOutline {
 public:
  using DeferredRenderTerrainOutline::DeferredRenderTerrainOutline;
};
class DeferredRenderPathGrader final : public DeferredRenderTerrainOutline {
 public:
  using DeferredRenderTerrainOutline::DeferredRenderTerrainOutline;
};
class DeferredRenderLegacyPathGrader final : public DeferredRenderTerrainOutline {
 public:
  using DeferredRenderTerrainOutline::DeferredRenderTerrainOutline;
};
class DeferredRenderHeightGrid final : public DeferredRenderTerrainOutline {
 public:
  using DeferredRenderTerrainOutline::DeferredRenderTerrainOutline;
};
class DeferredRenderHeightMap final : public DeferredRenderTerrainOutline {
 public:
  using DeferredRenderTerrainOutline::DeferredRenderTerrainOutline;
};

// The entry of the request's kind, with its depth key; the caller sets the
// grey flag and queues it.
DeferredRenderTerrainOutline* MakeTerrainOutlineEntry(const TerrainOutlineRequest& request);

// Registers the queue (SetTerrainOutlineQueue); a second call changes
// nothing.
void RegisterTerrainOutlines();
// Takes the registration back while it is still ours.
void UnregisterTerrainOutlines();
