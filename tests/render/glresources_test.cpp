// GlResources against a real (headless) GL context: uploads and their
// counting, texel layout of every texture format, cube faces, eviction,
// vertex-array set-up of the vertex formats and draws through it.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/device.h"
#include "render/devicetexture.h"
#include "render/glresources.h"
#include "render/renderkinds.h"
#include "render/renderstates.h"

namespace {

#ifndef EGL_PLATFORM_SURFACELESS_MESA
// The fallback lets the file build with EGL headers that lack the token. Whether the platform
// exists is decided at run time from the extension string.
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

// One core 3.3 context on the surfaceless platform for the whole suite.
// The display is left initialised: other code in the process may share it.
struct EglContext {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  // Stays empty unless a step of the constructor fails. SetUp prints it as the reason for
  // skipping.
  std::string failure;

  // Every failing step records its reason and leaves context at EGL_NO_CONTEXT, so MakeCurrent
  // returns false later and the tests are skipped instead of failing.
  EglContext() {
    // Asking without a display yields the client extensions. EGL returns null where it does not
    // support that query, so the pointer is tested before strstr reads it.
    const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (ext == nullptr || std::strstr(ext, "EGL_MESA_platform_surfaceless") == nullptr) {
      failure = "EGL has no surfaceless platform";
      return;
    }
    // An extension entry point need not be exported by the EGL library, so it is looked up by name
    // at run time.
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getDisplay == nullptr) {
      failure = "no eglGetPlatformDisplayEXT";
      return;
    }
    display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
      failure = "surfaceless EGL display cannot be initialised";
      display = EGL_NO_DISPLAY;
      return;
    }
    // The bound API decides what eglCreateContext makes. EGL starts with OpenGL ES, for which the
    // core profile attributes below would not do.
    if (!eglBindAPI(EGL_OPENGL_API)) {
      failure = "EGL has no desktop OpenGL";
      return;
    }
    const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                              3,
                              EGL_CONTEXT_MINOR_VERSION,
                              3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK,
                              EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                              EGL_NONE};
    // No config is named because the context never gets a surface: MakeCurrent binds none, and the
    // drawing goes to framebuffer objects.
    context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
    if (context == EGL_NO_CONTEXT) failure = "no OpenGL 3.3 core context";
  }
  // Releases the thread only if this context is the current one, so a context made current by
  // other code stays in place.
  void DoneCurrent() const {
    if (context != EGL_NO_CONTEXT && eglGetCurrentContext() == context) {
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
  }
  // Without a context the && stops before EGL is called, so this can be used after a failed
  // construction.
  bool MakeCurrent() const {
    return context != EGL_NO_CONTEXT &&
           eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
  }
};

// The first call builds the context and later calls return the same one, even if building it
// failed. It is never deleted, so no EGL call runs during static destruction.
EglContext& SharedContext() {
  static EglContext* context = new EglContext();  // lives to the end of the process
  return *context;
}

// Needs a current context. Compile and link errors are reported as test failures but do not stop
// the function: the program name is returned in any case, and the caller has to delete it.
GLuint CompileProgram(const char* vertex, const char* fragment) {
  auto compile = [](GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      glGetShaderInfoLog(shader, sizeof log, nullptr, log);
      ADD_FAILURE() << "shader: " << log;
    }
    return shader;
  };
  GLuint program = glCreateProgram();
  GLuint vs = compile(GL_VERTEX_SHADER, vertex);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting an attached shader only marks it. GL frees it once the program that holds it is
  // deleted, so the caller has just one object to look after.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  EXPECT_TRUE(ok);
  return program;
}

class GlResourcesTest : public testing::Test {
 protected:
  // Each test gets a new GlResources on the shared context, so cached objects and counters start
  // afresh while the GL state itself carries over.
  void SetUp() override {
    EglContext& egl = SharedContext();
    if (!egl.MakeCurrent()) GTEST_SKIP() << "no headless GL context: " << egl.failure;
    // Each glGetError call clears one recorded error, so the loop drains what earlier code left
    // behind. Otherwise the check in TearDown would blame this test for it.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Created only once the context is current. A null res_ therefore tells TearDown that the test
    // was skipped.
    res_ = std::make_unique<GlResources>();
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp. Without a context none of the GL calls below may
    // be made.
    if (!res_) return;
    // Checked before the clean-up, so that errors of the test body are told apart from errors of
    // the releasing, which the second check catches.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // GL objects can only be deleted while their context is current, so this comes before
    // DoneCurrent at the end.
    res_->ReleaseAll();
    if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
    if (colour_ != 0) glDeleteTextures(1, &colour_);
    glUseProgram(0);
    if (program_ != 0) glDeleteProgram(program_);
    glBindVertexArray(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    res_.reset();
    // Other suites in the binary make their own contexts current.
    SharedContext().DoneCurrent();
  }

  // An RGBA8 render target of the size, bound for drawing.
  void MakeTarget(int width, int height) {
    // A test may ask for several targets in turn. The previous one is deleted first, so TearDown
    // has at most one left to delete.
    if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
    if (colour_ != 0) glDeleteTextures(1, &colour_);
    glGenTextures(1, &colour_);
    // This replaces the 2D texture bound to unit 0, so a texture to be sampled has to be bound
    // after the call.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    // A failing ASSERT leaves only this function, not the calling test, which goes on with the
    // viewport unset.
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, width, height);
  }

