// A picture on a model (render kind 23, "shader_picture"; mesh vertices):
// pictures, picture plants and accessory picture cards. A picture is lit
// as if it faced the light, whichever way it is turned, so that a card seen
// from either side shows its picture alike.
// Colour = tex0 x full light x DiffuseColor; texels with alpha below 128
// are dropped.

vertex PictureVS
#include "shared.fxh"
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  color = FullLight();
  color.a = min(color.a, 1.0);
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
    VertexShader = PictureVS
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
