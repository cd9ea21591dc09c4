#include "render/glstate.h"

#include <GL/glcorearb.h>

#include <cstring>

#include "render/renderstates.h"

namespace {

// Anisotropic filtering: core since 4.6, an extension before.
constexpr GLenum kTextureMaxAnisotropy = 0x84FE;
constexpr GLenum kMaxTextureMaxAnisotropy = 0x84FF;

// The depth buffers are 24-bit: a depth bias given as a fraction of the depth
// range is this many of GL's smallest resolvable depth steps.
constexpr float kDepthSteps = 16777215.0f;

// What the tables below answer for a value they do not know (GL_ZERO is 0,
// so 0 cannot serve).
constexpr GLenum kNoEnum = GL_INVALID_ENUM;

float FloatBits(uint32_t value) {
  float f;
  std::memcpy(&f, &value, sizeof f);
  return f;
}

GLenum CompareToGl(uint32_t func) {
  switch (func) {
    case kCmpNever: return GL_NEVER;
    case kCmpLess: return GL_LESS;
    case kCmpEqual: return GL_EQUAL;
    case kCmpLessEqual: return GL_LEQUAL;
    case kCmpGreater: return GL_GREATER;
    case kCmpNotEqual: return GL_NOTEQUAL;
    case kCmpGreaterEqual: return GL_GEQUAL;
    case kCmpAlways: return GL_ALWAYS;
    default: return kNoEnum;
  }
}

GLenum BlendFactorToGl(uint32_t factor) {
  switch (factor) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    default: return kNoEnum;
  }
}

GLenum BlendOpToGl(uint32_t op) {
  switch (op) {
    case kBlendOpAdd: return GL_FUNC_ADD;
    case kBlendOpSubtract: return GL_FUNC_SUBTRACT;
    case kBlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case kBlendOpMin: return GL_MIN;
    case kBlendOpMax: return GL_MAX;
    default: return kNoEnum;
  }
}

GLenum StencilOpToGl(uint32_t op) {
  switch (op) {
    case kStencilKeep: return GL_KEEP;
    case kStencilZero: return GL_ZERO;
    case kStencilReplace: return GL_REPLACE;
    case kStencilIncrSat: return GL_INCR;
    case kStencilDecrSat: return GL_DECR;
    case kStencilInvert: return GL_INVERT;
    case kStencilIncr: return GL_INCR_WRAP;
    case kStencilDecr: return GL_DECR_WRAP;
    default: return kNoEnum;
  }
}

GLenum AddressToGl(uint32_t address) {
  switch (address) {
    case kAddressWrap: return GL_REPEAT;
    case kAddressMirror: return GL_MIRRORED_REPEAT;
    case kAddressClamp: return GL_CLAMP_TO_EDGE;
    case kAddressBorder: return GL_CLAMP_TO_BORDER;
    default: return kNoEnum;
  }
}

void Enable(GLenum cap, bool on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

bool HasExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (ext && std::strcmp(ext, name) == 0) return true;
  }
  return false;
}

}  // namespace

GlStateSink::GlStateSink() { ResetPieces(); }

GlStateSink::~GlStateSink() = default;

void GlStateSink::ResetPieces() {
  // GL's initial values, which are also the device's defaults.
  srcBlend_ = GL_ONE;
  destBlend_ = GL_ZERO;
  blendOp_ = GL_FUNC_ADD;
  separateAlpha_ = false;
  srcBlendAlpha_ = GL_ONE;
  destBlendAlpha_ = GL_ZERO;
  blendOpAlpha_ = GL_FUNC_ADD;
  stencilFunc_ = GL_ALWAYS;
  stencilRef_ = 0;
  stencilMask_ = 0xFFFFFFFFu;
  stencilFail_ = GL_KEEP;
  stencilZFail_ = GL_KEEP;
  stencilPass_ = GL_KEEP;
  depthBias_ = 0.0f;
  slopeScale_ = 0.0f;
  for (Sampler& s : samplers_) s = Sampler();
}

void GlStateSink::ApplyBlend() {
  if (separateAlpha_) {
    glBlendFuncSeparate(srcBlend_, destBlend_, srcBlendAlpha_, destBlendAlpha_);
    glBlendEquationSeparate(blendOp_, blendOpAlpha_);
  } else {
    glBlendFunc(srcBlend_, destBlend_);
    glBlendEquation(blendOp_);
  }
}

void GlStateSink::ApplyStencilFunc() {
  glStencilFunc(stencilFunc_, GLint(stencilRef_), stencilMask_);
}

