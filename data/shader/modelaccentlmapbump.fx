// An accent draped on the terrain, lit by the terrain's light map, with
// the relief of its material's normal map (render kind 32; mesh vertices
// with a colour stream, format 15): the light of modelaccentlmap.fx (kind
// 31), the light map tex1 at the vertex's plan position through
// WorldToLMapUV (BakedLight, with the terrain's light direction), brought
// in per pixel by the normal tilted by the normal map tex2, read where the
// material's picture tex0 is read (bump.fxh). Colour = tex0 x light x
// DiffuseColor; texels with alpha below 128 are dropped.

vertex AccentLmapBumpVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 uv;
out vec2 lightUv;
out vec3 viewNormal;
out vec3 viewPos;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  vec3 world = (World * vec4(inPosition, 1.0)).xyz;
  lightUv = ProjectUV(WorldToLMapUV, world);
  viewNormal = mat3(WorldView) * inNormal;
  viewPos = (WorldView * vec4(inPosition, 1.0)).xyz;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment AccentLmapBumpFS
#include "shared.fxh"
#include "bump.fxh"
in vec2 uv;
in vec2 lightUv;
in vec3 viewNormal;
in vec3 viewPos;
out vec4 outColor;
void main() {
  vec3 n = BumpNormal(tex2, uv, viewNormal, viewPos);
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec3 light = BakedLight(texture(tex1, lightUv), n, TLightDirNeg.xyz) * DiffuseColor.rgb;
  outColor = vec4(min(texel.rgb * light, vec3(1.0)), texel.a * min(DiffuseColor.a, 1.0));
}
endfragment

technique Main
  pass P0
    VertexShader = AccentLmapBumpVS
    FragmentShader = AccentLmapBumpFS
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
endtechnique
