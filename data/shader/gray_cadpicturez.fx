// The grey form of lifted plan pictures (render kind 114; position, colour,
// texture coordinates), as plants on inactive layers draw their symbols:
// cadpicturez.fx's picture turned grey. tex0 on the vertices' own
// coordinates, clamped, in grey, blended by texel alpha x the vertex
// colour's alpha x DiffuseColor's; depth tested, not written; texels with
// alpha below 9 are dropped.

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
  outColor = vec4(Grey(texel.rgb), texel.a * color.a);
}
endfragment

technique Main
  pass P0
    VertexShader = ColoredVS
    FragmentShader = GreyPictureFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 9
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
