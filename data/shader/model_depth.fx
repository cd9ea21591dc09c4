// Models in a depth pass (render kind 22; mesh vertices): depth is written
// where tex0's alpha reaches 128 (cut-out leaves leave holes), the colour is
// kept.

vertex PositionVS
#include "shared.fxh"
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment DepthFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  AlphaTest(texture(tex0, uv).a);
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
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 128
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
