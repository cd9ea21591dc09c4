// The GL prototypes, as the rendering library declares them.
#define GL_GLEXT_PROTOTYPES 1

#include "render/gleffect.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "geometry/matrix4.h"
#include "render/effectfile.h"
#include "render/effectpool.h"
#include "render/hwstate.h"
#include "render/renderkinds.h"
#include "render/renderstates.h"
#include "support/fakeapp.h"

namespace {

// A headless GL 3.3 core context (Mesa's surfaceless platform), current for
// the whole test suite.
class HeadlessGl {
 public:
  // Each step that fails stores a reason and leaves, with context still EGL_NO_CONTEXT, so Ok() is
  // false. Callers test Ok() before any GL call.
  HeadlessGl() {
    // Asked without a display, EGL lists its client extensions, or returns null if it cannot;
    // hence the null test before strstr.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions || !strstr(extensions, "EGL_MESA_platform_surfaceless")) {
      reason = "EGL has no surfaceless platform";
      return;
    }
    // An extension entry point need not be exported by the EGL library, so it is looked up at run
    // time.
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) {
      reason = "no eglGetPlatformDisplayEXT";
      return;
    }
    display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
      reason = "cannot initialise the EGL display";
      return;
    }
    // EGL's default API is OpenGL ES. Desktop GL must be bound before eglCreateContext, which
    // creates a context for the bound API.
    if (!eglBindAPI(EGL_OPENGL_API)) {
      reason = "no desktop GL through EGL";
      return;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    // No config and no surface: the context has no default framebuffer to draw to, so tests that
    // read pixels bring their own framebuffer object.
    context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
      reason = "cannot make a GL 3.3 core context current";
      // The context may have been created and only failed to become current. Clearing the handle
      // keeps Ok() false in that case too.
      context = EGL_NO_CONTEXT;
    }
  }
  bool Ok() const { return context != EGL_NO_CONTEXT; }

  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  // Stays empty when the context is good; otherwise it is printed with the skipped test.
  std::string reason;
};

// The first call builds the context and later calls return the same object. A failed attempt is
// not repeated, so the tests after it skip with the same reason.
HeadlessGl* Gl() {
  static HeadlessGl* gl = new HeadlessGl;  // kept for the process: contexts are not re-made
  return gl;
}

// The effects of the source tree (or the build's copy of them).
QString ShaderSourceFolder() {
  const QByteArray testData = qgetenv("HORTANE_TEST_DATA");
  // Lexically: the test data folder need not exist for its parent to.
  if (!testData.isEmpty()) {
    // With HORTANE_TEST_DATA set to /t/tests/data the result is /t/data/shader/. cleanPath drops a
    // trailing slash, so one is added back: callers append a bare file name.
    return QDir::cleanPath(QString::fromLocal8Bit(testData) + "/../../data/shader") + u'/';
  }
  return QCoreApplication::applicationDirPath() + "/../bin/data/shader/";
}

// Records what the state cache lets through.
class RecordingSink : public StateSink {
 public:
  // Calls are kept as text, such as "rs 7=0" for state 7 set to 0, so a test can compare a whole
  // sequence with one string list.
  long SetRenderState(uint32_t state, uint32_t value) override {
    calls.append(QStringLiteral("rs %1=%2").arg(state).arg(value));
    return kDeviceOk;
  }
  long SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override {
    calls.append(QStringLiteral("samp %1.%2=%3").arg(sampler).arg(type).arg(value));
    return kDeviceOk;
  }
  // Accepted without a record: a test that finds calls empty has learnt nothing about texture
  // stages, textures, pixel shaders or FVF.
  long SetTextureStageState(uint32_t, uint32_t, uint32_t) override { return kDeviceOk; }
  long SetTexture(uint32_t, uint32_t) override { return kDeviceOk; }
  // The program is recorded and also made current in GL, because the drawing tests depend on it
  // and the cache reaches GL only through this sink.
  long SetProgram(uint32_t program) override {
    calls.append(QStringLiteral("program %1").arg(program));
    glUseProgram(program);
    return kDeviceOk;
  }
  long SetPixelShader(uint32_t) override { return kDeviceOk; }
  long SetFVF(uint32_t) override { return kDeviceOk; }
  // In order of arrival. Tests clear it to look at one step alone.
  QStringList calls;
};

