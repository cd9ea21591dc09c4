// A decal on a light-mapped surface (render kind 21): modeldecal.fx with
// the light taken from the light map tex1 on the second texture-coordinate
// set, as model_lmap.fx takes it; pass P1 adds the pieces lit one light at
// a time (lmapextra.fxh).

vertex DecalLightmapVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in vec2 inTexCoord1;
out vec2 uv;
out vec2 lightUv;
out vec3 viewNormal;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  lightUv = inTexCoord1;
  viewNormal = mat3(WorldView) * inNormal;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment DecalLightmapFS
#include "shared.fxh"
in vec2 uv;
in vec2 lightUv;
in vec3 viewNormal;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  vec3 light = BakedLight(texture(tex1, lightUv), viewNormal, LightDirNeg.xyz);
  outColor = vec4(min(texel.rgb * light * DiffuseColor.rgb, vec3(1.0)), texel.a * DiffuseColor.a);
}
endfragment

vertex DecalLightmapExtraVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec3 inTexCoord0;
in vec2 inTexCoord1;
in vec2 inTexCoord2;
out vec2 uv;
out vec2 lightUv;
out vec3 worldNormal;
out vec3 toLight;
void main() {
  uv = ModelTexCoord(inTexCoord1);
  lightUv = inTexCoord2;
  worldNormal = inNormal;
  toLight = inTexCoord0;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment DecalLightmapExtraFS
#include "shared.fxh"
#include "lmapextra.fxh"
in vec2 uv;
in vec2 lightUv;
in vec3 worldNormal;
in vec3 toLight;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  vec3 light = ExtraLight(texture(tex1, lightUv), worldNormal, toLight);
  outColor = vec4(min(texel.rgb * light * DiffuseColor.rgb, vec3(1.0)), texel.a * DiffuseColor.a);
}
endfragment

technique Main
  pass P0
    VertexShader = DecalLightmapVS
    FragmentShader = DecalLightmapFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    DepthBias = -0.00002
    SlopeScaleDepthBias = -1.0
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
    Sampler1.AddressU = Clamp
    Sampler1.AddressV = Clamp
  endpass
  pass P1
    VertexShader = DecalLightmapExtraVS
    FragmentShader = DecalLightmapExtraFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    DepthBias = -0.00002
    SlopeScaleDepthBias = -1.0
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = One
    AlphaTestEnable = False
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
    Sampler1.AddressU = Clamp
    Sampler1.AddressV = Clamp
  endpass
endtechnique
