/*
 * Turns clip-space vertices into rows of pixels for a span routine, and lines into single pixels.
 * SwProjectVertex rewrites a vertex in place, leaving 1/w in w, and must run once before the other
 * functions take that vertex. For a triangle, SwSetupTriangle picks the mip level and derives
 * gradients and edges, WalkRows steps the edges down the rows, and DrawSpan turns a row into calls
 * of the draw's routine. A line goes through SwMakeLine into a record that SwDrawLine walks.
 * Results leave through the draw's buffers and the output arguments; no other state is kept
 * between calls.
 */
#include "render/swraster_setup.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include <emmintrin.h>

namespace swraster_setup_detail {

constexpr float kDepthScale = 1073741824.0f;  // 2^30: z/w 0 .. 1 as 2.30 fixed point
// Compared with twice the area, so the real limit is half of this. It also keeps 1 / area2 in
// SwSetupTriangle at or below about 100000.
constexpr float kMinArea2 = 0.00001f;
constexpr int kSegment = 32;

// Nearest, ties to even (the processor's default rounding); values outside
// the 32-bit range and NaN give INT32_MIN.
inline int32_t RoundToInt(float v) {
  return _mm_cvtss_si32(_mm_set_ss(v));
}

// ceil and floor to integers; outside +-2^30 (and NaN) INT32_MIN, which
// every caller treats as nothing to draw or clamps.
inline int32_t CeilToInt(float v) {
  // Converting a float that does not fit an int32_t is undefined, so the range is checked first.
  // The negated form also catches NaN, for which both comparisons are false.
  if (!(v > -1073741824.0f && v < 1073741824.0f)) return std::numeric_limits<int32_t>::min();
  const int32_t t = static_cast<int32_t>(v);
  // The cast cuts towards zero, so just a positive fraction needs the extra one: 2.3 is cut to 2
  // and becomes 3, while -2.3 is cut to -2 and stays.
  return t + (static_cast<float>(t) < v ? 1 : 0);
}

inline int32_t FloorToInt(float v) {
  if (!(v > -1073741824.0f && v < 1073741824.0f)) return std::numeric_limits<int32_t>::min();
  const int32_t t = static_cast<int32_t>(v);
  // The mirror case of CeilToInt: -2.3 is cut to -2, which is greater, and becomes -3, while 2.3
  // stays 2.
  return t - (static_cast<float>(t) > v ? 1 : 0);
}

// The quantities a triangle interpolates, laid out in groups of four:
// x, z, 1/w, -; s0', t0', s1, t1; s2, t2, -, -; blue, green, red, alpha.
enum Lane : int {
  kX = 0,
  kZ = 1,
  kRhw = 2,
  kS0 = 4,
  kT0 = 5,
  kS1 = 6,
  kT1 = 7,
  kS2 = 8,
  kT2 = 9,
  kB = 12,
  kG = 13,
  kR = 14,
  kA = 15,
  kLanes = 16,
};

// The aligned SSE loads and stores on v require a 16-byte boundary. kLanes has to stay a multiple
// of four, because the loops step through whole groups.
struct alignas(16) Lanes {
  float v[kLanes];
};

// The vertex's lanes, with the stage-0 coordinates made perspective-ready
// in texels of the chosen level.
inline void LoadLanes(const SwVertex& vertex, float levelWidth, float levelHeight, Lanes& out) {
  out.v[kX] = vertex.x;
  out.v[kZ] = vertex.z;
  out.v[kRhw] = vertex.w;
  out.v[3] = 0.0f;
  // vertex.w already holds 1/w here. s/w changes linearly across the screen while s does not, so
  // s/w is what gets interpolated and DrawSpan divides by the interpolated 1/w.
  out.v[kS0] = vertex.s0 * vertex.w * levelWidth;
  out.v[kT0] = vertex.t0 * vertex.w * levelHeight;
  // Stage 1 and stage 2 are copied as they are: SwProjectVertex has already multiplied them by 1/w
  // and the texture size when the draw carries them.
  out.v[kS1] = vertex.s1;
  out.v[kT1] = vertex.t1;
  out.v[kS2] = vertex.s2;
  out.v[kT2] = vertex.t2;
  out.v[10] = 0.0f;
  out.v[11] = 0.0f;
  out.v[kB] = vertex.b;
  out.v[kG] = vertex.g;
  out.v[kR] = vertex.r;
  out.v[kA] = vertex.a;
}

// Per lane: out = from + offset * step (every lane, also the unused ones;
// the adds and multiplies are the single-precision ones of a scalar loop).
inline void AddScaled(const Lanes& from, float offset, const Lanes& step, Lanes& out) {
  const __m128 k = _mm_set1_ps(offset);
  for (int i = 0; i < kLanes; i += 4)
    _mm_store_ps(out.v + i,
                 _mm_add_ps(_mm_load_ps(from.v + i), _mm_mul_ps(k, _mm_load_ps(step.v + i))));
}

inline void AddLanes(Lanes& value, const Lanes& step) {
  for (int i = 0; i < kLanes; i += 4)
    _mm_store_ps(value.v + i, _mm_add_ps(_mm_load_ps(value.v + i), _mm_load_ps(step.v + i)));
}

// step = (to - from) / (yto - yfrom); value = from + (first row + 0.5 -
// yfrom) * step.
inline void SetupEdge(const Lanes& from, float fromY, const Lanes& to, float toY, int firstRow,
                      Lanes& value, Lanes& step) {
  // Not zero for the calls below: they are made when the two ends fall on different rows, and
  // equal y values give equal rows.
  const float dy = toY - fromY;
  const __m128 d = _mm_set1_ps(dy);
  for (int i = 0; i < kLanes; i += 4)
    _mm_store_ps(step.v + i,
                 _mm_div_ps(_mm_sub_ps(_mm_load_ps(to.v + i), _mm_load_ps(from.v + i)), d));
  // Moves the start from the vertex to the centre of the first row. With fromY 10.2 and firstRow
  // 10 the centre is 10.5, so the values begin 0.3 steps along the edge.
  AddScaled(from, static_cast<float>(firstRow) + 0.5f - fromY, step, value);
}

// Everything a span of the triangle needs besides its row's edge values.
struct TriangleContext {
  // Borrowed, not owned; the context lives on SwSetupTriangle's stack and ends with that call.
  const SwDrawRecord* draw;
  Lanes gradient;  // d/dx of every lane
  // The fields that are the same for the whole triangle. DrawSpan copies them and fills in the
  // rest for its row.
  SwSpanState templ;
  int32_t zStep;
  int16_t colourStep[4];
  bool uv1, uv2, colour;
};

// The first pixel and the running values of one row, then the span in
// segments of 32 pixels with the division at each segment's end.
void DrawSpan(const TriangleContext& tc, const Lanes& left, float rightX, int row) {
  const SwDrawRecord& draw = *tc.draw;
  const float leftX = left.v[kX];
  // A pixel belongs to the span when its centre lies in [leftX, rightX). Edges at 3.2 and 7.5 give
  // first 3 and end 7: centre 3.5 is inside, centre 7.5 sits on the right edge and is left to the
  // neighbour.
  int first = CeilToInt(leftX - 0.5f);
  int end = CeilToInt(rightX - 0.5f);
  // Edges stay inside the viewport; keep rounding at its border from
  // reaching outside the buffers.
  if (first < 0) first = 0;
  if (end > draw.width) end = draw.width;
  if (first >= end) return;

  SwSpanState span = tc.templ;
  // Distance from the edge to the first pixel's centre, taken after the clamp of first, so that
  // the start values match the pixel really drawn; 0.3 for an edge at 3.2.
  const float p = static_cast<float>(first) + 0.5f - leftX;
  // The pitches count elements of the typed pointers, not bytes. The row is widened before the
  // multiplication so that the product cannot overflow 32 bits.
  span.colour = draw.colourBits + static_cast<ptrdiff_t>(row) * draw.colourPitch + first;
  span.depth = draw.depthBits + static_cast<ptrdiff_t>(row) * draw.depthPitch + first;
  span.stencil = draw.stencilBits + static_cast<ptrdiff_t>(row) * draw.stencilPitch + first;
  span.z = static_cast<uint32_t>(RoundToInt((left.v[kZ] + p * tc.gradient.v[kZ]) * kDepthScale));
  span.zStep = tc.zStep;
  if (tc.colour) {
    for (int i = 0; i < 4; ++i) {
      const float c = left.v[kB + i] + p * tc.gradient.v[kB + i];
      // Colour ends up with 6 fractional bits: 255 becomes 65280, then 16320, which still fits the
      // signed 16 bits. The steps in SwSetupTriangle use the same scale and must change together
      // with this line.
      span.colour16[i] = static_cast<int16_t>(RoundToInt(c * 256.0f) >> 2);
      span.colourStep[i] = tc.colourStep[i];
    }
  }

  const float r0 = left.v[kRhw] + p * tc.gradient.v[kRhw];
  const float dr = tc.gradient.v[kRhw];
  const int count = end - first;
  const __m128 rv = _mm_set1_ps(r0);
  const __m128 scale = _mm_set1_ps(4096.0f);
  const __m128 g01 = _mm_load_ps(tc.gradient.v + kS0);
  const __m128 u01 = _mm_add_ps(_mm_load_ps(left.v + kS0), _mm_mul_ps(_mm_set1_ps(p), g01));
  // Dividing s/w by 1/w gives back true texel coordinates at the first pixel, for stages 0 and 1
  // in one go.
  __m128 start01 = _mm_div_ps(u01, rv);
  __m128 g2 = _mm_setzero_ps(), u2 = _mm_setzero_ps(), start2 = _mm_setzero_ps();
  if (tc.uv2) {
    g2 = _mm_load_ps(tc.gradient.v + kS2);
    u2 = _mm_add_ps(_mm_load_ps(left.v + kS2), _mm_mul_ps(_mm_set1_ps(p), g2));
    start2 = _mm_div_ps(u2, rv);
  }
  // The perspective division is done at segment ends and the coordinates run linearly in between.
  // A span of 70 pixels is cut into 32, 32 and 6, with m at 32, 64 and 70.
  for (int k = 0; k < count; k += kSegment) {
    const int n = std::min(kSegment, count - k);
    const float m = static_cast<float>(k + n);
    const __m128 mv = _mm_set1_ps(m);
    const __m128 den = _mm_set1_ps(r0 + m * dr);
    const __m128 nv = _mm_set1_ps(static_cast<float>(n));
    // Evaluated from the start of the span with m, not by adding to the previous end, so rounding
    // errors do not pile up along the row.
    const __m128 end01 = _mm_div_ps(_mm_add_ps(u01, _mm_mul_ps(mv, g01)), den);
    alignas(16) int32_t fixed[4], steps[4];
    // Texel coordinates become fixed point with 12 fractional bits: 2.5 is stored as 10240, and a
    // move of 16 texels over 32 pixels gives a step of 2048.
    _mm_store_si128(reinterpret_cast<__m128i*>(fixed), _mm_cvtps_epi32(_mm_mul_ps(start01, scale)));
    _mm_store_si128(reinterpret_cast<__m128i*>(steps),
                    _mm_cvtps_epi32(_mm_div_ps(_mm_mul_ps(_mm_sub_ps(end01, start01), scale), nv)));
    span.s0 = fixed[0];
    span.t0 = fixed[1];
    span.ds0 = steps[0];
    span.dt0 = steps[1];
    if (tc.uv1) {
      span.s1 = fixed[2];
      span.t1 = fixed[3];
      span.ds1 = steps[2];
      span.dt1 = steps[3];
    }
    // The end of this segment is the start of the next, which saves a division and leaves no jump
    // in the texture between them.
    start01 = end01;
    if (tc.uv2) {
      const __m128 end2 = _mm_div_ps(_mm_add_ps(u2, _mm_mul_ps(mv, g2)), den);
      // fixed and steps are used again here, so the stage-0 and stage-1 values must have been
      // copied to the span before this.
      _mm_store_si128(reinterpret_cast<__m128i*>(fixed),
                      _mm_cvtps_epi32(_mm_mul_ps(start2, scale)));
      _mm_store_si128(reinterpret_cast<__m128i*>(steps),
                      _mm_cvtps_epi32(_mm_div_ps(_mm_mul_ps(_mm_sub_ps(end2, start2), scale), nv)));
      span.s2 = fixed[0];
      span.t2 = fixed[1];
      span.ds2 = steps[0];
      span.dt2 = steps[1];
      start2 = end2;
    }
    span.count = n;
    // The pointers, depth and colour are set once, before the loop, so the loop counts on the
    // routine to leave them in span at the pixel after the segment.
    draw.routine(span);
  }
}

// Draws the rows [firstRow, endRow) that fall in the band, stepping the
// edges row by row from the first; false once the band is passed.
bool WalkRows(const TriangleContext& tc, Lanes& left, const Lanes& leftStep, float& rightX,
              float rightStep, int firstRow, int endRow, int bandTop, int bandBottom) {
  for (int row = firstRow; row < endRow; ++row) {
    // Tells the caller that the rest of the triangle lies below the band, so that its lower half
    // need not be set up.
    if (row >= bandBottom) return false;
    if (row >= bandTop) DrawSpan(tc, left, rightX, row);
    // Rows above the band are stepped through as well. Jumping straight to bandTop would round
    // differently from repeated addition, and the bands would no longer agree on an edge.
    AddLanes(left, leftStep);
    rightX += rightStep;
  }
  return true;
}

// The first row whose centre lies below y. For y 10.5 the result is 11, so a centre exactly on a
// horizontal edge goes to the triangle above it and not to both.
inline int RowOf(float y) { return FloorToInt(y + 0.5f); }

// The index of the vertex that starts the cyclic order (a, b, c): the
// first whose y is not greater than either other y.
inline int TopIndex(float ya, float yb, float yc) {
  // On a tie the earlier index of the cyclic order wins, except that c and a tied give a. The
  // caller relies on the order being kept: it tells the right side from the left.
  if (ya <= yb && ya <= yc) return 0;
  if (yb <= yc && yb <= ya) return 1;
  return 2;
}

}  // namespace swraster_setup_detail

