// The software rasterizer's span routines: the pixel arithmetic on a few
// known values (modulation, blending, adding, multiplying, gray), the
// tests (alpha thresholds, depth <= and <, stencil = and >=, the stage-2
// mask), texture addressing at the edges, which routines store depth
// before their alpha test, the stepping across a split span, and every
// routine against a plain per-channel model of the formulas over seeded
// random pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "render/swspans.h"

namespace {

// ---------------------------------------------------------------------
// The steps of each routine, written out as the routine table reads.
//   stencil: "" | "=" | ">=" | "write" (reference) | ">=,inc" (reference + 1)
//   depth:   "" | "<=" | "<=,write" | "<=,first" | "<,write" | "write" | "<=,far"
//   fetch:   "" | "wrap" | "clamp" | "wrap,mask1FFF" | "wrap,mask7FFF" |
//            "stage1" | "wrap,stage1"
//   source:  "" | "texel" | "mod" | "colour" | "colour,texalpha" | "id" | "shadow"
//   gray:    "" | "before" | "after"
//   output:  "" | "replace" | "va" | "src*va" | "mask*va" | "mask+3FF" |
//            "blue" | "add" | "mul"
struct RoutineCase {
  // The spelling of the routine's function, produced by the R macro. Routine() looks entries up by
  // it, failures print it, and its length seeds the random trials.
  const char* name;
  SwSpanRoutine fn;
  // These views, like source and output, point at string literals. An empty view means the routine
  // has no such step, and model::Run compares them by prefix, by substring or whole, so a new
  // spelling also needs a branch there.
  std::string_view stencil, depth, fetch;
  // Compared with the whole 32-bit texel as an unsigned number, not with the alpha byte alone.
  // Zero turns the test off.
  uint32_t alphaMin;
  std::string_view source, gray, output;
};

// Each threshold has its low 24 bits set, one below the first texel with the next alpha. For A128,
// any texel with alpha 0x80 passes, and of those with alpha 0x7F just 0x7FFFFFFF does. For A9,
// 0x09000000 passes and 0x08000000 fails.
constexpr uint32_t A128 = 0x7FFFFFFFu, A9 = 0x08FFFFFFu, A17 = 0x10FFFFFFu;

// Expands to the name as a string and then the function itself, so the two fields of an entry
// cannot disagree.
#define R(fn) #fn, fn
// The model draws from these strings alone, so an entry that describes its routine wrongly shows
// up as a mismatch in the random comparison. The first entry doubles as the fallback of Routine().
const RoutineCase kRoutines[] = {
    {R(SpanTex), "", "", "wrap", 0, "texel", "", "replace"},
    {R(SpanZTestTexBlend), "", "<=", "wrap", 0, "texel", "", "va"},
    {R(SpanZTestTexBlendSrc), "", "<=", "wrap", 0, "texel", "", "src*va"},
    {R(SpanZTestTexModBlend), "", "<=", "wrap", 0, "mod", "", "va"},
    {R(SpanStEqZTestTexModBlend), "=", "<=", "wrap", 0, "mod", "", "va"},
    {R(SpanZTestWriteTexMod), "", "<=,write", "wrap", 0, "mod", "", "replace"},
    {R(SpanTexMod), "", "", "wrap", 0, "mod", "", "replace"},
    {R(SpanZTestWriteTexModA128), "", "<=,write", "wrap", A128, "mod", "", "replace"},
    {R(SpanZTestWriteTexClampA128), "", "<=,first", "clamp", A128, "texel", "", "replace"},
    {R(SpanZTestWriteTexClamp), "", "<=,write", "clamp", 0, "texel", "", "replace"},
    {R(SpanTexClampModAdd), "", "", "clamp", 0, "mod", "", "add"},
    {R(SpanColorBlend), "", "", "", 0, "colour", "", "va"},
    {R(SpanTexModA128), "", "", "wrap", A128, "mod", "", "replace"},
    {R(SpanZTestTexModA128), "", "<=", "wrap", A128, "mod", "", "replace"},
    {R(SpanZTestTexModA128Blend), "", "<=", "wrap", A128, "mod", "", "va"},
    {R(SpanTexModA128Blend), "", "", "wrap", A128, "mod", "", "va"},
    {R(SpanTexBlendSrc), "", "", "wrap", 0, "texel", "", "src*va"},
    {R(SpanTexBlendSrcGrayAfter), "", "", "wrap", 0, "texel", "after", "src*va"},
    {R(SpanTexBlend), "", "", "wrap", 0, "texel", "", "va"},
    {R(SpanTexBlendGrayAfter), "", "", "wrap", 0, "texel", "after", "va"},
    {R(SpanTexClampBlendSrc), "", "", "clamp", 0, "texel", "", "src*va"},
    {R(SpanZTestTexClampA9BlendSrc), "", "<=", "clamp", A9, "texel", "", "src*va"},
    {R(SpanTexClampBlend), "", "", "clamp", 0, "texel", "", "va"},
    {R(SpanZTestTexClampBlend), "", "<=", "clamp", 0, "texel", "", "va"},
    {R(SpanTexModBlendSrc), "", "", "wrap", 0, "mod", "", "src*va"},
    {R(SpanZTestTexModBlendSrc), "", "<=", "wrap", 0, "mod", "", "src*va"},
    {R(SpanTexModBlend), "", "", "wrap", 0, "mod", "", "va"},
    {R(SpanZWriteTexClampModA128BlendSrc), "", "write", "clamp", A128, "mod", "", "src*va"},
    {R(SpanZWriteTexClampModBlend), "", "write", "clamp", 0, "mod", "", "va"},
    {R(SpanZLessWriteColorTexAlphaA128BlendSrc), "", "<,write", "clamp", A128, "colour,texalpha", "", "src*va"},
    {R(SpanZLessWriteColorBlend), "", "<,write", "", 0, "colour", "", "va"},
    {R(SpanZTestWrite), "", "<=,write", "", 0, "", "", ""},
    {R(SpanZTestTexModMaskBlend), "", "<=", "wrap,mask1FFF", 0, "mod", "", "mask*va"},
    {R(SpanStGeZTestTexA17BlendSrc), ">=", "<=", "wrap", A17, "texel", "", "src*va"},
    {R(SpanStGeZTestTexA17BlendSrcStInc), ">=,inc", "<=", "wrap", A17, "texel", "", "src*va"},
    {R(SpanZTestWriteIdA128), "", "<=,write", "wrap", A128, "id", "", "replace"},
    {R(SpanZTestWriteId), "", "<=,write", "", 0, "id", "", "replace"},
    {R(SpanZTestShadowA128), "", "<=", "wrap,stage1", A128, "shadow", "", "replace"},
    {R(SpanZTestShadow), "", "<=", "stage1", 0, "shadow", "", "replace"},
    {R(SpanTexClampMul), "", "", "clamp", 0, "texel", "", "mul"},
    {R(SpanTexClampBlueColorBlend), "", "", "clamp", 0, "colour", "", "blue"},
    {R(SpanZTestTexClampModA9Blend), "", "<=", "clamp", A9, "mod", "", "va"},
    {R(SpanZTestWriteTexModA128Gray), "", "<=,write", "wrap", A128, "mod", "before", "replace"},
    {R(SpanZTestWriteTexModGray), "", "<=,write", "wrap", 0, "mod", "before", "replace"},
    {R(SpanZTestTexGrayBlend), "", "<=", "wrap", 0, "texel", "before", "va"},
    {R(SpanZTestTexGrayBlendSrc), "", "<=", "wrap", 0, "texel", "before", "src*va"},
    {R(SpanZTestTexModGrayBlendSrc), "", "<=", "wrap", 0, "mod", "before", "src*va"},
    {R(SpanZTestTexClampModA9GrayBlend), "", "<=", "clamp", A9, "mod", "before", "va"},
    {R(SpanTexClampGrayBlendSrc), "", "", "clamp", 0, "texel", "before", "src*va"},
    {R(SpanZTestTexClampA9GrayBlendSrc), "", "<=", "clamp", A9, "texel", "before", "src*va"},
    {R(SpanZTestTexClampGrayBlend), "", "<=", "clamp", 0, "texel", "before", "va"},
    {R(SpanZTestWriteTexClampA128Gray), "", "<=,first", "clamp", A128, "texel", "before", "replace"},
    {R(SpanZTestWriteTexClampGray), "", "<=,write", "clamp", 0, "texel", "before", "replace"},
    {R(SpanTexModGrayBlendSrc), "", "", "wrap", 0, "mod", "before", "src*va"},
    {R(SpanZTestTexModGrayBlend), "", "<=", "wrap", 0, "mod", "before", "va"},
    {R(SpanTexModGrayBlend), "", "", "wrap", 0, "mod", "before", "va"},
    {R(SpanTexClampGrayBlend), "", "", "clamp", 0, "texel", "before", "va"},
    {R(SpanZWriteTexClampModA128GrayBlendSrc), "", "write", "clamp", A128, "mod", "before", "src*va"},
    {R(SpanZWriteTexClampModGrayBlend), "", "write", "clamp", 0, "mod", "before", "va"},
    {R(SpanZTestStWrite), "write", "<=", "", 0, "", "", ""},
    {R(SpanStEqZWrite), "=", "write", "", 0, "", "", ""},
    {R(SpanStEqZTestZClear), "=", "<=,far", "", 0, "", "", ""},
    {R(SpanStEqZTestTexMod), "=", "<=", "wrap", 0, "mod", "", "replace"},
    {R(SpanStEqZTestTexModA128), "=", "<=", "wrap", A128, "mod", "", "replace"},
    {R(SpanStEqZTestTexModA128Gray), "=", "<=", "wrap", A128, "mod", "before", "replace"},
    {R(SpanStEqZTestTexModGray), "=", "<=", "wrap", 0, "mod", "before", "replace"},
    {R(SpanZTestWriteTexClampA9BlendSrcStWrite), "write", "<=,write", "clamp", A9, "texel", "", "src*va"},
    {R(SpanZTestWriteTexClampA9GrayBlendSrcStWrite), "write", "<=,write", "clamp", A9, "texel", "before", "src*va"},
    {R(SpanZTestWriteTexModStWrite), "write", "<=,write", "wrap", 0, "mod", "", "replace"},
    {R(SpanZTestWriteTexModMaskFullStWrite), "write", "<=,write", "wrap,mask7FFF", 0, "mod", "", "mask+3FF"},
    {R(SpanZTestWriteTexModGrayMaskFullStWrite), "write", "<=,write", "wrap,mask7FFF", 0, "mod", "before",
     "mask+3FF"},
    {R(SpanStEqZTestTexModMaskBlend), "=", "<=", "wrap,mask1FFF", 0, "mod", "", "mask*va"},
    {R(SpanStEqTexModMaskBlend), "=", "", "wrap,mask1FFF", 0, "mod", "", "mask*va"},
    {R(SpanStEqZTestTexModGrayMaskBlend), "=", "<=", "wrap,mask1FFF", 0, "mod", "before", "mask*va"},
    {R(SpanStEqTexModGrayMaskBlend), "=", "", "wrap,mask1FFF", 0, "mod", "before", "mask*va"},
};
#undef R

const RoutineCase& Routine(std::string_view name) {
  for (const RoutineCase& r : kRoutines) {
    if (name == r.name) return r;
  }
  // ADD_FAILURE marks the test as failed but does not leave it, so a valid entry must still be
  // returned for the caller to go on with.
  ADD_FAILURE() << "no routine " << name;
  return kRoutines[0];
}

// ---------------------------------------------------------------------
// A few pixels of colour, depth and stencil, and three tiny textures:
// stage 0 is 8 x 4 texels in rows of 16, stage 1 is 4 x 4, stage 2 is
// 4 x 4 16-bit texels in rows of 8.
struct SpanFixture {
  // The longest run in these tests covers 33 pixels, so at least seven lie past its end. The
  // arrays are compared whole, which makes a write beyond the span visible.
  static constexpr int kPixels = 40;
  std::array<uint32_t, kPixels> colour{};
  std::array<uint32_t, kPixels> depth{};
  std::array<uint8_t, kPixels> stencil{};
  // Each row holds 16 texels although the width mask admits 8, so a row pitch mistaken for the
  // width would read the wrong texel.
  std::array<uint32_t, 16 * 4> tex0{};
  std::array<uint32_t, 4 * 4> tex1{};
  std::array<uint16_t, 8 * 4> tex2{};
  // Holds raw pointers into the arrays above, which is why the fixture needs its own copy
  // operations.
  SwSpanState span;

