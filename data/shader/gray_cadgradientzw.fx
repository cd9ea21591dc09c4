// The grey form of lifted, opaque plan fills in a gradient (render kind
// 121; position, colour, texture coordinates): cadgradientzw.fx's colour
// turned grey. The gradient laid once over the shape, x the vertex colour
// and DiffuseColor, turned grey; depth written; texels with alpha below
// 128 are dropped.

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

fragment GreyFillFS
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
    VertexShader = ProjectedVS
    FragmentShader = GreyFillFS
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
