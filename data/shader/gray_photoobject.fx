// The grey form of flat photo objects (render kind 126; position, colour,
// texture coordinates): photoobject.fx with the colour turned grey.

vertex PhotoVS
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

fragment GreyPhotoFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec4 c = texel * color;
  outColor = vec4(Grey(c.rgb), c.a);
}
endfragment

technique Main
  pass P0
    VertexShader = PhotoVS
    FragmentShader = GreyPhotoFS
    ZEnable = True
    ZWriteEnable = True
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = True
    AlphaFunc = Greater
    AlphaRef = 0
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
