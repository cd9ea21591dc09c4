// GlStateSink against a real (headless) GL context: every state is set and
// read back from GL.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render/glstate.h"
#include "render/renderstates.h"

namespace {

constexpr GLenum kTextureMaxAnisotropy = 0x84FE;

// Render and sampler states travel as 32-bit words, so a float state is passed as its bit pattern,
// not converted: -0.5f becomes 0xBF000000. The memcpy gives those bits without breaking the
// aliasing rules a pointer cast would break.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// The first value of a state; room for four, since some states (the
// polygon mode, for one) answer with more than one value.
GLint GetInt(GLenum pname) {
  // The zeros also give a defined answer if GL rejects the name and writes nothing; the error flag
  // raised then is caught by the later glGetError checks.
  GLint v[4] = {0, 0, 0, 0};
  glGetIntegerv(pname, v);
  return v[0];
}

// There is room for one float only, so pass only names that answer with a single value, such as
// the polygon offset factor and units.
GLfloat GetFloat(GLenum pname) {
  GLfloat v = 0;
  glGetFloatv(pname, &v);
  return v;
}

bool Enabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

// A surfaceless OpenGL 3.3 core context, made current while it lives (the
// context current before comes back afterwards).
class GlContext {
 public:
  // The context and display current on entry are saved before anything changes, so contexts can
  // nest: the fixture holds one and a test may open another on top. Nothing is thrown on failure.
  // Each failing step leaves a message in error_ and returns, and the destructor then undoes just
  // what was reached.
  GlContext() : previous_(eglGetCurrentContext()), previousDisplay_(eglGetCurrentDisplay()) {
    // This is an EGL extension function, so it is looked up at run time and may be missing.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
      error_ = "no eglGetPlatformDisplayEXT";
      return;
    }
    // The surfaceless platform needs no window system, which lets the tests run on a machine
    // without a display.
    display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
      error_ = "no surfaceless EGL display";
      // Going back to EGL_NO_DISPLAY tells the destructor that there is nothing to release, even
      // when a display was found but would not initialize.
      display_ = EGL_NO_DISPLAY;
      return;
    }
    // EGL creates OpenGL ES contexts unless told otherwise, so the API has to be bound before
    // eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
      error_ = "EGL cannot bind OpenGL";
      return;
    }
    const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK,
                              EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // No config is needed because no surface has to match the context. It shares objects with no
    // other context, so names made in one GlContext mean nothing in another.
    context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
    if (context_ == EGL_NO_CONTEXT) {
      error_ = "no OpenGL 3.3 core context";
      return;
    }
    // From here on GL calls reach this context. Both surfaces are absent, so there is no default
    // framebuffer to draw into and one has to be made below.
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
      error_ = "cannot make the context current without a surface";
      return;
    }
    // A small target with depth and stencil, like the device's own: the
    // stencil reference reads back clamped to the stencil bits drawn into.
    glGenRenderbuffers(2, renderbuffers_);
    // Storage is given to whichever renderbuffer is bound, so each is bound before its own call:
    // the first holds colour, the second depth and stencil together. Eight stencil bits leave room
    // for references from 0 to 255.
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 4, 4);
    glGenFramebuffers(1, &framebuffer_);
    // The framebuffer stays bound after the constructor, since the stencil values the tests read
    // back depend on the target bound at that time.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              renderbuffers_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              renderbuffers_[1]);
    // An incomplete target counts as a failure too, but the context is current by now, so the
    // destructor still has all of it to take down.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      error_ = "no depth-stencil target";
  }
  // Cleanup runs in the reverse order of construction. The display is not terminated: asking for
  // the surfaceless platform again yields the same EGLDisplay, so ending it here would also take
  // away an outer GlContext that is still in use.
  ~GlContext() {
    if (display_ == EGL_NO_DISPLAY) return;
    // A non-zero framebuffer name means the constructor got as far as making this context current.
    // Without this test, a context that failed earlier would delete objects by name in whichever
    // context was current instead.
    if (framebuffer_) {
      glDeleteFramebuffers(1, &framebuffer_);
      glDeleteRenderbuffers(2, renderbuffers_);
    }
    // The context is released before it is destroyed, because EGL puts off destroying one that is
    // still current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    // With no earlier context the thread is simply left without one.
    if (previous_ != EGL_NO_CONTEXT)
      eglMakeCurrent(previousDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, previous_);
  }
  // An empty string means the context is current and its target complete; callers check this
  // before they make any GL call.
  const std::string& Error() const { return error_; }

 private:
  EGLContext previous_;
  EGLDisplay previousDisplay_;
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  // Stays 0 until the context is current, which the destructor relies on.
  GLuint framebuffer_ = 0;
  GLuint renderbuffers_[2] = {};
  std::string error_;
};

