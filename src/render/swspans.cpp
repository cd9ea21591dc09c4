// The span routines of the software rasterizer.
//
// Every routine is one instantiation of RunSpan with a fixed set of steps
// (SpanSteps): the compiler removes every step a routine does not have, so
// the pixel loop holds no decision on render state. Per pixel the steps run
// in this order, and a failed test skips the rest of the pixel while the
// stepping at the end always happens:
//
//   stencil test, depth test (a "write first" routine stores depth here),
//   stage-2 mask, stage-0 fetch, stage-1 compare, alpha test, depth write,
//   source pixel, gray before, output, gray after, stencil write, stepping.
//
// The four channels of a pixel are four 16-bit lanes of an SSE2 register
// holding value * 64 (blue, green, red, alpha). Where a lane is shifted
// right before it is saturated to a byte, the shift is arithmetic: a lane
// slightly below zero (a colour interpolated under 0 at a triangle's edge,
// a vertex alpha above 255 overshooting a blend) then gives 0 rather than
// wrapping round to 255. Non-negative lanes give the same either way.

#include "render/swspans.h"

#if !defined(__SSE2__)
#error "The span routines are written for SSE2 (every x86-64 processor has it)."
#endif
#include <emmintrin.h>

#include <cmath>
#include <cstring>

namespace swspans_detail {

// Both comparisons are between unsigned bytes. GreaterEqual puts the reference on the left: with a
// reference of 3, stored values 0 to 3 pass and 4 fails.
enum class StencilTest { None, Equal, GreaterEqual };
// The value is stored only by a pixel that passed every test. RefPlusOne together with
// GreaterEqual lets a pixel be drawn once per reference: with reference 3 the first hit stores 4,
// and a second hit with the same reference then fails because 3 < 4. The sum is cut to a byte, so
// 255 + 1 stores 0.
enum class StencilWrite { None, Ref, RefPlusOne };
// A smaller z is nearer, and 0xFFFFFFFF is the farthest. LessEqual lets a second pass over the
// same surface draw at an equal z; Less rejects it.
enum class DepthTest { None, LessEqual, Less };
// Write and WriteFar store after all tests, so a rejected pixel keeps its old depth. WriteFirst
// stores straight after the depth test, so a texel that then fails the alpha test still leaves its
// z behind. WriteFar stores 0xFFFFFFFF instead of z, which lets any later z pass a LessEqual test
// there.
enum class DepthWrite { None, Write, WriteFirst, WriteFar };
// Wrap masks the texel coordinate, so it needs sizes that are powers of two. Clamp limits the
// coordinate to the mask, which is the last column or row.
enum class Fetch { None, Wrap, Clamp };
// The pixel that is handed to the output step. ColourTexelAlpha takes blue, green and red from the
// interpolated colour but alpha from the texel, so the texture gives only the shape.
enum class Source { None, Texel, Modulate, Colour, ColourTexelAlpha, ObjectId, ShadowColour };
// Before grays the source alone, so a blend still mixes it with a coloured target. After grays the
// finished blend, so the part of the target that shows through turns gray too.
enum class Gray { None, Before, After };
// None leaves the colour buffer untouched, for routines that only update depth or stencil. The
// Blend entries differ only in where the factor comes from: vertex alpha, source alpha times
// vertex alpha, mask times vertex alpha, mask alone, or the texel's blue.
enum class Output { None, Replace, BlendVa, BlendSrcVa, BlendMaskVa, BlendMaskFull, BlendBlue, Add, Multiply };

// The steps of one routine. A zero threshold means no such test.
struct SpanSteps {
  // The struct is used as a template argument, so its members must stay public and of types usable
  // at compile time. The routines at the end of the file name the fields with designated
  // initializers, which must follow the declaration order; moving a field here breaks those lines.
  StencilTest stencil = StencilTest::None;
  StencilWrite stencilWrite = StencilWrite::None;
  DepthTest depth = DepthTest::None;
  DepthWrite depthWrite = DepthWrite::None;
  // Compared with the whole 16-bit mask texel, though only the top four bits become the blend
  // factor.
  uint32_t maskMin = 0;  // stage-2 mask threshold (0x1FFF or 0x7FFF)
  Fetch fetch = Fetch::None;
  bool shadowCompare = false;  // stage-1 texel must differ from the object id
  // The comparison covers all 32 bits, with alpha in the top byte deciding first; see the
  // constants below.
  uint32_t alphaMin = 0;       // stage-0 texel, unsigned, must be at least this
  Source source = Source::None;
  Gray gray = Gray::None;
  Output output = Output::None;
};

// Alpha is the top byte, so one unsigned compare of the whole texel tests it. Alpha 128 gives at
// least 0x80000000 and passes; alpha 127 passes only in the single case 0x7FFFFFFF, where all
// three colour bytes are 255. kA9 and kA17 work the same way for alpha 9 and 17.
constexpr uint32_t kA128 = 0x7FFFFFFFu;
constexpr uint32_t kA9 = 0x08FFFFFFu;
constexpr uint32_t kA17 = 0x10FFFFFFu;
// A blue of exactly 9 is drawn; 8 and below are skipped.
constexpr uint32_t kBlueMin = 9;  // blend by blue: texels bluer than this draw

// The shift is the base-2 logarithm of the row length in texels. With x = 3, y = 2 and shift = 8
// the index is 3 + 512 = 515 and the byte offset 2060. Nothing is checked here, so the caller must
// have wrapped or clamped x and y first. The memcpy reads the texel without demanding alignment of
// the byte pointer.
inline uint32_t LoadTexel32(const uint8_t* bits, uint32_t x, uint32_t y, int32_t shift) {
  uint32_t texel;
  std::memcpy(&texel, bits + (static_cast<size_t>(x + (y << shift)) << 2), sizeof texel);
  return texel;
}

// The same addressing as LoadTexel32 with two bytes per texel; used for the stage-2 mask.
inline uint16_t LoadTexel16(const uint8_t* bits, uint32_t x, uint32_t y, int32_t shift) {
  uint16_t texel;
  std::memcpy(&texel, bits + (static_cast<size_t>(x + (y << shift)) << 1), sizeof texel);
  return texel;
}

// A pixel's bytes as four lanes of value * 64.
inline __m128i Unpack64(uint32_t pixel) {
  // The largest lane is 255 * 64 = 16320, so the sum of two pixels, 32640, still fits a signed
  // 16-bit lane. AddPixels and Blend rely on this headroom.
  return _mm_slli_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), _mm_setzero_si128()), 6);
}

