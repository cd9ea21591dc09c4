// A bump-mapped, light-mapped model lit per pixel (render kind 6; mesh
// vertices, the light-map coordinates on stream 1 and the tangent stream as
// the colour stream on stream 2): modelphonglmap.fx with the normal bent by
// the bump map tex2 (modellight.fxh), for the sun's angle and highlight.
// Pass P1 adds, light by light, the pieces lit one light at a time
// (lmapextra.fxh; without bumps).
// Colour = tex0 x light x DiffuseColor + highlight; texels with alpha below
// 128 are dropped.

vertex BumpLightmapVS
#include "shared.fxh"
#include "modellight.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in vec2 inTexCoord1;
in vec4 inColor0;
out vec2 uv;
out vec2 lightUv;
out vec3 viewNormal;
out vec3 viewTangent;
out vec3 viewBitangent;
out vec3 viewPos;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  lightUv = inTexCoord1;
  viewNormal = mat3(WorldView) * inNormal;
  ViewTangents(inColor0, inNormal, viewTangent, viewBitangent);
  viewPos = (WorldView * vec4(inPosition, 1.0)).xyz;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment BumpLightmapFS
#include "shared.fxh"
#include "modellight.fxh"
in vec2 uv;
in vec2 lightUv;
in vec3 viewNormal;
in vec3 viewTangent;
in vec3 viewBitangent;
in vec3 viewPos;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec4 baked = texture(tex1, lightUv);
  vec3 n = BumpedNormal(viewNormal, viewTangent, viewBitangent, uv);
  vec3 rgb = texel.rgb * BakedLight(baked, n, LightDirNeg.xyz) * DiffuseColor.rgb;
  rgb += Highlight(n, viewPos) * baked.a;
  outColor = vec4(min(rgb, vec3(1.0)), texel.a * min(DiffuseColor.a, 1.0));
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
  AlphaTest(texel.a);
  vec3 light = ExtraLight(texture(tex1, lightUv), worldNormal, toLight);
  outColor = vec4(min(texel.rgb * light * DiffuseColor.rgb, vec3(1.0)), texel.a * DiffuseColor.a);
}
endfragment

technique Main
  pass P0
    VertexShader = BumpLightmapVS
    FragmentShader = BumpLightmapFS
    ZEnable = True
    ZWriteEnable = True
    ZFunc = LessEqual
    AlphaBlendEnable = False
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 128
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
    Sampler1.AddressU = Clamp
    Sampler1.AddressV = Clamp
    Sampler2.AddressU = Wrap
    Sampler2.AddressV = Wrap
  endpass
  pass P1
    VertexShader = LightmapExtraVS
    FragmentShader = LightmapExtraFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = One
    DestBlend = One
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 128
    Sampler1.AddressU = Clamp
    Sampler1.AddressV = Clamp
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
