// The hardware device: streams, passes, draw calls, the frame and the
// statistics overlay.
#include <GL/glcorearb.h>

#include <QGuiApplication>
#include <QPainter>
#include <set>
#include <utility>

#include "render/gldevice.h"
#include "render/glcontext.h"
#include "render/gleffect.h"
#include "render/rendercontext.h"
#include "render/shader.h"
#include "util/appservices.h"

namespace {

// Closes a pass that a draw opened for itself, also when the draw throws.
class PassScope {
 public:
  PassScope(Shader* shader, Shader* outer, int outerPass)
      : shader_(shader), outer_(outer), outerPass_(outerPass) {
    shader_->Begin();
    shader_->BeginPass(0);
  }
  ~PassScope() {
    shader_->EndPass();
    shader_->End();
    // A draw that wrapped itself inside an open pass puts that pass's
    // program and states back for the draws that follow in it.
    if (outer_ != nullptr) {
      outer_->EndPass();
      outer_->BeginPass(outerPass_);
    }
  }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;

 private:
  Shader* shader_;
  Shader* outer_;
  int outerPass_;
};

// The user clip planes as GL last had them: the context they were set in
// and the enabled distances.
const void* gClipContext = nullptr;
uint32_t gClipMask = 0;
// The programs (with their context) that were handed planes: a program
// keeps its uniform values, and a rasteriser that clips against every
// distance the program writes, enabled or not (llvmpipe does), would go on
// cutting its later draws with the planes of a water pass long over.
std::set<std::pair<const void*, GLuint>> gPlanedPrograms;

void ApplyClipPlanes(HwDevice& device);

}  // namespace

// ---- Streams.

void HwDevice::SetStream32(const DeviceBuffer* buffer) {
  streams_[0] = buffer;
  streamOffsets_[0] = 0;
}

void HwDevice::SetStream24(const DeviceBuffer* buffer) {
  streams_[0] = buffer;
  streamOffsets_[0] = 0;
}

void HwDevice::SetStream28(const DeviceBuffer* buffer) {
  streams_[0] = buffer;
  streamOffsets_[0] = 0;
}

void HwDevice::SetStream16(const DeviceBuffer* buffer, uint32_t offset) {
  streams_[0] = buffer;
  streamOffsets_[0] = offset;
}

void HwDevice::SetStream12(const DeviceBuffer* buffer) {
  streams_[0] = buffer;
  streamOffsets_[0] = 0;
}

void HwDevice::SetStream52(const DeviceBuffer* buffer) {
  streams_[0] = buffer;
  streamOffsets_[0] = 0;
}

void HwDevice::SetColorStream(const DeviceBuffer* buffer, int stream) {
  if (stream < 0 || stream >= kMaxVertexStreams) return;
  streams_[stream] = buffer;
  streamOffsets_[stream] = 0;
}

void HwDevice::SetColorStream2(const DeviceBuffer* buffer, int stream) {
  SetColorStream(buffer, stream);
}

void HwDevice::SetTexCoordStream(const DeviceBuffer* buffer) {
  streams_[1] = buffer;
  streamOffsets_[1] = 0;
}

void HwDevice::SetIndices(const IndexBuffer* buffer) { indices_ = buffer; }

// ---- Passes.

void HwDevice::BeginPass(int pass) {
  currentPass_ = pass;
  passShader_ = CurrentShader();
  if (passShader_ == nullptr) return;
  passShader_->Begin();
  passShader_->BeginPass(pass);
}

void HwDevice::SetPass(int pass) {
  if (pass == currentPass_) return;
  currentPass_ = pass;
  if (passShader_ == nullptr) return;
  passShader_->EndPass();
  passShader_->BeginPass(pass);
}

void HwDevice::EndPass() {
  currentPass_ = -1;
  Shader* shader = passShader_;
  passShader_ = nullptr;
  if (shader == nullptr) return;
  shader->EndPass();
  shader->End();
}

// ---- Drawing.

