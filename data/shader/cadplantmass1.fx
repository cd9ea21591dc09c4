// Plant symbols in the plan, blend picture (render kind 91; position,
// colour, texture coordinates): the symbol picture whose alpha fades toward
// the rim of the plant mass, x the vertex colour, blended by that alpha.
// Depth tested, not written; the caller's stencil test decides where it may
// draw (over its own level and the levels below).

vertex ColoredVS
#include "shared.fxh"
in vec3 inPosition;
in vec4 inColor0;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = inTexCoord0;
  color = inColor0;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment BlendFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv) * color;
  AlphaTest(texel.a);
  outColor = texel;
}
endfragment

technique Main
  pass P0
    VertexShader = ColoredVS
    FragmentShader = BlendFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 9
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
