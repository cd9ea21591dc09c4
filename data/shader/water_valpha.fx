// The plain water surface limited by a colour per vertex (render kind 54;
// mesh vertices with a colour stream): the stream's alpha says where the
// water shows and how much, its colour tints the water. Otherwise as the
// masked water (water_mask.fx): the sky picture in tex0 read at the
// environment coordinates of the surface rippled by the waves' normals and
// the drifting normal map in tex1, tinted by DiffuseColor. Blended; depth
// tested, not written.

vertex WaterVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in vec4 inColor0;
out vec2 uv;
out vec3 position;
out vec3 viewPos;
out vec3 wave;
out vec4 tint;
void main() {
  uv = inTexCoord0;
  position = (World * vec4(inPosition, 1.0)).xyz;
  viewPos = (WorldView * vec4(inPosition, 1.0)).xyz;
  wave = inNormal;
  tint = inColor0;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment WaterFS
#include "shared.fxh"
#include "water.fxh"
in vec2 uv;
in vec3 position;
in vec3 viewPos;
in vec3 wave;
in vec4 tint;
out vec4 outColor;
void main() {
  if (tint.a <= 0.0) discard;
  outColor = SkyWater(uv, position, viewPos, DiffuseColor.a * tint.a, wave, 1.0, tint.rgb);
}
endfragment

technique Main
  pass P0
    VertexShader = WaterVS
    FragmentShader = WaterFS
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
