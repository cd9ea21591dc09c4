// A lit model whose opacity comes per vertex (render kind 18; mesh
// vertices with a colour stream): lit by the directional light as model.fx,
// with the colour stream's alpha as the vertex's opacity (its red, green
// and blue are not used).
// Colour = tex0 x (directional light x DiffuseColor); blended by the
// stream's alpha alone (the texel's alpha does not cut it); depth is
// tested, not written.

vertex VertexAlphaVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in vec4 inColor0;
out vec2 uv;
out vec4 color;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  color = vec4(DirectionalLight(ViewNormal(inNormal), LightDirNeg.xyz).rgb, inColor0.a);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment VertexAlphaFS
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
    VertexShader = VertexAlphaVS
    FragmentShader = VertexAlphaFS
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
