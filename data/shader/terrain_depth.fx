// The terrain's depth and stencil marking pass (render kind 43; terrain
// vertices): depth (and the stencil the device asks for) is written, the
// colour is kept.

vertex PositionVS
#include "shared.fxh"
in vec3 inPosition;
void main() {
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment DepthFS
#include "shared.fxh"
out vec4 outColor;
void main() {
  outColor = vec4(0.0);
}
endfragment

technique Main
  pass P0
    VertexShader = PositionVS
    FragmentShader = DepthFS
    ZEnable = True
    ZWriteEnable = True
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = Zero
    DestBlend = One
    AlphaTestEnable = False
  endpass
endtechnique
