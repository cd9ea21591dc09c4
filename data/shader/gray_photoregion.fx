// The grey form of ground regions over a photograph (render kind 127;
// pre-transformed vertices): photoregion.fx with the colour turned grey.

vertex RegionVS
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

fragment GreyRegionFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec4 c = texel * color;
  outColor = vec4(Grey(c.rgb), c.a);
}
endfragment

technique Main
  pass P0
    VertexShader = RegionVS
    FragmentShader = GreyRegionFS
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