// Each test gets a new sink, cache, pool and factory, while the GL context and whatever is bound
// in it carry over from test to test.
class GlEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves out the test body, but gtest still runs TearDown, which therefore checks
    // the context again.
    if (!Gl()->Ok()) GTEST_SKIP() << "no GL context: " << Gl()->reason;
    // The cache must have its sink before a pass begins, since this is where its changes are sent.
    state.Reset(&sink);
    // The effects' files in the fake program folder.
    QDir().mkpath(app.programFolder + "data/shader");
    // Only the folder's own files are copied, not subfolders. QFile::copy does not overwrite, so a
    // file already present stays as it is.
    for (const QFileInfo& info : QDir(ShaderSourceFolder()).entryInfoList(QDir::Files)) {
      QFile::copy(info.filePath(), app.programFolder + "data/shader/" + info.fileName());
    }
  }
  void TearDown() override {
    if (Gl()->Ok()) {
      // The context outlives the test: no program a test used stays
      // current (and so alive) into the next one.
      glUseProgram(0);
      // glGetError returns one recorded error per call, so it is read until none is left.
      // Otherwise a later test's error check could report this test's error.
      while (glGetError() != GL_NO_ERROR) {
      }
    }
  }

  // Builds an effect through the fixture's factory and hands it over as a GlEffect, so tests can
  // reach PassProgram and Techniques. When Create fails, the null pointer passes through the cast
  // and the reason is in errors.
  std::unique_ptr<GlEffect> Make(const QByteArray& text, QString* errors) {
    IncludeHandler includes;
    std::unique_ptr<ShaderEffect> effect = factory.Create(text, includes, errors);
    includes.Close();
    return std::unique_ptr<GlEffect>(static_cast<GlEffect*>(effect.release()));
  }

  // Declaration order matters: members are destroyed in reverse, so the factory goes before the
  // pool and the cache it points to, and the cache before its sink.
  FakeApp app;
  RecordingSink sink;
  HwState state;
  EffectPool pool;
  GlEffectFactory factory{&state, &pool};
};

// A small effect: a full-screen triangle from gl_VertexID, coloured by a
// parameter of the pool.
QByteArray ColourEffect(const char* expression, const char* states = "") {
  // Vertices 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), a triangle that covers the whole clip
  // square without a vertex buffer. The expression is pasted into the fragment code and must yield
  // a vec4. The states go inside the pass just before endpass, so each one must end with a
  // newline.
  return QByteArray(
             "vertex VS\n#include \"shared.fxh\"\n"
             "void main() {\n"
             "  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);\n"
             "  gl_Position = ClipEpilogue(vec4(p, 0.5, 1.0));\n"
             "}\nendvertex\n"
             "fragment FS\n#include \"shared.fxh\"\nout vec4 outColor;\n"
             "void main() { outColor = ") +
         expression +
         "; }\nendfragment\n"
         "technique Main\npass P0\nVertexShader = VS\nFragmentShader = FS\n" +
         states + "endpass\nendtechnique\n";
}

TEST_F(GlEffectTest, EveryEffectFileLoadsThroughTheShader) {
  const QStringList files = QDir(ShaderSourceFolder()).entryList({"*.fx"}, QDir::Files);
  ASSERT_FALSE(files.isEmpty()) << ShaderSourceFolder().toStdString();
  // Guards against a folder that is found but holds the wrong files, where the loop would prove
  // little.
  ASSERT_TRUE(files.contains("model.fx"));
  // The Shader class takes its factory from this global setting. The previous one is put back
  // after the loop, since this factory ends with the test. The loop uses EXPECT, not ASSERT, so
  // that a failing file does not return before that.
  EffectFactory* previous = SetEffectFactory(&factory);
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    // Cleared per file, so the failure message shows only the log lines of the effect named in the
    // trace.
    app.logLines.clear();
    Shader shader("data\\shader\\" + file);
    EXPECT_TRUE(shader.IsLoadedFromOwnFile()) << app.logLines.join('\n').toStdString();
    EXPECT_GE(shader.GetPassCount(), 1);
    EXPECT_TRUE(app.fatalErrors.isEmpty());
  }
  SetEffectFactory(previous);
}

