#include "render/hwstate.h"

#include "render/renderstates.h"

StateSink::~StateSink() = default;

HwState::HwState() { Reset(nullptr); }

void HwState::Reset(StateSink* sink) {
  sink_ = sink;
  calls_ = 0;
  skipped_ = 0;
  const Entry unknown;
  for (Entry& e : renderStates_) e = unknown;
  for (auto& sampler : samplerStates_)
    for (Entry& e : sampler) e = unknown;
  for (auto& stage : stageStates_)
    for (Entry& e : stage) e = unknown;
  for (Entry& e : textures_) e = unknown;
  program_ = unknown;
  pixelShader_ = unknown;
  // No vertex format is in force after a reset: FVF 0 is known.
  fvf_.value = 0;
  fvf_.known = true;
}

template <typename Forward>
long HwState::Cached(Entry* entry, uint32_t value, Forward forward) {
  ++calls_;
  if (entry && entry->known && entry->value == value) {
    ++skipped_;
    return kDeviceOk;
  }
  if (!sink_) {
    if (entry) entry->known = false;
    return kErrInvalidCall;
  }
  const long hr = forward();
  if (entry) {
    // Keep only what the sink took: a refused value is not in force.
    entry->value = value;
    entry->known = hr >= 0;
  }
  return hr;
}

long HwState::SetRenderState(uint32_t state, uint32_t value) {
  Entry* e = state < kRenderStates ? &renderStates_[state] : nullptr;
  return Cached(e, value, [&] { return sink_->SetRenderState(state, value); });
}

long HwState::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  Entry* e = sampler < kSamplers && type < kSamplerStates ? &samplerStates_[sampler][type] : nullptr;
  return Cached(e, value, [&] { return sink_->SetSamplerState(sampler, type, value); });
}

long HwState::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  Entry* e = stage < kStages && type < kStageStates ? &stageStates_[stage][type] : nullptr;
  return Cached(e, value, [&] { return sink_->SetTextureStageState(stage, type, value); });
}

long HwState::SetTexture(uint32_t stage, uint32_t glTexture) {
  Entry* e = stage < kTextures ? &textures_[stage] : nullptr;
  return Cached(e, glTexture, [&] { return sink_->SetTexture(stage, glTexture); });
}

long HwState::SetVertexShader(uint32_t glProgram) {
  return Cached(&program_, glProgram, [&] { return sink_->SetProgram(glProgram); });
}

long HwState::SetPixelShader(uint32_t shader) {
  return Cached(&pixelShader_, shader, [&] { return sink_->SetPixelShader(shader); });
}

long HwState::SetFVF(uint32_t fvf) {
  return Cached(&fvf_, fvf, [&] { return sink_->SetFVF(fvf); });
}

void HwState::ForgetRenderState(uint32_t state) {
  if (state < kRenderStates) renderStates_[state].known = false;
}

void HwState::ForgetSamplerState(uint32_t sampler, uint32_t type) {
  if (sampler < kSamplers && type < kSamplerStates) samplerStates_[sampler][type].known = false;
}

void HwState::ForgetStageState(uint32_t stage, uint32_t type) {
  if (stage < kStages && type < kStageStates) stageStates_[stage][type].known = false;
}

void HwState::ForgetTexture(uint32_t stage) {
  if (stage < kTextures) textures_[stage].known = false;
}

void HwState::ForgetProgram() { program_.known = false; }
void HwState::ForgetPixelShader() { pixelShader_.known = false; }
void HwState::ForgetFVF() { fvf_.known = false; }

uint32_t HwState::CallCount() const { return calls_; }
uint32_t HwState::SkippedCount() const { return skipped_; }
StateSink* HwState::Sink() const { return sink_; }
