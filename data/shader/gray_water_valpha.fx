// The grey form of the plain water surface limited by a colour per vertex
// (render kind 128; mesh vertices with a colour stream): water_valpha.fx's
// water, tinted by the stream's colour and limited by its alpha, turned
// grey. Blended; depth tested, not written.

vertex WaterVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in vec4 inColor0;
out vec2 uv;
out vec3 viewPos;
out vec3 wave;
out vec4 tint;
void main() {
  uv = inTexCoord0;
  viewPos = (WorldView * vec4(inPosition, 1.0)).xyz;
  wave = inNormal;
  tint = inColor0;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment GreyWaterFS
#include "shared.fxh"
#include "water.fxh"
in vec2 uv;
in vec3 viewPos;
in vec3 wave;
in vec4 tint;
out vec4 outColor;
void main() {
  if (tint.a <= 0.0) discard;
  vec4 water = PlainWaterBent(uv, viewPos, DiffuseColor.a * tint.a, wave);
  outColor = vec4(Grey(water.rgb * tint.rgb), water.a);
}
endfragment

technique Main
  pass P0
    VertexShader = WaterVS
    FragmentShader = GreyWaterFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    CullMode = None
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
    Sampler1.AddressU = Wrap
    Sampler1.AddressV = Wrap
  endpass
endtechnique
