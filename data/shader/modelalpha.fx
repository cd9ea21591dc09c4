// A lit, textured model blended over what is behind it (render kind 16):
// alpha = texel alpha x diffuse alpha; depth is tested, not written.

vertex ModelVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  color = DirectionalLight(ViewNormal(inNormal), LightDirNeg.xyz);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment AlphaFS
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
    VertexShader = ModelVS
    FragmentShader = AlphaFS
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
