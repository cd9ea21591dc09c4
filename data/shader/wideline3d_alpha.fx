// Wide lines drawn as textured strips (render kind 71; position, colour,
// texture coordinates): tex0 x DiffuseColor in the scene (depth tested, not
// written), blended by the diffuse alpha; texels with alpha below 128 are
// dropped. The vertex colour is not used.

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
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 128
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