void SwProjectVertex(const SwRasterState& state, uint32_t interpolants, SwVertex& v) {
  using namespace swraster_setup_detail;
  const float rhw = 1.0f / v.w;
  // Maps -1 .. 1 to the viewport, with y turned over because rows count downwards. With half sizes
  // 320 and 240, x/w and y/w of 0.5 land on 480 and 120.
  const float x = (v.x * rhw + 1.0f) * state.halfWidth;
  const float y = (1.0f - v.y * rhw) * state.halfHeight;
  v.z = v.z * rhw;
  v.w = rhw;
  // Limited to the viewport; a position that is not a number lands on 0.
  v.x = x >= 0.0f ? (x <= state.widthF ? x : state.widthF) : 0.0f;
  v.y = y >= 0.0f ? (y <= state.heightF ? y : state.heightF) : 0.0f;
  // Stage 0 is missing here because its scale depends on the mip level, which is chosen per
  // triangle; LoadLanes applies it.
  if (interpolants & kSwInterpUv1) {
    v.s1 = v.s1 * rhw * state.stage1.level.width;
    v.t1 = v.t1 * rhw * state.stage1.level.height;
  }
  if (interpolants & kSwInterpUv2) {
    v.s2 = v.s2 * rhw * state.stage2.level.width;
    v.t2 = v.t2 * rhw * state.stage2.level.height;
  }
}