  // The target's texels as 0xAARRGGBB, rows as drawn (row 0 = y 0).
  std::vector<uint32_t> ReadTarget(int width, int height) {
    std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With this format and packed type each texel becomes one 32-bit value with blue in the low
    // byte and alpha in the high byte, which is the layout of the expected constants.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    return texels;
  }

  // Null before SetUp succeeds and in skipped tests.
  std::unique_ptr<GlResources> res_;
  GLuint fbo_ = 0;
  GLuint colour_ = 0;
  // Set by the tests that draw. TearDown unbinds and deletes it, so a test must not delete it
  // itself.
  GLuint program_ = 0;
};

// ---- Buffers.

TEST_F(GlResourcesTest, BufferUploadsOnceUntilItsGenerationChanges) {
  // Runs the same steps on both kinds of buffer: two requests cost one upload, a change costs
  // exactly one more, and the GL name stays the same throughout.
  VertexBuffer vertices(3);
  vertices.Edit()[1].x = 5.0f;
  IndexBuffer indices(6);
  indices.Edit()[5] = 42;
  struct Case {
    const char* name;
    DeviceBuffer* buffer;
    // Wraps the request so that the loop can treat both kinds alike through their common base
    // DeviceBuffer.
    std::function<GLuint(DeviceBuffer*)> get;
    std::function<void()> change;
  } cases[] = {
      {"vertex", &vertices, [&](DeviceBuffer* b) { return res_->VertexBuffer(b); },
       [&] { vertices.Edit()[2].u = 7.0f; }},
      {"index", &indices, [&](DeviceBuffer* b) { return res_->IndexBuffer(b); },
       [&] { indices.Edit().push_back(9); }},  // grows: a new store
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GlResources::Stats before = res_->GetStats();
    const GLuint name = c.get(c.buffer);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(c.get(c.buffer), name);
    // Two requests were made above, but only the first may upload.
    EXPECT_EQ(res_->GetStats().bufferUploads, before.bufferUploads + 1);
    EXPECT_EQ(res_->GetStats().uploadedBytes, before.uploadedBytes + c.buffer->ByteSize());

    // The vertex change keeps the size. The index change goes from 6 to 7 entries, so an update in
    // place would not be enough.
    c.change();
    EXPECT_EQ(c.get(c.buffer), name);  // same GL buffer, new contents
    EXPECT_EQ(c.get(c.buffer), name);
    EXPECT_EQ(res_->GetStats().bufferUploads, before.bufferUploads + 2);

    std::vector<uint8_t> stored(c.buffer->ByteSize());
    GLint size = 0;
    // The copy target is used for reading back because binding here leaves the array and element
    // buffer bindings alone.
    glBindBuffer(GL_COPY_READ_BUFFER, name);
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    // Has to stop the test on a mismatch: size is the number of bytes that GL writes into stored
    // next.
    ASSERT_EQ(static_cast<size_t>(size), stored.size());
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, size, stored.data());
    EXPECT_EQ(std::memcmp(stored.data(), c.buffer->Bytes(), stored.size()), 0);
  }
  // Asking for the index buffer through the other method must not make a second GL object for it,
  // which the count of 2 below confirms.
  EXPECT_NE(res_->VertexBuffer(&vertices), res_->VertexBuffer(&indices));
  EXPECT_EQ(res_->VertexBuffer(nullptr), 0u);
  EXPECT_EQ(res_->IndexBuffer(nullptr), 0u);
  EXPECT_EQ(res_->BufferCount(), 2u);
}

// The element buffer binding belongs to the vertex array, not to the context, so it has to be set
// again whenever another format's array is bound.
TEST_F(GlResourcesTest, IndexBufferBecomesTheElementBufferOfTheBoundFormat) {
  VertexBuffer vertices(4);
  IndexBuffer indices(3);
  const DeviceBuffer* streams[3] = {&vertices, nullptr, nullptr};
  const uint32_t offsets[3] = {0, 0, 0};
  res_->BindVertexFormat(0, streams, offsets);
  const GLuint name = res_->IndexBuffer(&indices);
  GLint bound = 0;
  glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), name);
  // Another format's vertex array has its own element binding.
  res_->BindVertexFormat(12, streams, offsets);
  glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);
  // Nothing has changed in the buffer, so there is nothing to upload, yet the call must still bind
  // it to the new array.
  res_->IndexBuffer(&indices);
  glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), name);
}

// ---- Eviction.