void GlStateSink::ApplyStencilOp() { glStencilOp(stencilFail_, stencilZFail_, stencilPass_); }

void GlStateSink::ApplyDepthBias() {
  const bool on = depthBias_ != 0.0f || slopeScale_ != 0.0f;
  Enable(GL_POLYGON_OFFSET_FILL, on);
  Enable(GL_POLYGON_OFFSET_LINE, on);
  Enable(GL_POLYGON_OFFSET_POINT, on);
  glPolygonOffset(slopeScale_, depthBias_ * kDepthSteps);
}

long GlStateSink::SetRenderState(uint32_t state, uint32_t value) {
  const bool on = value != 0;
  switch (state) {
    case kRsZEnable:  // 0 off, 1 z-buffer, 2 w-buffer (done as a z-buffer)
      if (value > 2) return kErrInvalidCall;
      Enable(GL_DEPTH_TEST, on);
      return kDeviceOk;
    case kRsZWriteEnable:
      glDepthMask(on ? GL_TRUE : GL_FALSE);
      return kDeviceOk;
    case kRsZFunc: {
      const GLenum func = CompareToGl(value);
      if (func == kNoEnum) return kErrInvalidCall;
      glDepthFunc(func);
      return kDeviceOk;
    }
    case kRsFillMode: {
      const GLenum mode = value == kFillPoint       ? GL_POINT
                          : value == kFillWireframe ? GL_LINE
                          : value == kFillSolid     ? GL_FILL
                                                    : kNoEnum;
      if (mode == kNoEnum) return kErrInvalidCall;
      glPolygonMode(GL_FRONT_AND_BACK, mode);
      return kDeviceOk;
    }
    case kRsCullMode:
      // Every target is drawn with y flipped, which turns the windings over:
      // the triangles that run counter-clockwise on the picture are GL's
      // clockwise ones.
      if (value == kCullNone) {
        glDisable(GL_CULL_FACE);
      } else if (value == kCullCounterClockwise || value == kCullClockwise) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(value == kCullCounterClockwise ? GL_BACK : GL_FRONT);
      } else {
        return kErrInvalidCall;
      }
      return kDeviceOk;

    case kRsAlphaBlendEnable:
      Enable(GL_BLEND, on);
      return kDeviceOk;
    case kRsSrcBlend:
    case kRsDestBlend:
    case kRsSrcBlendAlpha:
    case kRsDestBlendAlpha: {
      const GLenum factor = BlendFactorToGl(value);
      if (factor == kNoEnum) return kErrInvalidCall;
      uint32_t* piece = state == kRsSrcBlend    ? &srcBlend_
                        : state == kRsDestBlend ? &destBlend_
                        : state == kRsSrcBlendAlpha ? &srcBlendAlpha_
                                                    : &destBlendAlpha_;
      *piece = factor;
      ApplyBlend();
      return kDeviceOk;
    }
    case kRsBlendOp:
    case kRsBlendOpAlpha: {
      const GLenum op = BlendOpToGl(value);
      if (op == kNoEnum) return kErrInvalidCall;
      (state == kRsBlendOp ? blendOp_ : blendOpAlpha_) = op;
      ApplyBlend();
      return kDeviceOk;
    }
    case kRsSeparateAlphaBlendEnable:
      separateAlpha_ = on;
      ApplyBlend();
      return kDeviceOk;

    case kRsStencilEnable:
      Enable(GL_STENCIL_TEST, on);
      return kDeviceOk;
    case kRsStencilFunc: {
      const GLenum func = CompareToGl(value);
      if (func == kNoEnum) return kErrInvalidCall;
      stencilFunc_ = func;
      ApplyStencilFunc();
      return kDeviceOk;
    }
    case kRsStencilRef:
      stencilRef_ = value;
      ApplyStencilFunc();
      return kDeviceOk;
    case kRsStencilMask:
      stencilMask_ = value;
      ApplyStencilFunc();
      return kDeviceOk;
    case kRsStencilWriteMask:
      glStencilMask(value);
      return kDeviceOk;
    case kRsStencilFail:
    case kRsStencilZFail:
    case kRsStencilPass: {
      const GLenum op = StencilOpToGl(value);
      if (op == kNoEnum) return kErrInvalidCall;
      (state == kRsStencilFail    ? stencilFail_
       : state == kRsStencilZFail ? stencilZFail_
                                  : stencilPass_) = op;
      ApplyStencilOp();
      return kDeviceOk;
    }

    case kRsColorWriteEnable:
      if (value > 0xF) return kErrInvalidCall;
      glColorMask((value & kColorWriteRed) ? GL_TRUE : GL_FALSE,
                  (value & kColorWriteGreen) ? GL_TRUE : GL_FALSE,
                  (value & kColorWriteBlue) ? GL_TRUE : GL_FALSE,
                  (value & kColorWriteAlpha) ? GL_TRUE : GL_FALSE);
      return kDeviceOk;
    case kRsScissorTestEnable:
      Enable(GL_SCISSOR_TEST, on);
      return kDeviceOk;
    case kRsDepthBias:
    case kRsSlopeScaleDepthBias: {
      const float f = FloatBits(value);
      if (f != f) return kErrInvalidCall;  // NaN
      (state == kRsDepthBias ? depthBias_ : slopeScale_) = f;
      ApplyDepthBias();
      return kDeviceOk;
    }
    case kRsMultisampleAntialias:
      Enable(GL_MULTISAMPLE, on);
      return kDeviceOk;
    case kRsAntialiasedLineEnable:
      Enable(GL_LINE_SMOOTH, on);
      return kDeviceOk;
    case kRsPointSize: {
      const float size = FloatBits(value);
      if (!(size > 0.0f)) return kErrInvalidCall;
      glPointSize(size);
      return kDeviceOk;
    }

    case kRsAlphaTestEnable:
    case kRsAlphaFunc:
    case kRsAlphaRef: {
      if (state == kRsAlphaFunc && CompareToGl(value) == kNoEnum) return kErrInvalidCall;
      if (state == kRsAlphaRef && value > 255) return kErrInvalidCall;
      const uint32_t oldFunc = AlphaTestFunc();
      const uint32_t oldRef = alphaRef_;
      if (state == kRsAlphaTestEnable) alphaTestEnable_ = on;
      else if (state == kRsAlphaFunc) alphaFunc_ = value;
      else alphaRef_ = value;
      if (AlphaTestFunc() != oldFunc || alphaRef_ != oldRef) alphaChanged_ = true;
      return kDeviceOk;
    }

    case kRsShadeMode:  // the programs interpolate
    case kRsLastPixel:
    case kRsDitherEnable:
    case kRsFogEnable:
    case kRsSpecularEnable:
    case kRsTextureFactor:
    case kRsClipping:
    case kRsLighting:
    case kRsTwoSidedStencilMode:
      return kDeviceOk;
    default:
      // Other states of the fixed pipeline have no GL meaning here.
      return state < 256 ? kDeviceOk : kErrInvalidCall;
  }
}

