// Sprites in the scene (render kind 63; position, colour, texture
// coordinates): tex0 x vertex colour, blended by that alpha; depth is
// tested, not written.

vertex ColoredVS
#include "shared.fxh"
in vec3 inPosition;
in vec4 inColor0;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = inTexCoord0;
  color = inColor0;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment SpriteFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  outColor = texture(tex0, uv) * color;
}
endfragment

technique Main
  pass P0
    VertexShader = ColoredVS
    FragmentShader = SpriteFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
