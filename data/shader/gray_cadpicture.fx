// The grey form of plan pictures (render kind 113; position, colour,
// texture coordinates): cadpicture.fx's picture turned grey. tex0 on the
// vertices' own coordinates, clamped, in grey, blended by texel alpha x the
// vertex colour's alpha x DiffuseColor's; over what is drawn, without depth.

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
