// Plan fills (render kind 89; position, colour, texture coordinates): tex0
// projected by WorldToUV, x the vertex colour, blended by that alpha where
// blending; depth tested, not written.

vertex ProjectedVS
#include "shared.fxh"
in vec3 inPosition;
in vec4 inColor0;
out vec2 uv;
out vec4 color;
void main() {
  uv = ProjectUV(WorldToUV, inPosition);
  color = inColor0;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment FillFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  outColor = texel * color;
}
endfragment

technique Main
  pass P0
    VertexShader = ProjectedVS
    FragmentShader = FillFS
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
  endpass
endtechnique