float SwTriangleArea2(const SwVertex& a, const SwVertex& b, const SwVertex& c) {
  // Positive when a, b, c run clockwise on the screen, with y downwards: (0,0), (10,0), (0,10)
  // gives 100. The opposite order gives -100 and is not drawn.
  return (c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x);
}

bool SwTriangleRows(const SwVertex& a, const SwVertex& b, const SwVertex& c, int* firstRow,
                    int* endRow) {
  using namespace swraster_setup_detail;
  // Not-a-number areas fail the test as well.
  if (!(SwTriangleArea2(a, b, c) >= kMinArea2)) return false;
  // The same row rounding as in SwSetupTriangle, so the reported rows are those walked there.
  // Change both together.
  const int top = TopIndex(a.y, b.y, c.y);
  const float ys[3] = {a.y, b.y, c.y};
  const int topRow = RowOf(ys[top]);
  const int secondRow = RowOf(ys[(top + 1) % 3]);
  const int thirdRow = RowOf(ys[(top + 2) % 3]);
  const int lowRow = std::max(secondRow, thirdRow);
  // Equal rows mean that no row centre lies between top and bottom. The outputs are left untouched
  // on failure.
  if (topRow >= lowRow || topRow < 0) return false;
  *firstRow = topRow;
  *endRow = lowRow;
  return true;
}