float GlStateSink::MaxAnisotropyLimit() {
  if (anisotropyLimit_ < 0.0f) {
    anisotropyLimit_ = 0.0f;
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor >= 46 || HasExtension("GL_ARB_texture_filter_anisotropic") ||
        HasExtension("GL_EXT_texture_filter_anisotropic")) {
      GLfloat limit = 0.0f;
      glGetFloatv(kMaxTextureMaxAnisotropy, &limit);
      anisotropyLimit_ = limit >= 1.0f ? limit : 0.0f;
    }
  }
  return anisotropyLimit_;
}

uint32_t GlStateSink::EnsureSampler(int unit) {
  Sampler& s = samplers_[unit];
  if (!s.object) {
    GLuint object = 0;
    glGenSamplers(1, &object);
    s.object = object;
    // The device's defaults rather than GL's: point sampling without mips,
    // wrapping, a transparent black border.
    glSamplerParameteri(object, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(object, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(object, GL_TEXTURE_WRAP_R, GL_REPEAT);
    const GLfloat border[4] = {0, 0, 0, 0};
    glSamplerParameterfv(object, GL_TEXTURE_BORDER_COLOR, border);
    ApplyFilters(s);
    glBindSampler(GLuint(unit), object);
  }
  return s.object;
}

void GlStateSink::ApplyFilters(Sampler& s) {
  const bool minLinear = s.minFilter != kFilterPoint && s.minFilter != kFilterNone;
  const bool magLinear = s.magFilter != kFilterPoint && s.magFilter != kFilterNone;
  GLenum min;
  switch (s.mipFilter) {
    case kFilterNone: min = minLinear ? GL_LINEAR : GL_NEAREST; break;
    case kFilterPoint: min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
    default: min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
  }
  glSamplerParameteri(s.object, GL_TEXTURE_MIN_FILTER, GLint(min));
  glSamplerParameteri(s.object, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
  // The anisotropy limit counts only while a filter asks for anisotropy.
  const float limit = MaxAnisotropyLimit();
  if (limit > 0.0f) {
    const bool aniso = s.minFilter == kFilterAnisotropic || s.magFilter == kFilterAnisotropic;
    float amount = aniso ? float(s.maxAnisotropy) : 1.0f;
    if (amount < 1.0f) amount = 1.0f;
    if (amount > limit) amount = limit;
    glSamplerParameterf(s.object, kTextureMaxAnisotropy, amount);
  }
}

long GlStateSink::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  if (sampler >= uint32_t(kSamplerUnits)) return kErrInvalidCall;
  Sampler& s = samplers_[sampler];
  switch (type) {
    case kSampAddressU:
    case kSampAddressV:
    case kSampAddressW: {
      const GLenum mode = AddressToGl(value);
      if (mode == kNoEnum) return kErrInvalidCall;
      const GLenum pname = type == kSampAddressU   ? GL_TEXTURE_WRAP_S
                           : type == kSampAddressV ? GL_TEXTURE_WRAP_T
                                                   : GL_TEXTURE_WRAP_R;
      glSamplerParameteri(EnsureSampler(int(sampler)), pname, GLint(mode));
      return kDeviceOk;
    }
    case kSampBorderColor: {
      const GLfloat colour[4] = {float((value >> 16) & 0xFF) / 255.0f,
                                 float((value >> 8) & 0xFF) / 255.0f,
                                 float(value & 0xFF) / 255.0f,
                                 float((value >> 24) & 0xFF) / 255.0f};
      glSamplerParameterfv(EnsureSampler(int(sampler)), GL_TEXTURE_BORDER_COLOR, colour);
      return kDeviceOk;
    }
    case kSampMagFilter:
    case kSampMinFilter:
    case kSampMipFilter:
      if (value > kFilterAnisotropic) return kErrInvalidCall;
      EnsureSampler(int(sampler));
      (type == kSampMagFilter   ? s.magFilter
       : type == kSampMinFilter ? s.minFilter
                                : s.mipFilter) = value;
      ApplyFilters(s);
      return kDeviceOk;
    case kSampMaxAnisotropy:
      EnsureSampler(int(sampler));
      s.maxAnisotropy = value;
      ApplyFilters(s);
      return kDeviceOk;
    case kSampMipMapLodBias: {
      const float bias = FloatBits(value);
      if (bias != bias) return kErrInvalidCall;
      glSamplerParameterf(EnsureSampler(int(sampler)), GL_TEXTURE_LOD_BIAS, bias);
      return kDeviceOk;
    }
    case kSampMaxMipLevel:
      // The index of the most detailed level to use: levels above it are
      // left out by raising the smallest level of detail.
      glSamplerParameterf(EnsureSampler(int(sampler)), GL_TEXTURE_MIN_LOD, float(value));
      return kDeviceOk;
    default:
      // Other sampler states (sRGB reads, element index, vertex offsets)
      // mean nothing here.
      return type < 256 ? kDeviceOk : kErrInvalidCall;
  }
}

long GlStateSink::SetTextureStageState(uint32_t, uint32_t, uint32_t) {
  // The fixed pipeline's texture combining: the programs do their own.
  return kDeviceOk;
}

long GlStateSink::SetTexture(uint32_t stage, uint32_t glTexture) {
  if (stage >= uint32_t(HwState::kTextures)) return kErrInvalidCall;
  glActiveTexture(GL_TEXTURE0 + stage);
  glBindTexture(GL_TEXTURE_2D, glTexture);
  return kDeviceOk;
}

long GlStateSink::SetProgram(uint32_t glProgram) {
  glUseProgram(glProgram);
  return kDeviceOk;
}

long GlStateSink::SetPixelShader(uint32_t) { return kDeviceOk; }

long GlStateSink::SetFVF(uint32_t) { return kDeviceOk; }

uint32_t GlStateSink::AlphaTestFunc() const { return alphaTestEnable_ ? alphaFunc_ : kCmpAlways; }

float GlStateSink::AlphaTestRef() const { return float(alphaRef_) / 255.0f; }

bool GlStateSink::TakeAlphaTestChanged() {
  const bool changed = alphaChanged_;
  alphaChanged_ = false;
  return changed;
}

uint32_t GlStateSink::SamplerObject(int unit) const {
  return unit >= 0 && unit < kSamplerUnits ? samplers_[unit].object : 0;
}

void GlStateSink::ReleaseGl() {
  for (int unit = 0; unit < kSamplerUnits; ++unit) {
    const GLuint object = samplers_[unit].object;
    if (object) glDeleteSamplers(1, &object);
  }
  ForgetGl();
}

void GlStateSink::ForgetGl() {
  ResetPieces();
  anisotropyLimit_ = -1.0f;
}
