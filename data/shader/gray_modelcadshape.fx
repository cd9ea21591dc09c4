// The grey form of models' plan shapes (render kind 112; mesh vertices):
// modelcadshape.fx, the blended result turned grey.

vertex ShapeVS
#include "shared.fxh"
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment GreyShapeFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  outColor = vec4(Grey(texel.rgb), texel.a * DiffuseColor.a);
}
endfragment

technique Main
  pass P0
    VertexShader = ShapeVS
    FragmentShader = GreyShapeFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