int SwSelectMipLevel(const SwVertex& a, const SwVertex& b, const SwVertex& c, float level0Width,
                     float level0Height, int levelCount) {
  using namespace swraster_setup_detail;
  if (levelCount <= 1) return 0;
  const float sa = a.s0 * level0Width, ta = a.t0 * level0Height;
  const float sb = b.s0 * level0Width, tb = b.t0 * level0Height;
  const float sc = c.s0 * level0Width, tc = c.t0 * level0Height;
  // Both sums use the same formula for twice the area, so the factor and the sign drop out of the
  // ratio.
  const float pixels =
      (a.x + b.x) * (b.y - a.y) + (a.x + c.x) * (a.y - c.y) + (c.y - b.y) * (b.x + c.x);
  const float texels = (sa + sb) * (tb - ta) + (sa + sc) * (ta - tc) + (tc - tb) * (sb + sc);
  if (std::fabs(pixels) < kMinArea2) return levelCount - 1;
  const float ratio = std::fabs(texels / pixels);
  // A ratio too large for the cast, or NaN, takes the largest integer. The loop makes that level
  // 15, before the limit to the last level.
  int32_t k = ratio < 2147483647.0f ? static_cast<int32_t>(ratio) : 2147483647;
  int level = 0;
  // Each level has a quarter of the texels of the one before. A ratio of 16 goes 16, 4, 1 and
  // gives level 2; 3 already gives level 1, and 2 stays on level 0.
  while (k >= 3) {
    k >>= 2;
    ++level;
  }
  return std::min(level, levelCount - 1);
}