TEST_F(GlResourcesTest, UnusedObjectsAreDeletedAfter300Frames) {
  // The control object: it is requested in every frame and must outlive the two that are not.
  VertexBuffer kept(2);
  auto dying = std::make_unique<VertexBuffer>(2);
  auto texture = DeviceTexture::Create(4, 4, 1, kFormatA8R8G8B8, kPoolManaged);
  ASSERT_TRUE(texture);
  const GLuint dyingName = res_->VertexBuffer(dying.get());
  const GLuint textureName = res_->Texture(texture.get());
  res_->VertexBuffer(&kept);
  // The memory buffer dies without telling anyone; its GL copy must age out
  // without being looked at.
  dying.reset();
  // Closes the frame of use itself, so the count of unused frames begins after this call.
  res_->EndFrame();  // the frame they were used in
  // Starting at 1 gives 299 rounds for a limit of 300, one short of eviction. The single EndFrame
  // after the checks makes it 300.
  for (uint64_t i = 1; i < GlResources::kEvictionFrames; ++i) {
    res_->VertexBuffer(&kept);
    res_->EndFrame();
  }
  // 299 frames without use: still there.
  EXPECT_EQ(res_->BufferCount(), 2u);
  EXPECT_EQ(res_->TextureCount(), 1u);
  res_->VertexBuffer(&kept);
  res_->EndFrame();
  // 300 frames without use: gone.
  EXPECT_EQ(res_->BufferCount(), 1u);
  EXPECT_EQ(res_->TextureCount(), 0u);
  // One buffer and one texture were evicted. The kept buffer does not count.
  EXPECT_EQ(res_->GetStats().evictions, 2u);
  // GL answers false for a deleted name, so the objects are really gone and not merely dropped
  // from the cache.
  EXPECT_FALSE(glIsBuffer(dyingName));
  EXPECT_FALSE(glIsTexture(textureName));

  // A texture still alive comes back with a new upload.
  const uint64_t uploads = res_->GetStats().textureUploads;
  EXPECT_NE(res_->Texture(texture.get()), 0u);
  EXPECT_EQ(res_->GetStats().textureUploads, uploads + 1);
}

// Deleting a buffer detaches it only from the vertex array bound at that moment. Other arrays keep
// the old attachment, so equal names do not prove that the new buffer is in place.
TEST_F(GlResourcesTest, EvictedBufferIsNotTakenForARecycledName) {
  // A buffer bound to a format's vertex array is evicted; a new buffer may
  // get the same GL name and must then be bound anew, not assumed in place.
  auto old = std::make_unique<VertexBuffer>(4);
  const DeviceBuffer* streams[3] = {old.get(), nullptr, nullptr};
  const uint32_t offsets[3] = {0, 0, 0};
  res_->BindVertexFormat(0, streams, offsets);
  res_->BindVertexFormat(12, streams, offsets);  // format 0's array is no longer bound
  old.reset();
  // Runs 301 times: once to close the frame of use, then 300 frames without use.
  for (uint64_t i = 0; i <= GlResources::kEvictionFrames; ++i) res_->EndFrame();
  ASSERT_EQ(res_->BufferCount(), 0u);
  VertexBuffer fresh(4);
  streams[0] = &fresh;
  const GLuint name = res_->VertexBuffer(&fresh);
  res_->BindVertexFormat(0, streams, offsets);
  // Attribute 0 is the position. Its binding is read from GL itself, so a remembered but outdated
  // binding would show here.
  GLint attribBuffer = 0;
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attribBuffer);
  EXPECT_EQ(static_cast<GLuint>(attribBuffer), name);
}

// ---- Textures.

uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>((r << 11) | (g << 5) | b); }

// Two colours of a block: index 0 yellow, index 1 blue (four-colour mode,
// exact in 5:6:5).
constexpr uint32_t kColour0 = 0x00FFFF00u;
constexpr uint32_t kColour1 = 0x000000FFu;

// Writes the 8 colour bytes: two end points, then 2 index bits per texel with texel 0 in the
// lowest bits. Yellow is 0xFFE0 and blue 0x001F. The first being the larger selects four-colour
// mode in DXT1, where codes 0 and 1 are the end points themselves.
void PutColourBlock(uint8_t* p, uint32_t indexBits) {
  const uint16_t c0 = Rgb565(31, 63, 0), c1 = Rgb565(0, 0, 31);
  std::memcpy(p, &c0, 2);
  std::memcpy(p + 2, &c1, 2);
  std::memcpy(p + 4, &indexBits, 4);
}

// Fills a block-compressed level so that texel (x, y) has the colour and
// alpha of Expected(format, x, y).
int ColourIndex(int x, int y) { return ((x * 3 + y * 5) >> 1) & 1; }
int AlphaCode(int x, int y) { return (x + 2 * y) & 1; }

