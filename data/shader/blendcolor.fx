// A colour laid over what is drawn through a picture's blue channel (render
// kind 102; x, y in pixels from the top left, z, rhw, colour, texture
// coordinates): the vertex colour x DiffuseColor is blended over the target
// by tex0's blue (clamped at its edges) as the opacity; texels whose blue
// is below 9 leave the target alone. No depth.

vertex ScreenVS
#include "shared.fxh"
in vec4 inPosition;
in vec4 inColor0;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = inTexCoord0;
  color = min(inColor0 * DiffuseColor, vec4(1.0));
  gl_Position = ClipEpilogue(ScreenToClip(inPosition));
}
endvertex

fragment BlueBlendFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  float blue = texture(tex0, uv).b;
  if (blue * 255.0 < 8.5) discard;
  outColor = vec4(color.rgb, blue);
}
endfragment

technique Main
  pass P0
    VertexShader = ScreenVS
    FragmentShader = BlueBlendFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