void HwDevice::PrepareDraw() {
  // The values only the device knows: the target's size and orientation and
  // the alpha test the pass asked for.
  const ScreenRect viewport = GetViewportRect();
  const float size[2] = {static_cast<float>(viewport.Width()),
                         static_cast<float>(viewport.Height())};
  if (size[0] != pushedViewport_[0] || size[1] != pushedViewport_[1]) {
    effectPool_.SetFloats(kParamViewportSize, size, 2);
    pushedViewport_[0] = size[0];
    pushedViewport_[1] = size[1];
  }
  if (!pushedFlip_) {
    effectPool_.SetFloat(kParamTargetFlip, -1.0f);
    pushedFlip_ = true;
  }
  if (sink_.TakeAlphaTestChanged() || !pushedAlpha_) {
    effectPool_.SetInt(kParamAlphaFunc, static_cast<int>(sink_.AlphaTestFunc()));
    effectPool_.SetFloat(kParamAlphaRef, sink_.AlphaTestRef());
    pushedAlpha_ = true;
  }
  effectPool_.Upload();
  BindTextures();
  ApplyClipPlanes(*this);
}

namespace {

// Hands the enabled user clip planes to the current program and enables
// their clip distances (the vertex programs write them, gleffect.cpp).
void ApplyClipPlanes(HwDevice& device) {
  uint32_t mask = device.GetClipPlaneMask();
  const bool sameContext = gClipContext == device.Context();
  if (mask == 0 && sameContext && gClipMask == 0 && gPlanedPrograms.empty()) return;
  if (mask == 0 && !gPlanedPrograms.empty()) {
    // Without planes a program that had some gets distances that clip
    // nothing again (every distance 0).
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const auto planed =
        gPlanedPrograms.find({device.Context(), static_cast<GLuint>(program)});
    if (planed != gPlanedPrograms.end()) {
      const GLint location =
          glGetUniformLocation(static_cast<GLuint>(program), "HortaneClipPlanes");
      if (location >= 0) {
        const float none[4 * Device::kMaxClipPlanes] = {};
        glUniform4fv(location, Device::kMaxClipPlanes, none);
      }
      gPlanedPrograms.erase(planed);
    }
  }
  if (mask != 0) {
    // The planes keep a x + b y + c z + d w >= 0 with z from 0 to w and y
    // up; the vertex programs' positions have GL's z (2 z - w) and y
    // flipped for targets drawn top row first.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLint location =
        program != 0 ? glGetUniformLocation(static_cast<GLuint>(program), "HortaneClipPlanes") : -1;
    if (location >= 0) {
      float planes[4 * Device::kMaxClipPlanes] = {};
      for (int i = 0; i < Device::kMaxClipPlanes; ++i) {
        const Plane p = device.GetClipPlane(i);
        planes[4 * i + 0] = p.a;
        planes[4 * i + 1] = -p.b;
        planes[4 * i + 2] = 0.5f * p.c;
        planes[4 * i + 3] = p.d + 0.5f * p.c;
      }
      glUniform4fv(location, Device::kMaxClipPlanes, planes);
      gPlanedPrograms.insert({device.Context(), static_cast<GLuint>(program)});
    } else {
      // A program that writes no clip distances (one not made from an
      // effect file) cannot be clipped: its distances stay off.
      mask = 0;
    }
  }
  for (int i = 0; i < Device::kMaxClipPlanes; ++i) {
    const uint32_t bit = 1u << i;
    if (sameContext && (gClipMask & bit) == (mask & bit)) continue;
    if (mask & bit) {
      glEnable(GL_CLIP_DISTANCE0 + static_cast<GLenum>(i));
    } else {
      glDisable(GL_CLIP_DISTANCE0 + static_cast<GLenum>(i));
    }
  }
  gClipContext = device.Context();
  gClipMask = mask;
}

}  // namespace

void HwDevice::BindTextures() {
  uint32_t names[kTextureUnits] = {};
  for (int unit = 0; unit < kTextureUnits; ++unit) {
    if (unitTextures_[unit]) names[unit] = resources_.Texture(unitTextures_[unit].get());
  }
  // An upload binds the texture on whatever unit is active: bind every unit
  // again after one.
  const uint64_t uploads = resources_.GetStats().textureUploads;
  const bool rebindAll = uploads != boundUploads_;
  boundUploads_ = uploads;
  for (int unit = 0; unit < kTextureUnits; ++unit) {
    if (!rebindAll && names[unit] == boundNames_[unit]) continue;
    glActiveTexture(GL_TEXTURE0 + unit);
    if (names[unit] == 0) {
      glBindTexture(GL_TEXTURE_2D, 0);
      glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    } else {
      glBindTexture(unitTextures_[unit]->IsCube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D,
                    names[unit]);
    }
    boundNames_[unit] = names[unit];
  }
  glActiveTexture(GL_TEXTURE0);
}

