// Plan shapes of models (render kind 26; mesh vertices): the texture's own
// colour, blended by texel alpha x diffuse alpha, without depth and without
// light.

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

fragment ShapeFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  outColor = vec4(texel.rgb, texel.a * DiffuseColor.a);
}
endfragment

technique Main
  pass P0
    VertexShader = ShapeVS
    FragmentShader = ShapeFS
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
