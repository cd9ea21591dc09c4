// The plan view's sheet under the lot (render kind 41; terrain vertices): the
// diffuse colour, blended by its alpha, without depth.

vertex FlatVS
#include "shared.fxh"
in vec3 inPosition;
void main() {
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment FlatFS
#include "shared.fxh"
out vec4 outColor;
void main() {
  outColor = DiffuseColor;
}
endfragment

technique Main
  pass P0
    VertexShader = FlatVS
    FragmentShader = FlatFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
  endpass
endtechnique