// Four lanes saturated to bytes.
inline uint32_t PackLanes(__m128i lanes) {
  // The pack reads its lanes as signed: below 0 becomes 0, above 255 becomes 255. Callers must
  // have shifted the lanes down to byte scale already.
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
}

// Only the low 16 bits of the value are used, and only the four lower lanes are filled, which is
// all that a pixel needs.
inline __m128i Broadcast16(int value) {
  return _mm_shufflelo_epi16(_mm_cvtsi32_si128(value), 0);
}

// Lane 3 is alpha; copying it to all four lanes makes it a blend factor that also applies to the
// alpha channel.
inline __m128i BroadcastAlpha(__m128i lanes) {
  return _mm_shufflelo_epi16(lanes, _MM_SHUFFLE(3, 3, 3, 3));
}

// texel x colour: ((c * 64 * L) >> 16) >> 4, saturated.
inline uint32_t Modulate(uint32_t texel, __m128i colour) {
  // Two full values do not give a full result: 16320 * 16320 >> 16 is 4064, and 4064 >> 4 is 254.
  // A colour lane above 255 * 64 can brighten the texel, and the pack then caps it at 255.
  return PackLanes(_mm_srai_epi16(_mm_mulhi_epi16(Unpack64(texel), colour), 4));
}

inline uint32_t ColourPixel(__m128i colour) {
  // The shift drops the fraction, so a lane of 200.9 * 64 gives 200.
  return PackLanes(_mm_srai_epi16(colour, 6));
}

// d + (s - d) * F in lanes of value * 64.
inline uint32_t Blend(uint32_t source, uint32_t dest, __m128i factor) {
  // A factor of 0x4000 means 1.0: the high half of the product divides by 65536 and the shift by 2
  // gives back 4. Source 200 over 100 with factor 8192 has diff 6400, product 800, shifted 3200,
  // plus 6400 is 9600, and 9600 >> 6 = 150. Factor 0 returns the target exactly. Vertex alpha 255
  // is 16320, just under 1.0, so the same pixels give 199, not 200.
  const __m128i d = Unpack64(dest);
  const __m128i diff = _mm_subs_epi16(Unpack64(source), d);
  const __m128i r = _mm_adds_epi16(_mm_slli_epi16(_mm_mulhi_epi16(diff, factor), 2), d);
  return PackLanes(_mm_srai_epi16(r, 6));
}

inline uint32_t AddPixels(uint32_t source, uint32_t dest) {
  // The sum is at most 32640 and never negative, so a logical shift is enough. 200 + 100 becomes
  // 300 after the shift and is packed to 255. Alpha is added like the colours.
  return PackLanes(_mm_srli_epi16(_mm_adds_epi16(Unpack64(source), Unpack64(dest)), 6));
}

inline uint32_t MultiplyPixels(uint32_t texel, uint32_t dest) {
  // Plain bytes are used here, not value * 64, because 255 * 255 = 65025 just fits 16 bits. Such a
  // product has its top bit set, so the shift must be logical. 200 * 128 >> 8 = 100, and 255 * 255
  // >> 8 = 254.
  const __m128i zero = _mm_setzero_si128();
  const __m128i t = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(texel)), zero);
  const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(dest)), zero);
  return PackLanes(_mm_srli_epi16(_mm_mullo_epi16(d, t), 8));
}

// The gray constants spread over lanes, loaded once per span so that the pixel loop need not fetch
// them again.
struct GrayRegs {
  __m128i weights;  // blue, green, red, alpha
  __m128i scale;
  __m128i offset;
};