// Every vertex program ends in the common epilogue and reads only what the
// vertex formats of its kinds supply.
TEST_F(GlEffectTest, EffectsReadOnlyTheInputsOfTheirKindsFormats) {
  for (int kind = 0; kind < kRenderKindCount; ++kind) {
    const RenderKindInfo* info = FindRenderKind(kind);
    // Kinds without an entry, or with an empty effect file name, have nothing to check.
    if (!info || !*info->effectFile) continue;
    QFile source(ShaderSourceFolder() + info->effectFile);
    if (!source.open(QIODevice::ReadOnly)) continue;  // not written yet: drawn with model.fx
    SCOPED_TRACE(info->effectFile);
    const QByteArray text = source.readAll();

    EffectFileData data;
    QString error;
    // Resolves includes from the source folder rather than the fake program folder. Returning
    // false tells the parser that the include could not be read.
    const EffectIncludeReader reader = [](const QString& name, QByteArray* bytes) {
      QFile file(ShaderSourceFolder() + name);
      if (!file.open(QIODevice::ReadOnly)) return false;
      *bytes = file.readAll();
      return true;
    };
    ASSERT_TRUE(ParseEffectFile(text, reader, &data, &error)) << error.toStdString();
    for (const EffectCodeBlock& block : data.blocks) {
      if (block.stage == EffectStage::kVertex) {
        // A plain text match on the block's source, so the call must be spelled exactly like this,
        // spaces included.
        EXPECT_TRUE(block.source.contains("gl_Position = ClipEpilogue("))
            << block.name.toStdString();
      }
    }
    EXPECT_TRUE(text.contains("#include \"shared.fxh\""));

    // What a format supplies, by attribute location.
    const auto suppliedBy = [](int id, bool (&supplied)[16]) {
      // Marks the locations a format fills and leaves the others alone, so the caller passes a
      // zeroed array. The result is false for an unknown format id.
      const VertexFormat* format = FindVertexFormat(id);
      if (format == nullptr) return false;
      for (const VertexElement& e : format->elements) {
        switch (e.usage) {
          case VertexElementUsage::kPosition:
          case VertexElementUsage::kPositionTransformed: supplied[kAttribPosition] = true; break;
          case VertexElementUsage::kNormal: supplied[kAttribNormal] = true; break;
          // The usage index counts up from the first location of its group: a second colour, index
          // 1, lands at kAttribColor0 + 1.
          case VertexElementUsage::kColor: supplied[kAttribColor0 + e.usageIndex] = true; break;
          case VertexElementUsage::kTexCoord:
            supplied[kAttribTexCoord0 + e.usageIndex] = true;
            break;
        }
      }
      return true;
    };
    bool kindSupplies[16] = {};
    ASSERT_TRUE(suppliedBy(info->vertexFormat, kindSupplies));
    // The light-by-light pass of the lightmapped effects draws the 52-byte
    // vertices of format 1 (format 2 adds a colour stream).
    bool extraSupplies[16] = {};
    ASSERT_TRUE(suppliedBy(1, extraSupplies));
    // Tested on the effect's own text, where the include line is still present. It decides whether
    // pass P1 is held to format 1 instead of the kind's own format.
    const bool lightByLight = text.contains("#include \"lmapextra.fxh\"");
    QString errors;
    std::unique_ptr<GlEffect> effect;
    {
      IncludeHandler includes;
      std::unique_ptr<ShaderEffect> made = factory.Create(text, includes, &errors);
      effect.reset(static_cast<GlEffect*>(made.release()));
    }
    ASSERT_NE(effect, nullptr) << errors.toStdString();
    for (const GlEffect::Technique& t : effect->Techniques()) {
      for (const GlEffect::Pass& p : t.passes) {
        const bool extraPass = lightByLight && p.name == QStringLiteral("P1");
        const bool* supplied = extraPass ? extraSupplies : kindSupplies;
        const int formatId = extraPass ? 1 : info->vertexFormat;
        GLint count = 0;
        // Queried from the linked program, so an input that is declared but never used does not
        // count: the linker drops it from the active list.
        glGetProgramiv(p.program, GL_ACTIVE_ATTRIBUTES, &count);
        for (GLint i = 0; i < count; ++i) {
          char name[64] = {};
          GLint size = 0;
          GLenum type = 0;
          glGetActiveAttrib(p.program, i, sizeof(name), nullptr, &size, &type, name);
          // Built-ins such as gl_VertexID can be listed as active too. They have no attribute
          // location and would fail the next check.
          if (strncmp(name, "gl_", 3) == 0) continue;
          const GLint location = glGetAttribLocation(p.program, name);
          ASSERT_GE(location, 0) << name;
          // Keeps the index inside supplied, which has 16 entries. It is an ASSERT because the
          // next line reads that entry.
          ASSERT_LT(location, 16) << name;
          EXPECT_TRUE(supplied[location])
              << "kind " << kind << " pass " << p.name.toStdString() << " reads " << name
              << " that format " << formatId << " does not supply";
        }
      }
    }
  }
}