bool HwDevice::BindStreams() {
  if (vertexFormat_ < 0 || vertexFormat_ >= kVertexFormatCount || streams_[0] == nullptr) {
    return false;
  }
  resources_.BindVertexFormat(vertexFormat_, streams_, streamOffsets_);
  return true;
}

template <typename DrawFn>
void HwDevice::RunDraw(bool alwaysWrap, DrawFn draw) {
  if (!context_) return;
  if (InPass() && !alwaysWrap) {
    // A kind without effect draws nothing.
    if (passShader_ == nullptr || passShader_->GetEffect() == nullptr) return;
    PrepareDraw();
    draw();
    CheckGlError("draw");
    return;
  }
  Shader* shader = CurrentShader();
  if (shader == nullptr || shader->GetPassCount() <= 0) return;
  const bool nested = InPass() && passShader_ != nullptr;
  PassScope scope(shader, nested ? passShader_ : nullptr, currentPass_);
  PrepareDraw();
  draw();
  CheckGlError("draw");
}

void HwDevice::DrawIndexedList(int baseVertex, int startIndex, int /*vertexCount*/,
                               int triangleCount) {
  if (triangleCount <= 0 || indices_ == nullptr) return;
  RunDraw(false, [&] {
    if (!BindStreams()) return;
    resources_.IndexBuffer(indices_);
    glDrawElementsBaseVertex(
        GL_TRIANGLES, triangleCount * 3, GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * sizeof(uint16_t)),
        baseVertex);
    ++drawCalls_;
  });
}

void HwDevice::DrawIndexedStrip(int baseVertex, int /*vertexCount*/, int triangleCount) {
  if (triangleCount <= 0 || indices_ == nullptr) return;
  RunDraw(false, [&] {
    if (!BindStreams()) return;
    resources_.IndexBuffer(indices_);
    glDrawElementsBaseVertex(GL_TRIANGLE_STRIP, triangleCount + 2, GL_UNSIGNED_SHORT, nullptr,
                             baseVertex);
    ++drawCalls_;
  });
}

void HwDevice::DrawStrip(int startVertex, int triangleCount) {
  if (triangleCount <= 0) return;
  RunDraw(false, [&] {
    if (!BindStreams()) return;
    glDrawArrays(GL_TRIANGLE_STRIP, startVertex, triangleCount + 2);
    ++drawCalls_;
  });
}

void HwDevice::DrawFan(const void* vertices, int count, int stride) {
  if (vertices == nullptr || count < 3) return;
  RunDraw(false, [&] {
    const int first = resources_.BindTransient(vertexFormat_, vertices, stride, count);
    if (first < 0) return;
    glDrawArrays(GL_TRIANGLE_FAN, first, count);
    ++drawCalls_;
  });
}

void HwDevice::DrawFan16(const void* vertices, int count) { DrawFan(vertices, count, 16); }
void HwDevice::DrawFan32(const void* vertices, int count) { DrawFan(vertices, count, 32); }
void HwDevice::DrawFan24(const void* vertices, int count) { DrawFan(vertices, count, 24); }
void HwDevice::DrawFan28(const void* vertices, int count) { DrawFan(vertices, count, 28); }

void HwDevice::DrawLines(const LineVertex* vertices, int count, bool strip) {
  const int lines = strip ? count - 1 : count / 2;
  if (vertices == nullptr || lines <= 0) return;
  // Line draws always open a pass of their own.
  RunDraw(true, [&] {
    const int used = strip ? count : lines * 2;
    const int first = resources_.BindTransient(vertexFormat_, vertices,
                                               static_cast<int>(sizeof(LineVertex)), used);
    if (first < 0) return;
    glDrawArrays(strip ? GL_LINE_STRIP : GL_LINES, first, used);
    ++drawCalls_;
  });
}

void HwDevice::DrawLineList(const LineVertex* vertices, int count) {
  DrawLines(vertices, count, false);
}