// The weights keep the lane order of Unpack64, blue first; another order would weigh the wrong
// channels.
inline GrayRegs LoadGray() {
  const SpanGrayConstants& k = GetSpanGrayConstants();
  GrayRegs g;
  g.weights = _mm_setr_epi16(k.weights[0], k.weights[1], k.weights[2], k.weights[3], 0, 0, 0, 0);
  g.scale = Broadcast16(k.scale);
  g.offset = Broadcast16(k.offset);
  return g;
}

// Gray in blue, green and red; the pixel's own alpha byte.
inline uint32_t GrayPixel(uint32_t pixel, const GrayRegs& g) {
  // The multiply-add leaves two 32-bit partial sums, and the shuffle brings the second under the
  // first so that lane 0 holds the whole. White gives 16320 * 16319 >> 14 = 16255, then 16255 *
  // 16320 >> 16 = 4047, plus the offset 7956 is 12003, and 12003 >> 6 = 187. Black gives only the
  // offset, 7956 >> 6 = 124.
  const __m128i sums = _mm_madd_epi16(Unpack64(pixel), g.weights);  // B*wb+G*wg, R*wr+A*wa
  const __m128i sum = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(0, 0, 0, 1)));
  const __m128i g16 = _mm_shufflelo_epi16(_mm_srai_epi32(sum, 14), 0);
  const __m128i level = _mm_adds_epi16(_mm_mulhi_epu16(g16, g.scale), g.offset);
  const uint32_t gray = PackLanes(_mm_srai_epi16(level, 6));
  // Keeping the alpha matters to BlendSrcVa, which reads the source alpha after the graying.
  return (gray & 0x00FFFFFFu) | (pixel & 0xFF000000u);
}