// Two effects share one pool value but show it differently, so the pixel tells which effect drew
// and which value it read.
TEST_F(GlEffectTest, PoolValuesReachEveryEffectWhenAPassBeginsOrCommits) {
  QString errors;
  auto first = Make(ColourEffect("DiffuseColor"), &errors);
  ASSERT_NE(first, nullptr) << errors.toStdString();
  // Swaps red and blue: a pool colour of (1, 0, 0) comes out as (0, 0, 1).
  auto second = Make(ColourEffect("vec4(DiffuseColor.bgr, 1.0)"), &errors);
  ASSERT_NE(second, nullptr) << errors.toStdString();
  ASSERT_TRUE(first->SelectFirstValidTechnique(nullptr));
  ASSERT_TRUE(second->SelectFirstValidTechnique(nullptr));

  GLuint fbo = 0, colour = 0, vao = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  // A core profile draws nothing without a bound vertex array object, even though this effect
  // reads no attributes.
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glViewport(0, 0, 4, 4);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);

  // Draws and returns one pixel as 0xRRGGBB. With commitOnly the effect must already be inside a
  // pass, and the pool's changes are sent by CommitChanges instead of BeginPass. The pass is left
  // open; ending it is up to the caller.
  auto draw = [&](GlEffect& effect, bool commitOnly) {
    if (!commitOnly) {
      // Begin returns the number of passes, one for this effect.
      EXPECT_EQ(effect.Begin(kEffectDoNotSaveState), 1);
      effect.BeginPass(0);
    } else {
      effect.CommitChanges();
    }
    glDrawArrays(GL_TRIANGLES, 0, 3);
    uint8_t pixel[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return (uint32_t(pixel[0]) << 16) | (uint32_t(pixel[1]) << 8) | pixel[2];
  };
  pool.SetVector(kParamDiffuseColor, 1, 0, 0, 1);
  EXPECT_EQ(draw(*first, false), 0xFF0000u);
  EXPECT_EQ(draw(*second, false), 0x0000FFu);  // the same value, read by the second effect
  first->EndPass();
  first->End();

  pool.SetVector(kParamDiffuseColor, 0, 1, 0, 1);  // changed inside the second's pass
  EXPECT_TRUE(pool.IsDirty());
  // The second effect's pass is still open from the draw above. Green is unchanged by the red and
  // blue swap, so 0x00FF00 shows that the new value arrived.
  EXPECT_EQ(draw(*second, true), 0x00FF00u);
  EXPECT_FALSE(pool.IsDirty());
  // Taken after the commit has cleared the dirty flag, so the next commit has nothing to send and
  // the count must hold.
  const uint32_t uploads = pool.UploadCount();
  second->CommitChanges();  // nothing changed: nothing sent
  EXPECT_EQ(pool.UploadCount(), uploads);

  glDeleteVertexArrays(1, &vao);
  glDeleteRenderbuffers(1, &colour);
  glDeleteFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Pre-transformed vertices are pixels from the top left, and every target
// is drawn top row first: glReadPixels' first row is the picture's top.
TEST_F(GlEffectTest, ScreenPositionsLandOnTheirPixelsTopRowFirst) {
  const QByteArray text =
      "vertex VS\n#include \"shared.fxh\"\nin vec4 inPosition;\n"
      "void main() { gl_Position = ClipEpilogue(ScreenToClip(inPosition)); }\nendvertex\n"
      "fragment FS\n#include \"shared.fxh\"\nout vec4 outColor;\n"
      "void main() { outColor = DiffuseColor; }\nendfragment\n"
      "technique T\npass P\nVertexShader = VS\nFragmentShader = FS\nendpass\nendtechnique\n";
  QString errors;
  auto effect = Make(text, &errors);
  ASSERT_NE(effect, nullptr) << errors.toStdString();
  ASSERT_TRUE(effect->SelectFirstValidTechnique(nullptr));

  GLuint fbo = 0, colour = 0, vao = 0, vbo = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glViewport(0, 0, 4, 4);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  // White background and black quad: a pixel that was missed or wrongly covered shows up in any
  // colour channel.
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  // Pixels x 0..3, y 0..1 (the top row, three pixels), with rhw 0.5 (w = 2).
  const float quad[6][4] = {{0, 0, 0.5f, 0.5f}, {3, 0, 0.5f, 0.5f}, {0, 1, 0.5f, 0.5f},
                            {3, 0, 0.5f, 0.5f}, {3, 1, 0.5f, 0.5f}, {0, 1, 0.5f, 0.5f}};
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(kAttribPosition);
  // The stride of 16 bytes is one vertex of four floats: x, y, z and rhw.
  glVertexAttribPointer(kAttribPosition, 4, GL_FLOAT, GL_FALSE, 16, nullptr);

  // Pixel positions can only be turned into clip space with the size of the target, so this is set
  // before the pass begins and sends it.
  const float size[2] = {4, 4};
  pool.SetFloats(kParamViewportSize, size, 2);
  pool.SetVector(kParamDiffuseColor, 0, 0, 0, 1);
  effect->Begin(0);
  effect->BeginPass(0);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  uint8_t pixels[4][4][4] = {};
  // GL returns the row at framebuffer y 0 first, which is normally the bottom of a picture. Here
  // pixels[0] must hold the top row.
  glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // The quad spans x 0 to 3 and y 0 to 1, so three pixels of row 0 turn black and the other
      // thirteen stay white.
      const bool drawn = y == 0 && x < 3;
      EXPECT_EQ(pixels[y][x][0], drawn ? 0 : 255) << "pixel " << x << ", " << y;
    }
  }
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteRenderbuffers(1, &colour);
  glDeleteFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(GlEffectTest, PassStatesAndProgramGoThroughTheStateCache) {
  QString errors;
  // Two render states and one sampler state; with the program, the pass has four values to set.
  auto effect = Make(ColourEffect("DiffuseColor",
                                  "ZWriteEnable = False\nSrcBlend = SrcAlpha\n"
                                  "Sampler5.AddressU = Clamp\n"),
                     &errors);
  ASSERT_NE(effect, nullptr) << errors.toStdString();
  QString name;
  ASSERT_TRUE(effect->SelectFirstValidTechnique(&name));
  EXPECT_EQ(name, "Main");
  const uint32_t program = effect->PassProgram(0);
  ASSERT_NE(program, 0u);

  EXPECT_EQ(effect->Begin(0), 1);
  effect->BeginPass(0);
  // The order is part of the check: states as written in the effect text, then the program. False
  // is sent as 0.
  const QStringList expected{QStringLiteral("rs %1=0").arg(kRsZWriteEnable),
                             QStringLiteral("rs %1=%2").arg(kRsSrcBlend).arg(kBlendSrcAlpha),
                             QStringLiteral("samp 5.%1=%2").arg(kSampAddressU).arg(kAddressClamp),
                             QStringLiteral("program %1").arg(program)};
  EXPECT_EQ(sink.calls, expected);
  effect->EndPass();
  // The same pass again: the cache drops every repeated value.
  sink.calls.clear();
  effect->BeginPass(0);
  EXPECT_TRUE(sink.calls.isEmpty());
  // One skip for each of the four values of the first BeginPass: two render states, one sampler
  // state and the program.
  EXPECT_EQ(state.SkippedCount(), 4u);
  // Beyond the passes nothing happens.
  effect->BeginPass(1);
  effect->BeginPass(-1);
  EXPECT_TRUE(sink.calls.isEmpty());
  effect->End();
}

