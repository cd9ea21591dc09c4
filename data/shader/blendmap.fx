// A picture multiplied into what is drawn (render kind 98; x, y in pixels
// from the top left, z, rhw, colour, texture coordinates): every channel of
// the target becomes itself times tex0's (clamped at its edges), alpha
// included, so white leaves the target as it was and black blacks it out.
// No depth; the vertex colour plays no part.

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

fragment MultiplyFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  outColor = texture(tex0, uv);
}
endfragment

technique Main
  pass P0
    VertexShader = ScreenVS
    FragmentShader = MultiplyFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = DestColor
    DestBlend = Zero
    AlphaTestEnable = False
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
