// The grey form of glass (render kind 105; mesh vertices): the texture x
// the full light, turned grey, blended by texel alpha x the glass's three
// quarters, taken twice; depth tested, not written.

vertex GlassVS
#include "shared.fxh"
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  // Glass lets three quarters of the colour through.
  color = vec4(FullLight().rgb, 0.75);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment GreyGlassFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  vec4 c = texture(tex0, uv) * color;
  // The glass's own share counts again in the blend.
  outColor = vec4(Grey(c.rgb), c.a * color.a);
}
endfragment

technique Main
  pass P0
    VertexShader = GlassVS
    FragmentShader = GreyGlassFS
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