void HwDevice::DrawLineStrip(const LineVertex* vertices, int count) {
  DrawLines(vertices, count, true);
}

// ---- The frame.

bool HwDevice::BeginFrame(uint32_t clearColour) {
  if (!context_ || !context_->MakeCurrent()) return false;
  // A window that changed its size gets a back buffer of the new size.
  if (!context_->IsHeadless()) {
    const QSize size = context_->Size();
    if (!size.isEmpty() && size != backBufferSize_) {
      backBufferSize_ = size;
      MakeBackBuffer();
    }
  }
  clearColour = FrameClearColour(clearColour, Settings().debugWireframe);
  currentFbo_ = backBuffer_.fbo;
  currentTargetSize_ = QSize(backBuffer_.width, backBuffer_.height);
  BindCurrentTarget();
  ClearTarget(GetViewportRect(), true, clearColour, true, true);
  return Device::BeginFrame(clearColour);
}

void HwDevice::EndFrame(RenderContext* context) {
  Device::EndFrame(context);
  if (context_) resources_.EndFrame();
  ++frameCounter_;
}

void HwDevice::FlushDraws() {
  if (context_) glFlush();
}

bool HwDevice::BeginScene() { return context_ != nullptr; }

void HwDevice::EndScene() {}

long HwDevice::PresentFrame() {
  if (!context_ || context_->IsHeadless()) return kDeviceOk;
  if (!context_->MakeCurrent()) return kDeviceOk;
  const uint32_t source = ResolvedBackBuffer();
  const QSize size = context_->Size();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context_->DefaultFramebufferObject());
  const GLboolean scissorOn = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_SCISSOR_TEST);
  // The back buffer holds the top row first; the window's framebuffer the
  // bottom row.
  glBlitFramebuffer(0, 0, backBuffer_.width, backBuffer_.height, 0, size.height(), size.width(),
                    0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  context_->SwapBuffers();
  if (scissorOn) glEnable(GL_SCISSOR_TEST);
  BindCurrentTarget();
  CheckGlError("present");
  return kDeviceOk;
}

// ---- The statistics overlay.

void HwDevice::SetFrameStatistics(int frames, double updateMs, double renderMs) {
  statFrames_ = frames;
  statUpdateMs_ = updateMs;
  statRenderMs_ = renderMs;
}

void HwDevice::DrawStatistics(RenderContext& /*context*/) {
  const DeviceSettings& settings = Settings();
  if (!settings.frameStats || !settings.walkthroughRunning || settings.recordingMovie) return;
  const int n = statFrames_;
  // Without frames in the interval the overlay is drawn again only now and
  // then.
  if (n == 0 && overlayDrawn_ && frameCounter_ - overlayFrame_ <= 100) return;
  const int divisor = std::max(n, 1);
  const double update = statUpdateMs_ / divisor;
  const double render = statRenderMs_ / divisor;
  const double total = std::max(update + render, 0.00001);
  char text[160];
  std::snprintf(text, sizeof text, "Update: %.1f ms, Render: %.1f ms, Total: %.1f ms (%.1f fps)",
                update, render, total, 1000.0 / total);
  statisticsText_ = QString::fromLatin1(text);
  overlayFrame_ = frameCounter_;
  overlayDrawn_ = true;
  if (!context_) return;

  // A half-transparent black box from (30, height - 40) to (390, height - 20)
  // with the text in white at (34, height - 36); painted by Qt into a
  // picture that is blended over the target. Text needs a GUI application
  // (fonts); without one only the box is drawn.
  QImage picture(360, 20, QImage::Format_ARGB32_Premultiplied);
  picture.fill(QColor(0, 0, 0, 0x80));
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    QPainter painter(&picture);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(4, 4, 356, 16), Qt::AlignLeft | Qt::AlignTop, statisticsText_);
  }
  const int height = currentTargetSize_.height();
  DrawOverlayPicture(picture, 30, height - 40);
}

void HwDevice::ReleaseOverlay() {
  if (overlayProgram_ != 0) glDeleteProgram(overlayProgram_);
  if (overlayVao_ != 0) glDeleteVertexArrays(1, &overlayVao_);
  if (overlayTexture_ != 0) glDeleteTextures(1, &overlayTexture_);
  overlayProgram_ = overlayVao_ = overlayTexture_ = 0;
}

