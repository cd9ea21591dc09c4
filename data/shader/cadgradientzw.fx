// Lifted, opaque plan fills in a gradient (render kind 84; position, colour,
// texture coordinates): tex0 projected by WorldToUV, which spans the shape's
// bounds, and clamped, so that the gradient is laid once over the shape; x
// the vertex colour and DiffuseColor; depth written; texels with alpha
// below 128 are dropped.

vertex ProjectedVS
#include "shared.fxh"
in vec3 inPosition;
in vec4 inColor0;
out vec2 uv;
out vec4 color;
void main() {
  uv = ProjectUV(WorldToUV, inPosition);
  color = min(inColor0 * DiffuseColor, vec4(1.0));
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
    VertexShader = ProjectedVS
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
