/*
 * Makes OpenGL contexts in two ways, through EGL with no surface at all and through Qt on a
 * window, behind the one GlContext interface. Each create function checks its needs in turn, makes
 * the context, wraps it and makes it current, so a non-null result is already current on the
 * calling thread. A failed step writes its reason to *error when one was given and returns null,
 * and a wrapper already made then cleans up in its destructor. Headless contexts own their
 * EGLContext but share one display; a window context owns its Qt context and only borrows the
 * window, which must stay alive while the context is used.
 */
#include "render/glcontext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWindow>
#include <cstring>

GlContext::~GlContext() = default;

namespace {

// ---- Headless: EGL on the surfaceless platform.

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

// Matches whole names in a space-separated list. A search for "EGL_KHR_surfaceless" finds the
// start of "EGL_KHR_surfaceless_context", but the next character is '_', so the loop moves past it
// and looks further. A null list counts as one without extensions.
bool HasExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const size_t length = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
    const bool startOk = p == list || p[-1] == ' ';
    const bool endOk = p[length] == '\0' || p[length] == ' ';
    if (startOk && endOk) return true;
  }
  return false;
}

// The surfaceless display is opened once and kept for the life of the
// process: contexts of several devices in turn share it, and terminating
// it while a context of another device lives would break that context.
EGLDisplay SurfacelessDisplay(QString* error) {
  static EGLDisplay display = EGL_NO_DISPLAY;
  static QString failure;
  static bool tried = false;
  // The first outcome is final, failure included: later calls do not ask EGL again but hand back
  // the stored display or the stored reason.
  if (tried) {
    if (display == EGL_NO_DISPLAY && error != nullptr) *error = failure;
    return display;
  }
  tried = true;
  // Client extensions are asked for without a display, because platform support has to be known
  // before a display of that platform can be opened.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    failure = QStringLiteral("EGL has no surfaceless platform");
  } else {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay candidate = EGL_NO_DISPLAY;
    if (getPlatformDisplay != nullptr) {
      candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    EGLint major = 0, minor = 0;
    if (candidate == EGL_NO_DISPLAY) {
      failure = QStringLiteral("no surfaceless EGL display");
    } else if (!eglInitialize(candidate, &major, &minor)) {
      failure = QStringLiteral("eglInitialize failed (0x%1)").arg(eglGetError(), 0, 16);
    } else {
      // Stored only after eglInitialize succeeded, so callers never receive a display that still
      // needs initialising.
      display = candidate;
    }
  }
  if (display == EGL_NO_DISPLAY && error != nullptr) *error = failure;
  return display;
}