// Gives 0xAARRGGBB. For texel (1, 0) the colour index is (3 >> 1) & 1 = 1, blue, and the alpha
// code is 1, so DXT1 gives 0xFF0000FF, DXT3 0x880000FF and DXT5 0x280000FF.
uint32_t Expected(uint32_t format, int x, int y) {
  const uint32_t rgb = ColourIndex(x, y) ? kColour1 : kColour0;
  switch (format) {
    case kFormatDxt1:
      return 0xFF000000u | rgb;
    case kFormatDxt3:
      // Decoding widens a 4-bit alpha by repeating it, so 8 becomes 0x88 and F becomes 0xFF.
      return (AlphaCode(x, y) ? 0x88000000u : 0xFF000000u) | rgb;  // nibbles 8 and F
    case kFormatDxt5:
      return (AlphaCode(x, y) ? 40u << 24 : 200u << 24) | rgb;
    case kFormatX8R8G8B8:
      return 0xFF000000u | static_cast<uint32_t>(x * 15) << 16 | (y * 30) << 8 | 0x55;
    default:  // A8R8G8B8
      // No component may spill into its neighbour. On a 16 by 8 level the largest values are alpha
      // 150 + 21 + 20 = 191, red 225 and green 210.
      return static_cast<uint32_t>(x * 10 + y * 3 + 20) << 24 |
             static_cast<uint32_t>(x * 15) << 16 | (y * 30) << 8 | 0x55;
  }
}

// Handles 32-bit formats and the three block formats. The texels follow from the position within
// the level alone, so each level and face gets the same pattern from its own corner.
void FillLevel(DeviceTexture& texture, int level, int face) {
  const uint32_t format = texture.Format();
  const int w = texture.Width(level), h = texture.Height(level);
  uint8_t* bits = texture.MutableBits(level, face);
  if (!IsBlockCompressed(format)) {
    for (int y = 0; y < h; ++y) {
      // Rows are stepped by the pitch in bytes, which need not equal four times the width.
      auto* row = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y) * texture.Pitch(level));
      for (int x = 0; x < w; ++x) {
        // X8R8G8B8: the alpha byte is garbage and must read as opaque.
        row[x] = format == kFormatX8R8G8B8 ? (Expected(format, x, y) & 0x00FFFFFFu) | 0x12000000u
                                           : Expected(format, x, y);
      }
    }
    return;
  }
  // A DXT1 block is colour only. The other two put 8 bytes of alpha in front of the same colour
  // part.
  const int blockBytes = format == kFormatDxt1 ? 8 : 16;
  // Rounded up, since a level narrower than a block still takes a whole one. A 16 by 8 level has 4
  // by 2 blocks, its 8 by 4 successor 2 by 1.
  const int bw = (w + 3) / 4, bh = (h + 3) / 4;
  for (int by = 0; by < bh; ++by) {
    for (int bx = 0; bx < bw; ++bx) {
      uint8_t* block = bits + (static_cast<size_t>(by) * bw + bx) * blockBytes;
      uint32_t indices = 0;
      uint64_t alpha = 0;
      for (int i = 0; i < 16; ++i) {
        // Texels are numbered row by row inside a block: i = 6 in the first block is texel (2, 1).
        const int x = bx * 4 + i % 4, y = by * 4 + i / 4;
        indices |= static_cast<uint32_t>(ColourIndex(x, y)) << (2 * i);
        if (format == kFormatDxt3) {
          // DXT3 stores 4 bits of alpha per texel, so the 16 texels fill all 64 bits.
          alpha |= static_cast<uint64_t>(AlphaCode(x, y) ? 0x8 : 0xF) << (4 * i);
        } else {
          // DXT5 stores a 3-bit code per texel, 48 bits in all. DXT1 also passes through here, but
          // its value is never written to the block.
          alpha |= static_cast<uint64_t>(AlphaCode(x, y)) << (3 * i);
        }
      }
      if (format == kFormatDxt3) {
        std::memcpy(block, &alpha, 8);
      } else if (format == kFormatDxt5) {
        block[0] = 200;
        block[1] = 40;  // alpha0 > alpha1: codes 0 and 1 are the two end points
        // The low 6 bytes of the value hold the 48 code bits, which relies on a little-endian
        // host.
        std::memcpy(block + 2, &alpha, 6);
      }
      PutColourBlock(block + (format == kFormatDxt1 ? 0 : 8), indices);
    }
  }
}

// Draws level `level` of the 2D texture texel for texel into a target and
// reads it back, so that sampling (completeness, swizzle) is part of it.
std::vector<uint32_t> SampleLevel(GLuint texture, int level, int width, int height) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glUniform1i(glGetUniformLocation(program, "level"), level);
  // The four vertices take their positions from gl_VertexID and cover the whole target, so each
  // pixel fetches the texel with its own coordinates.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
  return texels;
}

