// A pool's opening, marking pass (render kind 133; mesh vertices): the lid
// of the pool (its coping, wall tops and water outline) is drawn before the
// scene's objects with colour writes off while the caller's stencil state
// writes the pool's id. Depth is tested against what is already there and
// written, so that only the visible part of the lid holds the id. The
// caller's depth and stencil states stay as they are.

vertex MarkVS
#include "shared.fxh"
in vec3 inPosition;
void main() {
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment MarkFS
#include "shared.fxh"
out vec4 outColor;
void main() {
  outColor = vec4(0.0);
}
endfragment

technique Main
  pass P0
    VertexShader = MarkVS
    FragmentShader = MarkFS
    ZEnable = True
    ZWriteEnable = True
    CullMode = None
    AlphaBlendEnable = False
    AlphaTestEnable = False
  endpass
endtechnique
