// Vertex-lit billboards (render kind 74): flat pictures turned to face the
// viewer (billboard.fxh), lit by the colour stream of the picture they were
// made from.
// Colour = tex0 x the vertex light (stored at half strength) x
// DiffuseColor; texels with alpha below 128 are dropped.

vertex BillboardVS
#include "shared.fxh"
#include "billboard.fxh"
in vec3 inPosition;
in vec3 inTexCoord0;
in vec2 inTexCoord1;
in vec4 inColor0;
out vec2 uv;
out vec4 color;
void main() {
  vec3 corner = BillboardCorner(inPosition, inTexCoord0, inTexCoord1);
  uv = ModelTexCoord(inTexCoord1);
  color = vec4(min(inColor0.rgb * 2.0 * DiffuseColor.rgb, vec3(1.0)), DiffuseColor.a);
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