// Draws span.count pixels from left to right and leaves the span advanced by that many, whether or
// not the pixels were drawn. A count of 0 changes nothing. The state is copied to locals first and
// written back at the end, so the loop itself works on locals and the buffers only.
template <SpanSteps S>
void RunSpan(SwSpanState& span) {
  constexpr bool kUsesStage2 = S.maskMin != 0;
  constexpr bool kUsesStage1 = S.shadowCompare;
  constexpr bool kDraws = S.output != Output::None;

  uint32_t* colourPtr = span.colour;
  uint32_t* depthPtr = span.depth;
  uint8_t* stencilPtr = span.stencil;
  const int n = span.count;

  // Running values are unsigned so that overflow wraps in a defined way. A negative step still
  // works: a step of -5 becomes 0xFFFFFFFB, and 100 plus that is 95.
  uint32_t z = span.z;
  const uint32_t dz = static_cast<uint32_t>(span.zStep);
  // Only the four lower lanes are loaded. The step is added with signed saturation, so a colour
  // that runs out of range stays at the limit and does not flip its sign.
  __m128i colour = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(span.colour16));
  const __m128i colourStep = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(span.colourStep));

  // Texture coordinates are fixed point with 12 fraction bits: 0x2800 is texel 2.5 and reads texel
  // 2.
  uint32_t s0 = static_cast<uint32_t>(span.s0), t0 = static_cast<uint32_t>(span.t0);
  const uint32_t ds0 = static_cast<uint32_t>(span.ds0), dt0 = static_cast<uint32_t>(span.dt0);
  uint32_t s1 = static_cast<uint32_t>(span.s1), t1 = static_cast<uint32_t>(span.t1);
  const uint32_t ds1 = static_cast<uint32_t>(span.ds1), dt1 = static_cast<uint32_t>(span.dt1);
  uint32_t s2 = static_cast<uint32_t>(span.s2), t2 = static_cast<uint32_t>(span.t2);
  const uint32_t ds2 = static_cast<uint32_t>(span.ds2), dt2 = static_cast<uint32_t>(span.dt2);

  // The masks are the largest valid column and row. Stages 0 and 2 are read without a null check,
  // so a routine that fetches from them needs that stage bound; only stage 1 may be empty.
  const uint8_t* const tex0 = span.tex0;
  const uint32_t w0 = span.tex0WidthMask, h0 = span.tex0HeightMask;
  const int32_t shift0 = span.tex0Shift;
  const uint8_t* const tex1 = span.tex1;
  const uint32_t w1 = span.tex1WidthMask, h1 = span.tex1HeightMask;
  const int32_t shift1 = span.tex1Shift;
  const uint8_t* const tex2 = span.tex2;
  const uint32_t w2 = span.tex2WidthMask, h2 = span.tex2HeightMask;
  const int32_t shift2 = span.tex2Shift;

  const uint8_t ref = span.stencilRef;
  const uint32_t objectId = span.objectId;
  const uint32_t shadowColour = span.shadowColour;
  GrayRegs gray{};
  // Routines without gray never call GetSpanGrayConstants.
  if constexpr (S.gray != Gray::None) gray = LoadGray();

  // The shadow routines draw nothing while stage 1 is empty.
  const int drawn = (kUsesStage1 && tex1 == nullptr) ? 0 : n;

  // Declared outside the loop because the second loop goes on from it. All stepping stands in the
  // loop header, so a continue from any failed test still moves the pointers, z, colour and
  // coordinates to the next pixel. A step placed in the body would be missed by rejected pixels.
  int i = 0;
  for (; i < drawn; ++i, ++colourPtr, ++depthPtr, ++stencilPtr, z += dz, colour = _mm_adds_epi16(colour, colourStep),
                    s0 += ds0, t0 += dt0, s1 += ds1, t1 += dt1, s2 += ds2, t2 += dt2) {
    // The cheapest rejections come first; a pixel that fails here writes neither depth, colour nor
    // stencil.
    if constexpr (S.stencil == StencilTest::Equal) {
      if (*stencilPtr != ref) continue;
    } else if constexpr (S.stencil == StencilTest::GreaterEqual) {
      if (ref < *stencilPtr) continue;
    }
    // The compare is unsigned over the full 32 bits, so a depth buffer cleared to 0xFFFFFFFF
    // accepts any z under LessEqual.
    if constexpr (S.depth == DepthTest::LessEqual) {
      if (z > *depthPtr) continue;
    } else if constexpr (S.depth == DepthTest::Less) {
      if (z >= *depthPtr) continue;
    }
    // This must stay before the texture steps, since the alpha test below may still skip the
    // pixel.
    if constexpr (S.depthWrite == DepthWrite::WriteFirst) *depthPtr = z;

    // Stays 0 in routines without a mask; the outputs that read it are paired with a mask
    // threshold.
    uint32_t maskFactor = 0;
    if constexpr (kUsesStage2) {
      // The signed shift keeps a negative coordinate negative, and the cast makes it a huge
      // unsigned number. One compare per axis thus rejects both sides: s2 = -1 becomes 0xFFFFFFFF,
      // which exceeds w2. Outside the mask the pixel is skipped, neither wrapped nor clamped.
      const uint32_t x = static_cast<uint32_t>(static_cast<int32_t>(s2) >> 12);
      const uint32_t y = static_cast<uint32_t>(static_cast<int32_t>(t2) >> 12);
      if (x > w2 || y > h2) continue;
      const uint32_t m = LoadTexel16(tex2, x, y, shift2);
      if (m < S.maskMin) continue;
      // Moves the top four bits to the factor scale, where 0x4000 is 1.0. A mask of 0xA000 gives
      // 0x2800 = 10240, or 10/16; the largest, 0xF000, gives 15/16.
      maskFactor = (m & 0xF000u) >> 2;
    }

    uint32_t texel = 0;
    // Wrapping also holds for negative coordinates: -1 shifts to 0xFFFFF, and the mask turns that
    // into the last texel. Clamping compares unsigned, so a coordinate below zero counts as very
    // large and reads the last texel, not the first.
    if constexpr (S.fetch == Fetch::Wrap) {
      texel = LoadTexel32(tex0, (s0 >> 12) & w0, (t0 >> 12) & h0, shift0);
    } else if constexpr (S.fetch == Fetch::Clamp) {
      const uint32_t x = s0 >> 12, y = t0 >> 12;
      texel = LoadTexel32(tex0, x < w0 ? x : w0, y < h0 ? y : h0, shift0);
    }
    // A match means that stage 1 holds this very object's id here, so the object does not shade
    // itself; any other value lets the shadow colour through. The coordinates wrap as in stage 0.
    if constexpr (S.shadowCompare) {
      if (LoadTexel32(tex1, (s1 >> 12) & w1, (t1 >> 12) & h1, shift1) == objectId) continue;
    }
    // Tests the raw stage-0 texel, before any modulation, so vertex alpha has no influence on
    // which pixels are cut out.
    if constexpr (S.alphaMin != 0) {
      if (texel < S.alphaMin) continue;
    }
    // Blue acts as opacity for this output. Texels nearly without it are left out whole, so they
    // touch no buffer.
    if constexpr (S.output == Output::BlendBlue) {
      if ((texel & 0xFFu) < kBlueMin) continue;
    }

    // By now no test is left, so depth is stored only for pixels that are really kept; cut-out
    // texels leave what lies behind them visible to later draws.
    if constexpr (S.depthWrite == DepthWrite::Write) {
      *depthPtr = z;
    } else if constexpr (S.depthWrite == DepthWrite::WriteFar) {
      *depthPtr = 0xFFFFFFFFu;
    }

    // Depth-only and stencil-only routines skip this block altogether and never read or write the
    // colour buffer.
    if constexpr (kDraws) {
      uint32_t source = 0;
      // The constant sources, object id and shadow colour, go to the buffer as whole 32-bit
      // values; a Replace output keeps them exact, which the id compare in the shadow routines
      // needs.
      if constexpr (S.source == Source::Texel) {
        source = texel;
      } else if constexpr (S.source == Source::Modulate) {
        source = Modulate(texel, colour);
      } else if constexpr (S.source == Source::Colour) {
        source = ColourPixel(colour);
      } else if constexpr (S.source == Source::ColourTexelAlpha) {
        source = (ColourPixel(colour) & 0x00FFFFFFu) | (texel & 0xFF000000u);
      } else if constexpr (S.source == Source::ObjectId) {
        source = objectId;
      } else if constexpr (S.source == Source::ShadowColour) {
        source = shadowColour;
      }
      // Multiply takes the texel and not the source, so graying before it would have no effect
      // there.
      if constexpr (S.gray == Gray::Before) source = GrayPixel(source, gray);

      uint32_t result = source;
      // The target pixel is read only by the outputs that need it; Replace writes the source
      // without a read.
      if constexpr (S.output == Output::BlendVa) {
        result = Blend(source, *colourPtr, BroadcastAlpha(colour));
      } else if constexpr (S.output == Output::BlendSrcVa) {
        // Both alphas are on the value * 64 scale, so their product is brought back to the factor
        // scale by the same shift of 2: 128 and 128 give 8192 * 8192 >> 16 = 1024, shifted to
        // 4096, a factor of 0.25. With a modulated source the source alpha already contains the
        // vertex alpha, which then counts twice.
        const __m128i srcAlpha = BroadcastAlpha(Unpack64(source));
        result = Blend(source, *colourPtr, _mm_slli_epi16(_mm_mulhi_epi16(srcAlpha, BroadcastAlpha(colour)), 2));
      } else if constexpr (S.output == Output::BlendMaskVa) {
        // The mask factor is scaled by vertex alpha: mask 0x8000 gives 8192 and alpha 128 gives
        // 8192, so the blend runs at 4096, a quarter.
        const __m128i factor =
            _mm_slli_epi16(_mm_mulhi_epi16(Broadcast16(static_cast<int>(maskFactor)), BroadcastAlpha(colour)), 2);
        result = Blend(source, *colourPtr, factor);
      } else if constexpr (S.output == Output::BlendMaskFull) {
        // Adding 0x3FF fills the bits below the mask's four, so a full mask reaches 0x3C00 + 0x3FF
        // = 0x3FFF, practically 1.0. Vertex alpha is not used here.
        result = Blend(source, *colourPtr, Broadcast16(static_cast<int>(maskFactor + 0x3FFu)));
      } else if constexpr (S.output == Output::BlendBlue) {
        // The shift by 6 puts blue on the factor scale: 128 becomes 8192, an even mix of the
        // interpolated colour and the target.
        result = Blend(source, *colourPtr, Broadcast16(static_cast<int>((texel & 0xFFu) << 6)));
      } else if constexpr (S.output == Output::Add) {
        result = AddPixels(source, *colourPtr);
      } else if constexpr (S.output == Output::Multiply) {
        result = MultiplyPixels(texel, *colourPtr);
      }
      // Keeps the alpha byte of the blended result, not that of the source.
      if constexpr (S.gray == Gray::After) result = GrayPixel(result, gray);
      *colourPtr = result;
    }

    // Reached only by kept pixels, so the stencil marks exactly the shape that was drawn, cut-outs
    // excluded.
    if constexpr (S.stencilWrite == StencilWrite::Ref) {
      *stencilPtr = ref;
    } else if constexpr (S.stencilWrite == StencilWrite::RefPlusOne) {
      *stencilPtr = static_cast<uint8_t>(ref + 1);
    }
  }
  // Pixels not drawn still advance the running values.
  for (; i < n; ++i, ++colourPtr, ++depthPtr, ++stencilPtr, z += dz, colour = _mm_adds_epi16(colour, colourStep),
                s0 += ds0, t0 += dt0, s1 += ds1, t1 += dt1, s2 += ds2, t2 += dt2) {
  }

  // The span now stands just after its last pixel. The count is not changed, so a caller that goes
  // on along the row sets it anew.
  span.colour = colourPtr;
  span.depth = depthPtr;
  span.stencil = stencilPtr;
  span.z = z;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(span.colour16), colour);
  span.s0 = static_cast<int32_t>(s0);
  span.t0 = static_cast<int32_t>(t0);
  // Stages 1 and 2 are written back only by routines that read them; after any other routine their
  // coordinates in the span still hold the starting values.
  if constexpr (kUsesStage1) {
    span.s1 = static_cast<int32_t>(s1);
    span.t1 = static_cast<int32_t>(t1);
  }
  if constexpr (kUsesStage2) {
    span.s2 = static_cast<int32_t>(s2);
    span.t2 = static_cast<int32_t>(t2);
  }
}

}  // namespace swspans_detail

