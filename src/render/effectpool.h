#pragma once
// The effect pool: the effect parameters every effect shares.
//
// The device sets the shared shader inputs (matrices, lights, colours,
// times) once, by parameter number, and every effect reads them. The values
// live here as one std140 uniform block, the block `Shared` that
// data/shader/shared.fxh declares, with the members in EffectParam order
// (the samplers tex0 to tex4 and emap are bound to texture units instead and
// take no room in the block). The GL uniform buffer is made on the first
// Upload and bound at uniform binding point 0; an effect pass uploads what
// changed when it begins or commits.
//
// Every value is kept as floats; integer parameters are stored as GLSL int.
// Matrices arrive in the callers' row-major row-vector layout and are stored
// unchanged, so GLSL reads their transpose and the shaders write M * v.

#include <cstdint>
#include <vector>

struct Matrix4;

enum EffectParam : int {
  kParamTex0,
  kParamTex1,
  kParamTex2,
  kParamTex3,
  kParamTex4,
  kParamEmap,
  kParamWindStrength,
  kParamLightDirNeg,
  kParamTLightDirNeg,
  kParamLightAmbient,
  kParamLightDiffuse,
  kParamEyePos,
  kParamWorld,
  kParamView,
  kParamWorldView,
  kParamWorldViewProj,
  kParamProjection,
  kParamWorldToUV,
  kParamWorldToMaskUV,
  kParamWorldToDetailUV,
  kParamWorldToLMapUV,
  kParamModelUV,
  kParamBumpUV,
  kParamDiffuseColor,
  kParamSimTime,
  kParamFarDetailScale,
  kParamTerrainFarDetailScale,
  kParamObjectID,
  kParamUVOffset,
  kParamPhongSpecular,
  kParamFlowRate,
  kParamWater2Alpha,
  kParamWaterGlow,
  kParamTNormalQuadrants,
  kParamRegionAlphaRef,  // the 35 shared parameters, in this order
  kParamViewportSize,
  kParamTargetFlip,
  kParamAlphaFunc,
  kParamAlphaRef,  // device-only values
  kEffectParamCount
};

// The uniform binding point of the block "Shared".
inline constexpr int kSharedBlockBinding = 0;

// The number of parameters the effect files share by name (tex0 ... RegionAlphaRef).
inline constexpr int kSharedEffectParamCount = kParamRegionAlphaRef + 1;

// "tex0" ... "RegionAlphaRef", "ViewportSize", "TargetFlip", "AlphaFunc",
// "AlphaRef"; null out of range.
const char* EffectParamName(int param);
// The parameter of that name (case sensitive), or -1.
int FindEffectParam(const char* name);

class EffectPool {
 public:
  EffectPool();
  ~EffectPool();
  EffectPool(const EffectPool&) = delete;
  EffectPool& operator=(const EffectPool&) = delete;

  // Setters for a parameter of the block; out-of-range parameters, the
  // samplers and values beyond the parameter's size are ignored. A value
  // that does not change the block leaves it clean.
  void SetFloat(int param, float v);
  void SetInt(int param, int v);
  void SetFloats(int param, const float* v, int count);
  void SetVector(int param, float x, float y, float z, float w);
  void SetMatrix(int param, const Matrix4& m);
  // Reads count floats of the parameter (an integer parameter is converted);
  // what the parameter does not hold is set to 0.
  void GetFloats(int param, float* out, int count) const;
  int GetInt(int param) const;

  bool IsDirty() const { return dirty_; }

  // GL: makes the std140 uniform buffer on first use, uploads it when dirty,
  // binds it at point 0. Needs a current context.
  void Upload();
  // Forgets the GL buffer (deleting it when a context is current and
  // deleteBuffer is set): the context is going away or was lost.
  void ReleaseGl(bool deleteBuffer = true);
  // The GL buffer name, 0 before the first Upload.
  uint32_t GlBuffer() const { return buffer_; }

  // The block's bytes in std140 layout, and a parameter's byte offset in it
  // (-1 for the samplers and out of range); Size(param) its size in floats
  // (0 for the samplers).
  const std::vector<uint8_t>& Block() const { return block_; }
  int Offset(int param) const;
  int Size(int param) const;
  // The number of Uploads that sent data (for tests and statistics).
  uint32_t UploadCount() const { return uploads_; }

 private:
  std::vector<uint8_t> block_;
  bool dirty_ = true;
  uint32_t buffer_ = 0;
  uint32_t uploads_ = 0;
};
