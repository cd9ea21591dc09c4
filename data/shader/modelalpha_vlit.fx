// A model coloured per vertex and blended over what is behind it (render
// kind 17; mesh vertices with a colour stream): light cones and the like.
// The colour stream holds real colours (not baked light, so they are not
// doubled), its alpha the vertex's opacity.
// Colour = tex0 x the stream's colour x DiffuseColor; blended by the
// stream's alpha alone (the texel's alpha does not cut it); depth is
// tested, not written.

vertex VertexColourAlphaVS
#include "shared.fxh"
in vec3 inPosition;
in vec2 inTexCoord0;
in vec4 inColor0;
out vec2 uv;
out vec4 color;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  color = vec4(min(inColor0.rgb * DiffuseColor.rgb, vec3(1.0)), inColor0.a);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment AlphaFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  outColor = vec4(texture(tex0, uv).rgb * color.rgb, color.a);
}
endfragment

technique Main
  pass P0
    VertexShader = VertexColourAlphaVS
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