// The table is built on the first call and then shared. Initialization of a local static is safe
// when several threads arrive at once, so span routines may call this from worker threads.
const SpanGrayConstants& GetSpanGrayConstants() {
  // Blue, green and red weigh 0.11, 0.59 and 0.30 of full scale; in units
  // of 1/256 with the two lowest bits cleared, then brought to the lanes'
  // value * 64. The scale and offset place the gray between about 124 and
  // 187: gray = 124.3 + luminance / 4.
  static const SpanGrayConstants constants = [] {
    // For 0.59: 256 * 0.59 * 255 rounds to 38515, clearing two bits gives 38512, and a quarter of
    // that is 9628. Without the division the value would not fit the signed 16-bit lane that the
    // multiply-add needs.
    const auto weight = [](double fraction) {
      const long scaled = std::lrint(256.0 * fraction * 255.0);
      return static_cast<int16_t>((scaled & ~3L) / 4);
    };
    SpanGrayConstants k{};
    // The weights come to 1795, 9628 and 4896, in all 16319, just under 0x4000. That is why
    // GrayPixel shifts the sum right by 14 to return to value * 64.
    k.weights[0] = weight(0.11);
    k.weights[1] = weight(0.59);
    k.weights[2] = weight(0.30);
    // A zero weight keeps alpha out of the luminance, though it takes part in the multiply-add.
    k.weights[3] = 0;
    // 16320 over 65536 is about a quarter, the slope of the gray ramp.
    k.scale = static_cast<uint16_t>(std::lrint(256.0 * 63.75));
    // 31824 >> 2 = 7956, which is about 124.3 * 64.
    k.offset = static_cast<int16_t>(std::lrint(256.0 * 124.31249) >> 2);
    return k;
  }();
  return constants;
}

