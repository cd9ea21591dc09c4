// Wide lines drawn as textured strips (render kind 68; position, colour,
// texture coordinates): tex0 x DiffuseColor over the scene, opaque; texels
// with alpha below 128 are dropped. The vertex colour is not used.

vertex WideLineVS
#include "shared.fxh"
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
void main() {
  uv = inTexCoord0;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment WideLineFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  outColor = vec4(texel.rgb * DiffuseColor.rgb, DiffuseColor.a);
}
endfragment

technique Main
  pass P0
    VertexShader = WideLineVS
    FragmentShader = WideLineFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = False
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 128
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
