#pragma once
// The numbers of the device's render, sampler and texture-stage states and
// of their values. Callers and effect passes speak these numbers (they are
// the ones the drawing code and the effect files were written against);
// the hardware device turns them into graphics-library state.

#include <cstdint>

// ---- Render states.
enum RenderStateType : uint32_t {
  kRsZEnable = 7,
  kRsFillMode = 8,
  kRsShadeMode = 9,
  kRsZWriteEnable = 14,
  kRsAlphaTestEnable = 15,
  kRsLastPixel = 16,
  kRsSrcBlend = 19,
  kRsDestBlend = 20,
  kRsCullMode = 22,
  kRsZFunc = 23,
  kRsAlphaRef = 24,
  kRsAlphaFunc = 25,
  kRsDitherEnable = 26,
  kRsAlphaBlendEnable = 27,
  kRsFogEnable = 28,
  kRsSpecularEnable = 29,
  kRsStencilEnable = 52,
  kRsStencilFail = 53,
  kRsStencilZFail = 54,
  kRsStencilPass = 55,
  kRsStencilFunc = 56,
  kRsStencilRef = 57,
  kRsStencilMask = 58,
  kRsStencilWriteMask = 59,
  kRsTextureFactor = 60,
  kRsClipping = 136,
  kRsLighting = 137,
  kRsPointSize = 154,
  kRsMultisampleAntialias = 161,
  kRsColorWriteEnable = 168,
  kRsBlendOp = 171,
  kRsScissorTestEnable = 174,
  kRsSlopeScaleDepthBias = 175,
  kRsAntialiasedLineEnable = 176,
  kRsTwoSidedStencilMode = 185,
  kRsDepthBias = 195,
  kRsSeparateAlphaBlendEnable = 206,
  kRsSrcBlendAlpha = 207,
  kRsDestBlendAlpha = 208,
  kRsBlendOpAlpha = 209,
};
inline constexpr int kRenderStateCount = 255;

// Comparison functions (kRsZFunc, kRsAlphaFunc, kRsStencilFunc).
enum CompareFunc : uint32_t {
  kCmpNever = 1,
  kCmpLess = 2,
  kCmpEqual = 3,
  kCmpLessEqual = 4,
  kCmpGreater = 5,
  kCmpNotEqual = 6,
  kCmpGreaterEqual = 7,
  kCmpAlways = 8,
};

// Blend factors (kRsSrcBlend, kRsDestBlend).
enum BlendFactor : uint32_t {
  kBlendZero = 1,
  kBlendOne = 2,
  kBlendSrcColor = 3,
  kBlendInvSrcColor = 4,
  kBlendSrcAlpha = 5,
  kBlendInvSrcAlpha = 6,
  kBlendDestAlpha = 7,
  kBlendInvDestAlpha = 8,
  kBlendDestColor = 9,
  kBlendInvDestColor = 10,
  kBlendSrcAlphaSat = 11,
};

// Blend operations (kRsBlendOp).
enum BlendOp : uint32_t {
  kBlendOpAdd = 1,
  kBlendOpSubtract = 2,
  kBlendOpRevSubtract = 3,
  kBlendOpMin = 4,
  kBlendOpMax = 5,
};

// Stencil operations.
enum StencilOp : uint32_t {
  kStencilKeep = 1,
  kStencilZero = 2,
  kStencilReplace = 3,
  kStencilIncrSat = 4,
  kStencilDecrSat = 5,
  kStencilInvert = 6,
  kStencilIncr = 7,
  kStencilDecr = 8,
};

// Fill modes (kRsFillMode).
enum FillMode : uint32_t {
  kFillPoint = 1,
  kFillWireframe = 2,
  kFillSolid = 3,
};

// Cull modes (kRsCullMode). Counter-clockwise culling drops the triangles
// whose corners run counter-clockwise on the screen (y downwards), so the
// front faces are the clockwise ones.
inline constexpr uint32_t kCullNone = 1;
inline constexpr uint32_t kCullClockwise = 2;
inline constexpr uint32_t kCullCounterClockwise = 3;

