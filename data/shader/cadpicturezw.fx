// Plan fills (render kind 87; position, colour, texture coordinates): tex0
// on the vertices' own coordinates, clamped, x the vertex colour, blended by
// that alpha where blending; opaque, depth written; texels with alpha below
// 128 are dropped.

vertex ColoredVS
#include "shared.fxh"
in vec3 inPosition;
in vec4 inColor0;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = inTexCoord0;
  color = inColor0;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment FillFS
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
    VertexShader = ColoredVS
    FragmentShader = FillFS
    ZEnable = True
    ZWriteEnable = True
    ZFunc = LessEqual
    AlphaBlendEnable = False
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 128
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
