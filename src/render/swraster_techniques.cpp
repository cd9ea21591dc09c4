/*
 * Holds the table that maps a render kind to its vertex program, interpolants and span routines,
 * and the rule that picks one routine out of an entry. The small builder functions differ in which
 * routine slots they fill; a slot left null means that nothing is drawn in that case.
 * MakeTechniques fills the table on the first call of SwTechniqueOf, and it stays constant from
 * then on. A caller looks up the entry first and then passes it to SwChooseSpanRoutine together
 * with the texture and stencil state of the draw.
 */
#include <array>

#include "render/swraster_setup.h"
#include "render/swspans.h"
#include "render/swvertexprograms.h"

namespace swraster_techniques_detail {

constexpr uint32_t kColour = kSwInterpColour;
constexpr uint32_t kUv1 = kSwInterpUv1;
// Used by the entries wrapped in Masked: the flag makes SwProjectVertex scale the stage-2
// coordinates and DrawSpan hand them on, while needsStage2 demands the texture itself.
constexpr uint32_t kColourUv2 = kSwInterpColour | kSwInterpUv2;

// "alpha: a; otherwise o": nothing without a stage-0 texture.
SwTechnique ByAlpha(SwVertexProgram program, uint32_t interpolants, SwSpanRoutine alpha,
                    SwSpanRoutine opaque) {
  // untextured and stencilOn keep their null defaults, so an unbound stage 0 draws nothing and the
  // stencil state has no influence. The other builders start from this and add to it.
  SwTechnique t;
  t.program = program;
  t.interpolants = interpolants;
  t.alpha = alpha;
  t.opaque = opaque;
  return t;
}

// One routine for any stage-0 texture; nothing without one.
SwTechnique Textured(SwVertexProgram program, uint32_t interpolants, SwSpanRoutine routine) {
  return ByAlpha(program, interpolants, routine, routine);
}

// One routine whatever is bound.
SwTechnique Always(SwVertexProgram program, uint32_t interpolants, SwSpanRoutine routine) {
  SwTechnique t = ByAlpha(program, interpolants, routine, routine);
  // With the same routine in all three slots the choice no longer depends on stage 0 or its alpha.
  t.untextured = routine;
  return t;
}

// "alpha: a; otherwise, also untextured: o".
SwTechnique ByAlphaElse(SwVertexProgram program, uint32_t interpolants, SwSpanRoutine alpha,
                        SwSpanRoutine opaque) {
  SwTechnique t = ByAlpha(program, interpolants, alpha, opaque);
  // Without a texture there is no alpha to test, so the opaque routine takes that case too.
  t.untextured = opaque;
  return t;
}

// "textured: r; untextured: u".
SwTechnique OrUntextured(SwVertexProgram program, uint32_t interpolants, SwSpanRoutine routine,
                         SwSpanRoutine untextured) {
  SwTechnique t = Textured(program, interpolants, routine);
  t.untextured = untextured;
  return t;
}

// "stencil on: s; otherwise o", stage 0 needed.
SwTechnique ByStencil(SwVertexProgram program, uint32_t interpolants, SwSpanRoutine stencilOn,
                      SwSpanRoutine otherwise) {
  SwTechnique t = Textured(program, interpolants, otherwise);
  // Checked before alpha and opaque but after the test for a bound stage 0, so it replaces both of
  // them while the stencil is on.
  t.stencilOn = stencilOn;
  return t;
}

// A routine that also reads the stage-2 mask.
SwTechnique Masked(SwTechnique t) {
  // Works on its own copy, so it can wrap the result of any builder, as for kind 53 with its
  // stencil rule.
  t.needsStage2 = true;
  return t;
}

// The index is the render kind, so the numbers must not be shifted or closed up. An entry left out
// has null routines and a null program as well.
std::array<SwTechnique, 136> MakeTechniques() {
  std::array<SwTechnique, 136> t{};  // kinds left empty draw no triangles
  // Models.
  t[0] = ByAlpha(VpModel, kColour, SpanZTestWriteTexModA128, SpanZTestWriteTexMod);
  t[1] = ByAlpha(VpVertexColor, kColour, SpanZTestWriteTexModA128, SpanZTestWriteTexMod);
  t[3] = ByAlpha(VpModel, kColour, SpanZTestWriteTexModA128, SpanZTestWriteTexMod);
  t[5] = ByAlpha(VpModel, kColour, SpanZTestWriteTexModA128, SpanZTestWriteTexMod);
  t[7] = ByAlpha(VpModel, kColour, SpanZTestWriteTexModA128, SpanZTestWriteTexMod);
  t[9] = ByAlpha(VpModel, kColour, SpanZTestWriteTexModA128, SpanZTestWriteTexMod);
  // Unlike its neighbours this kind ignores the texture's alpha: the same routine serves both
  // cases.
  t[11] = Textured(VpModel, kColour, SpanZTestWriteTexMod);
  t[13] = Textured(VpGlass, kColour, SpanZTestTexModBlendSrc);
  t[14] = Textured(VpGlass, kColour, SpanZTestTexModBlendSrc);
  t[15] = ByAlpha(VpModel, kColour, SpanTexModBlendSrc, SpanTexModBlend);
  t[16] = ByAlpha(VpModel, kColour, SpanZTestTexBlendSrc, SpanZTestTexBlend);
  t[17] = Textured(VpVertexColorAlpha, kColour, SpanZTestTexModBlend);
  t[18] = Textured(VpModelVertexAlpha, kColour, SpanZTestTexModBlend);
  t[20] = Textured(VpModel, kColour, SpanZTestTexClampModA9Blend);
  t[23] = ByAlpha(VpFullLit, kColour, SpanZTestWriteTexModA128, SpanZTestWriteTexMod);
  t[24] = ByAlpha(VpVertexColor, kColour, SpanZTestWriteTexModA128, SpanZTestWriteTexMod);
  // Carries no interpolants, so DrawSpan leaves out the colour set-up, and the routine reads no
  // stage-0 texel; binding a texture changes nothing.
  t[25] = Always(VpModel, 0, SpanZTestWrite);
  t[26] = ByAlpha(VpModel, kColour, SpanTexBlendSrc, SpanTexBlend);
  t[27] = ByAlpha(VpAccent, kColour, SpanStEqZTestTexModA128, SpanStEqZTestTexMod);
  t[29] = ByAlpha(VpAccent, kColour, SpanStEqZTestTexModA128, SpanStEqZTestTexMod);
  t[30] = ByAlpha(VpAccent, kColour, SpanStEqZTestTexModA128, SpanStEqZTestTexMod);
  t[35] = ByAlpha(VpGradient, kColour, SpanTexBlendSrc, SpanTexBlend);
  t[36] = ByAlpha(VpModel, kColour, SpanZTestWriteTexModA128, SpanZTestWriteTexMod);
  t[37] = ByAlpha(VpVertexColor, kColour, SpanZTestWriteTexModA128, SpanZTestWriteTexMod);
  // Terrain.
  t[38] = Textured(VpTerrain, kColour, SpanZTestWriteTexModStWrite);
  // SpanColorBlend reads no stage-0 texel, so this kind needs the colour interpolant but no
  // texture.
  t[41] = Always(VpTerrainFlat, kColour, SpanColorBlend);
  t[42] = Always(VpTerrain, 0, SpanZTestWrite);
  t[44] = Textured(VpTerrain, kColour, SpanZTestWriteTexModStWrite);
  t[45] = Textured(VpTerrain, kColour, SpanZTestWriteTexModStWrite);
  t[46] = Textured(VpTerrain, kColour, SpanZTestWriteTexModStWrite);
  // The stage-2 mask is required from here to kind 53: without it SwChooseSpanRoutine returns
  // null, even with stage 0 bound.
  t[50] = Masked(Textured(VpTerrainMasked, kColourUv2, SpanZTestWriteTexModMaskFullStWrite));
  t[51] = Masked(Textured(VpAccentMasked, kColourUv2, SpanStEqZTestTexModMaskBlend));
  t[52] = Masked(Textured(VpModelMasked, kColourUv2, SpanStEqTexModMaskBlend));
  // Water.
  t[53] = Masked(
      ByStencil(VpWaterMask, kColourUv2, SpanStEqZTestTexModMaskBlend, SpanZTestTexModMaskBlend));
  // With the stencil on the StEq routine runs, otherwise the plain one; the texture's alpha plays
  // no part.
  t[54] = ByStencil(VpWater, kColour, SpanStEqZTestTexModBlend, SpanZTestTexModBlend);
  t[57] = ByStencil(VpWaterSheet, kColour, SpanStEqZTestTexModBlend, SpanZTestTexModBlend);
  t[58] = ByStencil(VpWater, kColour, SpanStEqZTestTexModBlend, SpanZTestTexModBlend);
  // Shares its program with kind 50 but is not wrapped in Masked and carries no stage-2
  // coordinates, so it draws without a stage-2 texture.
  t[59] = Textured(VpTerrainMasked, kColour, SpanZTestWriteTexClampA9BlendSrcStWrite);
  // Text, sky, sprites and lines drawn as triangles.
  t[60] = Textured(VpModel, kColour, SpanTexMod);
  t[61] = Always(VpUv, 0, SpanTex);
  // The one kind with a separate routine for each case: textured it uses SpanTexModA128Blend,
  // untextured SpanColorBlend.
  t[62] = OrUntextured(VpScreen, kColour, SpanTexModA128Blend, SpanColorBlend);
  t[63] = ByAlpha(VpColored, kColour, SpanZTestTexBlendSrc, SpanZTestTexBlend);
  t[67] = Textured(VpScreenDiffuse, kColour, SpanTexMod);
  t[68] = Textured(VpDiffuseUv, kColour, SpanTexModA128);
  t[69] = Textured(VpDiffuseUv, kColour, SpanTexModA128Blend);
  t[70] = Textured(VpDiffuseUv, kColour, SpanZTestTexModA128);
  t[71] = Textured(VpDiffuseUv, kColour, SpanZTestTexModA128Blend);
  t[72] = Textured(VpColored, kColour, SpanTexClampModAdd);
  t[73] = ByAlpha(VpLitUv, kColour, SpanZTestWriteTexModA128, SpanZTestWriteTexMod);
  t[74] = ByAlpha(VpLitUv, kColour, SpanZTestWriteTexModA128, SpanZTestWriteTexMod);
  t[75] = ByAlpha(VpLitUv, kColour, SpanTexModA128, SpanTexMod);
  // Photo regions, objects, lights and shadows.
  t[76] = ByAlpha(VpScreen, kColour, SpanTexModBlendSrc, SpanTexModBlend);
  t[77] =
      ByAlpha(VpColoredFar, kColour, SpanZWriteTexClampModA128BlendSrc, SpanZWriteTexClampModBlend);
  t[78] = Textured(VpColored, kColour, SpanTexClampModAdd);
  // The opaque routine reads no stage-0 texel, yet a texture has to be bound: the untextured slot
  // is null and nothing would be drawn. Kind 80 works the same way.
  t[79] = ByAlpha(VpColoredShadow, kColour, SpanZLessWriteColorTexAlphaA128BlendSrc,
                  SpanZLessWriteColorBlend);
  t[80] = ByAlpha(VpModelShadow, kColour, SpanZLessWriteColorTexAlphaA128BlendSrc,
                  SpanZLessWriteColorBlend);
  // Gradients, pictures and shapes.
  t[81] = ByAlpha(VpGradient, kColour, SpanZTestTexBlendSrc, SpanZTestTexBlend);
  t[82] = ByAlpha(VpColoredProjected, kColour, SpanTexModBlendSrc, SpanTexModBlend);
  t[83] = ByAlpha(VpColoredProjected, kColour, SpanZTestTexModBlendSrc, SpanZTestTexModBlend);
  t[84] = ByAlpha(VpColoredProjected, kColour, SpanZTestWriteTexModA128, SpanZTestWriteTexMod);
  t[85] = ByAlpha(VpColored, kColour, SpanTexClampBlendSrc, SpanTexClampBlend);
  t[86] = ByAlpha(VpColored, kColour, SpanZTestTexClampA9BlendSrc, SpanZTestTexClampBlend);
  t[87] = ByAlpha(VpColored, kColour, SpanZTestWriteTexClampA128, SpanZTestWriteTexClamp);
  // Kinds 88 to 90 hold the same values as 82 to 84. They are separate entries, so a change to one
  // group does not reach the other.
  t[88] = ByAlpha(VpColoredProjected, kColour, SpanTexModBlendSrc, SpanTexModBlend);
  t[89] = ByAlpha(VpColoredProjected, kColour, SpanZTestTexModBlendSrc, SpanZTestTexModBlend);
  t[90] = ByAlpha(VpColoredProjected, kColour, SpanZTestWriteTexModA128, SpanZTestWriteTexMod);
  t[91] = ByAlpha(VpColored, kColour, SpanStGeZTestTexA17BlendSrc, SpanZTestTexBlend);
  // Differs from kind 91 just in the routine for textures with alpha; without alpha both use
  // SpanZTestTexBlend.
  t[92] = ByAlpha(VpColored, kColour, SpanStGeZTestTexA17BlendSrcStInc, SpanZTestTexBlend);
  // Shadow maps.
  t[94] = ByAlphaElse(VpTexTransform, 0, SpanZTestWriteIdA128, SpanZTestWriteId);
  // Kinds 95 and 97 are the two that carry the stage-1 coordinates; for the others SwProjectVertex
  // leaves s1 and t1 unscaled.
  t[95] = ByAlphaElse(VpShadowReceiver, kUv1, SpanZTestShadowA128, SpanZTestShadow);
  t[96] = ByAlphaElse(VpColoredTexTransform, 0, SpanZTestWriteIdA128, SpanZTestWriteId);
  t[97] = ByAlphaElse(VpColoredShadowReceiver, kUv1, SpanZTestShadowA128, SpanZTestShadow);
  // Picture blends.
  t[98] = Textured(VpScreen, 0, SpanTexClampMul);
  t[102] = Textured(VpScreen, kColour, SpanTexClampBlueColorBlend);
  // The gray versions.
  t[103] = ByAlpha(VpModel, kColour, SpanZTestWriteTexModA128Gray, SpanZTestWriteTexModGray);
  t[104] = ByAlpha(VpModel, kColour, SpanZTestTexGrayBlendSrc, SpanZTestTexGrayBlend);
  t[105] = Textured(VpGlass, kColour, SpanZTestTexModGrayBlendSrc);
  t[106] = Textured(VpModel, kColour, SpanZTestTexClampModA9GrayBlend);
  t[107] = ByAlpha(VpGradient, kColour, SpanZTestTexGrayBlendSrc, SpanZTestTexGrayBlend);
  t[108] = ByAlpha(VpModel, kColour, SpanZTestWriteTexModA128Gray, SpanZTestWriteTexModGray);
  t[109] = Textured(VpModel, kColour, SpanZTestTexClampModA9GrayBlend);
  t[110] = ByAlpha(VpAccent, kColour, SpanStEqZTestTexModA128Gray, SpanStEqZTestTexModGray);
  t[111] = ByAlpha(VpGradient, kColour, SpanTexBlendSrcGrayAfter, SpanTexBlendGrayAfter);
  t[112] = ByAlpha(VpModel, kColour, SpanTexBlendSrcGrayAfter, SpanTexBlendGrayAfter);
  t[113] = ByAlpha(VpColored, kColour, SpanTexClampGrayBlendSrc, SpanTexClampGrayBlend);
  t[114] = ByAlpha(VpColored, kColour, SpanZTestTexClampA9GrayBlendSrc, SpanZTestTexClampGrayBlend);
  t[115] = ByAlpha(VpColored, kColour, SpanZTestWriteTexClampA128Gray, SpanZTestWriteTexClampGray);
  t[116] = ByAlpha(VpColoredProjected, kColour, SpanTexModGrayBlendSrc, SpanTexModGrayBlend);
  t[117] =
      ByAlpha(VpColoredProjected, kColour, SpanZTestTexModGrayBlendSrc, SpanZTestTexModGrayBlend);
  t[118] =
      ByAlpha(VpColoredProjected, kColour, SpanZTestWriteTexModA128Gray, SpanZTestWriteTexModGray);
  // Kinds 119 to 121 repeat 116 to 118, as 88 to 90 repeat 82 to 84.
  t[119] = ByAlpha(VpColoredProjected, kColour, SpanTexModGrayBlendSrc, SpanTexModGrayBlend);
  t[120] =
      ByAlpha(VpColoredProjected, kColour, SpanZTestTexModGrayBlendSrc, SpanZTestTexModGrayBlend);
  t[121] =
      ByAlpha(VpColoredProjected, kColour, SpanZTestWriteTexModA128Gray, SpanZTestWriteTexModGray);
  t[122] = Masked(Textured(VpTerrainMasked, kColourUv2, SpanZTestWriteTexModGrayMaskFullStWrite));
  t[123] = Masked(Textured(VpAccentMasked, kColourUv2, SpanStEqZTestTexModGrayMaskBlend));
  t[124] = Masked(Textured(VpModelMasked, kColourUv2, SpanStEqTexModGrayMaskBlend));
  t[125] = Textured(VpTerrainMasked, kColour, SpanZTestWriteTexClampA9GrayBlendSrcStWrite);
  t[126] = ByAlpha(VpColoredFar, kColour, SpanZWriteTexClampModA128GrayBlendSrc,
                   SpanZWriteTexClampModGrayBlend);
  t[127] = ByAlpha(VpScreen, kColour, SpanTexModGrayBlendSrc, SpanTexModGrayBlend);
  // Kind 54 has the same program but chooses by the stencil; here the one routine runs whether the
  // stencil is on or off.
  t[128] = Textured(VpWater, kColour, SpanZTestTexModGrayBlend);
  // Pool masks.
  t[133] = Always(VpPosition, 0, SpanZTestStWrite);
  // Kinds 134 and 135 share a program and differ in the routine. Like 133 they read no stage-0
  // texel and need neither texture nor interpolants.
  t[134] = Always(VpPositionBiased, 0, SpanStEqZWrite);
  t[135] = Always(VpPositionBiased, 0, SpanStEqZTestZClear);
  return t;
}

}  // namespace swraster_techniques_detail

