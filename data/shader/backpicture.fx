// The photograph under a photo-edition design (render kind 75; mesh
// vertices): tex0 x (the light's diffuse + ambient colour) x DiffuseColor,
// the same all over the picture whatever the light's direction, so that
// the day and night lighting tint the photograph evenly. Texels with alpha
// below 128 are dropped. The picture's own texture coordinates are used
// as they are (they cover only the image part of a padded texture).

vertex BackPictureVS
#include "shared.fxh"
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = inTexCoord0;
  color = FullLight();
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment BackPictureFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  outColor = vec4(texel.rgb * color.rgb, texel.a * color.a);
}
endfragment

technique Main
  pass P0
    VertexShader = BackPictureVS
    FragmentShader = BackPictureFS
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
