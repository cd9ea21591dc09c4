// A textured model with a light map (render kind 2): the light comes from
// the light map tex1 on the second texture-coordinate set, whose colour is
// the local light and whose alpha is the sun's share (BakedLight).
// Colour = tex0 x light x DiffuseColor. Pass P1 adds, light by light, the
// pieces lit one light at a time (lmapextra.fxh).

vertex LightmapVS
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

fragment LightmapFS
#include "shared.fxh"
in vec2 uv;
in vec2 lightUv;
in vec3 viewNormal;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec3 light = BakedLight(texture(tex1, lightUv), viewNormal, LightDirNeg.xyz);
  outColor = vec4(min(texel.rgb * light * DiffuseColor.rgb, vec3(1.0)), texel.a * DiffuseColor.a);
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
    VertexShader = LightmapVS
    FragmentShader = LightmapFS
    ZEnable = True
    ZWriteEnable = True
    ZFunc = LessEqual
    AlphaBlendEnable = False
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 128
    Sampler1.AddressU = Clamp
    Sampler1.AddressV = Clamp
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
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