namespace {

GLuint CompileOverlayShader(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

void HwDevice::DrawOverlayPicture(const QImage& picture, int x, int y) {
  if (overlayProgram_ == 0) {
    // A quad from the vertex number, in target pixels from the top left.
    static const char* kVertex =
        "#version 330 core\n"
        "uniform vec4 rect;\n"  // x0, y0, x1, y1 in clip space
        "out vec2 uv;\n"
        "void main() {\n"
        "  vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);\n"
        "  uv = corner;\n"
        "  gl_Position = vec4(mix(rect.xy, rect.zw, corner), 0.0, 1.0);\n"
        "}\n";
    static const char* kFragment =
        "#version 330 core\n"
        "uniform sampler2D picture;\n"
        "in vec2 uv;\n"
        "out vec4 colour;\n"
        "void main() { colour = texture(picture, uv).bgra; }\n";
    GLuint vs = CompileOverlayShader(GL_VERTEX_SHADER, kVertex);
    GLuint fs = CompileOverlayShader(GL_FRAGMENT_SHADER, kFragment);
    if (vs == 0 || fs == 0) return;
    overlayProgram_ = glCreateProgram();
    glAttachShader(overlayProgram_, vs);
    glAttachShader(overlayProgram_, fs);
    glLinkProgram(overlayProgram_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(overlayProgram_, GL_LINK_STATUS, &linked);
    if (!linked) {
      glDeleteProgram(overlayProgram_);
      overlayProgram_ = 0;
      return;
    }
    overlayRectLocation_ = glGetUniformLocation(overlayProgram_, "rect");
    glUseProgram(overlayProgram_);
    glUniform1i(glGetUniformLocation(overlayProgram_, "picture"), 0);
    glGenVertexArrays(1, &overlayVao_);
    glGenTextures(1, &overlayTexture_);
  }
  const int width = currentTargetSize_.width();
  const int height = currentTargetSize_.height();
  if (width <= 0 || height <= 0) return;

  // The state the effects and the cache believe in is put back afterwards.
  GLint program = 0, vao = 0, texture = 0, sampler = 0, polygonMode[2] = {};
  GLint blendSrcRgb = 0, blendDstRgb = 0, blendSrcAlpha = 0, blendDstAlpha = 0;
  GLint blendEqRgb = 0, blendEqAlpha = 0;
  GLboolean colourMask[4] = {};
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
  glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
  glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEqRgb);
  glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEqAlpha);
  glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
  const GLenum toggles[] = {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_SCISSOR_TEST,
                            GL_BLEND};
  GLboolean enabled[5];
  for (int i = 0; i < 5; ++i) enabled[i] = glIsEnabled(toggles[i]);

  glBindTexture(GL_TEXTURE_2D, overlayTexture_);
  glBindSampler(0, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // Rows top-down, bytes blue, green, red, alpha: swizzled in the shader.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width(), picture.height(), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, picture.constBits());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

  glViewport(0, 0, width, height);
  for (GLenum toggle : toggles) glDisable(toggle);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(overlayProgram_);
  // Rows of the target run from the top: pixel row r is at clip y
  // -1 + 2 r / height.
  const float x0 = -1.0f + 2.0f * x / width;
  const float x1 = -1.0f + 2.0f * (x + picture.width()) / width;
  const float y0 = -1.0f + 2.0f * y / height;
  const float y1 = -1.0f + 2.0f * (y + picture.height()) / height;
  glUniform4f(overlayRectLocation_, x0, y0, x1, y1);
  glBindVertexArray(overlayVao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

  glBindVertexArray(static_cast<GLuint>(vao));
  glUseProgram(static_cast<GLuint>(program));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  glBindSampler(0, static_cast<GLuint>(sampler));
  glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode[0]));
  glBlendFuncSeparate(blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha);
  glBlendEquationSeparate(blendEqRgb, blendEqAlpha);
  glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
  for (int i = 0; i < 5; ++i) {
    if (enabled[i]) glEnable(toggles[i]);
    else glDisable(toggles[i]);
  }
  boundNames_[0] = ~0u;  // unit 0 is bound again before the next draw
  ApplyViewport();
  CheckGlError("statistics overlay");
}
