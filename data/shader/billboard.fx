// Billboards (render kind 73): flat pictures turned to face the viewer
// (billboard.fxh).
// Colour = tex0 x full light x DiffuseColor; texels with alpha below 128
// are dropped.

vertex BillboardVS
#include "shared.fxh"
#include "billboard.fxh"
in vec3 inPosition;
in vec3 inTexCoord0;
in vec2 inTexCoord1;
out vec2 uv;
out vec4 color;
void main() {
  vec3 corner = BillboardCorner(inPosition, inTexCoord0, inTexCoord1);
  uv = ModelTexCoord(inTexCoord1);
  color = FullLight();
  gl_Position = ClipEpilogue(TransformPosition(corner));
}
endvertex

fragment BillboardFS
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
    VertexShader = BillboardVS
    FragmentShader = BillboardFS
    ZEnable = True
    ZWriteEnable = True
    ZFunc = LessEqual
    CullMode = None
    AlphaBlendEnable = False
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 128
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
