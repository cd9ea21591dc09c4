// The plain water surface (render kind 53; mesh vertices): a grid at the
// water level, limited by the outline mask in tex2 (projected from the
// world position by WorldToMaskUV, nothing outside it): its alpha is the
// sharp outline, its red a band that rises from the shore, over which the
// ripples calm down. The colour is the sky picture in tex0 read at the
// environment coordinates of the surface (as the software device reads
// it), turned to the blue-green of deeper water where the eye looks down
// into it, tinted by DiffuseColor (its alpha the opacity); the waves' normals
// (the vertex normals) and the normal map in tex1, read twice at different
// scales drifting apart by UVOffset, ripple the reflection. A highlight of
// the light on the ripples makes the water less see-through where it
// shines. Blended over what lies below; depth tested, not written.

vertex WaterVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 uv;
out vec2 maskUV;
out vec3 position;
out vec3 viewPos;
out vec3 wave;
void main() {
  vec3 world = (World * vec4(inPosition, 1.0)).xyz;
  uv = inTexCoord0;
  position = world;
  maskUV = ProjectUV(WorldToMaskUV, world);
  viewPos = (WorldView * vec4(inPosition, 1.0)).xyz;
  wave = inNormal;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment WaterFS
#include "shared.fxh"
#include "water.fxh"
in vec2 uv;
in vec2 maskUV;
in vec3 position;
in vec3 viewPos;
in vec3 wave;
out vec4 outColor;
void main() {
  vec4 mask = vec4(0.0);
  if (all(greaterThanEqual(maskUV, vec2(0.0))) && all(lessThanEqual(maskUV, vec2(1.0))))
    mask = texture(tex2, maskUV);
  if (mask.a <= 0.0) discard;
  outColor = SkyWater(uv, position, viewPos, DiffuseColor.a * mask.a, wave, mask.r, vec3(1.0));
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
    Sampler2.AddressU = Clamp
    Sampler2.AddressV = Clamp
  endpass
endtechnique
