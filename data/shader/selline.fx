// Selection outlines in screen space (render kind 67; x, y in pixels from the
// top left, z, rhw, colour, texture coordinates): tex0 x DiffuseColor,
// opaque, without depth. The vertex colour is not used.

vertex ScreenVS
#include "shared.fxh"
in vec4 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
void main() {
  uv = inTexCoord0;
  gl_Position = ClipEpilogue(ScreenToClip(inPosition));
}
endvertex

fragment SelFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  outColor = min(texture(tex0, uv) * DiffuseColor, vec4(1.0));
}
endfragment

technique Main
  pass P0
    VertexShader = ScreenVS
    FragmentShader = SelFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = False
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