TEST_F(GlEffectTest, SamplersGetTheirUnitsAndTheBlockItsBindingPoint) {
  // The same sampler name, emap, gets a different unit depending on its declared type.
  struct Case {
    const char* emapType;
    int emapUnit;
  };
  for (const Case& c : {Case{"sampler2D", kUnitEmap2D}, Case{"samplerCube", kUnitEmapCube}}) {
    SCOPED_TRACE(c.emapType);
    // Each sampler is read and added to the output, because the linker may drop an unused one and
    // its location would then be -1. The coordinate is written as vec3(0.0).xy, and the cube case
    // appends a z to make it .xyz, as a cube lookup needs three components.
    const QByteArray text =
        QByteArray(
            "vertex VS\n#include \"shared.fxh\"\n"
            "void main() { gl_Position = ClipEpilogue(vec4(0.0, 0.0, 0.0, 1.0)); }\n"
            "endvertex\nfragment FS\n#include \"shared.fxh\"\nuniform ") +
        c.emapType +
        " emap;\nout vec4 outColor;\n"
        "void main() { outColor = texture(tex0, vec2(0.0)) + texture(tex1, vec2(0.0)) +\n"
        "  texture(tex2, vec2(0.0)) + texture(tex3, vec2(0.0)) + texture(tex4, vec2(0.0)) +\n"
        "  texture(emap, vec3(0.0).xy" +
        (c.emapUnit == kUnitEmapCube ? QByteArray("z") : QByteArray()) +
        ") + DiffuseColor; }\nendfragment\n"
        "technique T\npass P\nVertexShader = VS\nFragmentShader = FS\nendpass\nendtechnique\n";
    QString errors;
    auto effect = Make(text, &errors);
    ASSERT_NE(effect, nullptr) << errors.toStdString();
    ASSERT_TRUE(effect->SelectFirstValidTechnique(nullptr));
    const GLuint program = effect->PassProgram(0);
    const char* names[] = {"tex0", "tex1", "tex2", "tex3", "tex4"};
    for (int unit = 0; unit < 5; ++unit) {
      // Starts at -1, which is no valid unit, so a query that writes nothing cannot pass by
      // accident.
      GLint value = -1;
      glGetUniformiv(program, glGetUniformLocation(program, names[unit]), &value);
      EXPECT_EQ(value, unit) << names[unit];
    }
    GLint emap = -1;
    glGetUniformiv(program, glGetUniformLocation(program, "emap"), &emap);
    EXPECT_EQ(emap, c.emapUnit);
    GLint binding = -1;
    glGetActiveUniformBlockiv(program, glGetUniformBlockIndex(program, "Shared"),
                              GL_UNIFORM_BLOCK_BINDING, &binding);
    EXPECT_EQ(binding, kSharedBlockBinding);
  }
}