  SpanFixture() {
    colour.fill(0);
    // All ones is the farthest depth, so a pixel passes both <= and < for any smaller z until a
    // test stores something nearer.
    depth.fill(0xFFFFFFFFu);
    span.colour = colour.data();
    span.depth = depth.data();
    span.stencil = stencil.data();
    span.count = 1;
    span.tex0 = reinterpret_cast<const uint8_t*>(tex0.data());
    // A mask is the size minus one and a shift is the base-two logarithm of the row length: 8
    // texels wide gives 7, and rows of 16 give 4. Texel (1, 3) is therefore element 1 + (3 << 4) =
    // 49.
    span.tex0WidthMask = 7;
    span.tex0HeightMask = 3;
    span.tex0Shift = 4;
    span.tex1 = reinterpret_cast<const uint8_t*>(tex1.data());
    span.tex1WidthMask = 3;
    span.tex1HeightMask = 3;
    span.tex1Shift = 2;
    span.tex2 = reinterpret_cast<const uint8_t*>(tex2.data());
    span.tex2WidthMask = 3;
    span.tex2HeightMask = 3;
    span.tex2Shift = 3;
  }
  // A member-by-member copy would leave the new span pointing into the other fixture's arrays, and
  // two runs meant to be compared would draw into the same memory.
  SpanFixture(const SpanFixture& other) { *this = other; }
  SpanFixture& operator=(const SpanFixture& other) {
    colour = other.colour;
    depth = other.depth;
    stencil = other.stencil;
    tex0 = other.tex0;
    tex1 = other.tex1;
    tex2 = other.tex2;
    span = Rebase(other.span, other);
    return *this;
  }
  // The same span state pointing into this fixture's buffers.
  SwSpanState Rebase(const SwSpanState& s, const SpanFixture& from) const {
    SwSpanState r = s;
    // The offset from the start of the source buffer is carried over, so a span that has already
    // advanced 32 pixels stays 32 pixels in. This requires s to point into the buffers of from.
    // The cast is needed because the method is const while the span writes through the pointer.
    r.colour = const_cast<uint32_t*>(colour.data()) + (s.colour - from.colour.data());
    r.depth = const_cast<uint32_t*>(depth.data()) + (s.depth - from.depth.data());
    r.stencil = const_cast<uint8_t*>(stencil.data()) + (s.stencil - from.stencil.data());
    r.tex0 = reinterpret_cast<const uint8_t*>(tex0.data());
    // A null stage 1 stays null, since that is a case of its own for the shadow routines. The
    // other two stages are pointed at this fixture's arrays unconditionally.
    r.tex1 = s.tex1 ? reinterpret_cast<const uint8_t*>(tex1.data()) : nullptr;
    r.tex2 = reinterpret_cast<const uint8_t*>(tex2.data());
    return r;
  }