// Tells whether the anisotropy sampler parameter may be used; it needs a current context. Either
// extension is enough, and so is OpenGL 4.6, where the feature became core.
bool HasAnisotropy() {
  // A core profile no longer offers the single extension string, so the names are fetched one by
  // one by index.
  GLint count = GetInt(GL_NUM_EXTENSIONS);
  for (GLint i = 0; i < count; ++i) {
    const char* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (!std::strcmp(ext, "GL_ARB_texture_filter_anisotropic") ||
        !std::strcmp(ext, "GL_EXT_texture_filter_anisotropic"))
      return true;
  }
  // Major and minor are joined into one number for the comparison: 4.6 gives 46 and passes, 3.3
  // gives 33 and does not.
  return GetInt(GL_MAJOR_VERSION) * 10 + GetInt(GL_MINOR_VERSION) >= 46;
}

// Gives each test its own context and its own sink, so neither GL state nor the values a sink
// remembers pass from one test to the next.
class GlStateTest : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping here keeps the test body from running, but TearDown is still called, which is why
    // it checks the error again.
    if (!gl_.Error().empty()) GTEST_SKIP() << "no GL context: " << gl_.Error();
    // GL can hold several error flags and returns one per call, so they are drained until none is
    // left. Otherwise an error from setup would be blamed on the test.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  void TearDown() override {
    if (gl_.Error().empty()) {
      // Any GL error a test body leaves behind fails that test, even if the values it read were
      // right.
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
      // The sink's GL objects are released by hand while the context that owns them is still
      // current.
      sink_.ReleaseGl();
    }
  }
  GLint SamplerInt(int unit, GLenum pname) {
    GLint v = 0;
    glGetSamplerParameteriv(sink_.SamplerObject(unit), pname, &v);
    return v;
  }
  // Reads the sampler object itself, not the texture unit. A sampler object exists only once a
  // state has been accepted for that unit, so set one before calling this.
  GLfloat SamplerFloat(int unit, GLenum pname) {
    GLfloat v = 0;
    glGetSamplerParameterfv(sink_.SamplerObject(unit), pname, &v);
    return v;
  }

  // Declared before the sink so that it is built first and destroyed last: the sink's whole life
  // falls within that of the context.
  GlContext gl_;
  GlStateSink sink_;
};

// One row of the render state table. Several states in a row either build on each other or first
// move a value away from GL's initial one, so that setting it back proves something.
struct RenderCase {
  const char* name;
  std::vector<std::pair<uint32_t, uint32_t>> states;  // set in this order
  std::function<void()> check;                        // reads GL back
};