// The routines. Names read: stencil test (StEq, StGe), depth (ZTest = <=,
// ZLess = <, Write = store z, ZWrite = store z without a test), stage-0
// fetch (Tex wraps, TexClamp clamps), Mod = texel x colour, alpha test,
// Gray, output and stencil write (StWrite = reference, StInc = reference + 1).

#define HORTANE_SPAN_ROUTINE(name, ...)                          \
  namespace swspans_detail {                                     \
  constexpr SpanSteps k##name{__VA_ARGS__};                      \
  }                                                              \
  void name(SwSpanState& span) {                                 \
    swspans_detail::RunSpan<swspans_detail::k##name>(span);      \
  }

namespace swspans_detail {
using ST = StencilTest;
using SW = StencilWrite;
using DT = DepthTest;
using DW = DepthWrite;
using F = Fetch;
using Src = Source;
using G = Gray;
using O = Output;
}  // namespace swspans_detail

// Steps not named in a line keep their None or zero default. Two names hide a difference:
// SpanZTestWriteTexClampA128 and its Gray form store depth before the alpha test, while the other
// routines with a depth write and an alpha test store it after. A new routine also needs its
// fields in the order of SpanSteps.
HORTANE_SPAN_ROUTINE(SpanTex, .fetch = F::Wrap, .source = Src::Texel, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanZTestTexBlend, .depth = DT::LessEqual, .fetch = F::Wrap, .source = Src::Texel,
                     .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanZTestTexBlendSrc, .depth = DT::LessEqual, .fetch = F::Wrap, .source = Src::Texel,
                     .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanZTestTexModBlend, .depth = DT::LessEqual, .fetch = F::Wrap, .source = Src::Modulate,
                     .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanStEqZTestTexModBlend, .stencil = ST::Equal, .depth = DT::LessEqual, .fetch = F::Wrap,
                     .source = Src::Modulate, .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanZTestWriteTexMod, .depth = DT::LessEqual, .depthWrite = DW::Write, .fetch = F::Wrap,
                     .source = Src::Modulate, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanTexMod, .fetch = F::Wrap, .source = Src::Modulate, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanZTestWriteTexModA128, .depth = DT::LessEqual, .depthWrite = DW::Write, .fetch = F::Wrap,
                     .alphaMin = kA128, .source = Src::Modulate, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanZTestWriteTexClampA128, .depth = DT::LessEqual, .depthWrite = DW::WriteFirst,
                     .fetch = F::Clamp, .alphaMin = kA128, .source = Src::Texel, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanZTestWriteTexClamp, .depth = DT::LessEqual, .depthWrite = DW::Write, .fetch = F::Clamp,
                     .source = Src::Texel, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanTexClampModAdd, .fetch = F::Clamp, .source = Src::Modulate, .output = O::Add)
HORTANE_SPAN_ROUTINE(SpanColorBlend, .source = Src::Colour, .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanTexModA128, .fetch = F::Wrap, .alphaMin = kA128, .source = Src::Modulate,
                     .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanZTestTexModA128, .depth = DT::LessEqual, .fetch = F::Wrap, .alphaMin = kA128,
                     .source = Src::Modulate, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanZTestTexModA128Blend, .depth = DT::LessEqual, .fetch = F::Wrap, .alphaMin = kA128,
                     .source = Src::Modulate, .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanTexModA128Blend, .fetch = F::Wrap, .alphaMin = kA128, .source = Src::Modulate,
                     .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanTexBlendSrc, .fetch = F::Wrap, .source = Src::Texel, .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanTexBlendSrcGrayAfter, .fetch = F::Wrap, .source = Src::Texel, .gray = G::After,
                     .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanTexBlend, .fetch = F::Wrap, .source = Src::Texel, .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanTexBlendGrayAfter, .fetch = F::Wrap, .source = Src::Texel, .gray = G::After,
                     .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanTexClampBlendSrc, .fetch = F::Clamp, .source = Src::Texel, .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanZTestTexClampA9BlendSrc, .depth = DT::LessEqual, .fetch = F::Clamp, .alphaMin = kA9,
                     .source = Src::Texel, .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanTexClampBlend, .fetch = F::Clamp, .source = Src::Texel, .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanZTestTexClampBlend, .depth = DT::LessEqual, .fetch = F::Clamp, .source = Src::Texel,
                     .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanTexModBlendSrc, .fetch = F::Wrap, .source = Src::Modulate, .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanZTestTexModBlendSrc, .depth = DT::LessEqual, .fetch = F::Wrap, .source = Src::Modulate,
                     .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanTexModBlend, .fetch = F::Wrap, .source = Src::Modulate, .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanZWriteTexClampModA128BlendSrc, .depthWrite = DW::Write, .fetch = F::Clamp,
                     .alphaMin = kA128, .source = Src::Modulate, .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanZWriteTexClampModBlend, .depthWrite = DW::Write, .fetch = F::Clamp,
                     .source = Src::Modulate, .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanZLessWriteColorTexAlphaA128BlendSrc, .depth = DT::Less, .depthWrite = DW::Write,
                     .fetch = F::Clamp, .alphaMin = kA128, .source = Src::ColourTexelAlpha,
                     .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanZLessWriteColorBlend, .depth = DT::Less, .depthWrite = DW::Write, .source = Src::Colour,
                     .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanZTestWrite, .depth = DT::LessEqual, .depthWrite = DW::Write)
