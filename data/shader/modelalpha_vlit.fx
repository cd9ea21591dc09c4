// A vertex-lit model blended over what is behind it (render kind 17; mesh
// vertices with a colour stream): the colour stream's red, green and blue
// are the baked light (half strength, modellight.fxh), its alpha the
// vertex's opacity.
// Colour = tex0 x the vertex light x DiffuseColor; alpha = texel alpha x
// the stream's alpha; depth is tested, not written.

vertex AlphaVertexLitVS
#include "shared.fxh"
#include "modellight.fxh"
in vec3 inPosition;
in vec2 inTexCoord0;
in vec4 inColor0;
out vec2 uv;
out vec4 color;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  color = vec4(VertexLight(inColor0).rgb, inColor0.a);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment AlphaFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  outColor = texture(tex0, uv) * color;
}
endfragment

technique Main
  pass P0
    VertexShader = AlphaVertexLitVS
    FragmentShader = AlphaFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
