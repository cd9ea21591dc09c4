// The glows of lights, the sun and the moon (render kind 72; position,
// colour, texture coordinates): the glow picture (black where nothing
// shines) times the vertex colour, which already carries the glow's
// intensity, added to what is drawn. Whether a glow is hidden is decided by
// its occlusion ray, so depth is neither tested nor written.

vertex CoronaVS
#include "shared.fxh"
in vec3 inPosition;
in vec4 inColor0;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = inTexCoord0;
  color = inColor0;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment CoronaFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  vec4 glow = texture(tex0, uv);
  outColor = vec4(glow.rgb * color.rgb, glow.a * color.a);
}
endfragment

technique Main
  pass P0
    VertexShader = CoronaVS
    FragmentShader = CoronaFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = One
    DestBlend = One
    AlphaTestEnable = False
    CullMode = None
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
