// The reflecting water surface (render kind 55; mesh vertices): a grid at
// the water level, limited by the outline mask in tex2 (alpha; projected
// from the world position by WorldToMaskUV, nothing outside it; its red
// band calms the ripples towards the shore), shaded
// from the walkthrough's pictures of the scene: the reflection in tex0 and
// the refraction in tex1, read where the surface lies on the screen and
// shifted by its ripples (the waves' normals and the drifting normal map in
// tex4), tinted by DiffuseColor over the detail picture in tex3. Its alpha
// is Water2Alpha: fading with distance, it is blended over the plain water.
// Depth tested, not written.

vertex Water2VS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 uv;
out vec2 maskUV;
out vec3 viewPos;
out vec3 wave;
out vec4 clipPos;
void main() {
  vec3 world = (World * vec4(inPosition, 1.0)).xyz;
  uv = inTexCoord0;
  maskUV = ProjectUV(WorldToMaskUV, world);
  viewPos = (WorldView * vec4(inPosition, 1.0)).xyz;
  wave = inNormal;
  clipPos = TransformPosition(inPosition);
  gl_Position = ClipEpilogue(clipPos);
}
endvertex

fragment Water2FS
#include "shared.fxh"
#include "water.fxh"
in vec2 uv;
in vec2 maskUV;
in vec3 viewPos;
in vec3 wave;
in vec4 clipPos;
out vec4 outColor;
void main() {
  vec4 mask = vec4(0.0);
  if (all(greaterThanEqual(maskUV, vec2(0.0))) && all(lessThanEqual(maskUV, vec2(1.0))))
    mask = texture(tex2, maskUV);
  if (mask.a <= 0.0) discard;
  vec2 ndc = clipPos.xy / clipPos.w;
  vec2 screen = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
  outColor = ReflectingWater(uv, viewPos, screen, mask.a, wave, mask.r);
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
    Sampler2.AddressU = Clamp
    Sampler2.AddressV = Clamp
    Sampler3.AddressU = Wrap
    Sampler3.AddressV = Wrap
    Sampler4.AddressU = Wrap
    Sampler4.AddressV = Wrap
  endpass
endtechnique