// Colour write mask bits (kRsColorWriteEnable).
inline constexpr uint32_t kColorWriteRed = 1;
inline constexpr uint32_t kColorWriteGreen = 2;
inline constexpr uint32_t kColorWriteBlue = 4;
inline constexpr uint32_t kColorWriteAlpha = 8;

// ---- Sampler states.
enum SamplerStateType : uint32_t {
  kSampAddressU = 1,
  kSampAddressV = 2,
  kSampAddressW = 3,
  kSampBorderColor = 4,
  kSampMagFilter = 5,
  kSampMinFilter = 6,
  kSampMipFilter = 7,
  kSampMipMapLodBias = 8,
  kSampMaxMipLevel = 9,
  kSampMaxAnisotropy = 10,
};
inline constexpr int kSamplerStateCount = 255;
inline constexpr int kMaxSamplers = 8;

enum TextureFilter : uint32_t {
  kFilterNone = 0,
  kFilterPoint = 1,
  kFilterLinear = 2,
  kFilterAnisotropic = 3,
};

enum TextureAddress : uint32_t {
  kAddressWrap = 1,
  kAddressMirror = 2,
  kAddressClamp = 3,
  kAddressBorder = 4,
};

// ---- Texture-stage states (kept for the callers that set them; the
// programmable effects decide the actual combining).
enum TextureStageStateType : uint32_t {
  kTssColorOp = 1,
  kTssColorArg1 = 2,
  kTssColorArg2 = 3,
  kTssAlphaOp = 4,
  kTssAlphaArg1 = 5,
  kTssAlphaArg2 = 6,
  kTssTexCoordIndex = 11,
};
inline constexpr int kStageStateCount = 255;
inline constexpr int kMaxStages = 8;

inline constexpr uint32_t kTopDisable = 1;
inline constexpr uint32_t kTopSelectArg1 = 2;
inline constexpr uint32_t kTopModulate = 4;
inline constexpr uint32_t kTaCurrent = 1;

// ---- Result codes shared by every device (the numbers of the reporting
// tables in util/dxerror.h).
inline constexpr long kDeviceOk = 0;
inline constexpr long kErrInvalidCall = static_cast<long>(static_cast<int32_t>(0x8876086C));
inline constexpr long kErrDeviceLost = static_cast<long>(static_cast<int32_t>(0x88760868));
inline constexpr long kErrDeviceNotReset = static_cast<long>(static_cast<int32_t>(0x88760869));
inline constexpr long kErrOutOfVideoMemory = static_cast<long>(static_cast<int32_t>(0x8876017C));
inline constexpr long kErrOutOfMemory = static_cast<long>(static_cast<int32_t>(0x8007000E));
inline constexpr long kErrFail = static_cast<long>(static_cast<int32_t>(0x80004005));

// ---- Resource pools and usages.
enum ResourcePool : uint32_t {
  kPoolDefault = 0,    // lives with the device; lost on a reset
  kPoolManaged = 1,    // kept in memory by us and mirrored to the device
  kPoolSystemMem = 2,  // memory only; drawing reads it through a copy
  kPoolScratch = 3,    // memory only; never drawn from
};

inline constexpr uint32_t kUsageRenderTarget = 0x1;
inline constexpr uint32_t kUsageDepthStencil = 0x2;
inline constexpr uint32_t kUsageWriteOnly = 0x8;
inline constexpr uint32_t kUsageDynamic = 0x200;

// Lock flags of the vertex rings and textures.
inline constexpr uint32_t kLockReadOnlyFlag = 0x10;
inline constexpr uint32_t kLockNoOverwrite = 0x1000;
inline constexpr uint32_t kLockDiscard = 0x2000;

// Index formats of Device::CreateIndexBuffer.
inline constexpr uint32_t kIndexFormat16 = 101;
inline constexpr uint32_t kIndexFormat32 = 102;
