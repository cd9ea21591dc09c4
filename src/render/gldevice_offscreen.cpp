// The hardware device: its render targets (the back buffer and off-screen
// targets), clears, read-back and off-screen rendering.
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstring>

#include "render/gldevice.h"
#include "render/glcontext.h"
#include "render/model.h"
#include "render/offscreenscene.h"
#include "render/pixelops.h"
#include "render/rendercontext.h"
#include "render/surfaceops.h"
#include "util/appservices.h"

namespace {

// Sides up to this are never probed.
constexpr int kSmallTargetSide = 512;

// GL holds an error flag until it is read. A stale one from earlier drawing would look like a
// failed allocation in MakeFramebuffer, so flags are read until none is left.
void ClearGlErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

}  // namespace

// ---- Framebuffers.

bool HwDevice::MakeFramebuffer(Framebuffer* target, int width, int height, int samples,
                               bool withDepth) {
  *target = Framebuffer();
  // The struct was reset just before, without deleting what it held, so a caller must free an old
  // target first. A refused size leaves all names 0.
  if (width <= 0 || height <= 0) return false;
  ClearGlErrors();
  target->width = width;
  target->height = height;
  target->samples = samples;
  glGenFramebuffers(1, &target->fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
  glGenRenderbuffers(1, &target->colour);
  glBindRenderbuffer(GL_RENDERBUFFER, target->colour);
  if (samples > 0) {
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  } else {
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  }
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            target->colour);
  if (withDepth) {
    glGenRenderbuffers(1, &target->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target->depth);
    if (samples > 0) {
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width,
                                       height);
    } else {
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              target->depth);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Storage that does not fit in memory is reported through the error flag, so both the status and
  // the flag decide.
  const bool failed = glGetError() != GL_NO_ERROR;
  ClearGlErrors();
  if (!complete || failed) {
    // Names made before the failure are freed here, so a caller may retry with the same struct. On
    // success and on failure alike the framebuffer binding has changed, and callers rebind with
    // BindCurrentTarget.
    DeleteFramebuffer(target);
    return false;
  }
  return true;
}

// Names of 0 are skipped and the struct is reset afterwards, so half-made targets and repeated
// calls are fine.
void HwDevice::DeleteFramebuffer(Framebuffer* target) {
  if (target->fbo != 0) glDeleteFramebuffers(1, &target->fbo);
  if (target->colour != 0) glDeleteRenderbuffers(1, &target->colour);
  if (target->depth != 0) glDeleteRenderbuffers(1, &target->depth);
  *target = Framebuffer();
}

// Needs a current context. The new back buffer also becomes the current target, whatever was
// current before.
bool HwDevice::MakeBackBuffer() {
  ReleaseBackBuffer();
  // MakeFramebuffer refuses sides below 1, so a size of 0 by 600 is made as 1 by 600.
  const int width = std::max(backBufferSize_.width(), 1);
  const int height = std::max(backBufferSize_.height(), 1);
  bool ok = MakeFramebuffer(&backBuffer_, width, height, samples_, true);
  if (!ok && samples_ > 0) {
    // The card refused the samples: draw without.
    samples_ = 0;
    ok = MakeFramebuffer(&backBuffer_, width, height, 0, true);
  }
  // glReadPixels cannot read a multisampled framebuffer, so a single-sampled colour target of the
  // same size is kept to resolve into. Without samples resolved_ stays empty.
  if (ok && samples_ > 0) ok = MakeFramebuffer(&resolved_, width, height, 0, false);
  if (!ok) {
    ReleaseBackBuffer();
    return false;
  }
  currentFbo_ = backBuffer_.fbo;
  currentTargetSize_ = QSize(width, height);
  BindCurrentTarget();
  return true;
}

void HwDevice::ReleaseBackBuffer() {
  DeleteFramebuffer(&backBuffer_);
  DeleteFramebuffer(&resolved_);
  // The old name is gone, and a BindCurrentTarget before the next MakeBackBuffer must not bind it.
  currentFbo_ = 0;
}

// Without a usable context just the size is stored, and the next MakeBackBuffer picks it up.
void HwDevice::SetBackBufferSize(int width, int height) {
  backBufferSize_ = QSize(std::max(width, 1), std::max(height, 1));
  if (context_ && context_->MakeCurrent()) MakeBackBuffer();
}

// GL_FRAMEBUFFER sets the draw and the read binding together, which also undoes the separate
// bindings made for blits and read-back.
void HwDevice::BindCurrentTarget() { glBindFramebuffer(GL_FRAMEBUFFER, currentFbo_); }

