// The grey form of lifted, opaque plan pictures (render kind 115; position,
// colour, texture coordinates): cadpicturezw.fx's picture turned grey. tex0
// on the vertices' own coordinates, clamped, in grey; depth written; texels
// with alpha below 128 are dropped.

vertex ColoredVS
#include "shared.fxh"
in vec3 inPosition;
in vec4 inColor0;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = inTexCoord0;
  color = min(inColor0 * DiffuseColor, vec4(1.0));
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment GreyPictureFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  outColor = vec4(Grey(texel.rgb), texel.a);
}
endfragment

technique Main
  pass P0
    VertexShader = ColoredVS
    FragmentShader = GreyPictureFS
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
