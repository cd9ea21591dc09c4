// Render kind 101 (position, colour, texture coordinates) draws nothing,
// as on the software device; no drawing of the program uses this kind. The
// effect exists so that a draw of the kind finds an effect of its own
// rather than falling back to the model effect.

vertex QuadVS
#include "shared.fxh"
in vec4 inPosition;
void main() {
  gl_Position = ClipEpilogue(inPosition);
}
endvertex

fragment NothingFS
#include "shared.fxh"
out vec4 outColor;
void main() {
  outColor = vec4(0.0);
  discard;
}
endfragment

technique Main
  pass P0
    VertexShader = QuadVS
    FragmentShader = NothingFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = False
    AlphaTestEnable = False
  endpass
endtechnique