TEST_F(GlEffectTest, TechniquesThatFailAreSkippedAndReported) {
  const QByteArray good = ColourEffect("DiffuseColor");
  // A first technique whose fragment block does not compile (line 4 of
  // the text), before the good one.
  const QByteArray text =
      "fragment Bad\nout vec4 outColor;\nvoid main() {\n  outColor = undefinedThing;\n}\n"
      "endfragment\n" +
      good.left(good.indexOf("technique")) +
      "technique Fancy\npass P\nVertexShader = VS\nFragmentShader = Bad\nendpass\nendtechnique\n" +
      good.mid(good.indexOf("technique"));
  QString errors;
  auto effect = Make(text, &errors);
  ASSERT_NE(effect, nullptr) << errors.toStdString();
  EXPECT_TRUE(errors.contains("technique Fancy, pass P: fragment Bad:")) << errors.toStdString();
  EXPECT_TRUE(errors.contains("undefinedThing")) << errors.toStdString();
  EXPECT_TRUE(errors.contains("0:4(")) << errors.toStdString();  // the file's own line
  QString name;
  ASSERT_TRUE(effect->SelectFirstValidTechnique(&name));
  EXPECT_EQ(name, "Main");
  // A failed technique keeps its place in the list with program 0, so indexes still follow the
  // order of the file.
  EXPECT_EQ(effect->Techniques()[0].passes[0].program, 0u);

  // Nothing valid: no effect, the messages in the errors.
  errors.clear();
  // Cutting the text before "technique Main" leaves Fancy as the only technique.
  EXPECT_EQ(Make(text.left(text.indexOf("technique Main")), &errors), nullptr);
  EXPECT_TRUE(errors.contains("undefinedThing"));
  // A text that does not parse: the parser's message.
  EXPECT_EQ(Make("technique\n", &errors), nullptr);
  // An exact match although errors still held the compiler messages from the step before: the text
  // is replaced, not appended to.
  EXPECT_EQ(errors, "line 1: expected 'technique <name>'");
}

TEST_F(GlEffectTest, EffectsOutlivingTheirFactoryDoNothing) {
  // Held by pointers, apart from the fixture's members, so the test can end them before the
  // effect. The sink and the pool stay alive to show whether anything still arrives.
  auto cache = std::make_unique<HwState>();
  cache->Reset(&sink);
  auto ownFactory = std::make_unique<GlEffectFactory>(cache.get(), &pool);
  QString errors;
  IncludeHandler includes;
  std::unique_ptr<ShaderEffect> effect =
      ownFactory->Create(ColourEffect("DiffuseColor"), includes, &errors);
  ASSERT_NE(effect, nullptr) << errors.toStdString();
  ASSERT_TRUE(effect->SelectFirstValidTechnique(nullptr));
  // The device goes first: its cache and factory end, the shaders stay.
  ownFactory.reset();
  cache.reset();
  const uint32_t uploads = pool.UploadCount();
  // Gives the pool a new value to send, so an unchanged upload count means that the effect really
  // sent nothing.
  pool.SetFloat(kParamSimTime, 3);
  // The pass count is still returned, so a caller's loop over the passes runs as usual and its
  // calls have no effect.
  EXPECT_EQ(effect->Begin(0), 1);
  effect->BeginPass(0);
  effect->CommitChanges();
  effect->EndPass();
  effect->End();
  // Destroying the effect must also work without the factory that made it.
  effect.reset();
  EXPECT_TRUE(sink.calls.isEmpty());
  EXPECT_EQ(pool.UploadCount(), uploads);
}

