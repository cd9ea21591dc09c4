// A picture on a model lit by its baked light per vertex (render kind 24;
// mesh vertices with a colour stream): pictures, picture plants and
// accessory picture cards once the light bake has lit them. The bake lights
// a picture by its shadows only, the same on both faces, and writes half
// the light into the colour stream (modellight.fxh).
// Colour = tex0 x the vertex light x DiffuseColor; texels with alpha below
// 128 are dropped.

vertex PictureVertexLitVS
#include "shared.fxh"
#include "modellight.fxh"
in vec3 inPosition;
in vec2 inTexCoord0;
in vec4 inColor0;
out vec2 uv;
out vec4 color;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  color = VertexLight(inColor0);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment PictureFS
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
    VertexShader = PictureVertexLitVS
    FragmentShader = PictureFS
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
