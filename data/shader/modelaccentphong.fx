// A shiny accent draped on the terrain (render kind 29, mesh vertices):
// its material lit per pixel, with the sun's highlight of strength
// PhongSpecular.

vertex AccentPhongVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 uv;
out vec3 viewNormal;
out vec3 viewPos;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  viewNormal = mat3(WorldView) * inNormal;
  viewPos = (WorldView * vec4(inPosition, 1.0)).xyz;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment AccentPhongFS
#include "shared.fxh"
in vec2 uv;
in vec3 viewNormal;
in vec3 viewPos;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec3 n = length(viewNormal) > 0.00001 ? viewNormal : vec3(0.0, 0.0, -1.0);
  vec3 rgb = PhongLight(n, viewPos, texel.rgb * DiffuseColor.rgb, PhongSpecular);
  outColor = vec4(rgb, texel.a * min(DiffuseColor.a, 1.0));
}
endfragment

technique Main
  pass P0
    VertexShader = AccentPhongVS
    FragmentShader = AccentPhongFS
    ZEnable = True
    ZWriteEnable = True
    ZFunc = LessEqual
    AlphaBlendEnable = False
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 128
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