const SwTechnique* SwTechniqueOf(int renderKind) {
  // A local static is built once, on the first call, also when several threads arrive together. It
  // is constant afterwards, so the returned pointers stay valid and can be shared.
  static const std::array<SwTechnique, 136> techniques =
      swraster_techniques_detail::MakeTechniques();
  if (renderKind < 0 || renderKind >= static_cast<int>(techniques.size())) return nullptr;
  // An unused kind inside the range still gives a valid pointer, to an entry whose program is
  // null; a null result means just that the number is out of range.
  return &techniques[static_cast<size_t>(renderKind)];
}

SwSpanRoutine SwChooseSpanRoutine(const SwTechnique& technique, bool stage0Bound, bool hasAlpha,
                                  bool stencilOn, bool stage2Bound) {
  SwSpanRoutine routine;
  // The order of the tests matters. Kind 54 with the stencil on but no stage-0 texture gives null,
  // because the missing texture is looked at first.
  if (!stage0Bound)
    routine = technique.untextured;
  else if (technique.stencilOn != nullptr && stencilOn)
    routine = technique.stencilOn;
  else
    routine = hasAlpha ? technique.alpha : technique.opaque;
  // Kind 53 with stage 0 bound but no stage-2 mask ends here with null, whatever the stencil state
  // selected.
  if (routine != nullptr && technique.needsStage2 && !stage2Bound) return nullptr;
  return routine;
}

bool SwRoutineReadsStage0(SwSpanRoutine routine) {
  // The routines without a stage-0 read are listed by name, and whatever is not listed counts as
  // reading, a null pointer included. A new routine that reads no stage-0 texel has to be added
  // here.
  return routine != SpanColorBlend && routine != SpanZLessWriteColorBlend &&
         routine != SpanZTestWrite && routine != SpanZTestWriteId && routine != SpanZTestShadow &&
         routine != SpanZTestStWrite && routine != SpanStEqZWrite && routine != SpanStEqZTestZClear;
}