  // Lanes run blue, green, red, alpha, the byte order of a pixel from its low end, and hold the
  // channel value times 64. A lane may lie outside 0 to 255 * 64 = 16320, as long as it fits 16
  // signed bits.
  void SetColour(int blue, int green, int red, int alpha) {
    span.colour16[0] = static_cast<int16_t>(blue);
    span.colour16[1] = static_cast<int16_t>(green);
    span.colour16[2] = static_cast<int16_t>(red);
    span.colour16[3] = static_cast<int16_t>(alpha);
  }
  void SetColourAll(int lane) { SetColour(lane, lane, lane, lane); }
  // The routine advances the span it is given, so a second Run continues where the first stopped
  // unless the caller resets the pointers and running values.
  void Run(const RoutineCase& r) { r.fn(span); }
};

// ---------------------------------------------------------------------
// The formulas, one channel at a time in plain integers.
namespace model {

int Sat16(int v) { return std::clamp(v, -32768, 32767); }
int Sat8(int v) { return std::clamp(v, 0, 255); }
// Keeps the low 16 bits and reads them as signed, so 32768 becomes -32768 where Sat16 would give
// 32767.
int Wrap16(int v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
// The shift rounds towards minus infinity, so -1 times 1 gives -1 and not 0. Two 16-bit factors
// have a product of at most 2^30 in size, which fits an int.
int MulHi(int a, int b) { return (a * b) >> 16; }  // high half, signed
// Widens one byte to a lane with six fraction bits: 255 becomes 16320.
int Lane(uint32_t pixel, int ch) { return static_cast<int>((pixel >> (8 * ch)) & 0xFFu) * 64; }

template <typename PerChannel>
uint32_t Pixel(PerChannel f) {
  uint32_t p = 0;
  // The callback must return 0 to 255. A negative or larger value would spill into the bytes of
  // the channels above.
  for (int ch = 0; ch < 4; ++ch) p |= static_cast<uint32_t>(f(ch)) << (8 * ch);
  return p;
}

uint32_t Modulate(uint32_t texel, const int* colour) {
  // Two lanes carry a factor of 64 each, and the shifts by 16 and then 4 divide by 2^20, which
  // leaves a byte product over 256. White times 255 is 16320 * 16320 >> 16 = 4064, and 4064 >> 4 =
  // 254, so full brightness loses one step. A lane of -20 gives -5, then -1, which Sat8 turns into
  // 0.
  return Pixel([&](int ch) { return Sat8(MulHi(Lane(texel, ch), colour[ch]) >> 4); });
}
uint32_t Colour(const int* colour) {
  // Sat8 comes after the shift, so a lane of 300 * 64 gives 255 and one of -20 gives 0.
  return Pixel([&](int ch) { return Sat8(colour[ch] >> 6); });
}
uint32_t Blend(uint32_t src, uint32_t dst, int factor) {
  return Pixel([&](int ch) {
    const int d = Lane(dst, ch);
    const int diff = Sat16(Lane(src, ch) - d);
    // Computes the destination plus the difference times factor / 16384. An alpha of 255 is 16320,
    // just short of full weight: white over black is 4064 * 4 = 16256, and 16256 >> 6 = 254.
    // Factors above 16384 overshoot and rely on the clamp: black over white at 300 * 64 gives
    // 16320 - 19128 = -2808, which ends as 0.
    return Sat8(Sat16(Wrap16(MulHi(diff, factor) * 4) + d) >> 6);
  });
}
uint32_t Add(uint32_t src, uint32_t dst) {
  // The alpha channel is added like the others. 200 + 100 reaches 19200 in lanes, which is 300
  // after the shift and is clamped to 255.
  return Pixel([&](int ch) { return Sat8(Sat16(Lane(src, ch) + Lane(dst, ch)) >> 6); });
}
uint32_t Multiply(uint32_t texel, uint32_t dst) {
  // Works on plain bytes rather than lanes, alpha included. 128 times 64 is 8192, and 8192 >> 8 =
  // 32; 255 times 255 gives 254, so no clamp is needed.
  return Pixel([&](int ch) { return static_cast<int>(((dst >> (8 * ch)) & 0xFF) * ((texel >> (8 * ch)) & 0xFF)) >> 8; });
}
uint32_t Gray(uint32_t pixel) {
  // The weights add up to 16319, just under the 16384 that the shift by 14 divides by, so white
  // comes out as 16255 instead of 16320. Lanes made from bytes cannot be negative, so neither can
  // the sum.
  const int sum = 1795 * Lane(pixel, 0) + 9628 * Lane(pixel, 1) + 4896 * Lane(pixel, 2);
  const unsigned g16 = static_cast<unsigned>(sum >> 14) & 0xFFFFu;
  // Scales the gray to roughly a quarter and adds a floor, which squeezes it into a narrow band.
  // Black gives 7956 >> 6 = 124 (0x7C). White gives 16255 * 16320 >> 16 = 4047, plus 7956 is
  // 12003, and 12003 >> 6 = 187 (0xBB).
  const int g = Sat16(static_cast<int>((g16 * 16320u) >> 16) + 7956);
  const uint32_t gray = static_cast<uint32_t>(Sat8(g >> 6));
  // The multiplication copies the gray byte into blue, green and red, and the pixel's own alpha is
  // put back unchanged.
  return gray * 0x010101u | (pixel & 0xFF000000u);
}

uint32_t Texel32(const uint8_t* bits, uint32_t x, uint32_t y, int shift) {
  uint32_t t;
  // x and y must already be wrapped or clamped, as nothing is checked here. memcpy reads the texel
  // without assuming that the byte pointer is aligned for 32 bits.
  std::memcpy(&t, bits + (x + (y << shift)) * 4, 4);
  return t;
}

// Runs one routine's steps over the span's pixels, as the table reads.
void Run(const RoutineCase& r, SwSpanState& s) {
  // Substring searches are used because one fetch string can name two stages, such as
  // "wrap,mask1FFF".
  const bool mask = r.fetch.find("mask") != std::string_view::npos;
  const uint32_t maskMin = r.fetch.find("mask7FFF") != std::string_view::npos ? 0x7FFFu : 0x1FFFu;
  const bool stage1 = r.fetch.find("stage1") != std::string_view::npos;
  // The prefix also matches the combined forms, whereas "clamp" stands alone in the table and can
  // be compared whole.
  const bool wrap = r.fetch.substr(0, 4) == "wrap";
  const bool clamp = r.fetch == "clamp";
  // The running colour is kept in ints so that each step can be saturated explicitly. It goes back
  // into the span after the loop.
  int colour[4] = {s.colour16[0], s.colour16[1], s.colour16[2], s.colour16[3]};

  for (int i = 0; i < s.count; ++i) {
    // Each return inside this lambda rejects the pixel but still reaches the stepping below it. A
    // continue in its place would skip the stepping and shift all later pixels of the span.
    [&] {
      if (stage1 && s.tex1 == nullptr) return;
      uint8_t& st = s.stencil[i];
      uint32_t& dz = s.depth[i];
      uint32_t& px = s.colour[i];
      if (r.stencil == "=" && st != s.stencilRef) return;
      // The reference stands on the left: the pixel passes when the reference is at least the
      // stored value. The two-character prefix also covers ">=,inc".
      if (r.stencil.substr(0, 2) == ">=" && !(s.stencilRef >= st)) return;
      // The prefix takes in all four forms that start with "<=", whatever they store later. "<,"
      // on the next line cannot match any of them.
      if (r.depth.substr(0, 2) == "<=" && !(s.z <= dz)) return;
      if (r.depth.substr(0, 2) == "<," && !(s.z < dz)) return;
      // Stored ahead of the alpha test, so a texel rejected further down still leaves its depth
      // behind.
      if (r.depth == "<=,first") dz = s.z;
      int maskFactor = 0;
      if (mask) {
        // The shift is done while the coordinate is signed, so -1 stays -1 and turns into a huge
        // number in the unsigned comparison. One check thus rejects both sides, and a pixel
        // outside stage 2 is skipped instead of wrapped or clamped.
        const int32_t x = s.s2 >> 12, y = s.t2 >> 12;
        if (static_cast<uint32_t>(x) > s.tex2WidthMask || static_cast<uint32_t>(y) > s.tex2HeightMask) return;
        uint16_t m;
        std::memcpy(&m, s.tex2 + (x + (y << s.tex2Shift)) * 2, 2);
        if (m < maskMin) return;
        // Just the top four bits become the blend factor: 0xFFFF gives 0x3C00 and 0x1FFF gives
        // 0x400.
        maskFactor = (m & 0xF000) >> 2;
      }
      uint32_t texel = 0;
      if (wrap) {
        // The coordinate becomes unsigned before the shift, and the mask keeps its low texel bits.
        // -2048, half a texel left of the edge, gives 0xFFFFF, and masking with 7 leaves texel 7.
        texel = Texel32(s.tex0, (static_cast<uint32_t>(s.s0) >> 12) & s.tex0WidthMask,
                        (static_cast<uint32_t>(s.t0) >> 12) & s.tex0HeightMask, s.tex0Shift);
      } else if (clamp) {
        // A negative coordinate is a very large unsigned one, so it clamps to the far edge and not
        // to texel 0: s = -1 gives 0xFFFFF, and the minimum with 7 is 7.
        texel = Texel32(s.tex0, std::min(static_cast<uint32_t>(s.s0) >> 12, s.tex0WidthMask),
                        std::min(static_cast<uint32_t>(s.t0) >> 12, s.tex0HeightMask), s.tex0Shift);
      }
      if (stage1) {
        const uint32_t t1 = Texel32(s.tex1, (static_cast<uint32_t>(s.s1) >> 12) & s.tex1WidthMask,
                                    (static_cast<uint32_t>(s.t1) >> 12) & s.tex1HeightMask, s.tex1Shift);
        // Equality means that the object sees its own id in stage 1, so the pixel is left
        // unshadowed.
        if (t1 == s.objectId) return;
      }
      if (r.alphaMin != 0 && texel < r.alphaMin) return;
      if (r.output == "blue" && (texel & 0xFF) < 9) return;
      // By this line the stencil, depth, mask, id, alpha and blue tests have all passed, so a
      // rejected pixel keeps its old depth.
      if (r.depth == "<=,write" || r.depth == "<,write" || r.depth == "write") dz = s.z;
      if (r.depth == "<=,far") dz = 0xFFFFFFFFu;

      // Depth- and stencil-only routines have an empty output and must leave the colour as it was.
      if (!r.output.empty()) {
        uint32_t src = 0;
        if (r.source == "texel") src = texel;
        if (r.source == "mod") src = Modulate(texel, colour);
        if (r.source == "colour") src = Colour(colour);
        if (r.source == "colour,texalpha") src = (Colour(colour) & 0x00FFFFFFu) | (texel & 0xFF000000u);
        if (r.source == "id") src = s.objectId;
        if (r.source == "shadow") src = s.shadowColour;
        if (r.gray == "before") src = Gray(src);
        const int va = colour[3];
        uint32_t out = src;
        if (r.output == "va") out = Blend(src, px, va);
        // The source alpha is read after modulation and gray, so a modulated texel contributes its
        // reduced alpha. The two factors multiply like lanes: 255 with 255 gives 4064 * 4 = 16256.
        if (r.output == "src*va") out = Blend(src, px, Wrap16(MulHi(Lane(src, 3), va) * 4));
        // The mask takes the place of the source alpha: 0x3C00 with a vertex alpha of 255 gives
        // 3825 * 4 = 15300.
        if (r.output == "mask*va") out = Blend(src, px, Wrap16(MulHi(maskFactor, va) * 4));
        // Vertex alpha plays no part here. The addition lifts the largest mask factor from 0x3C00
        // to 0x3FFF, one short of full weight, and mask 0x7FFF gives 0x1C00 + 0x3FF = 0x1FFF,
        // about half.
        if (r.output == "mask+3FF") out = Blend(src, px, maskFactor + 0x3FF);
        // The texel's blue byte is the coverage and the vertex colour is the source, so vertex
        // alpha does not weight the blend.
        if (r.output == "blue") out = Blend(src, px, static_cast<int>(texel & 0xFF) * 64);
        if (r.output == "add") out = Add(src, px);
        if (r.output == "mul") out = Multiply(texel, px);
        // Applied to the blended pixel, so the destination's colour is grayed along with the
        // source.
        if (r.gray == "after") out = Gray(out);
        px = out;
      }
      if (r.stencil == "write") st = s.stencilRef;
      // The sum is cut to eight bits, so a reference of 255 stores 0.
      if (r.stencil == ">=,inc") st = static_cast<uint8_t>(s.stencilRef + 1);
    }();
    // The signed step is added as unsigned, which wraps modulo 2^32, so a negative step moves z
    // down.
    s.z += static_cast<uint32_t>(s.zStep);
    // Lanes saturate at each pixel and go on from the limit: 32767 plus 300 stays 32767, and a
    // following step of -300 would give 32467. Computing start + i * step would differ after the
    // first saturation.
    for (int ch = 0; ch < 4; ++ch) colour[ch] = Sat16(colour[ch] + s.colourStep[ch]);
    // Adding as unsigned makes overflow wrap, where a signed overflow would be undefined
    // behaviour. The random coordinates span the full 32 bits, so this can happen.
    s.s0 = static_cast<int32_t>(static_cast<uint32_t>(s.s0) + static_cast<uint32_t>(s.ds0));
    s.t0 = static_cast<int32_t>(static_cast<uint32_t>(s.t0) + static_cast<uint32_t>(s.dt0));
    // Coordinates of a stage that the routine does not fetch are left alone, and ExpectSameResult
    // compares them under the same condition.
    if (stage1) {
      s.s1 = static_cast<int32_t>(static_cast<uint32_t>(s.s1) + static_cast<uint32_t>(s.ds1));
      s.t1 = static_cast<int32_t>(static_cast<uint32_t>(s.t1) + static_cast<uint32_t>(s.dt1));
    }
    if (mask) {
      s.s2 = static_cast<int32_t>(static_cast<uint32_t>(s.s2) + static_cast<uint32_t>(s.ds2));
      s.t2 = static_cast<int32_t>(static_cast<uint32_t>(s.t2) + static_cast<uint32_t>(s.dt2));
    }
  }
  for (int ch = 0; ch < 4; ++ch) s.colour16[ch] = static_cast<int16_t>(colour[ch]);
  // The pointers move by the full count even when pixels were rejected, so that the next piece of
  // a split span starts at the right place.
  s.colour += s.count;
  s.depth += s.count;
  s.stencil += s.count;
}

}  // namespace model

// Everything a routine leaves behind: buffers and running values.
void ExpectSameResult(const RoutineCase& r, const SpanFixture& got, const SpanFixture& want) {
  EXPECT_EQ(got.colour, want.colour) << r.name;
  EXPECT_EQ(got.depth, want.depth) << r.name;
  EXPECT_EQ(got.stencil, want.stencil) << r.name;
  // The two fixtures own separate buffers, so offsets are compared and not addresses.
  EXPECT_EQ(got.span.colour - got.colour.data(), want.span.colour - want.colour.data()) << r.name;
  EXPECT_EQ(got.span.depth - got.depth.data(), want.span.depth - want.depth.data()) << r.name;
  EXPECT_EQ(got.span.stencil - got.stencil.data(), want.span.stencil - want.stencil.data()) << r.name;
  EXPECT_EQ(got.span.z, want.span.z) << r.name;
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(got.span.colour16[ch], want.span.colour16[ch]) << r.name << " lane " << ch;
  EXPECT_EQ(got.span.s0, want.span.s0) << r.name;
  EXPECT_EQ(got.span.t0, want.span.t0) << r.name;
  // Whether a routine steps coordinates it does not use is left open, so they are compared for
  // routines that fetch the stage.
  if (r.fetch.find("stage1") != std::string_view::npos) {
    EXPECT_EQ(got.span.s1, want.span.s1) << r.name;
    EXPECT_EQ(got.span.t1, want.span.t1) << r.name;
  }
  if (r.fetch.find("mask") != std::string_view::npos) {
    EXPECT_EQ(got.span.s2, want.span.s2) << r.name;
    EXPECT_EQ(got.span.t2, want.span.t2) << r.name;
  }
}

// Random pixels that land on both sides of every test: depths equal to,
// just above and just below the running z, stencil entries near the
// reference, texel alphas near the thresholds, colours slightly outside
// 0..255 and stepping into saturation, coordinates outside the textures.
void Randomise(SpanFixture& f, std::mt19937& rng, int count) {
  // Both bounds are inclusive. The generator's sequence is fixed by the standard but the
  // distribution's mapping is not, so one seed can give different pixels under another standard
  // library.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto word = [&] { return static_cast<uint32_t>(rng()); };
  const uint32_t alphas[] = {0x00, 0x08, 0x09, 0x10, 0x11, 0x7F, 0x80, 0xFF};
  for (uint32_t& t : f.tex0) {
    t = (word() & 0x00FFFFFFu) | (alphas[pick(0, 7)] << 24);
    // Colour bits take part in the alpha comparison, so alpha 0x7F alone would rarely touch the
    // limit. This plants A128 exactly and the value one below it.
    if (pick(0, 7) == 0) t = pick(0, 1) ? 0x7FFFFFFFu : 0x7FFFFFFEu;
    if (pick(0, 7) == 0) t = (t & 0xFFFFFF00u) | static_cast<uint32_t>(pick(7, 10));  // blue near 9
  }
  // Must be set before stage 1 is filled, because about half of those texels copy it.
  f.span.objectId = 0x00A1B2C3u;
  for (uint32_t& t : f.tex1) t = pick(0, 1) ? f.span.objectId : word();
  const uint16_t masks[] = {0x0000, 0x1FFE, 0x1FFF, 0x2000, 0x7FFE, 0x7FFF, 0x8000, 0xFFFF};
  for (uint16_t& m : f.tex2) m = pick(0, 1) ? masks[pick(0, 7)] : static_cast<uint16_t>(word());

  f.span.count = count;
  // Stays below 2^30, so the steps of at most 4096 a pixel cannot carry it past the top of the
  // 32-bit range.
  f.span.z = word() >> 2;
  f.span.zStep = pick(-4096, 4096);
  for (int i = 0; i < SpanFixture::kPixels; ++i) {
    f.colour[i] = word();
    // This is the z the routine will hold when it reaches pixel i, so a neighbour one up or down
    // falls right beside the depth comparison.
    const uint32_t zi = f.span.z + static_cast<uint32_t>(i) * static_cast<uint32_t>(f.span.zStep);
    const uint32_t depths[] = {zi, zi - 1, zi + 1, word()};
    f.depth[i] = depths[pick(0, 3)];
    f.stencil[i] = static_cast<uint8_t>(pick(0, 3));
  }
  f.span.stencilRef = static_cast<uint8_t>(pick(0, 3));
  f.span.shadowColour = word();
  for (int ch = 0; ch < 4; ++ch) {
    // All four candidates are drawn before one is chosen: slightly outside the byte range, inside
    // it, anywhere in 16 bits, and close to the upper limit, where positive steps soon saturate.
    const int lanes[] = {pick(-400, 16700), pick(0, 16320), pick(-32768, 32767), pick(32000, 32767)};
    f.span.colour16[ch] = static_cast<int16_t>(lanes[pick(0, 3)]);
    f.span.colourStep[ch] = static_cast<int16_t>(pick(0, 3) ? pick(-300, 300) : pick(-32768, 32767));
  }
  // One span in four starts anywhere in 32 bits; the others start within a few texels of the 8 x 4
  // texture.
  const bool big = pick(0, 3) == 0;
  f.span.s0 = big ? static_cast<int32_t>(word()) : pick(-3 * 4096, 12 * 4096);
  f.span.t0 = big ? static_cast<int32_t>(word()) : pick(-3 * 4096, 6 * 4096);
  f.span.ds0 = pick(-3000, 3000);
  f.span.dt0 = pick(-1500, 1500);
  f.span.s1 = static_cast<int32_t>(word());
  f.span.t1 = static_cast<int32_t>(word());
  f.span.ds1 = pick(-5000, 5000);
  f.span.dt1 = pick(-5000, 5000);
  // Stays near the 4 x 4 mask because a pixel outside it is skipped. Starts from the full 32-bit
  // range would reject almost all pixels and leave the blending untested.
  f.span.s2 = pick(-2 * 4096, 6 * 4096);
  f.span.t2 = pick(-2 * 4096, 6 * 4096);
  f.span.ds2 = pick(-2048, 2048);
  f.span.dt2 = pick(-2048, 2048);
}

// ---------------------------------------------------------------------

TEST(SwSpanGrayConstants, DerivedFromTheWeightsOfBlueGreenAndRed) {
  // model::Gray has these same numbers written in, so a change to the constants has to be made in
  // both places. The zero weight keeps alpha out of the sum.
  const SpanGrayConstants& k = GetSpanGrayConstants();
  EXPECT_EQ(k.weights[0], 1795);
  EXPECT_EQ(k.weights[1], 9628);
  EXPECT_EQ(k.weights[2], 4896);
  EXPECT_EQ(k.weights[3], 0);
  EXPECT_EQ(k.scale, 16320);
  EXPECT_EQ(k.offset, 7956);
}

// Every routine against the model, over seeded random spans.
TEST(SwSpanRoutines, MatchThePerChannelFormulas) {
  for (const RoutineCase& r : kRoutines) {
    // Derived from the name's length, so the seed does not depend on the entry's place in the
    // table. Routines whose names are equally long share a seed.
    std::mt19937 rng(0x5EED0000u ^ static_cast<uint32_t>(std::string_view(r.name).size() * 7919u));
    for (int trial = 0; trial < 60; ++trial) {
      SpanFixture got;
      // Counts run from 1 to 32 and then start over, so short and odd lengths are covered as well
      // as full ones.
      Randomise(got, rng, 1 + trial % 32);
      if (trial % 15 == 14) got.span.tex1 = nullptr;  // the shadow routines draw nothing then
      // Copied after the stage-1 change and before the run, so both sides start from the same
      // input.
      SpanFixture want = got;
      got.Run(r);
      model::Run(r, want.span);
      ExpectSameResult(r, got, want);
      // Stops at the first bad trial, since later ones would bury it under further mismatches.
      if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << r.name << " trial " << trial;
        return;
      }
    }
  }
}

// A span of 33 pixels drawn as 32 and 1 leaves what one run of 33 leaves.
TEST(SwSpanRoutines, SplitSpanCarriesOn) {
  for (const char* name : {"SpanZTestTexModBlend", "SpanStEqZTestTexModGrayMaskBlend", "SpanZTestShadowA128",
                           "SpanZLessWriteColorTexAlphaA128BlendSrc", "SpanStGeZTestTexA17BlendSrcStInc"}) {
    const RoutineCase& r = Routine(name);
    std::mt19937 rng(33);
    SpanFixture got;
    // Randomise fills the buffers to their full 40 pixels whatever the count, so the 33rd pixel
    // has random contents too.
    Randomise(got, rng, 32);
    SpanFixture want = got;
    got.Run(r);
    // Nothing but the count is reset. Pointers, depth, colour lanes and coordinates must all carry
    // over from the first piece for the results to agree.
    got.span.count = 1;
    got.Run(r);
    want.span.count = 33;
    model::Run(r, want.span);
    ExpectSameResult(r, got, want);
  }
}

// Known results of the pixel arithmetic on one pixel.
TEST(SwSpanRoutines, PixelArithmetic) {
  struct Case {
    const char* what;
    const char* routine;
    uint32_t texel;
    // The add cases use 12880 and not 200 * 64 = 12800, because modulation loses a little: 12880 *
    // 16320 >> 16 = 3207, and 3207 >> 4 = 200, while 12800 would end at 199.
    int lane;  // blue, green and red lanes, value * 64
    int alphaLane;
    uint32_t dest;
    uint32_t expected;
  } cases[] = {
      {"white texel x colour 255", "SpanTexMod", 0xFFFFFFFFu, 255 * 64, 255 * 64, 0, 0xFEFEFEFEu},
      {"multiply 255 by 255", "SpanTexClampMul", 0xFFFFFFFFu, 0, 0, 0xFFFFFFFFu, 0xFEFEFEFEu},
      {"multiply 128 by 64", "SpanTexClampMul", 0x80808080u, 0, 0, 0x40404040u, 0x20202020u},
      {"white over black, alpha 255", "SpanColorBlend", 0, 255 * 64, 255 * 64, 0, 0xFEFEFEFEu},
      {"alpha 0 keeps the destination", "SpanTexBlend", 0xFFFFFFFFu, 0, 0, 0x12345678u, 0x12345678u},
      {"add 200 + 100", "SpanTexClampModAdd", 0xFFFFFFFFu, 12880, 12880, 0x64646464u, 0xFFFFFFFFu},
      {"add 200 + 32", "SpanTexClampModAdd", 0xFFFFFFFFu, 12880, 12880, 0x20202020u, 0xE8E8E8E8u},
      {"gray of black keeps alpha", "SpanZTestWriteTexClampGray", 0x7F000000u, 0, 0, 0, 0x7F7C7C7Cu},
      {"gray of white keeps alpha", "SpanZTestWriteTexClampGray", 0x40FFFFFFu, 0, 0, 0, 0x40BBBBBBu},
      {"gray after the blend", "SpanTexBlendGrayAfter", 0x00000000u, 0, 0, 0x33FFFFFFu, 0x33BBBBBBu},
      {"object id", "SpanZTestWriteId", 0, 0, 0, 0, 0x00A1B2C3u},
      // Lanes under zero give 0, not a white speck.
      {"colour slightly under 0", "SpanTexMod", 0xFFFFFFFFu, -20, -20, 0x99999999u, 0u},
      {"colour source under 0", "SpanColorBlend", 0, -20, 255 * 64, 0x99999999u, 0xFE000000u},
      {"vertex alpha over 255", "SpanColorBlend", 0, 0, 300 * 64, 0xFFFFFFFFu, 0xFF000000u},
  };
  for (const Case& c : cases) {
    SpanFixture f;
    // With all texels equal, the result does not depend on which one is addressed.
    f.tex0.fill(c.texel);
    f.colour[0] = c.dest;
    f.span.objectId = 0x00A1B2C3u;
    f.SetColour(c.lane, c.lane, c.lane, c.alphaLane);
    f.Run(Routine(c.routine));
    EXPECT_EQ(f.colour[0], c.expected) << c.what << std::hex << " got 0x" << f.colour[0];
  }
}

// Whether one pixel is drawn, by the test a routine applies to it.
TEST(SwSpanRoutines, TestsDecideWhetherThePixelIsDrawn) {
  // Leaves room for a stored depth one below and one above it.
  constexpr uint32_t kZ = 0x20000000u;
  struct Case {
    const char* what;
    const char* routine;
    uint32_t texel;
    // Rows for routines without a depth test store 0, which is in front of kZ, so a depth test
    // slipping into them would reject the pixel.
    uint32_t storedDepth;
    uint8_t stencil, ref;
    bool drawn;
  } cases[] = {
      {"A128 at the threshold", "SpanTexModA128", 0x7FFFFFFFu, 0, 0, 0, true},
      {"A128 one below", "SpanTexModA128", 0x7FFFFFFEu, 0, 0, 0, false},
      {"A9 black with alpha 9", "SpanZTestTexClampA9BlendSrc", 0x09000000u, kZ, 0, 0, true},
      {"A9 black with alpha 8", "SpanZTestTexClampA9BlendSrc", 0x08000000u, kZ, 0, 0, false},
      {"A17 alpha 17", "SpanStGeZTestTexA17BlendSrc", 0x11000000u, kZ, 0, 0, true},
      {"A17 alpha 16", "SpanStGeZTestTexA17BlendSrc", 0x10FFFFFEu, kZ, 0, 0, false},
      {"<= on equal depth", "SpanZTestWriteTexMod", 0xFFFFFFFFu, kZ, 0, 0, true},
      {"<= behind", "SpanZTestWriteTexMod", 0xFFFFFFFFu, kZ - 1, 0, 0, false},
      {"< on equal depth", "SpanZLessWriteColorBlend", 0, kZ, 0, 0, false},
      {"< in front", "SpanZLessWriteColorBlend", 0, kZ + 1, 0, 0, true},
      {"stencil = equal", "SpanStEqZTestTexMod", 0xFFFFFFFFu, kZ, 2, 2, true},
      {"stencil = different", "SpanStEqZTestTexMod", 0xFFFFFFFFu, kZ, 1, 2, false},
      {"stencil >= reference above", "SpanStGeZTestTexA17BlendSrc", 0xFFFFFFFFu, kZ, 1, 2, true},
      {"stencil >= reference below", "SpanStGeZTestTexA17BlendSrc", 0xFFFFFFFFu, kZ, 3, 2, false},
      {"blue 9 blends", "SpanTexClampBlueColorBlend", 0x00000009u, 0, 0, 0, true},
      {"blue 8 skips", "SpanTexClampBlueColorBlend", 0x00000008u, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SpanFixture f;
    f.tex0.fill(c.texel);
    // A mid gray, so that both a white and a black source change it. Even the weak blue 9 blend
    // does: its factor of 576 moves 128 to 132.
    f.colour[0] = 0xFF808080u;
    f.depth[0] = c.storedDepth;
    f.stencil[0] = c.stencil;
    f.span.stencilRef = c.ref;
    f.span.z = kZ;
    f.SetColourAll(255 * 64);
    f.Run(Routine(c.routine));
    // Drawing is detected by a change of colour, so a new case expected to draw needs a source
    // that differs visibly from the background.
    EXPECT_EQ(f.colour[0] != 0xFF808080u, c.drawn) << c.what;
  }
}

// Drawn twice at one depth and one reference, a shadow darkens once.
TEST(SwSpanRoutines, RepeatedDrawsDoNotAccumulate) {
  struct Case {
    const char* routine;
    uint32_t texel;
  } cases[] = {
      {"SpanZLessWriteColorBlend", 0},
      {"SpanZLessWriteColorTexAlphaA128BlendSrc", 0xFF000000u},
      {"SpanStGeZTestTexA17BlendSrcStInc", 0xFF000000u},
  };
  for (const Case& c : cases) {
    SpanFixture f;
    f.tex0.fill(c.texel);
    f.colour.fill(0xFFFFFFFFu);
    auto draw = [&] {
      // The pointers and z are rewound because a run advances them. The contents of depth and
      // stencil stay, and they are what stops the second draw: z < z is false, and a reference of
      // 0 is below the stored 1.
      f.span.colour = f.colour.data();
      f.span.depth = f.depth.data();
      f.span.stencil = f.stencil.data();
      f.span.count = 4;
      f.span.z = 0x10000000u;
      f.SetColour(0, 0, 0, 128 * 64);
      f.Run(Routine(c.routine));
    };
    draw();
    const auto once = f.colour;
    // Without this check, a routine that draws nothing at all would pass, as both results would be
    // equal.
    ASSERT_NE(once[0], 0xFFFFFFFFu) << c.routine;
    draw();
    EXPECT_EQ(f.colour, once) << c.routine;
  }
}

// Texture addressing at the edges of stage 0 (8 x 4) and stage 2 (4 x 4).
TEST(SwSpanRoutines, AddressingAtTheEdges) {
  struct Case {
    const char* what;
    const char* routine;
    // Coordinates have 12 fraction bits: 4096 is one texel, 0x800 is the middle of texel 0 and
    // 0x1800 the middle of texel 1.
    int32_t s, t;
    int expectedTexel;  // index into stage 0 (rows of 16), or -1 for "skipped"
  } cases[] = {
      {"clamp, s slightly negative", "SpanZTestWriteTexClamp", -1, 0x800, 7},
      {"clamp, t slightly negative", "SpanZTestWriteTexClamp", 0x1800, -1, 3 * 16 + 1},
      {"clamp, s past the width", "SpanZTestWriteTexClamp", 9 * 4096, 0x800, 7},
      {"wrap, s at width + 0.5", "SpanTex", 8 * 4096 + 2048, 0x800, 0},
      {"wrap, t at height + 1.5", "SpanTex", 0x800, 5 * 4096 + 2048, 16},
      {"wrap, s at -0.5", "SpanTex", -2048, 0x800, 7},
  };
  for (const Case& c : cases) {
    SpanFixture f;
    // Each texel holds its own index plus one, so the colour drawn tells which texel was read, and
    // index 0 still differs from an empty texel.
    for (size_t i = 0; i < f.tex0.size(); ++i) f.tex0[i] = 0xFF000000u | static_cast<uint32_t>(i + 1);
    f.span.s0 = c.s;
    f.span.t0 = c.t;
    f.Run(Routine(c.routine));
    EXPECT_EQ(f.colour[0], 0xFF000000u | static_cast<uint32_t>(c.expectedTexel + 1)) << c.what;
  }

  struct MaskCase {
    const char* what;
    const char* routine;
    int32_t s2, t2;
    uint16_t mask;
    bool drawn;
  } maskCases[] = {
      {"at -1 texel", "SpanZTestTexModMaskBlend", -4096, 0, 0xFFFF, false},
      {"just under 0", "SpanZTestTexModMaskBlend", 0, -1, 0xFFFF, false},
      {"at the width", "SpanZTestTexModMaskBlend", 4 * 4096, 0, 0xFFFF, false},
      {"at the height", "SpanZTestTexModMaskBlend", 0, 4 * 4096, 0xFFFF, false},
      {"at width - 1", "SpanZTestTexModMaskBlend", 3 * 4096 + 4095, 3 * 4096, 0xFFFF, true},
      {"mask below 0x1FFF", "SpanZTestTexModMaskBlend", 0, 0, 0x1FFE, false},
      {"mask at 0x1FFF", "SpanZTestTexModMaskBlend", 0, 0, 0x1FFF, true},
      {"mask below 0x7FFF", "SpanZTestWriteTexModMaskFullStWrite", 0, 0, 0x7FFE, false},
      {"mask at 0x7FFF", "SpanZTestWriteTexModMaskFullStWrite", 0, 0, 0x7FFF, true},
  };
  for (const MaskCase& c : maskCases) {
    SpanFixture f;
    f.tex0.fill(0xFFFFFFFFu);
    f.tex2.fill(c.mask);
    f.span.s2 = c.s2;
    f.span.t2 = c.t2;
    f.SetColourAll(255 * 64);
    f.Run(Routine(c.routine));
    // The buffer starts at 0 and the source is white, so even the weakest accepted mask shows:
    // 0x1FFF gives a factor of 1020, which lifts black to 15.
    EXPECT_EQ(f.colour[0] != 0u, c.drawn) << c.what;
  }
}

// Only the two clamped A128 replace routines store depth before their
// alpha test; every other alpha-testing routine that stores depth stores
// it for accepted texels only.
TEST(SwSpanRoutines, DepthStoredBeforeTheAlphaTestOnlyWhereSaid) {
  for (const RoutineCase& r : kRoutines) {
    // Selects the entries that have both an alpha test and a depth store. The "<=,first" form
    // lacks the word "write" and has to be named separately.
    if (r.alphaMin == 0 || (r.depth.find("write") == std::string_view::npos && r.depth != "<=,first")) continue;
    SpanFixture f;
    f.tex0.fill(0x00FFFFFFu);  // alpha 0: rejected by every threshold
    f.span.z = 0x1000u;
    f.Run(r);
    // The two exceptions are spelled out by name and not taken from the table's depth field, so a
    // wrong table entry is caught here as well.
    const bool first = std::string_view(r.name) == "SpanZTestWriteTexClampA128" ||
                       std::string_view(r.name) == "SpanZTestWriteTexClampA128Gray";
    EXPECT_EQ(f.depth[0], first ? 0x1000u : 0xFFFFFFFFu) << r.name;
    EXPECT_EQ(f.colour[0], 0u) << r.name;
  }
}

// The depth- and stencil-only routines.
TEST(SwSpanRoutines, DepthAndStencilOnly) {
  struct Case {
    const char* routine;
    uint32_t storedDepth;
    uint8_t stencil;
    // The row storing 0x0800 for SpanStEqZWrite expects 0x1000: with the stencil equal, the depth
    // is replaced even though the old one was nearer.
    uint32_t expectedDepth;
    uint8_t expectedStencil;
  } cases[] = {
      {"SpanZTestWrite", 0x2000u, 0, 0x1000u, 0},
      {"SpanZTestWrite", 0x0800u, 0, 0x0800u, 0},
      {"SpanZTestStWrite", 0x2000u, 0, 0x2000u, 5},
      {"SpanZTestStWrite", 0x0800u, 0, 0x0800u, 0},
      {"SpanStEqZWrite", 0x0800u, 5, 0x1000u, 5},
      {"SpanStEqZWrite", 0x0800u, 4, 0x0800u, 4},
      {"SpanStEqZTestZClear", 0x2000u, 5, 0xFFFFFFFFu, 5},
      {"SpanStEqZTestZClear", 0x0800u, 5, 0x0800u, 5},
      {"SpanStEqZTestZClear", 0x2000u, 4, 0x2000u, 4},
  };
  for (const Case& c : cases) {
    SpanFixture f;
    // An arbitrary non-zero colour, so that any colour write would be noticed.
    f.colour[0] = 0x11223344u;
    f.depth[0] = c.storedDepth;
    f.stencil[0] = c.stencil;
    f.span.stencilRef = 5;
    f.span.z = 0x1000u;
    f.Run(Routine(c.routine));
    EXPECT_EQ(f.depth[0], c.expectedDepth) << c.routine;
    EXPECT_EQ(f.stencil[0], c.expectedStencil) << c.routine;
    EXPECT_EQ(f.colour[0], 0x11223344u) << c.routine;
  }
}

// The shadow routines write the shadow colour where the stage-1 texel is
// not the object's own id, and nothing while stage 1 is empty.
TEST(SwSpanRoutines, ShadowComparesStageOne) {
  for (const char* name : {"SpanZTestShadow", "SpanZTestShadowA128"}) {
    SpanFixture f;
    // White passes the A128 test, so the outcome rests on stage 1 alone for both routines.
    f.tex0.fill(0xFFFFFFFFu);
    f.tex1.fill(0x00000042u);
    f.tex1[1] = 0x00000007u;
    f.span.objectId = 0x00000042u;
    f.span.shadowColour = 0x80402010u;
    f.span.count = 2;
    // One texel per pixel: pixel 0 reads the object's own id and is skipped, pixel 1 reads 7 and
    // gets the shadow colour.
    f.span.ds1 = 4096;
    f.Run(Routine(name));
    EXPECT_EQ(f.colour[0], 0u) << name;
    EXPECT_EQ(f.colour[1], 0x80402010u) << name;

    SpanFixture empty;
    empty.span.tex1 = nullptr;
    empty.span.count = 2;
    empty.span.zStep = 3;
    empty.Run(Routine(name));
    EXPECT_EQ(empty.colour[1], 0u) << name;
    // Drawing nothing must still consume the span: the pointer moves two pixels, and z takes two
    // steps of 3.
    EXPECT_EQ(empty.span.colour, empty.colour.data() + 2) << name;
    EXPECT_EQ(empty.span.z, 6u) << name;
  }
}

}  // namespace