TEST_F(GlEffectTest, EffectsOfTheSameTextShareOneProgramUntilTheLastGoes) {
  QString errors;
  std::unique_ptr<GlEffect> first = Make(ColourEffect("DiffuseColor"), &errors);
  std::unique_ptr<GlEffect> second = Make(ColourEffect("DiffuseColor"), &errors);
  // Differs only in the fragment expression, which is enough to need a program of its own.
  std::unique_ptr<GlEffect> other = Make(ColourEffect("vec4(1.0)"), &errors);
  ASSERT_TRUE(first && second && other) << errors.toStdString();
  ASSERT_TRUE(first->SelectFirstValidTechnique(nullptr));
  ASSERT_TRUE(second->SelectFirstValidTechnique(nullptr));
  ASSERT_TRUE(other->SelectFirstValidTechnique(nullptr));
  const GLuint program = first->PassProgram(0);
  EXPECT_NE(program, 0u);
  EXPECT_EQ(second->PassProgram(0), program);
  EXPECT_NE(other->PassProgram(0), program);

  first.reset();
  EXPECT_EQ(glIsProgram(program), GL_TRUE);  // the second still draws with it
  second.reset();
  // The program goes at once because this test never made it current. GL would put off deleting a
  // program in use.
  EXPECT_EQ(glIsProgram(program), GL_FALSE);
}

TEST_F(GlEffectTest, ACopySharesTheProgramsAndStatesUntilTheLastGoes) {
  QString errors;
  std::unique_ptr<GlEffect> original =
      Make(ColourEffect("DiffuseColor", "ZWriteEnable = False\n"), &errors);
  ASSERT_NE(original, nullptr) << errors.toStdString();
  ASSERT_TRUE(original->SelectFirstValidTechnique(nullptr));
  std::unique_ptr<ShaderEffect> copy = factory.Copy(*original);
  ASSERT_NE(copy, nullptr);
  auto* glCopy = static_cast<GlEffect*>(copy.get());
  const GLuint program = original->PassProgram(0);
  ASSERT_NE(program, 0u);
  QString technique;
  // The copy selects its technique by itself and must arrive at the same one as the original.
  ASSERT_TRUE(copy->SelectFirstValidTechnique(&technique));
  EXPECT_EQ(technique, "Main");
  EXPECT_EQ(glCopy->PassProgram(0), program);
  ASSERT_EQ(glCopy->Techniques().size(), original->Techniques().size());
  EXPECT_EQ(glCopy->Techniques()[0].passes[0].states.size(),
            original->Techniques()[0].passes[0].states.size());
  // The number while both effects exist. It must hold when the first goes and drop by one when the
  // last goes.
  const int programs = factory.ProgramCount();

  // Either may go first; the program lives while one of them draws with it.
  original.reset();
  EXPECT_EQ(glIsProgram(program), GL_TRUE);
  EXPECT_EQ(factory.ProgramCount(), programs);
  EXPECT_EQ(copy->Begin(0), 1);
  copy->BeginPass(0);
  copy->EndPass();
  copy->End();
  copy.reset();
  // (GL deletes a program in use once it is no longer in use.)
  glUseProgram(0);
  EXPECT_EQ(glIsProgram(program), GL_FALSE);
  EXPECT_EQ(factory.ProgramCount(), programs - 1);

  // Effects of another factory are not copied.
  HwState otherState;
  GlEffectFactory other{&otherState, &pool};
  // Made by the fixture's factory, then offered to the other one. Sharing the same pool is not
  // enough: Copy returns null.
  std::unique_ptr<GlEffect> foreign = Make(ColourEffect("vec4(1.0)"), &errors);
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(other.Copy(*foreign), nullptr);
}

TEST_F(GlEffectTest, ASharedBlockOfAnotherLayoutIsRefused) {
  // Declares its own Shared block in place of the include. Under std140 the float sits at 0 and
  // the vec4 is aligned to 16, while the pool keeps DiffuseColor at 800. WindStrength is at 0 in
  // both, so the message names DiffuseColor.
  const QByteArray text =
      "vertex VS\nlayout(std140) uniform Shared { float WindStrength; vec4 DiffuseColor; };\n"
      "void main() { gl_Position = DiffuseColor * WindStrength; }\nendvertex\n"
      "fragment FS\nout vec4 outColor;\nvoid main() { outColor = vec4(1.0); }\nendfragment\n"
      "technique T\npass P\nVertexShader = VS\nFragmentShader = FS\nendpass\nendtechnique\n";
  QString errors;
  EXPECT_EQ(Make(text, &errors), nullptr);
  EXPECT_TRUE(errors.contains(
      "uniform block Shared does not match the device: DiffuseColor at offset 16 instead of 800"))
      << errors.toStdString();
}