// Returns a framebuffer that glReadPixels can read: the back buffer itself when it has no samples,
// otherwise resolved_ after a fresh copy.
uint32_t HwDevice::ResolvedBackBuffer() {
  if (backBuffer_.samples == 0) return backBuffer_.fbo;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.fbo);
  // Blits obey the scissor test: off for the copy, then as it was.
  const GLboolean scissorOn = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_SCISSOR_TEST);
  // A multisample resolve needs source and destination rectangles of equal size; MakeBackBuffer
  // gives both targets the same width and height.
  glBlitFramebuffer(0, 0, backBuffer_.width, backBuffer_.height, 0, 0, resolved_.width,
                    resolved_.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (scissorOn) glEnable(GL_SCISSOR_TEST);
  BindCurrentTarget();
  return resolved_.fbo;
}

void HwDevice::ApplyViewport() {
  if (!context_) return;
  const ScreenRect rect = GetViewportRect();
  // Rows count from the top of every target, as GL rows do in ours.
  glViewport(rect.left, rect.top, rect.Width(), rect.Height());
}

// ---- Clears.

void HwDevice::ClearTarget(const ScreenRect& rect, bool colour, uint32_t argb, bool depth,
                           bool stencil) {
  // The test for empty rectangles also keeps negative sizes from glScissor, which would raise a GL
  // error.
  if (!context_ || rect.Width() <= 0 || rect.Height() <= 0) return;
  // A clear is not subject to the write masks and scissor of the states;
  // they are set for it and put back.
  GLboolean scissorOn = glIsEnabled(GL_SCISSOR_TEST);
  GLint box[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  GLboolean colourMask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
  GLboolean depthMask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  GLint stencilMask = 0, stencilBackMask = 0;
  glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
  glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &stencilBackMask);

  glEnable(GL_SCISSOR_TEST);
  // glClear ignores the viewport, so the scissor box is what confines the clear to the rectangle.
  glScissor(rect.left, rect.top, rect.Width(), rect.Height());
  GLbitfield bits = 0;
  if (colour) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // For argb 0x80FF4000 the shifts give red 255, green 64, blue 0 and alpha 128, so GL gets
    // about 1.0, 0.25, 0.0 and 0.5.
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                 (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (depth) {
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (stencil) {
    // glStencilMask sets the front and back masks at once, which is why two values were saved and
    // are put back separately. 0xFF covers the 8 stencil bits of the depth format.
    glStencilMask(0xFF);
    glClearStencil(0);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(bits);

  glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
  glDepthMask(depthMask);
  glStencilMaskSeparate(GL_FRONT, static_cast<GLuint>(stencilMask));
  glStencilMaskSeparate(GL_BACK, static_cast<GLuint>(stencilBackMask));
  glScissor(box[0], box[1], box[2], box[3]);
  if (!scissorOn) glDisable(GL_SCISSOR_TEST);
  CheckGlError("clear");
}

// Clears depth, and stencil on request, but leaves colour alone. The rectangle is cut to the
// viewport: 700,500 to 900,700 in a viewport of 0,0 to 800,600 becomes 700,500 to 800,600.
void HwDevice::ClearRect(const ScreenRect& rect, bool stencil) {
  const ScreenRect viewport = GetViewportRect();
  const ScreenRect clipped(std::max(rect.left, viewport.left), std::max(rect.top, viewport.top),
                           std::min(rect.right, viewport.right),
                           std::min(rect.bottom, viewport.bottom));
  if (clipped.Width() <= 0 || clipped.Height() <= 0) return;
  ClearTarget(clipped, false, 0, true, stencil);
}

// Covers the whole current target, not just the viewport.
void HwDevice::ClearStencil() {
  ClearTarget(ScreenRect(0, 0, currentTargetSize_.width(), currentTargetSize_.height()), false, 0,
              false, true);
}

// ---- Read-back.

void HwDevice::ReadPixels(uint32_t fbo, int width, int height, uint8_t* bits, int pitch) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // GL counts the row length in pixels and the pitch is in bytes: a pitch of 416 gives 104 pixels,
  // even if the picture is 101 wide. The pitch must be a multiple of 4.
  glPixelStorei(GL_PACK_ROW_LENGTH, pitch / 4);
  // Row 0 of every target is the top of the picture; BGRA bytes are the
  // 0xAARRGGBB words of the pictures.
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bits);
  // Pack state belongs to the context, so a row length left set would skew later reads.
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

QImage HwDevice::ReadBackBuffer() {
  if (!context_ || !context_->MakeCurrent() || backBuffer_.fbo == 0) return QImage();
  const uint32_t source = ResolvedBackBuffer();
  QImage picture(backBuffer_.width, backBuffer_.height, QImage::Format_ARGB32);
  ReadPixels(source, picture.width(), picture.height(), picture.bits(),
             static_cast<int>(picture.bytesPerLine()));
  // Reading moved the read binding to the source.
  BindCurrentTarget();
  CheckGlError("read back");
  return picture;
}

// ---- Render targets.

int HwDevice::GetMaxRenderTargetSize(int side) {
  // A side of 0 asks for the largest, starting from the texture limit.
  if (side == 0) side = GetMaxTextureSize();
  if (side <= kSmallTargetSide) return side;
  if (!context_ || !context_->MakeCurrent()) return kSmallTargetSide;
  // The largest target (colour and depth) the card makes, halving from the
  // side asked for; sides of 512 or less are taken without trying.
  while (side > kSmallTargetSide) {
    Framebuffer probe;
    // A limit of 0 or less means none. A side above the limit counts as refused without asking GL.
    const bool allowed = targetSideLimit_ <= 0 || side <= targetSideLimit_;
    if (allowed && MakeFramebuffer(&probe, side, side, 0, true)) {
      DeleteFramebuffer(&probe);
      BindCurrentTarget();
      return side;
    }
    // With a limit of 1500, 4096 and 2048 are passed over and 1024 is tried. A refused 600 becomes
    // 300, which ends the loop and is returned unprobed.
    side /= 2;
  }
  BindCurrentTarget();
  return side;
}

// The size must match the framebuffer, because ClearCurrentTarget and ClearStencil take their area
// from it.
void HwDevice::SetCurrentTarget(uint32_t fbo, const QSize& size) {
  if (!context_) return;
  currentFbo_ = fbo;
  currentTargetSize_ = size;
  BindCurrentTarget();
}

void HwDevice::ClearCurrentTarget(bool colour, uint32_t argb, bool depth) {
  ClearTarget(ScreenRect(0, 0, currentTargetSize_.width(), currentTargetSize_.height()), colour,
              argb, depth, false);
}

// Draws into a temporary target and copies the result to memory. With surfaceOut the texture goes
// there and the returned image is null even on success, so such callers must test surfaceOut
// instead.
QImage HwDevice::RenderOffscreen(const OffscreenRequest& request, DeviceTexturePtr* surfaceOut) {
  if (surfaceOut != nullptr) surfaceOut->reset();
  if (!context_ || !context_->MakeCurrent()) return QImage();
  const int width = request.width;
  const int height = request.height;
  const bool allowed =
      targetSideLimit_ <= 0 || (width <= targetSideLimit_ && height <= targetSideLimit_);
  Framebuffer target;
  if (!allowed || !MakeFramebuffer(&target, width, height, 0, true)) {
    BindCurrentTarget();
    return QImage();
  }

  // Draw into the new target with a viewport of its size.
  const ScreenRect savedViewport = GetViewportRect();
  const uint32_t savedFbo = currentFbo_;
  const QSize savedSize = currentTargetSize_;
  const bool savedOffscreen = IsOffscreen();
  SetOffscreen(request.offscreenFlag);
  currentFbo_ = target.fbo;
  currentTargetSize_ = QSize(width, height);
  BindCurrentTarget();
  SetViewport(ScreenRect(0, 0, width, height));
  ClearTarget(ScreenRect(0, 0, width, height), true, request.clearColour, true, true);
  BeginScene();
  {
    const std::unique_ptr<RenderContext> context = MakeOffscreenContext(request, width, height);
    DrawOffscreenScene(request, *context);
    EndScene();

    // Back to the previous target.
    currentFbo_ = savedFbo;
    // The old target can return before the read, since ReadPixels binds the temporary framebuffer
    // by its own name.
    currentTargetSize_ = savedSize;
    BindCurrentTarget();
    SetViewport(savedViewport);

    // The picture, top row first, in a one-level memory texture.
    DeviceTexturePtr surface =
        DeviceTexture::Create(width, height, 1, kFormatX8R8G8B8, kPoolSystemMem);
    if (surface) {
      uint8_t* bits = surface->MutableBits(0);
      const int pitch = surface->Pitch(0);
      ReadPixels(target.fbo, width, height, bits, pitch);
      // X8R8G8B8: the unused byte reads as opaque.
      for (int y = 0; y < height; ++y) {
        // Rows are stepped by pitch, which may be larger than width times 4.
        uint32_t* row = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y) * pitch);
        // For example 0x00336699 becomes 0xFF336699.
        for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
      }
    }
    // The pixels are in memory by now. Deleting a bound framebuffer resets that binding to 0,
    // hence the rebind after it.
    DeleteFramebuffer(&target);
    BindCurrentTarget();
    CheckGlError("off-screen render");

    // Done on the surface, so the texture and the image made from it are both grey.
    if (surface && GetPictureOutput() && Settings().printBW) GreyscaleSurface(*surface, 0);
    SetOffscreen(savedOffscreen);
    if (!surface) return QImage();
    if (surfaceOut != nullptr) {
      *surfaceOut = surface;
      return QImage();
    }
    return CreateDib24(*surface, 0, width, height, false);
  }
}

// ---- Errors.

void HwDevice::CheckGlError(const char* where) {
  // With checking off, errors stay pending in GL until something else reads them, such as
  // ClearGlErrors in MakeFramebuffer.
  if (!checkErrors_) return;
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
    ++glErrors_;
    AppLog("GL error %04X in %s", static_cast<unsigned>(error), where);
  }
}