TEST_F(GlResourcesTest, TextureFormatsSampleAsTheirTexels) {
  // Vertex numbers 0 to 3 become the corners (-1, -1), (1, -1), (-1, 1) and (1, 1). The sampler is
  // never set and so keeps its initial value 0, which is texture unit 0.
  program_ = CompileProgram(
      "#version 330 core\n"
      "void main() { vec2 p = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 2.0 - 1.0;\n"
      "  gl_Position = vec4(p, 0.0, 1.0); }\n",
      "#version 330 core\n"
      "uniform sampler2D tex; uniform int level; out vec4 colour;\n"
      "void main() { colour = texelFetch(tex, ivec2(gl_FragCoord.xy), level); }\n");
  glUseProgram(program_);
  // The core profile refuses to draw without a bound vertex array, even when the shader reads no
  // attributes.
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  // The array was bound behind the back of res_, so whatever it remembers about bindings must be
  // dropped.
  res_->InvalidateBindings();

  struct Case {
    uint32_t format;
    bool decode;  // on the processor instead of compressed upload
  } cases[] = {
      {kFormatA8R8G8B8, false}, {kFormatX8R8G8B8, false}, {kFormatDxt1, false},
      {kFormatDxt3, false},     {kFormatDxt5, false},     {kFormatDxt1, true},
      {kFormatDxt3, true},      {kFormatDxt5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.format << (c.decode ? " decoded" : ""));
    // Set before the texture is first requested, because the upload happens during that request.
    res_->SetDecodeCompressed(c.decode);
    // Not square, and only two of the levels of a full chain.
    auto texture = DeviceTexture::Create(16, 8, 2, c.format, kPoolManaged);
    ASSERT_TRUE(texture);
    for (int level = 0; level < 2; ++level) FillLevel(*texture, level, 0);
    const uint64_t uploads = res_->GetStats().textureUploads;
    const GLuint name = res_->Texture(texture.get());
    ASSERT_NE(name, 0u);
    EXPECT_EQ(res_->Texture(texture.get()), name);
    // The request was made twice, so this also shows that an unchanged texture is not uploaded
    // again.
    EXPECT_EQ(res_->GetStats().textureUploads, uploads + 1);
    for (int level = 0; level < 2; ++level) {
      const int w = texture->Width(level), h = texture->Height(level);
      // Must come before SampleLevel, because making the target takes over texture unit 0.
      MakeTarget(w, h);
      const std::vector<uint32_t> texels = SampleLevel(name, level, w, h);
      int wrong = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const uint32_t want = Expected(c.format, x, y);
          const uint32_t got = texels[static_cast<size_t>(y) * w + x];
          // All wrong texels are counted, but only the first three are reported, so a broken
          // format does not flood the log. The counter moves only on a mismatch.
          if (got != want && wrong++ < 3) {
            ADD_FAILURE() << "level " << level << " texel " << x << "," << y << ": " << std::hex
                          << got << " instead of " << want;
          }
        }
      }
      EXPECT_EQ(wrong, 0) << "level " << level;
    }
  }
  glDeleteVertexArrays(1, &vao);
}

// Changes a texture through its lock and expects one new upload under the same GL name, for a
// plain, a compressed and a decoded format.
TEST_F(GlResourcesTest, ChangedTextureIsUploadedAgain) {
  struct Case {
    uint32_t format;
    bool decode;
  } cases[] = {{kFormatA8R8G8B8, false}, {kFormatDxt5, false}, {kFormatDxt3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.format);
    res_->SetDecodeCompressed(c.decode);
    auto texture = DeviceTexture::Create(8, 8, 1, c.format, kPoolManaged);
    ASSERT_TRUE(texture);
    FillLevel(*texture, 0, 0);
    const GLuint name = res_->Texture(texture.get());
    const uint64_t uploads = res_->GetStats().textureUploads;
    EXPECT_EQ(res_->Texture(texture.get()), name);
    EXPECT_EQ(res_->GetStats().textureUploads, uploads);

    // A locked write: texel (2, 1), or the first block's colours.
    uint8_t* bits = nullptr;
    int pitch = 0;
    ASSERT_EQ(texture->LockRect(0, &bits, &pitch, 0), kDeviceOk);
    if (c.format == kFormatA8R8G8B8) {
      // Adding one pitch moves to row 1, and index 2 is the third texel, hence (2, 1).
      reinterpret_cast<uint32_t*>(bits + pitch)[2] = 0x80112233u;
    } else {
      const uint16_t white = 0xFFFF, black = 0;
      // Offset 8 skips the alpha half of the DXT3 or DXT5 block. Texels with index 0 turn white
      // and those with index 1 black, while the alpha stays as it was.
      std::memcpy(bits + 8, &white, 2);
      std::memcpy(bits + 10, &black, 2);
    }
    // The lock is ended before the texture is requested again, so the write is complete when the
    // upload reads the texels.
    texture->UnlockRect(0);
    EXPECT_EQ(res_->Texture(texture.get()), name);
    EXPECT_EQ(res_->GetStats().textureUploads, uploads + 1);

    // The reference is the processor's own decoding of the level, compared with what GL returns as
    // uncompressed texels.
    const QImage want = texture->LevelImage(0);
    std::vector<uint32_t> texels(64);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    int wrong = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) wrong += texels[y * 8 + x] != want.pixel(x, y);
    EXPECT_EQ(wrong, 0);
    if (c.format == kFormatA8R8G8B8) {
      // Checked against the written constant as well, since the comparison above would also pass
      // if the write had reached neither side.
      EXPECT_EQ(texels[8 + 2], 0x80112233u);
    }
  }
  EXPECT_EQ(res_->Texture(nullptr), 0u);
}