void SwSetupTriangle(const SwDrawRecord& draw, const SwVertex& a, const SwVertex& b,
                     const SwVertex& c, int bandTop, int bandBottom) {
  using namespace swraster_setup_detail;
  const float area2 = SwTriangleArea2(a, b, c);
  if (!(area2 >= kMinArea2) || draw.routine == nullptr) return;
  bandTop = std::max(bandTop, 0);
  bandBottom = std::min(bandBottom, draw.height);
  if (bandTop >= bandBottom) return;

  TriangleContext tc;
  tc.draw = &draw;
  tc.uv1 = (draw.interpolants & kSwInterpUv1) != 0;
  tc.uv2 = (draw.interpolants & kSwInterpUv2) != 0;
  tc.colour = (draw.interpolants & kSwInterpColour) != 0;

  // Mip level and the perspective-ready stage-0 coordinates.
  float levelWidth = 0.0f, levelHeight = 0.0f;
  SwSpanState& t = tc.templ;
  // Without levels the stage-0 sizes stay 0, and with them the s0 and t0 lanes; the tex0 fields
  // are not set, so the routine must not read stage 0.
  if (draw.stage0.levelCount > 0) {
    const int levelCount = std::min(draw.stage0.levelCount, kSwMaxLevels);
    const SwTextureLevel& level = draw.stage0.levels[SwSelectMipLevel(
        a, b, c, draw.stage0.levels[0].width, draw.stage0.levels[0].height, levelCount)];
    levelWidth = level.width;
    levelHeight = level.height;
    t.tex0 = level.bits;
    t.tex0WidthMask = level.widthMask;
    t.tex0HeightMask = level.heightMask;
    t.tex0Shift = level.rowShift;
  }
  t.tex1 = draw.stage1.bits;
  t.tex1WidthMask = draw.stage1.widthMask;
  t.tex1HeightMask = draw.stage1.heightMask;
  t.tex1Shift = draw.stage1.rowShift;
  t.tex2 = draw.stage2.bits;
  t.tex2WidthMask = draw.stage2.widthMask;
  t.tex2HeightMask = draw.stage2.heightMask;
  t.tex2Shift = draw.stage2.rowShift;
  t.stencilRef = draw.stencilRef;
  t.objectId = draw.objectId;
  t.shadowColour = draw.shadowColour;

  Lanes v[3];
  LoadLanes(a, levelWidth, levelHeight, v[0]);
  LoadLanes(b, levelWidth, levelHeight, v[1]);
  LoadLanes(c, levelWidth, levelHeight, v[2]);

  // Gradients along x: dQ/dx = d ((Qb - Qa) dy2 - (Qc - Qa) dy1).
  const float d = 1.0f / area2;
  const float dy1 = b.y - a.y;
  const float dy2 = c.y - a.y;
  {
    const __m128 dv = _mm_set1_ps(d), d1 = _mm_set1_ps(dy1), d2 = _mm_set1_ps(dy2);
    for (int i = 0; i < kLanes; i += 4) {
      const __m128 qa = _mm_load_ps(v[0].v + i);
      const __m128 qb = _mm_load_ps(v[1].v + i);
      const __m128 qc = _mm_load_ps(v[2].v + i);
      _mm_store_ps(tc.gradient.v + i,
                   _mm_mul_ps(dv, _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(qb, qa), d2),
                                             _mm_mul_ps(_mm_sub_ps(qc, qa), d1))));
    }
  }
  tc.zStep = RoundToInt(tc.gradient.v[kZ] * kDepthScale);
  for (int i = 0; i < 4; ++i)
    tc.colourStep[i] =
        tc.colour ? static_cast<int16_t>(RoundToInt(tc.gradient.v[kB + i] * 256.0f) >> 2) : 0;

  // Top, second and third in the triangle's own cyclic order.
  const float ys[3] = {a.y, b.y, c.y};
  const int top = TopIndex(ys[0], ys[1], ys[2]);
  const int second = (top + 1) % 3, third = (top + 2) % 3;
  const float yTop = ys[top], ySecond = ys[second], yThird = ys[third];
  const int topRow = RowOf(yTop);
  const int secondRow = RowOf(ySecond);
  const int thirdRow = RowOf(yThird);
  const int lowRow = std::max(secondRow, thirdRow);
  // Past this test the top and the lowest vertex lie on different rows, which the divisions by the
  // long edge's height below depend on.
  if (topRow >= lowRow || lowRow <= bandTop || topRow >= bandBottom) return;
  // Projected vertices lie inside the viewport; anything else is not walked.
  if (topRow < 0 || lowRow > draw.height) return;

  Lanes left, leftStep;
  float rightX, rightStep;
  if (yThird < ySecond) {
    // The long edge top -> second is on the right; on the left top ->
    // third, then third -> second.
    rightStep = (v[second].v[kX] - v[top].v[kX]) / (ySecond - yTop);
    // rightX runs on through both calls of WalkRows, which advance it by reference; just the left
    // edge is started anew at the third vertex.
    rightX = v[top].v[kX] + (static_cast<float>(topRow) + 0.5f - yTop) * rightStep;
    // A flat top has no rows here, and its edge could have a height of zero to divide by.
    if (topRow < thirdRow) {
      SetupEdge(v[top], yTop, v[third], yThird, topRow, left, leftStep);
      if (!WalkRows(tc, left, leftStep, rightX, rightStep, topRow, thirdRow, bandTop, bandBottom))
        return;
    }
    if (thirdRow < secondRow) {
      SetupEdge(v[third], yThird, v[second], ySecond, thirdRow, left, leftStep);
      WalkRows(tc, left, leftStep, rightX, rightStep, thirdRow, secondRow, bandTop, bandBottom);
    }
  } else {
    // The long edge top -> third is on the left; on the right top ->
    // second, then second -> third.
    SetupEdge(v[top], yTop, v[third], yThird, topRow, left, leftStep);
    if (topRow < secondRow) {
      rightStep = (v[second].v[kX] - v[top].v[kX]) / (ySecond - yTop);
      rightX = v[top].v[kX] + (static_cast<float>(topRow) + 0.5f - yTop) * rightStep;
      if (!WalkRows(tc, left, leftStep, rightX, rightStep, topRow, secondRow, bandTop, bandBottom))
        return;
    }
    // left keeps running from the upper part, since its edge has no corner here; the right edge
    // starts again at the first row centre past the second vertex.
    if (secondRow < thirdRow) {
      rightStep = (v[third].v[kX] - v[second].v[kX]) / (yThird - ySecond);
      rightX = v[second].v[kX] + (static_cast<float>(secondRow) + 0.5f - ySecond) * rightStep;
      WalkRows(tc, left, leftStep, rightX, rightStep, secondRow, thirdRow, bandTop, bandBottom);
    }
  }
}

