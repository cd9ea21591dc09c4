// The reflecting water surface limited by a colour per vertex (render kind
// 56; mesh vertices with a colour stream): the stream's alpha says where
// the water shows and how much. Otherwise as water2.fx: the reflection in
// tex0 and the refraction in tex1 shifted by the ripples (the waves'
// normals and the drifting normal map in tex4), tinted by DiffuseColor over
// the detail picture in tex3, alpha Water2Alpha. Blended; depth tested, not
// written.

vertex Water2VS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in vec4 inColor0;
out vec2 uv;
out vec3 viewPos;
out vec3 wave;
out vec4 clipPos;
out float coverage;
void main() {
  uv = inTexCoord0;
  viewPos = (WorldView * vec4(inPosition, 1.0)).xyz;
  wave = inNormal;
  coverage = inColor0.a;
  clipPos = TransformPosition(inPosition);
  gl_Position = ClipEpilogue(clipPos);
}
endvertex

fragment Water2FS
#include "shared.fxh"
#include "water.fxh"
in vec2 uv;
in vec3 viewPos;
in vec3 wave;
in vec4 clipPos;
in float coverage;
out vec4 outColor;
void main() {
  if (coverage <= 0.0) discard;
  vec2 ndc = clipPos.xy / clipPos.w;
  vec2 screen = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
  outColor = ReflectingWater(uv, viewPos, screen, coverage, wave);
}
endfragment

technique Main
  pass P0
    VertexShader = Water2VS
    FragmentShader = Water2FS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    CullMode = None
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
    Sampler1.AddressU = Clamp
    Sampler1.AddressV = Clamp
    Sampler3.AddressU = Wrap
    Sampler3.AddressV = Wrap
    Sampler4.AddressU = Wrap
    Sampler4.AddressV = Wrap
  endpass
endtechnique
