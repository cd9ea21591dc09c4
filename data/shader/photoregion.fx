// Ground regions over a photograph (render kind 76; x, y in pixels from the
// top left, z, rhw, colour, texture coordinates): the tiled texture x vertex
// colour x DiffuseColor, interpolated in perspective through rhw, over what
// is drawn, without depth.

vertex RegionVS
#include "shared.fxh"
in vec4 inPosition;
in vec4 inColor0;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = inTexCoord0;
  color = min(inColor0 * DiffuseColor, vec4(1.0));
  gl_Position = ClipEpilogue(ScreenToClip(inPosition));
}
endvertex

fragment RegionFS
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
    VertexShader = RegionVS
    FragmentShader = RegionFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = True
    AlphaFunc = Greater
    AlphaRef = 0
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