HORTANE_SPAN_ROUTINE(SpanZTestTexModMaskBlend, .depth = DT::LessEqual, .maskMin = 0x1FFF, .fetch = F::Wrap,
                     .source = Src::Modulate, .output = O::BlendMaskVa)
HORTANE_SPAN_ROUTINE(SpanStGeZTestTexA17BlendSrc, .stencil = ST::GreaterEqual, .depth = DT::LessEqual,
                     .fetch = F::Wrap, .alphaMin = kA17, .source = Src::Texel, .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanStGeZTestTexA17BlendSrcStInc, .stencil = ST::GreaterEqual,
                     .stencilWrite = SW::RefPlusOne, .depth = DT::LessEqual, .fetch = F::Wrap, .alphaMin = kA17,
                     .source = Src::Texel, .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanZTestWriteIdA128, .depth = DT::LessEqual, .depthWrite = DW::Write, .fetch = F::Wrap,
                     .alphaMin = kA128, .source = Src::ObjectId, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanZTestWriteId, .depth = DT::LessEqual, .depthWrite = DW::Write, .source = Src::ObjectId,
                     .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanZTestShadowA128, .depth = DT::LessEqual, .fetch = F::Wrap, .shadowCompare = true,
                     .alphaMin = kA128, .source = Src::ShadowColour, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanZTestShadow, .depth = DT::LessEqual, .shadowCompare = true, .source = Src::ShadowColour,
                     .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanTexClampMul, .fetch = F::Clamp, .source = Src::Texel, .output = O::Multiply)
HORTANE_SPAN_ROUTINE(SpanTexClampBlueColorBlend, .fetch = F::Clamp, .source = Src::Colour, .output = O::BlendBlue)
HORTANE_SPAN_ROUTINE(SpanZTestTexClampModA9Blend, .depth = DT::LessEqual, .fetch = F::Clamp, .alphaMin = kA9,
                     .source = Src::Modulate, .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanZTestWriteTexModA128Gray, .depth = DT::LessEqual, .depthWrite = DW::Write,
                     .fetch = F::Wrap, .alphaMin = kA128, .source = Src::Modulate, .gray = G::Before,
                     .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanZTestWriteTexModGray, .depth = DT::LessEqual, .depthWrite = DW::Write, .fetch = F::Wrap,
                     .source = Src::Modulate, .gray = G::Before, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanZTestTexGrayBlend, .depth = DT::LessEqual, .fetch = F::Wrap, .source = Src::Texel,
                     .gray = G::Before, .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanZTestTexGrayBlendSrc, .depth = DT::LessEqual, .fetch = F::Wrap, .source = Src::Texel,
                     .gray = G::Before, .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanZTestTexModGrayBlendSrc, .depth = DT::LessEqual, .fetch = F::Wrap,
                     .source = Src::Modulate, .gray = G::Before, .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanZTestTexClampModA9GrayBlend, .depth = DT::LessEqual, .fetch = F::Clamp, .alphaMin = kA9,
                     .source = Src::Modulate, .gray = G::Before, .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanTexClampGrayBlendSrc, .fetch = F::Clamp, .source = Src::Texel, .gray = G::Before,
                     .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanZTestTexClampA9GrayBlendSrc, .depth = DT::LessEqual, .fetch = F::Clamp, .alphaMin = kA9,
                     .source = Src::Texel, .gray = G::Before, .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanZTestTexClampGrayBlend, .depth = DT::LessEqual, .fetch = F::Clamp, .source = Src::Texel,
                     .gray = G::Before, .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanZTestWriteTexClampA128Gray, .depth = DT::LessEqual, .depthWrite = DW::WriteFirst,
                     .fetch = F::Clamp, .alphaMin = kA128, .source = Src::Texel, .gray = G::Before,
                     .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanZTestWriteTexClampGray, .depth = DT::LessEqual, .depthWrite = DW::Write,
                     .fetch = F::Clamp, .source = Src::Texel, .gray = G::Before, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanTexModGrayBlendSrc, .fetch = F::Wrap, .source = Src::Modulate, .gray = G::Before,
                     .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanZTestTexModGrayBlend, .depth = DT::LessEqual, .fetch = F::Wrap, .source = Src::Modulate,
                     .gray = G::Before, .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanTexModGrayBlend, .fetch = F::Wrap, .source = Src::Modulate, .gray = G::Before,
                     .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanTexClampGrayBlend, .fetch = F::Clamp, .source = Src::Texel, .gray = G::Before,
                     .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanZWriteTexClampModA128GrayBlendSrc, .depthWrite = DW::Write, .fetch = F::Clamp,
                     .alphaMin = kA128, .source = Src::Modulate, .gray = G::Before, .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanZWriteTexClampModGrayBlend, .depthWrite = DW::Write, .fetch = F::Clamp,
                     .source = Src::Modulate, .gray = G::Before, .output = O::BlendVa)
