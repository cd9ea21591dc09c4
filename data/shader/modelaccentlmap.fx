// An accent draped on the terrain and lit by the terrain's light map
// (render kind 31, mesh vertices): the light comes from tex1, the terrain's
// light map, at the vertex's plan position through WorldToLMapUV, as it
// does for the ground under the accent (BakedLight, with the terrain's
// light direction).
// Colour = tex0 x light map x DiffuseColor; texels with alpha below 128
// are dropped.

vertex AccentLmapVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 uv;
out vec2 lightUv;
out vec3 viewNormal;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  vec3 world = (World * vec4(inPosition, 1.0)).xyz;
  lightUv = ProjectUV(WorldToLMapUV, world);
  viewNormal = mat3(WorldView) * inNormal;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment AccentLmapFS
#include "shared.fxh"
in vec2 uv;
in vec2 lightUv;
in vec3 viewNormal;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec3 light = BakedLight(texture(tex1, lightUv), viewNormal, TLightDirNeg.xyz) * DiffuseColor.rgb;
  outColor = vec4(min(texel.rgb * light, vec3(1.0)), texel.a * min(DiffuseColor.a, 1.0));
}
endfragment

technique Main
  pass P0
    VertexShader = AccentLmapVS
    FragmentShader = AccentLmapFS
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
endtechnique
