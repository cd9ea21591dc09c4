// An accent draped on the terrain (render kind 27, mesh vertices): its
// material lit by the directional light per vertex, as a model is.
// Colour = tex0 x (directional light x DiffuseColor); texels with alpha
// below 128 are dropped. The terrain draws it under its stencil mark.

vertex AccentVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  color = DirectionalLight(ViewNormal(inNormal), LightDirNeg.xyz);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment AccentFS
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
    VertexShader = AccentVS
    FragmentShader = AccentFS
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