TEST_F(GlResourcesTest, CubeFacesKeepTheirOrderAndLevels) {
  struct Case {
    uint32_t format;
    bool decode;
  } cases[] = {{kFormatA8R8G8B8, false}, {kFormatDxt5, false}, {kFormatDxt1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.format);
    res_->SetDecodeCompressed(c.decode);
    // The last argument asks for six faces, which makes the texture a cube.
    auto cube = DeviceTexture::Create(8, 8, 2, c.format, kPoolManaged, 0, 6);
    ASSERT_TRUE(cube);
    ASSERT_TRUE(cube->IsCube());
    // Each face its own picture: the texels of face f are the pattern moved
    // along by f columns, so that a face out of place shows.
    for (int face = 0; face < 6; ++face) {
      for (int level = 0; level < 2; ++level) {
        QImage picture(cube->Width(level), cube->Height(level), QImage::Format_ARGB32);
        // Red carries the face in steps of 40, up to 200 for face 5. Green carries the column and
        // blue the row, at most 7 * 30 = 210.
        for (int y = 0; y < picture.height(); ++y)
          for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, 0xFF000000u | (face * 40) << 16 | (x * 30) << 8 | y * 30);
        if (c.format == kFormatA8R8G8B8) {
          ASSERT_TRUE(cube->SetLevelImage(picture, level, face));
        } else {
          FillLevel(*cube, level, face);
          // Block textures: mark the face in the first block's end points
          // (white and a colour of full or no components, exact in 5:6:5).
          uint8_t* block = cube->MutableBits(level, face) + (c.format == kFormatDxt1 ? 0 : 8);
          const uint16_t c0 = 0xFFFF;
          // The three bits of the face number switch red, green and blue. Face 5 is binary 101 and
          // gives magenta. No face from 0 to 5 gives white, so the second end point always differs
          // from the first.
          const uint16_t c1 =
              Rgb565(face & 1 ? 31 : 0, face & 2 ? 63 : 0, face & 4 ? 31 : 0);
          // Only the end points are replaced. The indices written by FillLevel stay, so both
          // colours appear in the block.
          std::memcpy(block, &c0, 2);
          std::memcpy(block + 2, &c1, 2);
        }
      }
    }
    const GLuint name = res_->Texture(cube.get());
    ASSERT_NE(name, 0u);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    GLint maxLevel = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    // A full chain of an 8 by 8 face has four levels but only two exist. Without this limit GL
    // would treat the texture as incomplete when sampling with mipmaps.
    EXPECT_EQ(maxLevel, 1);
    for (int face = 0; face < 6; ++face) {
      for (int level = 0; level < 2; ++level) {
        const QImage want = cube->LevelImage(level, face);
        std::vector<uint32_t> texels(static_cast<size_t>(want.width()) * want.height());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // The six face targets are consecutive values, so adding the face number selects the right
        // one.
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, GL_BGRA,
                      GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
        int wrong = 0;
        for (int y = 0; y < want.height(); ++y) {
          for (int x = 0; x < want.width(); ++x) {
            if (texels[static_cast<size_t>(y) * want.width() + x] != want.pixel(x, y)) ++wrong;
          }
        }
        EXPECT_EQ(wrong, 0) << "face " << face << " level " << level;
      }
    }
  }
}

// ---- Vertex formats.

