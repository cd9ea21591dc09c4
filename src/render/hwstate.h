#pragma once
// The state cache between the effect passes and the graphics library.
//
// Effect passes set the same render, sampler and stage states over and over
// (every pass of every draw restates its whole state list). HwState remembers
// the last value sent for each state and drops a call that would set the
// value already in force; everything else goes on to the StateSink, which
// turns the state numbers into graphics-library state.
//
// HwState belongs to the device (one per graphics context, owned by value or
// by unique_ptr); the device calls Reset whenever the context's state is no
// longer known, at least at the start of every frame.

#include <cstdint>

// Receives the state changes the cache lets through.
class StateSink {
 public:
  virtual ~StateSink();
  virtual long SetRenderState(uint32_t state, uint32_t value) = 0;
  virtual long SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) = 0;
  virtual long SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;
  virtual long SetTexture(uint32_t stage, uint32_t glTexture) = 0;  // GL_TEXTURE_2D name, 0 none
  virtual long SetProgram(uint32_t glProgram) = 0;  // the linked GL program (vertex-shader entry)
  virtual long SetPixelShader(uint32_t shader) = 0;  // kept for the cache; GL links it in the program
  virtual long SetFVF(uint32_t fvf) = 0;
};

class HwState {
 public:
  HwState();

  // Forgets every cached value (the vertex format becomes 0), zeroes the
  // counters and sends later calls to sink. Without a sink every call
  // answers kErrInvalidCall and nothing is cached.
  void Reset(StateSink* sink);

  // Cached calls: each counts; a value equal to the one in force is dropped
  // (and counted as skipped) with kDeviceOk; any other is stored and passed
  // to the sink, whose answer is returned. A value the sink refuses is not
  // kept, so the next call for that state reaches the sink again. Indices
  // beyond the cache (render states >= 255, samplers/stages >= 8, types
  // >= 255) go to the sink uncached.
  long SetRenderState(uint32_t state, uint32_t value);
  long SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
  long SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
  long SetTexture(uint32_t stage, uint32_t glTexture);
  long SetVertexShader(uint32_t glProgram);  // the GL program: SetProgram of the sink
  long SetPixelShader(uint32_t shader);
  long SetFVF(uint32_t fvf);

  // Marks one cached value unknown, for state changed behind the cache's
  // back: the next call for it reaches the sink whatever its value.
  void ForgetRenderState(uint32_t state);
  void ForgetSamplerState(uint32_t sampler, uint32_t type);
  void ForgetStageState(uint32_t stage, uint32_t type);
  void ForgetTexture(uint32_t stage);
  void ForgetProgram();
  void ForgetPixelShader();
  void ForgetFVF();

  // Calls made since the last Reset, and how many of them were dropped
  // because they repeated the value in force (statistics only).
  uint32_t CallCount() const;
  uint32_t SkippedCount() const;
  StateSink* Sink() const;

  static constexpr int kRenderStates = 255;
  static constexpr int kSamplers = 8;
  static constexpr int kSamplerStates = 255;
  static constexpr int kStages = 8;
  static constexpr int kStageStates = 255;
  static constexpr int kTextures = 8;

 private:
  // One cached value. Whether it is known is kept apart from the value, so
  // that every 32-bit value (0xFFFFFFFF masks included) can be cached.
  struct Entry {
    uint32_t value = 0xFFFFFFFFu;
    bool known = false;
  };
  template <typename Forward>
  long Cached(Entry* entry, uint32_t value, Forward forward);

  StateSink* sink_ = nullptr;
  uint32_t calls_ = 0;
  uint32_t skipped_ = 0;
  Entry renderStates_[kRenderStates];
  Entry samplerStates_[kSamplers][kSamplerStates];
  Entry stageStates_[kStages][kStageStates];
  Entry textures_[kTextures];
  Entry program_;
  Entry pixelShader_;
  Entry fvf_;
};
