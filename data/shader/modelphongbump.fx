// A bump-mapped model lit per pixel (render kind 5; mesh vertices with the
// tangent stream as the colour stream): the perspective view's advanced
// lighting with the "BumpMapping" option on, for a material whose texture
// has a bump map. modelphong.fx with the normal bent by the bump map tex2
// (modellight.fxh), the Phong highlight of strength PhongSpecular.
// Colour = tex0 x (light of the bent normal) x DiffuseColor + highlight;
// texels with alpha below 128 are dropped.

vertex BumpVS
#include "shared.fxh"
#include "modellight.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in vec4 inColor0;
out vec2 uv;
out vec3 viewNormal;
out vec3 viewTangent;
out vec3 viewBitangent;
out vec3 viewPos;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  viewNormal = mat3(WorldView) * inNormal;
  ViewTangents(inColor0, inNormal, viewTangent, viewBitangent);
  viewPos = (WorldView * vec4(inPosition, 1.0)).xyz;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment BumpFS
#include "shared.fxh"
#include "modellight.fxh"
in vec2 uv;
in vec3 viewNormal;
in vec3 viewTangent;
in vec3 viewBitangent;
in vec3 viewPos;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec3 n = BumpedNormal(viewNormal, viewTangent, viewBitangent, uv);
  vec3 rgb = PhongLight(n, viewPos, texel.rgb * DiffuseColor.rgb, PhongSpecular);
  outColor = vec4(rgb, texel.a * min(DiffuseColor.a, 1.0));
}
endfragment

technique Main
  pass P0
    VertexShader = BumpVS
    FragmentShader = BumpFS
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