TEST_F(GlResourcesTest, EveryVertexFormatSetsItsAttributes) {
  // The usage index is added to these: a second colour lands at 2 + 1 = 3, a second texture
  // coordinate at 4 + 1 = 5.
  const GLint expectedLocation[] = {0, 0, 1, 4, 2};  // by usage: position, positionT, normal,
                                                     // texcoord (+n), colour (+n)
  for (int format = 0; format < kVertexFormatCount; ++format) {
    SCOPED_TRACE(format);
    const VertexFormat* f = FindVertexFormat(format);
    ASSERT_NE(f, nullptr);
    // Both rounds use the same format, so the second also checks that attributes enabled by the
    // first are switched off again.
    for (bool withAll : {true, false}) {
      // Without the further streams: their attributes read constants.
      RawBuffer buffers[3] = {RawBuffer(256), RawBuffer(256), RawBuffer(256)};
      const DeviceBuffer* streams[3] = {&buffers[0], withAll ? &buffers[1] : nullptr,
                                        withAll ? &buffers[2] : nullptr};
      // A different offset per stream makes a mix-up of streams visible in the pointers checked
      // below.
      const uint32_t offsets[3] = {64, 8, 0};
      res_->BindVertexFormat(format, streams, offsets);
      ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
      GLint vao = 0;
      glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
      EXPECT_NE(vao, 0);
      bool used[8] = {};
      for (const VertexElement& e : f->elements) {
        const GLuint location = expectedLocation[static_cast<int>(e.usage)] + e.usageIndex;
        used[location] = true;
        GLint enabled = 0, buffer = 0, stride = 0, type = 0, normalized = 0, size = 0;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        const bool fed = e.stream == 0 || withAll;
        EXPECT_EQ(enabled != 0, fed) << "location " << location;
        // A disabled attribute has no meaningful buffer or pointer to compare.
        if (!fed) continue;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_EQ(static_cast<GLuint>(buffer), res_->VertexBuffer(&buffers[e.stream]));
        EXPECT_EQ(stride, f->strides[e.stream]);
        // With a buffer bound, the attribute pointer is a byte offset: that of the stream plus
        // that of the element within the vertex.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), offsets[e.stream] + e.offset);
        switch (e.type) {
          case VertexElementType::kColor:
            EXPECT_EQ(type, GL_UNSIGNED_BYTE);
            // GL reports BGRA in place of a component count. It makes the bytes of a 0xAARRGGBB
            // value arrive in the shader as red, green, blue and alpha.
            EXPECT_EQ(size, GL_BGRA);
            EXPECT_TRUE(normalized);
            break;
          case VertexElementType::kUByte4:
            EXPECT_EQ(type, GL_UNSIGNED_BYTE);
            EXPECT_EQ(size, 4);
            EXPECT_FALSE(normalized);
            break;
          default:
            EXPECT_EQ(type, GL_FLOAT);
            // The remaining types consist of 4-byte floats, so 12 bytes mean 3 components.
            EXPECT_EQ(size, VertexElementSize(e.type) / 4);
        }
      }
      // An attribute left enabled without belonging to the format would make draws read from some
      // unrelated buffer.
      for (GLuint location = 0; location < 8; ++location) {
        if (used[location]) continue;
        GLint enabled = 1;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, 0) << "location " << location << " not in the format";
      }
    }
  }
  // One vertex array per format, reused.
  RawBuffer buffer(64);
  const DeviceBuffer* streams[3] = {&buffer, nullptr, nullptr};
  // The offsets may be null, as here and in the next two calls.
  res_->BindVertexFormat(3, streams, nullptr);
  const GLuint first = res_->BoundVertexArray();
  res_->BindVertexFormat(0, streams, nullptr);
  EXPECT_NE(res_->BoundVertexArray(), first);
  res_->BindVertexFormat(3, streams, nullptr);
  EXPECT_EQ(res_->BoundVertexArray(), first);
}

// Draws through the vertex arrays: what a shader receives at its fixed
// locations.
class GlResourcesDrawTest : public GlResourcesTest {
 protected:
  void SetUp() override {
    GlResourcesTest::SetUp();
    // The skip in the base SetUp returns only from that function, so without this check GL would
    // be called with no context.
    if (IsSkipped()) return;
    // Mode 0 passes the colour on, any other mode the texture coordinate. Dividing by 255 brings
    // raw byte values into the range that the target can store, so they come back as the same
    // bytes.
    program_ = CompileProgram(
        "#version 330 core\n"
        "layout(location = 0) in vec4 position;\n"
        "layout(location = 2) in vec4 colour0;\n"
        "layout(location = 4) in vec4 texcoord0;\n"
        "uniform int mode; out vec4 value;\n"
        "void main() { gl_Position = vec4(position.xy, 0.0, 1.0);\n"
        "  value = mode == 0 ? colour0 : texcoord0 / 255.0; }\n",
        "#version 330 core\n"
        "in vec4 value; out vec4 colour;\n"
        "void main() { colour = value; }\n");
    glUseProgram(program_);
    MakeTarget(2, 2);
  }
  // Draws a quad of four vertices from `first` and returns the colour of
  // the target.
  uint32_t Draw(int mode, int first = 0) {
    glUniform1i(glGetUniformLocation(program_, "mode"), mode);
    // Cleared to zero, which no case expects, so a draw that produces nothing cannot pass.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, first, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Index 3 is pixel (1, 1), covered by the second triangle of the strip.
    return ReadTarget(2, 2)[3];
  }
};

// In triangle strip order, so that four vertices cover the whole target.
const float kCorners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

