// Flat objects over a photograph (render kind 77; position, colour, texture
// coordinates): pictures, plant pictures and masks. tex0 x vertex colour x
// DiffuseColor, blended by that alpha; fully transparent texels are
// dropped. The depth comparison is the caller's (masks and pictures pass
// it always, so that the later object covers the earlier one).

vertex PhotoVS
#include "shared.fxh"
in vec3 inPosition;
in vec4 inColor0;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = inTexCoord0;
  color = min(inColor0 * DiffuseColor, vec4(1.0));
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment PhotoFS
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
    VertexShader = PhotoVS
    FragmentShader = PhotoFS
    ZEnable = True
    ZWriteEnable = True
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = True
    AlphaFunc = Greater
    AlphaRef = 0
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
