#pragma once
// The span routines of the software rasterizer: each draws one run of at
// most 32 pixels of one row (SwSpanState, swraster.h) for one fixed case of
// stencil test, depth test, texture fetch, alpha test, colour modulation,
// blending and gray conversion, with no decision on render state inside
// the pixel loop. The four channels of a pixel are worked on together as
// 16-bit lanes holding value * 64, with saturating adds and high-half
// multiplies; the results are the same on every machine.

#include <cstdint>

#include "render/swraster.h"

// The gray conversion's constants: weights for blue, green, red and alpha,
// the scale and the offset (set once when the program starts).
struct SpanGrayConstants {
  int16_t weights[4];
  uint16_t scale;
  int16_t offset;
};
const SpanGrayConstants& GetSpanGrayConstants();

void SpanTex(SwSpanState& span);
void SpanZTestTexBlend(SwSpanState& span);
void SpanZTestTexBlendSrc(SwSpanState& span);
void SpanZTestTexModBlend(SwSpanState& span);
void SpanStEqZTestTexModBlend(SwSpanState& span);
void SpanZTestWriteTexMod(SwSpanState& span);
void SpanTexMod(SwSpanState& span);
void SpanZTestWriteTexModA128(SwSpanState& span);
void SpanZTestWriteTexClampA128(SwSpanState& span);
void SpanZTestWriteTexClamp(SwSpanState& span);
void SpanTexClampModAdd(SwSpanState& span);
void SpanColorBlend(SwSpanState& span);
void SpanTexModA128(SwSpanState& span);
void SpanZTestTexModA128(SwSpanState& span);
void SpanZTestTexModA128Blend(SwSpanState& span);
void SpanTexModA128Blend(SwSpanState& span);
void SpanTexBlendSrc(SwSpanState& span);
void SpanTexBlendSrcGrayAfter(SwSpanState& span);
void SpanTexBlend(SwSpanState& span);
void SpanTexBlendGrayAfter(SwSpanState& span);
void SpanTexClampBlendSrc(SwSpanState& span);
void SpanZTestTexClampA9BlendSrc(SwSpanState& span);
void SpanTexClampBlend(SwSpanState& span);
void SpanZTestTexClampBlend(SwSpanState& span);
void SpanTexModBlendSrc(SwSpanState& span);
void SpanZTestTexModBlendSrc(SwSpanState& span);
void SpanTexModBlend(SwSpanState& span);
void SpanZWriteTexClampModA128BlendSrc(SwSpanState& span);
void SpanZWriteTexClampModBlend(SwSpanState& span);
void SpanZLessWriteColorTexAlphaA128BlendSrc(SwSpanState& span);
void SpanZLessWriteColorBlend(SwSpanState& span);
void SpanZTestWrite(SwSpanState& span);
void SpanZTestTexModMaskBlend(SwSpanState& span);
void SpanStGeZTestTexA17BlendSrc(SwSpanState& span);
void SpanStGeZTestTexA17BlendSrcStInc(SwSpanState& span);
void SpanZTestWriteIdA128(SwSpanState& span);
void SpanZTestWriteId(SwSpanState& span);
void SpanZTestShadowA128(SwSpanState& span);
void SpanZTestShadow(SwSpanState& span);
void SpanTexClampMul(SwSpanState& span);
void SpanTexClampBlueColorBlend(SwSpanState& span);
void SpanZTestTexClampModA9Blend(SwSpanState& span);
void SpanZTestWriteTexModA128Gray(SwSpanState& span);
void SpanZTestWriteTexModGray(SwSpanState& span);
void SpanZTestTexGrayBlend(SwSpanState& span);
void SpanZTestTexGrayBlendSrc(SwSpanState& span);
void SpanZTestTexModGrayBlendSrc(SwSpanState& span);
void SpanZTestTexClampModA9GrayBlend(SwSpanState& span);
void SpanTexClampGrayBlendSrc(SwSpanState& span);
void SpanZTestTexClampA9GrayBlendSrc(SwSpanState& span);
void SpanZTestTexClampGrayBlend(SwSpanState& span);
void SpanZTestWriteTexClampA128Gray(SwSpanState& span);
void SpanZTestWriteTexClampGray(SwSpanState& span);
void SpanTexModGrayBlendSrc(SwSpanState& span);
void SpanZTestTexModGrayBlend(SwSpanState& span);
void SpanTexModGrayBlend(SwSpanState& span);
void SpanTexClampGrayBlend(SwSpanState& span);
void SpanZWriteTexClampModA128GrayBlendSrc(SwSpanState& span);
void SpanZWriteTexClampModGrayBlend(SwSpanState& span);
void SpanZTestStWrite(SwSpanState& span);
void SpanStEqZWrite(SwSpanState& span);
void SpanStEqZTestZClear(SwSpanState& span);
void SpanStEqZTestTexMod(SwSpanState& span);
void SpanStEqZTestTexModA128(SwSpanState& span);
void SpanStEqZTestTexModA128Gray(SwSpanState& span);
void SpanStEqZTestTexModGray(SwSpanState& span);
void SpanZTestWriteTexClampA9BlendSrcStWrite(SwSpanState& span);
void SpanZTestWriteTexClampA9GrayBlendSrcStWrite(SwSpanState& span);
void SpanZTestWriteTexModStWrite(SwSpanState& span);
void SpanZTestWriteTexModMaskFullStWrite(SwSpanState& span);
void SpanZTestWriteTexModGrayMaskFullStWrite(SwSpanState& span);
void SpanStEqZTestTexModMaskBlend(SwSpanState& span);
void SpanStEqTexModMaskBlend(SwSpanState& span);
void SpanStEqZTestTexModGrayMaskBlend(SwSpanState& span);
void SpanStEqTexModGrayMaskBlend(SwSpanState& span);