TEST_F(GlResourcesDrawTest, AttributesArriveAtTheirLocations) {
  // Format 10: position, colour.
  RawBuffer lines(4 * 16);
  for (int i = 0; i < 4; ++i) {
    // Three floats and a colour make the 16 bytes that the copy below and the stride rely on.
    const LineVertex v{kCorners[i][0], kCorners[i][1], 0.0f, 0x80336699u};
    std::memcpy(lines.EditData() + i * 16, &v, 16);
  }
  // Format 3: the mesh vertex with a colour stream.
  VertexBuffer mesh(4);
  for (int i = 0; i < 4; ++i) {
    mesh.Edit()[i].x = kCorners[i][0];
    mesh.Edit()[i].y = kCorners[i][1];
  }
  StreamBuffer colours(4);
  for (uint32_t& c : colours.Edit()) c = 0xFF0000FFu;
  // Format 6: position and four unnormalised bytes.
  RawBuffer terrain(4 * 16);
  for (int i = 0; i < 4; ++i) {
    const float p[3] = {kCorners[i][0], kCorners[i][1], 0.0f};
    // Read back through mode 1 as red, green, blue and alpha: 40, 10, 20 and 30 are 0x28, 0x0A,
    // 0x14 and 0x1E, hence the wanted 0x280A141E.
    const uint8_t bytes[4] = {10, 20, 30, 40};
    std::memcpy(terrain.EditData() + i * 16, p, 12);
    std::memcpy(terrain.EditData() + i * 16 + 12, bytes, 4);
  }
  // The order matters: format 3 is drawn with its colour stream, without it and with it again, so
  // a stream left over from an earlier bind or not restored would show.
  struct Case {
    const char* name;
    int format;
    const DeviceBuffer* streams[3];
    int mode;
    uint32_t want;  // 0xAARRGGBB
  } cases[] = {
      {"line colour", 10, {&lines, nullptr, nullptr}, 0, 0x80336699u},
      {"colour stream", 3, {&mesh, &colours, nullptr}, 0, 0xFF0000FFu},
      {"missing colour stream is white", 3, {&mesh, nullptr, nullptr}, 0, 0xFFFFFFFFu},
      {"texcoord of a format without colour reads white colour", 0, {&mesh, nullptr, nullptr}, 0,
       0xFFFFFFFFu},
      {"unnormalised bytes", 6, {&terrain, nullptr, nullptr}, 1, 0x280A141Eu},
      {"colour stream again", 3, {&mesh, &colours, nullptr}, 0, 0xFF0000FFu},
  };
  const uint32_t offsets[3] = {0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    res_->BindVertexFormat(c.format, c.streams, offsets);
    // The second Draw runs only when the comparison fails, to print the colour in hexadecimal.
    EXPECT_EQ(Draw(c.mode), c.want) << std::hex << Draw(c.mode);
  }
}

TEST_F(GlResourcesDrawTest, TransientVerticesFollowEachOther) {
  auto quad = [](uint32_t colour) {
    std::vector<LineVertex> v(4);
    for (int i = 0; i < 4; ++i) v[i] = {kCorners[i][0], kCorners[i][1], 0.0f, colour};
    return v;
  };
  const std::vector<LineVertex> a = quad(0xFF102030u), b = quad(0xFF405060u);
  // The result is the index of the first vertex in the shared store and has to be passed on as the
  // first vertex of the draw.
  const int firstA = res_->BindTransient(10, a.data(), 16, 4);
  EXPECT_EQ(Draw(0, firstA), 0xFF102030u);
  const int firstB = res_->BindTransient(10, b.data(), 16, 4);
  // The second quad must lie behind the first one's four vertices, or it would overwrite data that
  // is still to be drawn.
  EXPECT_GE(firstB, firstA + 4);
  EXPECT_EQ(Draw(0, firstB), 0xFF405060u);
  // The first quad's vertices are still where they were put.
  EXPECT_EQ(Draw(0, firstA), 0xFF102030u);

  // Another stride starts on a whole vertex of its own.
  struct Sprite {
    // Three floats, a colour and two floats make the stride of 24 bytes passed below.
    float x, y, z;
    uint32_t colour;
    float u, v;
  };
  std::vector<Sprite> sprites(4);
  for (int i = 0; i < 4; ++i) sprites[i] = {kCorners[i][0], kCorners[i][1], 0, 0xFF00FF00u, 0, 0};
  const int firstC = res_->BindTransient(11, sprites.data(), 24, 4);
  // Compared in bytes because the strides differ. If firstB were 4, the used part would end at 8 *
  // 16 = 128, and the next whole 24-byte vertex would be number 6, at 144.
  EXPECT_GE(firstC * 24, (firstB + 4) * 16);
  EXPECT_EQ(Draw(0, firstC), 0xFF00FF00u);

  // More than fits in what is left: a fresh store from the start.
  std::vector<LineVertex> many(400000);
  for (size_t i = 0; i < many.size(); ++i) many[i] = a[i % 4];
  // The first four vertices get the other colour, so the draws at 0 and at 4 give different
  // results and show that both offsets are right.
  many[0] = b[0], many[1] = b[1], many[2] = b[2], many[3] = b[3];
  const int firstD = res_->BindTransient(10, many.data(), 16, static_cast<int>(many.size()));
  // 400000 vertices of 16 bytes are 6400000 bytes, which no longer fit behind the earlier data, so
  // the numbering starts again at 0.
  EXPECT_EQ(firstD, 0);
  EXPECT_EQ(Draw(0, firstD), 0xFF405060u);
  EXPECT_EQ(Draw(0, firstD + 4), 0xFF102030u);

  // Null data, the format number 17 and a count of zero are each refused with -1, which cannot be
  // mistaken for a first vertex.
  EXPECT_EQ(res_->BindTransient(10, nullptr, 16, 4), -1);
  EXPECT_EQ(res_->BindTransient(17, a.data(), 16, 4), -1);
  EXPECT_EQ(res_->BindTransient(10, a.data(), 16, 0), -1);
  // Strictly greater, because the two quads and the sprites were counted as well as the large
  // batch.
  EXPECT_GT(res_->GetStats().transientBytes, 400000u * 16);
}

}  // namespace