class EglHeadlessContext final : public GlContext {
 public:
  EglHeadlessContext(EGLDisplay display, EGLContext context)
      : display_(display), context_(context) {}
  ~EglHeadlessContext() override {
    // EGL puts off destroying a context that is still current, so it is unbound first. Another
    // context that happens to be current is left alone.
    if (eglGetCurrentContext() == context_) {
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(display_, context_);
  }

  bool MakeCurrent() override {
    if (eglGetCurrentContext() == context_) return true;
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
  }
  void DoneCurrent() override {
    if (eglGetCurrentContext() == context_) {
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
  }
  void SwapBuffers() override {}
  QSize Size() const override { return {}; }
  bool IsHeadless() const override { return true; }
  uint32_t DefaultFramebufferObject() const override { return 0; }

 private:
  EGLDisplay display_;
  EGLContext context_;
};

// ---- A window through Qt.

class WindowContext final : public GlContext {
 public:
  WindowContext(QWindow* window, std::unique_ptr<QOpenGLContext> context)
      : window_(window), context_(std::move(context)) {}
  ~WindowContext() override { DoneCurrent(); }

  bool MakeCurrent() override {
    if (QOpenGLContext::currentContext() == context_.get()) return true;
    return context_->makeCurrent(window_);
  }
  void DoneCurrent() override {
    if (QOpenGLContext::currentContext() == context_.get()) context_->doneCurrent();
  }
  void SwapBuffers() override {
    if (window_->isExposed()) context_->swapBuffers(window_);
  }
  // Qt gives window sizes in logical units, while the framebuffer is counted in pixels: 800 x 600
  // at a ratio of 2 gives 1600 x 1200.
  QSize Size() const override { return window_->size() * window_->devicePixelRatio(); }
  bool IsHeadless() const override { return false; }
  uint32_t DefaultFramebufferObject() const override {
    return context_->defaultFramebufferObject();
  }

 private:
  QWindow* window_;
  std::unique_ptr<QOpenGLContext> context_;
};

}  // namespace

std::unique_ptr<GlContext> CreateHeadlessContext(QString* error) {
  QString reason;
  EGLDisplay display = SurfacelessDisplay(&reason);
  if (display == EGL_NO_DISPLAY) {
    if (error != nullptr) *error = reason;
    return nullptr;
  }
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  // Either extension will do; the eglCreateContext call below passes a null config and depends on
  // it.
  if (!HasExtension(extensions, "EGL_KHR_no_config_context") &&
      !HasExtension(extensions, "EGL_MESA_configless_context")) {
    if (error != nullptr) *error = QStringLiteral("EGL cannot make a context without a config");
    return nullptr;
  }
  if (!HasExtension(extensions, "EGL_KHR_surfaceless_context")) {
    if (error != nullptr) {
      *error = QStringLiteral("EGL cannot make a context current without a surface");
    }
    return nullptr;
  }
  // The bound API is state of the calling thread and starts as OpenGL ES, so this must come before
  // eglCreateContext for a desktop context to be made.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    if (error != nullptr) *error = QStringLiteral("EGL has no desktop OpenGL");
    return nullptr;
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3,
                               EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  EGLContext context = eglCreateContext(display, static_cast<EGLConfig>(nullptr), EGL_NO_CONTEXT,
                                        attributes);
  // eglGetError reports on the latest EGL call and clears the error, so no other EGL call may come
  // between the creation and this message.
  if (context == EGL_NO_CONTEXT) {
    if (error != nullptr) {
      *error = QStringLiteral("no OpenGL 3.3 core context (EGL error 0x%1)")
                   .arg(eglGetError(), 0, 16);
    }
    return nullptr;
  }
  // From here the wrapper owns the context, and the early return below destroys it.
  auto result = std::make_unique<EglHeadlessContext>(display, context);
  if (!result->MakeCurrent()) {
    if (error != nullptr) *error = QStringLiteral("the headless context cannot be made current");
    return nullptr;
  }
  return result;
}

std::unique_ptr<GlContext> CreateWindowContext(QWindow* window, QString* error) {
  if (window == nullptr) {
    if (error != nullptr) *error = QStringLiteral("no window");
    return nullptr;
  }
  // A window made for another kind of surface is made again (and shown
  // again when it was shown).
  bool showAgain = false;
  if (window->surfaceType() != QSurface::OpenGLSurface) {
    if (window->handle() != nullptr) {
      showAgain = window->isVisible();
      window->destroy();
    }
    window->setSurfaceType(QSurface::OpenGLSurface);
  }
  // Starting from the requested format keeps the caller's other wishes, such as buffer sizes. It
  // has to be set before create(), since a native window takes its format when it is made.
  QSurfaceFormat format = window->requestedFormat();
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setSwapInterval(0);  // frames are shown at once
  window->setFormat(format);
  if (window->handle() == nullptr) window->create();
  if (showAgain) window->show();

  auto context = std::make_unique<QOpenGLContext>();
  context->setFormat(format);
  if (!context->create()) {
    if (error != nullptr) *error = QStringLiteral("no OpenGL context on the window");
    return nullptr;
  }
  // Qt may create a context of another version than the one asked for, so the real one is checked:
  // 3.2 is refused, while 4.0 passes because the minor number counts only for major version 3.
  const QSurfaceFormat actual = context->format();
  if (actual.majorVersion() < 3 || (actual.majorVersion() == 3 && actual.minorVersion() < 3)) {
    if (error != nullptr) {
      *error = QStringLiteral("OpenGL %1.%2 is below 3.3")
                   .arg(actual.majorVersion())
                   .arg(actual.minorVersion());
    }
    return nullptr;
  }
  auto result = std::make_unique<WindowContext>(window, std::move(context));
  if (!result->MakeCurrent()) {
    if (error != nullptr) *error = QStringLiteral("the window's context cannot be made current");
    return nullptr;
  }
  return result;
}
