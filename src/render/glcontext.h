#pragma once
// The OpenGL contexts the hardware device draws with: a context on a window
// (through Qt) that shows finished frames, and a headless context (EGL on a
// surfaceless display) that draws only into framebuffer objects, for tests,
// benchmarks and picture rendering without a screen. Both ask for an
// OpenGL 3.3 core profile.

#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

class QOpenGLContext;
class QWindow;

class GlContext {
 public:
  virtual ~GlContext();

  // Makes the context current on this thread; false when that fails.
  virtual bool MakeCurrent() = 0;
  virtual void DoneCurrent() = 0;
  // Shows what was drawn into the default framebuffer; nothing headless.
  virtual void SwapBuffers() = 0;
  void ShowFrame() { SwapBuffers(); }
  // The size in pixels of the default framebuffer (the window's); empty
  // headless.
  virtual QSize Size() const = 0;
  virtual bool IsHeadless() const = 0;
  // The framebuffer object name of the window's framebuffer (0 headless).
  virtual uint32_t DefaultFramebufferObject() const = 0;
};

// A headless context on the surfaceless EGL platform, made current without
// a surface. Null with the reason in *error when EGL, the platform, a
// configless context or OpenGL 3.3 core is not available.
std::unique_ptr<GlContext> CreateHeadlessContext(QString* error);

// A context on the window (switched to an OpenGL surface when it was not
// created yet). Null with the reason in *error when no 3.3 core context can
// be made on it.
std::unique_ptr<GlContext> CreateWindowContext(QWindow* window, QString* error);
