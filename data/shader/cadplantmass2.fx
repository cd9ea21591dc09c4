// Plant symbols in the plan, symbol picture (render kind 92; position,
// colour, texture coordinates): the symbol picture x the vertex colour,
// blended by its alpha.
// Depth tested, not written; the caller's stencil test decides where it may
// draw (where no symbol of its own level has marked).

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

fragment PictureFS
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
    FragmentShader = PictureFS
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
