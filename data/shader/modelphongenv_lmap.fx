// A light-mapped model with a reflective finish lit per pixel (render kind
// 10; mesh vertices with the light-map coordinates on stream 1):
// modelphonglmap.fx with a share of the environment (emap) seen in the
// surface added (modellight.fxh). Pass P1 adds, light by light, the pieces
// lit one light at a time (lmapextra.fxh).
// Colour = tex0 x light x DiffuseColor + highlight, plus the reflection x
// 0.3; texels with alpha below 128 are dropped.

vertex EnvironmentVS
#include "shared.fxh"
#include "modellight.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in vec2 inTexCoord1;
out vec2 uv;
out vec2 lightUv;
out vec3 viewNormal;
out vec3 viewPos;
out vec3 worldPos;
out vec3 worldNormal;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  lightUv = inTexCoord1;
  viewNormal = mat3(WorldView) * inNormal;
  viewPos = (WorldView * vec4(inPosition, 1.0)).xyz;
  worldPos = WorldPosition(inPosition);
  worldNormal = WorldNormal(inNormal);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment EnvironmentFS
#include "shared.fxh"
#include "modellight.fxh"
in vec2 uv;
in vec2 lightUv;
in vec3 viewNormal;
in vec3 viewPos;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec4 baked = texture(tex1, lightUv);
  vec3 n = length(viewNormal) > 0.00001 ? normalize(viewNormal) : vec3(0.0, 0.0, -1.0);
  vec3 rgb = texel.rgb * BakedLight(baked, n, LightDirNeg.xyz) * DiffuseColor.rgb;
  rgb = min(rgb + Highlight(n, viewPos) * baked.a, vec3(1.0));
  float alpha = texel.a * min(DiffuseColor.a, 1.0);
  vec3 seen = Reflection(worldPos, worldNormal);
  rgb = AddReflection(rgb, seen, kFinishReflection);
  outColor = vec4(rgb, alpha);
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
    VertexShader = EnvironmentVS
    FragmentShader = EnvironmentFS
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
