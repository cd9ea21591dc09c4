// A shiny accent draped on the terrain and lit by the terrain's light map
// (render kind 33, mesh vertices): the light of modelaccentlmap.fx plus the
// sun's highlight of strength PhongSpecular.

vertex AccentPhongLmapVS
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

fragment AccentPhongLmapFS
#include "shared.fxh"
in vec2 uv;
in vec2 lightUv;
in vec3 viewNormal;
in vec3 viewPos;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec3 light = BakedLight(texture(tex1, lightUv), viewNormal, TLightDirNeg.xyz) * DiffuseColor.rgb;
  vec3 rgb = texel.rgb * light;
  vec3 n = length(viewNormal) > 0.00001 ? normalize(viewNormal) : vec3(0.0, 0.0, -1.0);
  float f = max(0.0, dot(LightDirNeg.xyz, n));
  if (PhongSpecular > 0.0 && f > 0.0) {
    vec3 h = normalize(LightDirNeg.xyz + normalize(-viewPos));
    rgb += LightDiffuse.rgb * PhongSpecular * pow(max(0.0, dot(n, h)), 32.0);
  }
  outColor = vec4(min(rgb, vec3(1.0)), texel.a * min(DiffuseColor.a, 1.0));
}
endfragment

technique Main
  pass P0
    VertexShader = AccentPhongLmapVS
    FragmentShader = AccentPhongLmapFS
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