TEST(EffectPoolTest, Std140LayoutAndValues) {
  // Needs no GL context and no fixture, so it also runs where the GlEffectTest tests are skipped.
  EffectPool pool;
  // The layout of shared.fxh; checked against the GL's own offsets by the
  // effects' link (GlEffectTest).
  struct Case {
    int param;
    // In bytes from the start of the block; -1 for samplers, which are not in the block, and for
    // ids out of range.
    int offset;
    // In four-byte values, not bytes: 16 for a matrix.
    int size;
  };
  // Offsets follow std140 alignment. BumpUV at 736 takes 16 * 4 = 64 bytes and ends at 800, where
  // DiffuseColor starts. RegionAlphaRef ends at 932, but the two-float ViewportSize must start on
  // a multiple of 8, hence 936.
  const Case cases[] = {
      {kParamTex0, -1, 0},
      {kParamEmap, -1, 0},
      {kParamWindStrength, 0, 1},
      {kParamLightDirNeg, 16, 4},
      {kParamWorld, 96, 16},
      {kParamBumpUV, 736, 16},
      {kParamDiffuseColor, 800, 4},
      {kParamSimTime, 816, 1},
      {kParamFarDetailScale, 824, 2},
      {kParamTNormalQuadrants, 896, 8},
      {kParamRegionAlphaRef, 928, 1},
      {kParamViewportSize, 936, 2},
      {kParamTargetFlip, 944, 1},
      {kParamAlphaFunc, 948, 1},
      {kParamAlphaRef, 952, 1},
      {kEffectParamCount, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    EXPECT_EQ(pool.Offset(c.param), c.offset);
    EXPECT_EQ(pool.Size(c.param), c.size);
  }
  // The last parameter, AlphaRef at 952, ends at 956, and the block is rounded up to a multiple of
  // 16.
  EXPECT_EQ(pool.Block().size(), 960u);
  EXPECT_STREQ(EffectParamName(kParamTex0), "tex0");
  EXPECT_STREQ(EffectParamName(kParamRegionAlphaRef), "RegionAlphaRef");
  EXPECT_STREQ(EffectParamName(kParamAlphaRef), "AlphaRef");
  EXPECT_EQ(EffectParamName(kEffectParamCount), nullptr);
  EXPECT_EQ(FindEffectParam("WorldViewProj"), kParamWorldViewProj);

  const float quadrants[8] = {1, 1, -1, 1, -1, -1, 1, -1};
  pool.SetFloats(kParamTNormalQuadrants, quadrants, 8);
  // Two entries longer than the parameter and not initialised, so the zero expected at index 8
  // must have been written by GetFloats.
  float back[10];
  pool.GetFloats(kParamTNormalQuadrants, back, 10);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(back[i], quadrants[i]);
  EXPECT_EQ(back[8], 0.0f);  // beyond the parameter

  pool.SetInt(kParamRegionAlphaRef, 4);
  EXPECT_EQ(pool.GetInt(kParamRegionAlphaRef), 4);
  int32_t stored;
  // Reads the raw bytes at the parameter's offset. Had the 4 been stored as a float, the same
  // bytes would read as 1082130432.
  memcpy(&stored, pool.Block().data() + 928, 4);
  EXPECT_EQ(stored, 4);  // a GLSL int, not a float

  Matrix4 m;
  m(3, 0) = 7;  // translation x, element 12
  pool.SetMatrix(kParamWorld, m);
  float world[16];
  pool.GetFloats(kParamWorld, world, 16);
  EXPECT_EQ(world[12], 7.0f);  // stored unchanged: GLSL reads the transpose

  // Ignored: samplers, out of range, null values.
  const std::vector<uint8_t> before = pool.Block();
  // Each of these calls must leave the block untouched: a sampler without an offset, a negative
  // id, a null source and the first id past the end. The whole block is compared, so a stray write
  // anywhere in it would show.
  pool.SetFloat(kParamTex0, 1);
  pool.SetFloat(-1, 1);
  pool.SetFloats(kParamWorld, nullptr, 16);
  pool.SetVector(kEffectParamCount, 1, 2, 3, 4);
  EXPECT_EQ(pool.Block(), before);
}

}  // namespace
