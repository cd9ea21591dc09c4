// The grey form of lifted plan fills (render kind 117; position, colour,
// texture coordinates): cadshapez.fx's colour turned grey.
// tex0 projected by WorldToUV, x the vertex colour and DiffuseColor, turned
// grey; blended by its alpha; depth tested, not written.

vertex ProjectedVS
#include "shared.fxh"
in vec3 inPosition;
in vec4 inColor0;
out vec2 uv;
out vec4 color;
void main() {
  uv = ProjectUV(WorldToUV, inPosition);
  color = min(inColor0 * DiffuseColor, vec4(1.0));
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment GreyFillFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec4 c = texel * color;
  outColor = vec4(Grey(c.rgb), c.a);
}
endfragment

technique Main
  pass P0
    VertexShader = ProjectedVS
    FragmentShader = GreyFillFS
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
