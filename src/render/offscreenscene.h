#pragma once
// The scene of an off-screen picture (Device::RenderOffscreen), as every
// device draws it: a render context of the request's camera and projection
// over the whole target, the caller's draw callback (else the model), then
// the context's deferred list. The device makes its target current and
// begins the scene first; it ends the scene with the context afterwards.

#include <memory>

class RenderContext;
struct OffscreenRequest;

// A render context for a width x height target seen through the request's
// camera.
std::unique_ptr<RenderContext> MakeOffscreenContext(const OffscreenRequest& request, int width,
                                                    int height);

// Draws the request's scene into the context and flushes its deferred list.
void DrawOffscreenScene(const OffscreenRequest& request, RenderContext& context);
