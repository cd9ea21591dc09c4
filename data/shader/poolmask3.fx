// A pool's opening before its model is drawn (render kind 135; mesh
// vertices): where the stencil holds the pool's id (the caller's stencil
// test, depth test off), the depth goes back to the far plane, so that the
// shell, floor and water below the ground show through the opening. Colour
// writes are off (the caller's state).

vertex ClearVS
#include "shared.fxh"
in vec3 inPosition;
void main() {
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment ClearFS
#include "shared.fxh"
out vec4 outColor;
void main() {
  outColor = vec4(0.0);
  gl_FragDepth = 1.0;
}
endfragment

technique Main
  pass P0
    VertexShader = ClearVS
    FragmentShader = ClearFS
    ZEnable = True
    ZWriteEnable = True
    CullMode = None
    AlphaBlendEnable = False
    AlphaTestEnable = False
  endpass
endtechnique