HORTANE_SPAN_ROUTINE(SpanZTestStWrite, .stencilWrite = SW::Ref, .depth = DT::LessEqual)
HORTANE_SPAN_ROUTINE(SpanStEqZWrite, .stencil = ST::Equal, .depthWrite = DW::Write)
HORTANE_SPAN_ROUTINE(SpanStEqZTestZClear, .stencil = ST::Equal, .depth = DT::LessEqual, .depthWrite = DW::WriteFar)
HORTANE_SPAN_ROUTINE(SpanStEqZTestTexMod, .stencil = ST::Equal, .depth = DT::LessEqual, .fetch = F::Wrap,
                     .source = Src::Modulate, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanStEqZTestTexModA128, .stencil = ST::Equal, .depth = DT::LessEqual, .fetch = F::Wrap,
                     .alphaMin = kA128, .source = Src::Modulate, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanStEqZTestTexModA128Gray, .stencil = ST::Equal, .depth = DT::LessEqual, .fetch = F::Wrap,
                     .alphaMin = kA128, .source = Src::Modulate, .gray = G::Before, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanStEqZTestTexModGray, .stencil = ST::Equal, .depth = DT::LessEqual, .fetch = F::Wrap,
                     .source = Src::Modulate, .gray = G::Before, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanZTestWriteTexClampA9BlendSrcStWrite, .stencilWrite = SW::Ref, .depth = DT::LessEqual,
                     .depthWrite = DW::Write, .fetch = F::Clamp, .alphaMin = kA9, .source = Src::Texel,
                     .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanZTestWriteTexClampA9GrayBlendSrcStWrite, .stencilWrite = SW::Ref, .depth = DT::LessEqual,
                     .depthWrite = DW::Write, .fetch = F::Clamp, .alphaMin = kA9, .source = Src::Texel,
                     .gray = G::Before, .output = O::BlendSrcVa)
HORTANE_SPAN_ROUTINE(SpanZTestWriteTexModStWrite, .stencilWrite = SW::Ref, .depth = DT::LessEqual,
                     .depthWrite = DW::Write, .fetch = F::Wrap, .source = Src::Modulate, .output = O::Replace)
HORTANE_SPAN_ROUTINE(SpanZTestWriteTexModMaskFullStWrite, .stencilWrite = SW::Ref, .depth = DT::LessEqual,
                     .depthWrite = DW::Write, .maskMin = 0x7FFF, .fetch = F::Wrap, .source = Src::Modulate,
                     .output = O::BlendMaskFull)
HORTANE_SPAN_ROUTINE(SpanZTestWriteTexModGrayMaskFullStWrite, .stencilWrite = SW::Ref, .depth = DT::LessEqual,
                     .depthWrite = DW::Write, .maskMin = 0x7FFF, .fetch = F::Wrap, .source = Src::Modulate,
                     .gray = G::Before, .output = O::BlendMaskFull)
HORTANE_SPAN_ROUTINE(SpanStEqZTestTexModMaskBlend, .stencil = ST::Equal, .depth = DT::LessEqual, .maskMin = 0x1FFF,
                     .fetch = F::Wrap, .source = Src::Modulate, .output = O::BlendMaskVa)
HORTANE_SPAN_ROUTINE(SpanStEqTexModMaskBlend, .stencil = ST::Equal, .maskMin = 0x1FFF, .fetch = F::Wrap,
                     .source = Src::Modulate, .output = O::BlendMaskVa)
HORTANE_SPAN_ROUTINE(SpanStEqZTestTexModGrayMaskBlend, .stencil = ST::Equal, .depth = DT::LessEqual,
                     .maskMin = 0x1FFF, .fetch = F::Wrap, .source = Src::Modulate, .gray = G::Before,
                     .output = O::BlendMaskVa)
HORTANE_SPAN_ROUTINE(SpanStEqTexModGrayMaskBlend, .stencil = ST::Equal, .maskMin = 0x1FFF, .fetch = F::Wrap,
                     .source = Src::Modulate, .gray = G::Before, .output = O::BlendMaskVa)

#undef HORTANE_SPAN_ROUTINE