// The checks in the table are stored, not run, while it is built. Each runs in the loop below,
// after its states were set in a context of its own.
TEST_F(GlStateTest, RenderStatesBecomeGlState) {
  const std::vector<RenderCase> cases = {
      {"depth on", {{kRsZEnable, 1}}, [] { EXPECT_TRUE(Enabled(GL_DEPTH_TEST)); }},
      {"depth w-buffer as z", {{kRsZEnable, 2}}, [] { EXPECT_TRUE(Enabled(GL_DEPTH_TEST)); }},
      {"depth off", {{kRsZEnable, 1}, {kRsZEnable, 0}},
       [] { EXPECT_FALSE(Enabled(GL_DEPTH_TEST)); }},
      {"depth write off", {{kRsZWriteEnable, 0}},
       [] { EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK), GL_FALSE); }},
      {"depth write on", {{kRsZWriteEnable, 0}, {kRsZWriteEnable, 1}},
       [] { EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK), GL_TRUE); }},
      {"depth func less-equal", {{kRsZFunc, kCmpLessEqual}},
       [] { EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_LEQUAL); }},
      {"depth func greater", {{kRsZFunc, kCmpGreater}},
       [] { EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_GREATER); }},
      {"depth func never", {{kRsZFunc, kCmpNever}},
       [] { EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_NEVER); }},
      {"depth func not-equal", {{kRsZFunc, kCmpNotEqual}},
       [] { EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_NOTEQUAL); }},
      // The targets are drawn with y flipped, so the windings turn over.
      {"cull counter-clockwise", {{kRsCullMode, kCullCounterClockwise}},
       [] {
         // A counter-clockwise triangle turns clockwise in the flipped target. With GL_CCW as the
         // front, clockwise is the back face, so GL_BACK is what gets culled.
         EXPECT_TRUE(Enabled(GL_CULL_FACE));
         EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CCW);
         EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_BACK);
       }},
      {"cull clockwise", {{kRsCullMode, kCullClockwise}},
       [] {
         // The other way round: clockwise turns counter-clockwise, which is the front face. The
         // front face setting stays the same and only the culled side differs.
         EXPECT_TRUE(Enabled(GL_CULL_FACE));
         EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CCW);
         EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_FRONT);
       }},
      {"cull none", {{kRsCullMode, kCullClockwise}, {kRsCullMode, kCullNone}},
       [] { EXPECT_FALSE(Enabled(GL_CULL_FACE)); }},
      {"wireframe", {{kRsFillMode, kFillWireframe}},
       [] { EXPECT_EQ(GetInt(GL_POLYGON_MODE), GL_LINE); }},
      {"points", {{kRsFillMode, kFillPoint}},
       [] { EXPECT_EQ(GetInt(GL_POLYGON_MODE), GL_POINT); }},
      {"solid", {{kRsFillMode, kFillWireframe}, {kRsFillMode, kFillSolid}},
       [] { EXPECT_EQ(GetInt(GL_POLYGON_MODE), GL_FILL); }},
      {"alpha blending",
       {{kRsAlphaBlendEnable, 1}, {kRsSrcBlend, kBlendSrcAlpha}, {kRsDestBlend, kBlendInvSrcAlpha}},
       [] {
         EXPECT_TRUE(Enabled(GL_BLEND));
         EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
         EXPECT_EQ(GetInt(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
         // Without separate alpha the same factors blend alpha.
         EXPECT_EQ(GetInt(GL_BLEND_SRC_ALPHA), GL_SRC_ALPHA);
         EXPECT_EQ(GetInt(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);
       }},
      {"blend off", {{kRsAlphaBlendEnable, 1}, {kRsAlphaBlendEnable, 0}},
       [] { EXPECT_FALSE(Enabled(GL_BLEND)); }},
      {"additive with colours",
       {{kRsSrcBlend, kBlendDestColor}, {kRsDestBlend, kBlendInvDestColor}},
       [] {
         // Blending is never switched on in this case: the factors reach GL whether or not it is
         // enabled.
         EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_DST_COLOR);
         EXPECT_EQ(GetInt(GL_BLEND_DST_RGB), GL_ONE_MINUS_DST_COLOR);
       }},
      {"zero and one", {{kRsSrcBlend, kBlendZero}, {kRsDestBlend, kBlendOne}},
       [] {
         // This is the reverse of GL's initial pair, source one and destination zero, so the check
         // cannot pass by default.
         EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_ZERO);
         EXPECT_EQ(GetInt(GL_BLEND_DST_RGB), GL_ONE);
       }},
      {"alpha saturate", {{kRsSrcBlend, kBlendSrcAlphaSat}},
       [] { EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA_SATURATE); }},
      {"blend op reverse subtract", {{kRsBlendOp, kBlendOpRevSubtract}},
       [] {
         // While separate alpha is off, the one operation has to reach both the colour and the
         // alpha equation.
         EXPECT_EQ(GetInt(GL_BLEND_EQUATION_RGB), GL_FUNC_REVERSE_SUBTRACT);
         EXPECT_EQ(GetInt(GL_BLEND_EQUATION_ALPHA), GL_FUNC_REVERSE_SUBTRACT);
       }},
      {"blend op max", {{kRsBlendOp, kBlendOpMax}},
       [] { EXPECT_EQ(GetInt(GL_BLEND_EQUATION_RGB), GL_MAX); }},
      {"separate alpha blend",
       {{kRsSrcBlend, kBlendSrcAlpha},
        {kRsDestBlend, kBlendInvSrcAlpha},
        {kRsSrcBlendAlpha, kBlendOne},
        {kRsDestBlendAlpha, kBlendZero},
        {kRsBlendOpAlpha, kBlendOpMin},
        {kRsSeparateAlphaBlendEnable, 1}},
       [] {
         // The alpha factors and operation arrive before separate alpha is enabled, so the sink
         // has to remember them and apply them on the switch. The colour equation was not set and
         // keeps GL's initial add.
         EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
         EXPECT_EQ(GetInt(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
         EXPECT_EQ(GetInt(GL_BLEND_SRC_ALPHA), GL_ONE);
         EXPECT_EQ(GetInt(GL_BLEND_DST_ALPHA), GL_ZERO);
         EXPECT_EQ(GetInt(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
         EXPECT_EQ(GetInt(GL_BLEND_EQUATION_ALPHA), GL_MIN);
       }},
      {"separate alpha switched off again",
       {{kRsSrcBlend, kBlendSrcAlpha},
        {kRsSrcBlendAlpha, kBlendOne},
        {kRsSeparateAlphaBlendEnable, 1},
        {kRsSeparateAlphaBlendEnable, 0}},
       [] { EXPECT_EQ(GetInt(GL_BLEND_SRC_ALPHA), GL_SRC_ALPHA); }},
      {"stencil test", {{kRsStencilEnable, 1}}, [] { EXPECT_TRUE(Enabled(GL_STENCIL_TEST)); }},
      // The function, reference and mask arrive one at a time and are set
      // together: each keeps the others.
      {"stencil func pieces",
       {{kRsStencilFunc, kCmpEqual}, {kRsStencilRef, 5}, {kRsStencilMask, 0x0F}},
       [] {
         // GL takes all three in one call. If the sink filled in defaults for the other two each
         // time, setting the mask last would lose the function and the 5. The back face is checked
         // too, as GL keeps its stencil state separately.
         EXPECT_EQ(GetInt(GL_STENCIL_FUNC), GL_EQUAL);
         EXPECT_EQ(GetInt(GL_STENCIL_REF), 5);
         EXPECT_EQ(GetInt(GL_STENCIL_VALUE_MASK), 0x0F);
         EXPECT_EQ(GetInt(GL_STENCIL_BACK_FUNC), GL_EQUAL);
       }},
      {"stencil mask first",
       {{kRsStencilMask, 0x3}, {kRsStencilRef, 1}, {kRsStencilFunc, kCmpGreaterEqual}},
       [] {
         // The same three pieces in reverse order: mask 0x3 and reference 1 have to survive the
         // function arriving last.
         EXPECT_EQ(GetInt(GL_STENCIL_FUNC), GL_GEQUAL);
         EXPECT_EQ(GetInt(GL_STENCIL_REF), 1);
         EXPECT_EQ(GetInt(GL_STENCIL_VALUE_MASK), 0x3);
       }},
      {"stencil ops",
       {{kRsStencilFail, kStencilZero}, {kRsStencilZFail, kStencilDecrSat},
        {kRsStencilPass, kStencilIncr}},
       [] {
         // The names cross over here. The saturating decrement is GL_DECR, which stops at zero,
         // while the plain increment is GL_INCR_WRAP, which runs over to zero.
         EXPECT_EQ(GetInt(GL_STENCIL_FAIL), GL_ZERO);
         EXPECT_EQ(GetInt(GL_STENCIL_PASS_DEPTH_FAIL), GL_DECR);
         EXPECT_EQ(GetInt(GL_STENCIL_PASS_DEPTH_PASS), GL_INCR_WRAP);
       }},
      {"stencil ops others",
       {{kRsStencilFail, kStencilInvert}, {kRsStencilZFail, kStencilDecr},
        {kRsStencilPass, kStencilReplace}, {kRsStencilPass, kStencilIncrSat}},
       [] {
         // The pass operation is set twice and the later one wins, so GL_INCR is expected and not
         // GL_REPLACE.
         EXPECT_EQ(GetInt(GL_STENCIL_FAIL), GL_INVERT);
         EXPECT_EQ(GetInt(GL_STENCIL_PASS_DEPTH_FAIL), GL_DECR_WRAP);
         EXPECT_EQ(GetInt(GL_STENCIL_PASS_DEPTH_PASS), GL_INCR);
       }},
      {"stencil write mask", {{kRsStencilWriteMask, 0x80}},
       [] { EXPECT_EQ(GetInt(GL_STENCIL_WRITEMASK), 0x80); }},
      {"colour write red and alpha", {{kRsColorWriteEnable, kColorWriteRed | kColorWriteAlpha}},
       [] {
         // GL answers with four booleans in the order red, green, blue, alpha, so only the first
         // and last may be true here.
         GLboolean mask[4];
         glGetBooleanv(GL_COLOR_WRITEMASK, mask);
         EXPECT_EQ(mask[0], GL_TRUE);
         EXPECT_EQ(mask[1], GL_FALSE);
         EXPECT_EQ(mask[2], GL_FALSE);
         EXPECT_EQ(mask[3], GL_TRUE);
       }},
      {"scissor", {{kRsScissorTestEnable, 1}}, [] { EXPECT_TRUE(Enabled(GL_SCISSOR_TEST)); }},
      {"depth bias",
       {{kRsDepthBias, Bits(-0.0001f)}, {kRsSlopeScaleDepthBias, Bits(-1.5f)}},
       [] {
         // Fill and line offsets are separate switches in GL; both are needed for the bias to hold
         // in wireframe as well. The slope factor passes unchanged, while the bias of -0.0001
         // becomes about -1677.7 units.
         EXPECT_TRUE(Enabled(GL_POLYGON_OFFSET_FILL));
         EXPECT_TRUE(Enabled(GL_POLYGON_OFFSET_LINE));
         EXPECT_FLOAT_EQ(GetFloat(GL_POLYGON_OFFSET_FACTOR), -1.5f);
         // A fraction of the depth range in steps of a 24-bit depth buffer.
         EXPECT_NEAR(GetFloat(GL_POLYGON_OFFSET_UNITS), -0.0001f * 16777215.0f, 0.5f);
       }},
      {"depth bias back to none",
       {{kRsDepthBias, Bits(0.25f)}, {kRsDepthBias, Bits(0.0f)}},
       [] { EXPECT_FALSE(Enabled(GL_POLYGON_OFFSET_FILL)); }},
      {"multisample off", {{kRsMultisampleAntialias, 0}},
       [] { EXPECT_FALSE(Enabled(GL_MULTISAMPLE)); }},
      {"multisample on", {{kRsMultisampleAntialias, 0}, {kRsMultisampleAntialias, 1}},
       [] { EXPECT_TRUE(Enabled(GL_MULTISAMPLE)); }},
  };
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(c.name);
    GlContext fresh;  // each case starts from GL's initial state
    // A failed context ends the whole test, since going on would set and read states in some other
    // context.
    ASSERT_TRUE(fresh.Error().empty()) << fresh.Error();
    // A new sink goes with each new context, because it remembers values between calls, such as
    // the stencil pieces. Being declared after the context, it is also destroyed before it.
    GlStateSink sink;
    for (auto [state, value] : c.states)
      EXPECT_EQ(sink.SetRenderState(state, value), kDeviceOk) << "state " << state;
    c.check();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
}

// Known values are set first, then refused calls are made on the same states and on some never
// touched. Afterwards GL has to show the first values for the one group and its initial values for
// the other.
TEST_F(GlStateTest, UnknownValuesAreRefusedAndChangeNothing) {
  sink_.SetRenderState(kRsZFunc, kCmpLess);
  sink_.SetRenderState(kRsCullMode, kCullClockwise);
  sink_.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  sink_.SetRenderState(kRsStencilFunc, kCmpEqual);
  sink_.SetRenderState(kRsStencilPass, kStencilReplace);
  // The pairs probe just outside what is accepted, such as 0 and 9 for the depth function. An
  // alpha reference of 256 is one past the 255 that stands for full alpha, and the last pair has
  // an unknown state number, not a bad value.
  const std::vector<std::pair<uint32_t, uint32_t>> bad = {
      {kRsZEnable, 3},          {kRsZFunc, 0},           {kRsZFunc, 9},
      {kRsCullMode, 0},         {kRsCullMode, 4},        {kRsFillMode, 4},
      {kRsSrcBlend, 0},         {kRsSrcBlend, 12},       {kRsDestBlend, 99},
      {kRsBlendOp, 6},          {kRsStencilFunc, 0},     {kRsStencilPass, 9},
      {kRsStencilFail, 0},      {kRsColorWriteEnable, 0x10}, {kRsAlphaFunc, 9},
      {kRsAlphaRef, 256},       {kRsDepthBias, 0x7FC00000u},  // NaN
      {300, 1},
  };
  for (auto [state, value] : bad)
    EXPECT_EQ(sink_.SetRenderState(state, value), kErrInvalidCall)
        << "state " << state << " value " << value;
  EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_LESS);
  EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_FRONT);
  EXPECT_TRUE(Enabled(GL_CULL_FACE));
  EXPECT_EQ(GetInt(GL_POLYGON_MODE), GL_FILL);
  EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
  // From here the untouched states mix with the set ones: destination zero, add, fill, keep and no
  // polygon offset are all GL's initial values, so a refused call that leaked through would show.
  EXPECT_EQ(GetInt(GL_BLEND_DST_RGB), GL_ZERO);
  EXPECT_EQ(GetInt(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
  EXPECT_EQ(GetInt(GL_STENCIL_FUNC), GL_EQUAL);
  EXPECT_EQ(GetInt(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
  EXPECT_EQ(GetInt(GL_STENCIL_FAIL), GL_KEEP);
  EXPECT_FALSE(Enabled(GL_POLYGON_OFFSET_FILL));
  EXPECT_EQ(sink_.AlphaTestFunc(), kCmpAlways);
}

// These calls only have to report success. The error check in TearDown also makes sure that none
// of them raised a GL error.
TEST_F(GlStateTest, StatesWithoutGlMeaningAreAccepted) {
  const std::vector<std::pair<uint32_t, uint32_t>> ignored = {
      {kRsLighting, 1},   {kRsClipping, 1},       {kRsSpecularEnable, 1},
      {kRsFogEnable, 1},  {kRsDitherEnable, 1},   {kRsShadeMode, 2},
      {kRsLastPixel, 0},  {kRsTextureFactor, 0xFF00FF00u}, {kRsTwoSidedStencilMode, 0},
  };
  for (auto [state, value] : ignored)
    EXPECT_EQ(sink_.SetRenderState(state, value), kDeviceOk) << "state " << state;
  EXPECT_EQ(sink_.SetTextureStageState(0, kTssColorOp, kTopModulate), kDeviceOk);
  EXPECT_EQ(sink_.SetTextureStageState(3, kTssAlphaArg1, kTaCurrent), kDeviceOk);
  // No shader was made in this test, so the 7 is accepted as a bare number without being looked up
  // in GL.
  EXPECT_EQ(sink_.SetPixelShader(7), kDeviceOk);
  EXPECT_EQ(sink_.SetFVF(0x142), kDeviceOk);
}

// Core OpenGL has no alpha test, so the sink only keeps the function and reference for the device
// to pick up. TakeAlphaTestChanged reports a change once and clears it, so the order of the calls
// below matters.
TEST_F(GlStateTest, AlphaTestIsKeptForTheDevice) {
  EXPECT_TRUE(sink_.TakeAlphaTestChanged());  // the device uploads the first values
  EXPECT_FALSE(sink_.TakeAlphaTestChanged());
  EXPECT_EQ(sink_.AlphaTestFunc(), kCmpAlways);

  sink_.SetRenderState(kRsAlphaFunc, kCmpGreaterEqual);  // still off: nothing changes
  EXPECT_EQ(sink_.AlphaTestFunc(), kCmpAlways);
  EXPECT_FALSE(sink_.TakeAlphaTestChanged());

  // The function set while the test was off was remembered, and switching the test on brings it
  // into effect as a change.
  sink_.SetRenderState(kRsAlphaTestEnable, 1);
  EXPECT_EQ(sink_.AlphaTestFunc(), kCmpGreaterEqual);
  EXPECT_TRUE(sink_.TakeAlphaTestChanged());
  EXPECT_FALSE(sink_.TakeAlphaTestChanged());

  // The reference comes as a byte and is handed on as a fraction: 128 becomes 128 / 255, about
  // 0.502.
  sink_.SetRenderState(kRsAlphaRef, 128);
  EXPECT_FLOAT_EQ(sink_.AlphaTestRef(), 128.0f / 255.0f);
  EXPECT_TRUE(sink_.TakeAlphaTestChanged());
  // Setting the same value again is no change, which spares the device an upload.
  sink_.SetRenderState(kRsAlphaRef, 128);
  EXPECT_FALSE(sink_.TakeAlphaTestChanged());

  // Switched off, the test reads as always passing, so the device needs no separate on/off flag.
  sink_.SetRenderState(kRsAlphaTestEnable, 0);
  EXPECT_EQ(sink_.AlphaTestFunc(), kCmpAlways);
  EXPECT_TRUE(sink_.TakeAlphaTestChanged());
}

// One row of the sampler table: after all states are set, the single parameter pname of the
// sampler object has to equal expected.
struct SamplerCase {
  const char* name;
  std::vector<std::pair<uint32_t, uint32_t>> states;  // (type, value) on unit 2
  GLenum pname;
  GLint expected;
};

// GL has one minifying filter where the device has two states, min and mip, so the sink has to
// combine them whichever comes first. Point mip with linear min gives GL_LINEAR_MIPMAP_NEAREST,
// for example, and no mip filter gives plain GL_LINEAR.
TEST_F(GlStateTest, SamplerStatesReachTheUnitsSamplerObject) {
  const std::vector<SamplerCase> cases = {
      {"wrap u", {{kSampAddressU, kAddressWrap}}, GL_TEXTURE_WRAP_S, GL_REPEAT},
      {"mirror v", {{kSampAddressV, kAddressMirror}}, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT},
      {"clamp w", {{kSampAddressW, kAddressClamp}}, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE},
      {"border u", {{kSampAddressU, kAddressBorder}}, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER},
      {"v untouched by u", {{kSampAddressU, kAddressClamp}}, GL_TEXTURE_WRAP_T, GL_REPEAT},
      // Filters: the device's defaults are point sampling without mips.
      {"defaults", {{kSampAddressU, kAddressWrap}}, GL_TEXTURE_MIN_FILTER, GL_NEAREST},
      {"default mag", {{kSampAddressU, kAddressWrap}}, GL_TEXTURE_MAG_FILTER, GL_NEAREST},
      {"linear, no mips", {{kSampMinFilter, kFilterLinear}}, GL_TEXTURE_MIN_FILTER, GL_LINEAR},
      {"linear mag", {{kSampMagFilter, kFilterLinear}}, GL_TEXTURE_MAG_FILTER, GL_LINEAR},
      {"trilinear",
       {{kSampMinFilter, kFilterLinear}, {kSampMipFilter, kFilterLinear}},
       GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR},
      {"mip first, then min",
       {{kSampMipFilter, kFilterPoint}, {kSampMinFilter, kFilterLinear}},
       GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST},
      {"point with nearest mip", {{kSampMipFilter, kFilterPoint}}, GL_TEXTURE_MIN_FILTER,
       GL_NEAREST_MIPMAP_NEAREST},
      {"point with linear mip", {{kSampMipFilter, kFilterLinear}}, GL_TEXTURE_MIN_FILTER,
       GL_NEAREST_MIPMAP_LINEAR},
      {"anisotropic is linear",
       {{kSampMinFilter, kFilterAnisotropic}, {kSampMipFilter, kFilterLinear}},
       GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR},
      {"mips switched off again",
       {{kSampMinFilter, kFilterLinear}, {kSampMipFilter, kFilterLinear},
        {kSampMipFilter, kFilterNone}},
       GL_TEXTURE_MIN_FILTER, GL_LINEAR},
  };
  for (const SamplerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the fixture's context, so a new sink is what brings each one back to the
    // default sampler states.
    GlStateSink sink;
    for (auto [type, value] : c.states)
      EXPECT_EQ(sink.SetSamplerState(2, type, value), kDeviceOk) << "type " << type;
    GLint v = 0;
    glGetSamplerParameteriv(sink.SamplerObject(2), c.pname, &v);
    EXPECT_EQ(v, c.expected);
    EXPECT_EQ(sink.SamplerObject(1), 0u);  // units without sampler states get none
    // The sampler binding is read for the active unit, so unit 2 is selected for the query and
    // unit 0 put back for the next case.
    glActiveTexture(GL_TEXTURE2);
    EXPECT_EQ(GLuint(GetInt(GL_SAMPLER_BINDING)), sink.SamplerObject(2));
    glActiveTexture(GL_TEXTURE0);
    // Without this, the sampler objects of every case would pile up in the shared context.
    sink.ReleaseGl();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
}

TEST_F(GlStateTest, SamplerFloatStates) {
  // The colour is packed as alpha, red, green, blue from the top byte down, while GL answers red
  // first. 0x80FF4000 therefore reads back as red 255, green 64, blue 0 and alpha 128, each
  // divided by 255.
  ASSERT_EQ(sink_.SetSamplerState(6, kSampBorderColor, 0x80FF4000u), kDeviceOk);
  GLfloat border[4] = {};
  glGetSamplerParameterfv(sink_.SamplerObject(6), GL_TEXTURE_BORDER_COLOR, border);
  EXPECT_FLOAT_EQ(border[0], 1.0f);
  EXPECT_FLOAT_EQ(border[1], 64.0f / 255.0f);
  EXPECT_FLOAT_EQ(border[2], 0.0f);
  EXPECT_FLOAT_EQ(border[3], 128.0f / 255.0f);

  ASSERT_EQ(sink_.SetSamplerState(0, kSampMipMapLodBias, Bits(-0.5f)), kDeviceOk);
  EXPECT_FLOAT_EQ(SamplerFloat(0, GL_TEXTURE_LOD_BIAS), -0.5f);
  // The state names the most detailed mip level allowed, and level 0 is the largest image. Holding
  // sampling to level 2 and smaller is thus a lower bound on the level of detail, hence
  // GL_TEXTURE_MIN_LOD.
  ASSERT_EQ(sink_.SetSamplerState(0, kSampMaxMipLevel, 2), kDeviceOk);
  EXPECT_FLOAT_EQ(SamplerFloat(0, GL_TEXTURE_MIN_LOD), 2.0f);
}

TEST_F(GlStateTest, AnisotropyCountsOnlyWithAnAnisotropicFilter) {
  // Without the feature, the queries below would raise GL errors and TearDown would fail the test.
  if (!HasAnisotropy()) GTEST_SKIP() << "no anisotropic filtering";
  // The 4 is remembered but not applied: with a linear filter GL keeps 1, meaning no anisotropy.
  // Only the switch to the anisotropic filter brings it into effect, without it being set again.
  sink_.SetSamplerState(1, kSampMaxAnisotropy, 4);
  sink_.SetSamplerState(1, kSampMinFilter, kFilterLinear);
  EXPECT_FLOAT_EQ(SamplerFloat(1, kTextureMaxAnisotropy), 1.0f);
  sink_.SetSamplerState(1, kSampMinFilter, kFilterAnisotropic);
  EXPECT_FLOAT_EQ(SamplerFloat(1, kTextureMaxAnisotropy), 4.0f);
  sink_.SetSamplerState(1, kSampMaxAnisotropy, 100000);  // held to the card's limit
  GLfloat limit = 0;
  // The limit differs between drivers, so it is read from GL and not written down here.
  glGetFloatv(0x84FF, &limit);
  EXPECT_FLOAT_EQ(SamplerFloat(1, kTextureMaxAnisotropy), limit);
}

TEST_F(GlStateTest, BadSamplerCallsAreRefused) {
  // Unit 7 is refused, while unit 6 is accepted in the border colour test.
  EXPECT_EQ(sink_.SetSamplerState(7, kSampAddressU, kAddressWrap), kErrInvalidCall);
  EXPECT_EQ(sink_.SetSamplerState(0, kSampAddressU, 0), kErrInvalidCall);
  EXPECT_EQ(sink_.SetSamplerState(0, kSampAddressV, 5), kErrInvalidCall);
  EXPECT_EQ(sink_.SetSamplerState(0, kSampMinFilter, 4), kErrInvalidCall);
  // This is a NaN with the sign bit set, so the check for NaN must not depend on the sign.
  EXPECT_EQ(sink_.SetSamplerState(0, kSampMipMapLodBias, 0xFFC00000u), kErrInvalidCall);
  // Sampler objects are made on the first accepted call, so a unit that saw only refused ones
  // still has none.
  EXPECT_EQ(sink_.SamplerObject(0), 0u);  // nothing was made for refused calls
}

TEST_F(GlStateTest, TexturesAndProgramsAreBound) {
  GLuint textures[2];
  glGenTextures(2, textures);
  EXPECT_EQ(sink_.SetTexture(3, textures[0]), kDeviceOk);
  EXPECT_EQ(sink_.SetTexture(4, textures[1]), kDeviceOk);
  // The 2D texture binding belongs to the active unit, so each unit is selected before it is
  // asked.
  glActiveTexture(GL_TEXTURE3);
  EXPECT_EQ(GLuint(GetInt(GL_TEXTURE_BINDING_2D)), textures[0]);
  glActiveTexture(GL_TEXTURE4);
  EXPECT_EQ(GLuint(GetInt(GL_TEXTURE_BINDING_2D)), textures[1]);
  // Zero unbinds. Unit 4 is still the one selected above, so the query that follows reads the unit
  // just cleared.
  EXPECT_EQ(sink_.SetTexture(4, 0), kDeviceOk);
  EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), 0);
  glDeleteTextures(2, textures);

  // The smallest pair of shaders that links: GL refuses to make a program current unless it has
  // linked successfully.
  const char* vs = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  const char* fs = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  GLuint program = glCreateProgram();
  for (auto [kind, source] : {std::pair{GLenum(GL_VERTEX_SHADER), vs},
                              std::pair{GLenum(GL_FRAGMENT_SHADER), fs}}) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    // An attached shader is only marked here and goes away together with the program.
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  // Compile results are not read one by one, because a shader that failed to compile makes the
  // link fail as well.
  ASSERT_TRUE(linked);
  EXPECT_EQ(sink_.SetProgram(program), kDeviceOk);
  EXPECT_EQ(GLuint(GetInt(GL_CURRENT_PROGRAM)), program);
  // The program is taken out of use before it is deleted, as GL keeps a deleted program alive
  // while it is current.
  EXPECT_EQ(sink_.SetProgram(0), kDeviceOk);
  EXPECT_EQ(GetInt(GL_CURRENT_PROGRAM), 0);
  glDeleteProgram(program);
}

// HwState sits in front of the sink and drops calls that repeat the value it remembers. That is
// right only while nobody else touches GL, so a direct change has to be followed by
// ForgetRenderState.
TEST_F(GlStateTest, ThroughTheCacheAStateChangedBehindItsBackIsRestored) {
  HwState state;
  state.Reset(&sink_);
  state.SetRenderState(kRsCullMode, kCullCounterClockwise);
  glCullFace(GL_FRONT);  // someone else changes GL directly...
  state.ForgetRenderState(kRsCullMode);  // ...and says so
  // The value is the same as before. Had it not been forgotten, this call would be dropped and GL
  // would go on culling front faces.
  state.SetRenderState(kRsCullMode, kCullCounterClockwise);
  EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_BACK);
  // Zero confirms that neither call was dropped as a repeat.
  EXPECT_EQ(state.SkippedCount(), 0u);
}

}  // namespace
