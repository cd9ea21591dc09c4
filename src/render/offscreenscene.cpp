/*
 * Builds the context for an off-screen picture and fills it: a callback wins when a request
 * carries both a callback and a model, and a request with neither still gets its deferred list
 * flushed.
 */
#include "render/offscreenscene.h"

#include "render/device.h"
#include "render/model.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"

std::unique_ptr<RenderContext> MakeOffscreenContext(const OffscreenRequest& request, int width,
                                                    int height) {
  return std::make_unique<RenderContext>(Camera(request.view), request.projection,
                                         ScreenRect(0, 0, width, height), request.aspect, 0,
                                         nullptr);
}

void DrawOffscreenScene(const OffscreenRequest& request, RenderContext& context) {
  if (request.draw) {
    request.draw(context);
  } else if (request.model != nullptr) {
    request.model->Draw(context);
  }
  context.FlushDeferred();
}
