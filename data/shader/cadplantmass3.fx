// Plant symbols in the plan, marking pass (render kind 93; position,
// colour, texture coordinates): where the symbol picture covers, the
// caller's stencil state writes the symbol's level. The colour stays as it
// is (the fragment adds nothing and keeps the target: blend zero / one).
// Depth tested, not written.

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

fragment MarkFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv) * color;
  AlphaTest(texel.a);
  outColor = vec4(0.0);
}
endfragment

technique Main
  pass P0
    VertexShader = ColoredVS
    FragmentShader = MarkFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = Zero
    DestBlend = One
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 9
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
