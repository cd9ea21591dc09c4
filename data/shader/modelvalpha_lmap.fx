// A light-mapped model whose opacity comes per vertex (render kind 19;
// mesh vertices, the light-map coordinates on stream 1 and a colour stream
// on stream 2): the light of model_lmap.fx (tex1 on the second
// coordinate set, BakedLight), the colour stream's alpha as the vertex's
// opacity. Pass P1 adds, light by light, the pieces lit one light at a time
// (lmapextra.fxh), weighted by the texel's alpha only.
// Colour = tex0 x light x DiffuseColor; blended by the stream's alpha alone
// (as modelvalpha.fx); depth is tested, not written.

vertex VertexAlphaLightmapVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in vec2 inTexCoord1;
in vec4 inColor0;
out vec2 uv;
out vec2 lightUv;
out vec3 viewNormal;
out float alpha;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  lightUv = inTexCoord1;
  viewNormal = mat3(WorldView) * inNormal;
  alpha = inColor0.a;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment VertexAlphaLightmapFS
#include "shared.fxh"
in vec2 uv;
in vec2 lightUv;
in vec3 viewNormal;
in float alpha;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  vec3 light = BakedLight(texture(tex1, lightUv), viewNormal, LightDirNeg.xyz);
  outColor = vec4(min(texel.rgb * light * DiffuseColor.rgb, vec3(1.0)), alpha);
}
endfragment

vertex LightmapExtraVS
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

fragment LightmapExtraFS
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
  outColor = vec4(min(texel.rgb * light * DiffuseColor.rgb, vec3(1.0)), texel.a);
}
endfragment

technique Main
  pass P0
    VertexShader = VertexAlphaLightmapVS
    FragmentShader = VertexAlphaLightmapFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
    Sampler1.AddressU = Clamp
    Sampler1.AddressV = Clamp
  endpass
  pass P1
    VertexShader = LightmapExtraVS
    FragmentShader = LightmapExtraFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = One
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
    Sampler1.AddressU = Clamp
    Sampler1.AddressV = Clamp
  endpass
endtechnique
