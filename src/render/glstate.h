#pragma once
// Turns the device's state numbers (renderstates.h) into OpenGL 3.3 core
// state. Every call but the constructor needs the GL context current.
//
// States GL cannot express (lighting, clipping, fog, specular, dither, shade
// mode, the texture-stage states of the fixed pipeline) are accepted and
// ignored: the programs decide what they stood for. A value a state does not
// know answers kErrInvalidCall and changes nothing.

#include <cstdint>

#include "render/hwstate.h"

class GlStateSink : public StateSink {
 public:
  // Sampler states reach GL sampler objects on these texture units.
  static constexpr int kSamplerUnits = 7;

  GlStateSink();
  ~GlStateSink() override;

  long SetRenderState(uint32_t state, uint32_t value) override;
  long SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override;
  long SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;
  long SetTexture(uint32_t stage, uint32_t glTexture) override;
  long SetProgram(uint32_t glProgram) override;
  long SetPixelShader(uint32_t shader) override;
  long SetFVF(uint32_t fvf) override;

  // Alpha test has no core GL state: the device reads it and hands it to the
  // programs.
  uint32_t AlphaTestFunc() const;  // kCmpAlways while alpha test is off
  float AlphaTestRef() const;      // ref / 255
  bool TakeAlphaTestChanged();     // true once after a change (and once at first)

  // The GL sampler object of a unit (0 until a sampler state was set there).
  uint32_t SamplerObject(int unit) const;

  // Deletes the GL sampler objects (the context must be current), or only
  // forgets them when the context is already gone. Either way the sink's
  // idea of the GL state starts again from GL's defaults.
  void ReleaseGl();
  void ForgetGl();

 private:
  struct Sampler {
    uint32_t object = 0;
    uint32_t minFilter = 1, magFilter = 1, mipFilter = 0;  // point, point, none
    uint32_t maxAnisotropy = 1;
  };

  void ApplyBlend();
  void ApplyStencilFunc();
  void ApplyStencilOp();
  void ApplyDepthBias();
  uint32_t EnsureSampler(int unit);
  void ApplyFilters(Sampler& s);
  float MaxAnisotropyLimit();
  void ResetPieces();

  // Blend (GL enums).
  uint32_t srcBlend_, destBlend_, blendOp_;
  bool separateAlpha_;
  uint32_t srcBlendAlpha_, destBlendAlpha_, blendOpAlpha_;
  // Stencil (GL enums and values).
  uint32_t stencilFunc_, stencilRef_, stencilMask_;
  uint32_t stencilFail_, stencilZFail_, stencilPass_;
  // Depth bias, as the state's float values.
  float depthBias_, slopeScale_;
  // Alpha test (state numbers).
  bool alphaTestEnable_ = false;
  uint32_t alphaFunc_ = 8;  // kCmpAlways
  uint32_t alphaRef_ = 0;
  bool alphaChanged_ = true;

  Sampler samplers_[kSamplerUnits];
  float anisotropyLimit_ = -1.0f;  // < 0 not asked yet, 0 not supported
};
