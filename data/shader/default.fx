// The plain default effect (render kinds 40, 50 and 59): reads the position
// only, so it serves every vertex format; tex0 projected by WorldToUV x
// DiffuseColor, unlit, depth written.

vertex DefaultVS
#include "shared.fxh"
in vec3 inPosition;
out vec2 uv;
void main() {
  uv = ProjectUV(WorldToUV, inPosition);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment DefaultFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  outColor = min(texel * DiffuseColor, vec4(1.0));
}
endfragment

technique Main
  pass P0
    VertexShader = DefaultVS
    FragmentShader = DefaultFS
    ZEnable = True
    ZWriteEnable = True
    ZFunc = LessEqual
    AlphaBlendEnable = False
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 128
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
