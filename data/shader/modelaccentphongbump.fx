// A shiny accent draped on the terrain with the relief of its material's
// normal map (render kind 30; mesh vertices with a colour stream, format
// 15): the light of modelaccentphong.fx (kind 29), per pixel with the
// sun's highlight of strength PhongSpecular, with the normal tilted by the
// normal map tex2, read where the material's picture tex0 is read
// (bump.fxh). Texels with alpha below 128 are dropped. The mesh drawing
// turns the draped accent kinds 27 and 29 into this one when the normal
// map is on.

vertex AccentPhongBumpVS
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

fragment AccentPhongBumpFS
#include "shared.fxh"
#include "bump.fxh"
in vec2 uv;
in vec3 viewNormal;
in vec3 viewPos;
out vec4 outColor;
void main() {
  vec3 n = BumpNormal(tex2, uv, viewNormal, viewPos);
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec3 rgb = PhongLight(n, viewPos, texel.rgb * DiffuseColor.rgb, PhongSpecular);
  outColor = vec4(rgb, texel.a * min(DiffuseColor.a, 1.0));
}
endfragment

technique Main
  pass P0
    VertexShader = AccentPhongBumpVS
    FragmentShader = AccentPhongBumpFS
    ZEnable = True
    ZWriteEnable = True
    ZFunc = LessEqual
    AlphaBlendEnable = False
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 128
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
    Sampler2.AddressU = Wrap
    Sampler2.AddressV = Wrap
  endpass
endtechnique
