// Screen-space sprites, quads and text (render kind 62; x, y in pixels from
// the top left, z, rhw, colour, texture coordinates): tex0 x vertex colour x
// DiffuseColor, blended by that alpha, without depth; fully transparent
// texels are dropped.

vertex ScreenVS
#include "shared.fxh"
in vec4 inPosition;
in vec4 inColor0;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = inTexCoord0;
  color = min(inColor0 * DiffuseColor, vec4(1.0));
  gl_Position = ClipEpilogue(ScreenToClip(inPosition));
}
endvertex

fragment SpriteFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  outColor = texel * color;
}
endfragment

technique Main
  pass P0
    VertexShader = ScreenVS
    FragmentShader = SpriteFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = True
    AlphaFunc = Greater
    AlphaRef = 0
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