// ---- Lines.

uint32_t SwBlendLinePixel(uint32_t pixel, uint32_t colour, float alpha) {
  uint32_t result = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int old = static_cast<int>((pixel >> shift) & 0xFF);
    const int line = static_cast<int>((colour >> shift) & 0xFF);
    float mixed = static_cast<float>(old) + static_cast<float>(line - old) * alpha;
    mixed = mixed >= 0.0f ? (mixed <= 255.0f ? mixed : 255.0f) : 0.0f;
    result |= static_cast<uint32_t>(static_cast<int>(mixed)) << shift;
  }
  return result;
}

namespace swraster_setup_detail {

// trunc(v + 0.5) limited to 0 .. last.
inline int32_t LinePixel(float v, int32_t last) {
  const float shifted = v + 0.5f;
  if (!(shifted >= 0.0f)) return 0;
  // An empty buffer has last -1; the maximum turns that into 0 instead of a negative position.
  if (shifted >= static_cast<float>(last)) return std::max(last, 0);
  return static_cast<int32_t>(shifted);
}

// A colour channel cut to a byte.
inline uint32_t LineByte(float v) {
  if (!(v >= 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint32_t>(v);
}

}  // namespace swraster_setup_detail

bool SwMakeLine(const SwVertex& a, const SwVertex& b, int width, int height, SwLineMode mode,
                SwLineRecord* line) {
  using namespace swraster_setup_detail;
  line->x0 = LinePixel(a.x, width - 1);
  line->y0 = LinePixel(a.y, height - 1);
  line->x1 = LinePixel(b.x, width - 1);
  line->y1 = LinePixel(b.y, height - 1);
  if (line->x0 == line->x1 && line->y0 == line->y1) return false;
  line->colour = 0xFF000000u | (LineByte(a.r) << 16) | (LineByte(a.g) << 8) | LineByte(a.b);
  line->alpha = a.a / 255.0f;
  line->mode = mode;
  line->depth = 0;
  line->depthStep = 0;
  if (mode != kSwLine2D) {
    // At least 1, because equal end points have returned already, so the division for depthStep is
    // defined.
    const int major = std::max(std::abs(line->x1 - line->x0), std::abs(line->y1 - line->y0));
    const int64_t start = static_cast<int64_t>(RoundToInt(a.z * kDepthScale)) - 1000;
    line->depth = static_cast<uint32_t>(std::max<int64_t>(start, 0));
    line->depthStep = RoundToInt(kDepthScale * (b.z - a.z) / static_cast<float>(major));
  }
  return true;
}

void SwDrawLine(const SwDrawRecord& draw, const SwLineRecord& line, int bandTop, int bandBottom) {
  using namespace swraster_setup_detail;
  bandTop = std::max(bandTop, 0);
  bandBottom = std::min(bandBottom, draw.height);
  const int dx = line.x1 - line.x0, dy = line.y1 - line.y0;
  const int adx = std::abs(dx), ady = std::abs(dy);
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const bool xMajor = ady < adx;
  const int major = xMajor ? adx : ady;
  const int minor = xMajor ? ady : adx;
  // Integer Bresenham walk. From (0,0) to (5,2) the error starts at -1 and the pixels are (0,0),
  // (1,0), (2,1), (3,1), (4,2).
  int error = 2 * minor - major;
  int x = line.x0, y = line.y0;
  uint32_t depth = line.depth;
  const bool blend = line.alpha < 0.99f;
  for (int i = 0; i < major; ++i) {
    // The walk starts at the first end point in every band and skips pixels outside, so error and
    // depth reach a given pixel with the same values whichever band draws it.
    if (y >= bandTop && y < bandBottom && x >= 0 && x < draw.width) {
      bool draws = true;
      if (line.mode != kSwLine2D) {
        uint32_t& stored = draw.depthBits[static_cast<ptrdiff_t>(y) * draw.depthPitch + x];
        draws = depth < stored;
        // kSwLine3D is tested against the depth buffer but leaves it unchanged.
        if (draws && line.mode == kSwLine3DWriteZ) stored = depth;
      }
      if (draws) {
        uint32_t& pixel = draw.colourBits[static_cast<ptrdiff_t>(y) * draw.colourPitch + x];
        pixel = blend ? SwBlendLinePixel(pixel, line.colour, line.alpha) : line.colour;
      }
    } else if ((sy > 0 && y >= bandBottom) || (sy < 0 && y < bandTop)) {
      break;  // rows only move further from the band
    }
    if (error >= 0) {
      if (xMajor)
        y += sy;
      else
        x += sx;
      error -= 2 * major;
    }
    error += 2 * minor;
    if (xMajor)
      x += sx;
    else
      y += sy;
    // Unsigned addition wraps modulo 2^32, so a negative step converted this way subtracts as
    // intended.
    depth += static_cast<uint32_t>(line.depthStep);
  }
}
